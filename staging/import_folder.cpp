#include "staging/import_folder.h"

#include <charconv>
#include <string>

#include "base/display_text.h"
#include "base/file_io.h"

namespace kelvo {
namespace {

// "<prefix><n>.stl", the number as printf's %d writes it.
std::string NumberedModelName(char prefix, std::int32_t toolNumber) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, toolNumber).ptr;
  return std::string(1, prefix) + "_" + std::string(digits, end) + ".stl";
}

// Puts the model in place, or withdraws the target when there is no source
// or the source cannot be opened.
void Stage(StagedModel& model) {
  if (model.source.empty()) {
    model.done = RemoveFileAt(model.target, &model.reason);
    return;
  }
  if (SameFile(model.source, model.target)) {
    model.reason = DisplayPath(model.source) + ": is the staged model itself; left as it is";
    return;
  }
  if (InputFile source; !source.Open(model.source)) {
    const std::string why = LastSystemError();
    model.reason = DisplayPath(model.source) + ": " + why;
    RemoveFileAt(model.target);
    return;
  }
  model.done = CopyFileReplacing(model.source, model.target, &model.reason);
}

}  // namespace

std::filesystem::path ImportFolder::ToolModel(std::int32_t toolNumber) const {
  return ToolFolder() / NumberedModelName('T', toolNumber);
}

std::filesystem::path ImportFolder::HolderModel(std::int32_t toolNumber) const {
  return ToolFolder() / NumberedModelName('H', toolNumber);
}

StagedModel StagePartModel(const ImportFolder& folder, const std::filesystem::path& partStl) {
  StagedModel part{folder.PartModel(), partStl, false, {}};
  Stage(part);
  return part;
}

std::array<StagedModel, 2> StageToolModels(const ImportFolder& folder, std::int32_t toolNumber,
                                           const std::filesystem::path& toolStl,
                                           const std::filesystem::path& holderStl) {
  std::array<StagedModel, 2> models{StagedModel{folder.ToolModel(toolNumber), toolStl, false, {}},
                                    StagedModel{folder.HolderModel(toolNumber), holderStl, false, {}}};
  for (StagedModel& model : models) Stage(model);
  return models;
}

bool WithdrawPathFile(const ImportFolder& folder) { return RemoveFileAt(folder.PathFile()); }

}  // namespace kelvo
