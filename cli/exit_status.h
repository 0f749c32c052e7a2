#pragma once
// kelvo-convert's exit statuses: the one list of them, from which --help
// takes its lines.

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
  const char* meaning;
} kExitStatuses[] = {
    {ExitStatus::kConverted, "converted (and staged)"},
    {ExitStatus::kConversionFailed, "conversion failed; the path file is as it was"},
    {ExitStatus::kUsageError, "usage error"},
    {ExitStatus::kStagingFailed, "converted, but a model could not be staged or withdrawn"},
    {ExitStatus::kPreviewFailed, "converted, but the preview could not be written"},
    {ExitStatus::kInterrupted, "stopped by Ctrl+C; the path file is as it was"},
};

}  // namespace kelvo::cli
