#pragma once
// The host's import folder and every name the tool writes or removes there,
// with the two staging steps that follow a successful conversion. The import
// dialog and kelvo-convert --stage both stage through these functions.
//
// Folders are never created here: when the import folder or its TOOLS
// sub-folder is missing, copies into it fail and the target stays absent.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvo {

// Where the host picks up its imports. A fixed literal: not taken from the
// shared-documents lookup, the profile or the user's choices.
inline constexpr std::wstring_view kHostImportFolder = LR"(C:\Users\Public\Documents\VANTREL Data\Imports)";

class ImportFolder {
 public:
  explicit ImportFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  static ImportFolder Host() { return ImportFolder(std::filesystem::path(kHostImportFolder)); }

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path PathFile() const { return folder_ / "vantrel.path"; }
  std::filesystem::path PartModel() const { return folder_ / "part.stl"; }
  std::filesystem::path ToolFolder() const { return folder_ / "TOOLS"; }
  // TOOLS\T_<n>.stl and TOOLS\H_<n>.stl: n in plain decimal with its sign.
  std::filesystem::path ToolModel(std::int32_t toolNumber) const;
  std::filesystem::path HolderModel(std::int32_t toolNumber) const;

 private:
  std::filesystem::path folder_;
};

// What one staging step left at its target. The dialog ignores it; the
// command line reports it.
struct StagedModel {
  std::filesystem::path target;
  std::filesystem::path source;  // empty: the target was only withdrawn
  // The target now holds a copy of the source, or, without a source, is gone.
  bool done = false;
  // Why not: the path and the system's reason (UTF-8, safe to print).
  std::string reason;
};

// Each model is copied to a temporary file beside its target, which replaces
// the target only when complete: the host never sees half a model, and a
// failed copy leaves the earlier model. A source that cannot be opened
// withdraws the target; a source that is the target itself (or a link to it)
// is left alone and reported.

// Withdraws part.stl, or copies `partStl` over it when it is not empty.
StagedModel StagePartModel(const ImportFolder& folder, const std::filesystem::path& partStl);

// Withdraws TOOLS\T_<n>.stl and TOOLS\H_<n>.stl for the converted tool
// number, or copies the tool and holder models that are named over them.
std::array<StagedModel, 2> StageToolModels(const ImportFolder& folder, std::int32_t toolNumber,
                                           const std::filesystem::path& toolStl,
                                           const std::filesystem::path& holderStl);

// Removes vantrel.path, whoever wrote it; part and tool models stay. False
// when a file is there and could not be removed.
bool WithdrawPathFile(const ImportFolder& folder);

}  // namespace kelvo
