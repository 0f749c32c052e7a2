#pragma once
// kelvo-convert's exit statuses: the one list of them, from which --help
// takes its lines.

#include "cli/catalogue.h"

namespace kelvo::cli {

enum class ExitStatus : int {
  kConverted = 0,         // converted (and staged)
  kConversionFailed = 1,  // nothing written: the path file is as it was
  kUsageError = 2,
  kStagingFailed = 3,  // converted, but a model could not be staged or withdrawn
  kPreviewFailed = 4,  // converted, but the preview could not be written
  kInterrupted = 130,  // stopped by Ctrl+C (128 + SIGINT, as shells report it): the path file is as it was
};

inline constexpr struct {
  ExitStatus status;
  Msg meaning;
} kExitStatuses[] = {
    {ExitStatus::kConverted, Msg::kExitConverted},
    {ExitStatus::kConversionFailed, Msg::kExitConversionFailed},
    {ExitStatus::kUsageError, Msg::kExitUsageError},
    {ExitStatus::kStagingFailed, Msg::kExitStagingFailed},
    {ExitStatus::kPreviewFailed, Msg::kExitPreviewFailed},
    {ExitStatus::kInterrupted, Msg::kExitInterrupted},
};

}  // namespace kelvo::cli
