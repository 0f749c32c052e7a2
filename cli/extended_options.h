#pragma once
// The opt-in extras of kelvo-convert: the report on what the reading passed
// over, the reader for real-world CL dialects, and the toolpath preview. With
// none of them given, a conversion is exactly the default one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/conversion_ui.h"

namespace kelvo::cli {

struct Extras {
  enum class Report { kNone, kText, kJson };
  Report report = Report::kNone;
  bool extendedDialect = false;
  double chordTolerance = 0.01;  // mm
  bool chordToleranceGiven = false;
  std::optional<std::int32_t> onlyTool;  // convert only this tool's motion
  std::string preview;  // SVG file to write, UTF-8

  bool Any() const { return report != Report::kNone || extendedDialect || !preview.empty(); }
};

// Exit status of a conversion whose path file was written but whose preview was not.
inline constexpr int kPreviewFailed = 4;

// The usage lines of these options.
extern const char* const kExtrasHelp;

// Takes args[i] when it is one of these options, with its value (i then
// stands on the value). False when args[i] is none of them; `error` is set
// when it is one but is given wrongly.
bool TakeExtraOption(const std::vector<std::string>& args, std::size_t& i, Extras& extras,
                        std::string& error);

// Checks the options taken together; the usage error, or an empty text.
std::string CheckExtras(const Extras& extras);

// Converts `input` into `pathFile` with the reader `extras` choose (the
// default one through ConvertAptFile), then prints the report to `out` and
// writes the preview. Returns what ConvertAptFile returns, or kPreviewFailed
// when only the preview could not be written. Statements with motion that the
// extended reader could not use are named on `err`.
int ConvertWithExtras(const std::filesystem::path& input, const std::filesystem::path& pathFile, ConversionUi& ui,
                      ConversionSummary& summary, unsigned threads, const Extras& extras, std::FILE* out,
                      std::FILE* err);

}  // namespace kelvo::cli
