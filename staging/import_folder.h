#pragma once
// The host's import folder and every name the tool writes or removes there,
// with the two staging steps that follow a successful conversion. The import
// dialog and kelvo-convert --stage both stage through these functions.
//
// Folders are never created here: when the import folder or its TOOLS
// sub-folder is missing, copies into it fail and the target stays absent.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_io.h"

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

// The models one OK stages. An empty name withdraws its target.
struct ModelSources {
  std::filesystem::path part, tool, holder;
};

// What a staging step left at its target, for telling the user what was done.
enum class TargetState {
  kStaged,     // a copy of the source
  kWithdrawn,  // removed by this run
  kAbsent,     // not there, and not there before either
  kAsItWas,    // the earlier file stays
};

// What one staging step did; the dialog and the command line tell the user
// about each step that failed.
struct StagedModel {
  std::filesystem::path target;
  std::filesystem::path source;  // empty: the target was only withdrawn
  // The target now holds a copy of the source, or, without a source, is gone.
  bool done = false;
  // Why not (Worded in base/file_io.h tells it).
  FileFailure failure;
  TargetState state = TargetState::kAbsent;
};

// Stages part.stl, TOOLS\T_<n>.stl and TOOLS\H_<n>.stl (n the converted tool
// number), in that order: each named model is copied over its target, each
// target without one is withdrawn.
//
// Every source is copied to a temporary file beside its target before any
// target changes, so a source that is another model's target (a holder taken
// from the earlier part.stl) is never lost; each copy then replaces its
// target in one rename: the host never sees half a model, and a failed copy
// leaves the earlier model. A source that cannot be opened withdraws its
// target; a source that is its target itself (or a link to it) is left alone
// and reported.
std::array<StagedModel, 3> StageModels(const ImportFolder& folder, std::int32_t toolNumber,
                                       const ModelSources& sources);

// A model source that is one of the run's own outputs would be staged as
// that output, not as the user's model: the run must not start.
enum class RunOutput { kPathFile, kPreview, kReport };
struct SourceClash {
  std::filesystem::path source;
  RunOutput output;
};
// The first model source (part, tool, holder) that is the path file, the
// preview (empty: none) or the file the report stream writes into (null:
// no report); one file by its identity on the disk, not by its name.
std::optional<SourceClash> FindSourceClash(const ModelSources& sources, const std::filesystem::path& pathFile,
                                           const std::filesystem::path& preview, std::FILE* report);

// Removes vantrel.path, whoever wrote it; part and tool models stay. False
// when a file is there and could not be removed.
bool WithdrawPathFile(const ImportFolder& folder);

}  // namespace kelvo
