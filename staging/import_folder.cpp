#include "staging/import_folder.h"

#include <charconv>
#include <string>


namespace kelvo {
namespace {

// "<prefix><n>.stl", the number as printf's %d writes it.
std::string NumberedModelName(char prefix, std::int32_t toolNumber) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, toolNumber).ptr;
  return std::string(1, prefix) + "_" + std::string(digits, end) + ".stl";
}

// One model on its way: the copy waits beside its target until every
// source has been read.
struct Step {
  StagedModel model;
  OutputFile copy;
  bool existed = false;  // the target was there before
  bool copied = false;   // the copy waits for its rename
  bool withdraw = false;
};

// Reads the source into a temporary file beside the target; without a source,
// or one that cannot be opened, the target is to be withdrawn.
void Prepare(Step& step) {
  StagedModel& model = step.model;
  std::error_code ignored;
  step.existed = std::filesystem::symlink_status(model.target, ignored).type() != std::filesystem::file_type::not_found;
  if (model.source.empty()) {
    step.withdraw = true;
    return;
  }
  if (SameFile(model.source, model.target)) {
    model.failure = {model.source, FileProblem::kSourceIsTarget};
    return;
  }
  InputFile source;
  if (std::error_code error; !source.Open(model.source, &error)) {
    model.failure = {model.source, FileProblem::kNone, error};
    step.withdraw = true;
    return;
  }
  if (!step.copy.Open(model.target)) {
    model.failure = step.copy.Error();
    return;
  }
  step.copied = CopyInto(source, step.copy, &model.failure);
}

// Puts the copy in place or withdraws the target, and notes what is there now.
void Finish(Step& step) {
  StagedModel& model = step.model;
  if (step.copied) {
    model.done = step.copy.Commit();
    if (!model.done) model.failure = step.copy.Error();
  } else if (step.withdraw) {
    // A source that could not be opened keeps its reason; the step failed.
    const bool removed = RemoveFileAt(model.target, model.source.empty() ? &model.failure : nullptr);
    model.done = removed && model.source.empty();
  }
  std::error_code ignored;
  if (model.done && !model.source.empty()) {
    model.state = TargetState::kStaged;
  } else if (std::filesystem::symlink_status(model.target, ignored).type() != std::filesystem::file_type::not_found) {
    model.state = TargetState::kAsItWas;
  } else {
    model.state = step.existed ? TargetState::kWithdrawn : TargetState::kAbsent;
  }
}

}  // namespace

std::filesystem::path ImportFolder::ToolModel(std::int32_t toolNumber) const {
  return ToolFolder() / NumberedModelName('T', toolNumber);
}

std::filesystem::path ImportFolder::HolderModel(std::int32_t toolNumber) const {
  return ToolFolder() / NumberedModelName('H', toolNumber);
}

std::array<StagedModel, 3> StageModels(const ImportFolder& folder, std::int32_t toolNumber,
                                       const ModelSources& sources) {
  std::array<Step, 3> steps;
  const std::array<std::filesystem::path, 3> targets{folder.PartModel(), folder.ToolModel(toolNumber),
                                                     folder.HolderModel(toolNumber)};
  const std::array<const std::filesystem::path*, 3> from{&sources.part, &sources.tool, &sources.holder};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].model.target = targets[i];
    steps[i].model.source = *from[i];
  }
  for (Step& step : steps) Prepare(step);
  for (Step& step : steps) Finish(step);
  return {std::move(steps[0].model), std::move(steps[1].model), std::move(steps[2].model)};
}

std::optional<SourceClash> FindSourceClash(const ModelSources& sources, const std::filesystem::path& pathFile,
                                           const std::filesystem::path& preview, std::FILE* report) {
  for (const std::filesystem::path* source : {&sources.part, &sources.tool, &sources.holder}) {
    if (SameRunFile(*source, pathFile)) return SourceClash{*source, RunOutput::kPathFile};
    if (SameRunFile(*source, preview)) return SourceClash{*source, RunOutput::kPreview};
    if (report && !source->empty() && StreamWritesFile(report, *source)) {
      return SourceClash{*source, RunOutput::kReport};
    }
  }
  return std::nullopt;
}

bool WithdrawPathFile(const ImportFolder& folder) { return RemoveFileAt(folder.PathFile()); }

}  // namespace kelvo
