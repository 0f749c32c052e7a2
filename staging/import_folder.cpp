#include "staging/import_folder.h"

#include <charconv>
#include <string>

#include "staging/model_copy.h"
#include "qor/filesystem/path.h"

namespace kelvo {
namespace {

// "<prefix><n>.stl", the number as printf's %d writes it.
std::string NumberedModelName(char prefix, std::int32_t toolNumber) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, toolNumber).ptr;
  return std::string(1, prefix) + "_" + std::string(digits, end) + ".stl";
}

// False when something is at `path` and stays there.
bool Withdraw(const std::filesystem::path& path) { return !qor::filesystem::RemoveFile(path.wstring()); }

// The copy step after the target was withdrawn; an empty source leaves it withdrawn.
void PutBack(StagedModel& model, bool withdrawn) {
  model.done = model.source.empty() ? withdrawn : CopyModelFile(model.source, model.target);
}

}  // namespace

std::filesystem::path ImportFolder::ToolModel(std::int32_t toolNumber) const {
  return ToolFolder() / NumberedModelName('T', toolNumber);
}

std::filesystem::path ImportFolder::HolderModel(std::int32_t toolNumber) const {
  return ToolFolder() / NumberedModelName('H', toolNumber);
}

StagedModel StagePartModel(const ImportFolder& folder, const std::filesystem::path& partStl) {
  StagedModel part{folder.PartModel(), partStl};
  PutBack(part, Withdraw(part.target));
  return part;
}

std::array<StagedModel, 2> StageToolModels(const ImportFolder& folder, std::int32_t toolNumber,
                                           const std::filesystem::path& toolStl,
                                           const std::filesystem::path& holderStl) {
  std::array<StagedModel, 2> models{StagedModel{folder.ToolModel(toolNumber), toolStl},
                                    StagedModel{folder.HolderModel(toolNumber), holderStl}};
  // Both names are withdrawn before either is copied.
  const bool toolWithdrawn = Withdraw(models[0].target);
  const bool holderWithdrawn = Withdraw(models[1].target);
  PutBack(models[0], toolWithdrawn);
  PutBack(models[1], holderWithdrawn);
  return models;
}

bool WithdrawPathFile(const ImportFolder& folder) { return Withdraw(folder.PathFile()); }

}  // namespace kelvo
