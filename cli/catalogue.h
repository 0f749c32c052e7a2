#pragma once
// Every text kelvo-convert prints, in English and in Japanese, but the
// product's failure texts and the job's details (job/messages.h).

#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/console.h"

namespace kelvo::cli {

enum class Msg {
  // {1} path file, {2} points, {3} rapid points, {4} tool, {5} spindle, {6} seconds.
  kSummary,
  // Staging: {1} the name in the import folder, {2} the model copied there;
  // {2} (kCannotRemove) or {3} (kCannotCopy) the system's reason.
  kWithdrawn,
  kCopiedFrom,
  kCannotRemove,
  kCannotCopy,
  // After a model that could not be staged, what is there now ({1} its name
  // in the import folder), then that the path file ({1}) was written all the same.
  kTargetWithdrawn,
  kTargetAsItWas,
  kTargetAbsent,
  kPathFileWritten,
  // The standard reading would change the motion: {1} the APT file (the
  // findings follow as they are); {1} how many more; the hint after them.
  kMotionFindings,
  kMoreFindings,
  kFindingsHint,
  // The path file holds its header alone: {1} the APT file, {2} the path file.
  kNoMotion,
  // Usage errors, then the hint printed after each.
  kNeedsName,           // after the option's name
  kNeedsNameNotOption,  // {1} the option given where a name belongs
  kNeedsFileName,  // {1} the option
  kNeedsNumber,
  kNeedsFolder,
  kBadThreadCount,  // {1} what was given
  kUnknownOption,
  kMoreThanOneInput,
  kNoInput,
  kNeedsStage,  // {1} the option
  kStageWithOutput,
  kUnknownReportFormat,  // {1} what was given
  kDialectNeedsValue,
  kUnknownDialect,  // {1} what was given
  kChordTolNeedsLength,
  kBadChordTol,  // {1} what was given
  kChordTolNeedsExtended,
  kNeedsToolNumber,
  kBadToolNumber,  // {1} what was given
  kOnlyToolNeedsExtended,
  kTryHelp,
  // --help: the usage lines, what the command does, the groups' titles, one
  // description per option (lines after the first are indented by the help's
  // layout), the exit statuses.
  kHelpUsage,
  kHelpIntro,
  kHelpPositionals,
  kHelpGeneral,
  kHelpConversion,
  kHelpStaging,
  kHelpExtras,
  kHelpInput,
  kHelpOutput,  // {1} kHelpDefaultFolder
  kHelpDefaultFolder,
  kHelpStage,
  kHelpPart,
  kHelpTool,
  kHelpHolder,
  kHelpImportFolder,
  kHelpThreads,
  kHelpReport,
  kHelpDialect,
  kHelpChordTol,
  kHelpOnlyTool,
  kHelpPreview,
  kHelpQuiet,
  kHelpHelp,
  kHelpVersion,
  kHelpExitStatus,
  kExitConverted,
  kExitConversionFailed,
  kExitUsageError,
  kExitStagingFailed,
  kExitPreviewFailed,
  kExitInterrupted,
  kProgressLeft,  // {1} m:ss
  kProgressRead,  // {1} megabytes
  kHelpMaxPoints,  // {1} the default
  kBadMaxPoints,   // {1} what was given
  kMaxPointsNeedsExtended,
  kHelpFrame,
  kUnknownFrame,  // {1} what was given
  kFrameNeedsExtended,
  // Files of one run that are one file: the output or the preview ({1}).
  kSeveralOnStandardOutput,
  kOutputIsInput,
  kPreviewIsInput,
  kPreviewIsOutput,
  // {1} a model (--part, --tool, --holder) that is one of the run's own outputs.
  kModelIsPathFile,
  kModelIsPreview,
  kModelIsReport,
  kStandardOutputIsRunFile,  // {1} the file standard output goes to
  // What was printed did not all arrive: {1} why.
  kStandardOutputFailed,
  kWriteFailed,
};

// The text of `msg` in `language`, with {1}, {2}, ... replaced by `args` in
// that order (a placeholder without an argument stays as it is).
std::string Text(Language language, Msg msg, std::initializer_list<std::string_view> args = {});

}  // namespace kelvo::cli
