#include "cli/convert_cli.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "cli/terminal_progress.h"
#include "conversion/display_text.h"
#include "conversion/file_io.h"
#include "job/conversion_job.h"
#include "job/messages.h"
#include "staging/import_folder.h"

#ifndef KELVO_VERSION
#define KELVO_VERSION "0.0.0.0"
#endif

namespace kelvo::cli {
namespace {

#ifdef _WIN32
constexpr const char* kDefaultFolderHelp = "the host's import folder,\nC:\\Users\\Public\\Documents\\VANTREL Data\\Imports";
std::filesystem::path DefaultImportFolder() { return std::filesystem::path(kHostImportFolder); }
#else
constexpr const char* kDefaultFolderHelp = "the current directory\n(the host's import folder exists only on Windows)";
std::filesystem::path DefaultImportFolder() { return std::filesystem::path("."); }
#endif

constexpr double kMinChordTolerance = 0.0001, kMaxChordTolerance = 10.0;  // mm

std::filesystem::path FromUtf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

int Exit(ExitStatus status) { return static_cast<int>(status); }

struct Options {
  std::string input, output, part, tool, holder, importFolder, preview;
  bool quiet = false, stage = false;
  unsigned threads = 0;  // 0: one per core
  std::string reportFormat;  // "text" or "json" when given
  Reading reading = Reading::kStandard;
  double chordTolerance = 0.01;
  bool chordToleranceGiven = false;
};

// A file or folder name: not empty, and not one of the options, so that
// "--preview -o out.path" does not draw into a file named "-o".
const CLI::Validator kName(
    [](std::string& value) -> std::string {
      if (value.empty()) return "needs a name";
      if (value.size() > 1 && value[0] == '-') return "needs a name, not the option " + value;
      return {};
    },
    "", "name");

template <class T>
bool ParseWhole(const std::string& text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string ExitStatusHelp() {
  std::string text = "Exit status:\n";
  for (const auto& s : kExitStatuses) text += "  " + std::to_string(static_cast<int>(s.status)) + "  " + s.meaning + "\n";
  return text;
}

// Help lines as people read them: an option's value by its name only
// (CLI11 would add "Needs: --stage" and show --report's "{text}" default).
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    if (const std::size_t brace = name.find('{'); brace != std::string::npos) name.replace(brace, std::string::npos, "[=text|json]");
    return name;
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    const std::string type = option->get_type_name();
    return type.empty() ? std::string() : " " + type;
  }
};

// The one table of options. Values go as "--name VALUE" or "--name=VALUE".
void DefineOptions(CLI::App& app, Options& o) {
  app.description(
      "Converts an APT cutter-location source file into the VANTREL path import file.\n"
      "The output is replaced all at once: a failed run leaves an earlier file as it was.");
  app.footer(ExitStatusHelp());
  app.formatter(std::make_shared<HelpFormatter>());
  app.allow_windows_style_options(false);  // "/jobs/a.apt" is a file, also on Windows
  app.set_version_flag("-V,--version", std::string("kelvo-convert ") + KELVO_VERSION, "show the version");
  app.set_help_flag("-h,--help", "show this help");
  app.add_option("INPUT", o.input, "the APT file (*.apt, *.aptsource)")->type_name("");

  const char* conversion = "Conversion";
  app.add_option("-o,--output", o.output,
                 std::string("where to write the path file, - for standard output\n(default: vantrel.path in ") +
                     kDefaultFolderHelp + ")")
      ->type_name("FILE")->check(kName)->group(conversion);
  app.add_option_function<std::string>(
         "-j,--threads",
         [&o](const std::string& v) {
           if (!ParseWhole(v, o.threads) || o.threads == 0 || o.threads > 256) {
             throw CLI::ValidationError("--threads", "bad thread count " + v + " (1 to 256)");
           }
         },
         "threads to convert with (default: one per core); the output is the same\n"
         "for every number")
      ->type_name("N")->group(conversion);
  app.add_flag("-q,--quiet", o.quiet, "print nothing on success")->group(conversion);

  const char* staging = "Staging";
  CLI::Option* stage = app.add_flag("--stage", o.stage,
                                    "do what the dialog's OK does: convert into vantrel.path of the import folder,\n"
                                    "then withdraw part.stl and TOOLS\\T_<n>.stl, TOOLS\\H_<n>.stl (n = the\n"
                                    "converted tool number) and copy the models named below to those names")
                           ->group(staging);
  app.add_option("--part", o.part, "STL model of the work part, staged as part.stl")
      ->type_name("FILE")->check(kName)->needs(stage)->group(staging);
  app.add_option("--tool", o.tool, "STL model of the tool, staged as TOOLS\\T_<n>.stl")
      ->type_name("FILE")->check(kName)->needs(stage)->group(staging);
  app.add_option("--holder", o.holder, "STL model of the holder, staged as TOOLS\\H_<n>.stl")
      ->type_name("FILE")->check(kName)->needs(stage)->group(staging);
  app.add_option("--import-folder", o.importFolder,
                 "the import folder for --stage (default: the one above); it and its TOOLS folder\n"
                 "are never created")
      ->type_name("DIR")->check(kName)->needs(stage)->group(staging);

  const char* extras = "Report, extended reading and preview";
  app.add_flag("--report{text}", o.reportFormat,
               "after converting, print on stdout what the reading passed over that carries\n"
               "motion or machine state, with the points, tool, spindle, units and extents:\n"
               "a table (--report, --report=text), or JSON for tools (--report=json)")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            return v == "text" || v == "json" ? "" : "unknown report format " + v + " (text or json)";
          },
          "", "format"))
      ->group(extras);
  app.add_option_function<std::string>(
         "--dialect",
         [&o](const std::string& v) {
           if (v != "default" && v != "extended") throw CLI::ValidationError("--dialect", "unknown dialect " + v);
           o.reading = v == "extended" ? Reading::kExtended : Reading::kStandard;
         },
         "which reader: the default one, or the one for CL files as CAM systems write\n"
         "them ($ continuations, CIRCLE, NURBS, GODLTA, FROM, UNIT/MM, LOAD/TOOL, MULTAX,\n"
         "inch files known only by FEDRAT/IPM); the path file's format is the same")
      ->type_name("default|extended")->group(extras);
  app.add_option_function<std::string>(
         "--chord-tol",
         [&o](const std::string& v) {
           if (!ParseWhole(v, o.chordTolerance) || !(o.chordTolerance >= kMinChordTolerance) ||
               o.chordTolerance > kMaxChordTolerance) {
             throw CLI::ValidationError("--chord-tol", "bad chord tolerance " + v + " (0.0001 to 10 mm)");
           }
           o.chordToleranceGiven = true;
         },
         "how far points on arcs and splines may stray from them with --dialect extended\n"
         "(default 0.01)")
      ->type_name("MM")->group(extras);
  app.add_option("--preview", o.preview,
                 "also draw the toolpath: views from the top, the front, the right and an\n"
                 "isometric one")
      ->type_name("FILE.svg")->check(kName)->group(extras);
}

int UsageError(std::FILE* err, const std::string& text) {
  std::fprintf(err, "kelvo-convert: %s\nTry 'kelvo-convert --help'.\n", text.c_str());
  return Exit(ExitStatus::kUsageError);
}

// One line per staged name; failures are printed even when quiet.
bool ReportStaged(const StagedModel& model, bool quiet, std::FILE* err) {
  const std::string target = DisplayPath(model.target);
  if (model.done) {
    if (quiet) return true;
    if (model.source.empty()) {
      std::fprintf(err, "kelvo-convert: %s: withdrawn\n", target.c_str());
    } else {
      std::fprintf(err, "kelvo-convert: %s: copied from %s\n", target.c_str(), DisplayPath(model.source).c_str());
    }
  } else if (model.source.empty()) {
    std::fprintf(err, "kelvo-convert: %s: cannot be removed: %s\n", target.c_str(), model.reason.c_str());
  } else {
    std::fprintf(err, "kelvo-convert: %s: cannot copy %s there: %s\n", target.c_str(),
                 DisplayPath(model.source).c_str(), model.reason.c_str());
  }
  return model.done;
}

// The staging of the dialog's OK, after a successful conversion.
bool Stage(const ImportFolder& folder, const Options& o, std::int32_t toolNumber, std::FILE* err) {
  bool staged = ReportStaged(StagePartModel(folder, FromUtf8(o.part)), o.quiet, err);
  for (const StagedModel& model : StageToolModels(folder, toolNumber, FromUtf8(o.tool), FromUtf8(o.holder))) {
    staged = ReportStaged(model, o.quiet, err) && staged;
  }
  return staged;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Options o;
  CLI::App app("", "kelvo-convert");
  DefineOptions(app, o);
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // the order CLI11 takes
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), out);
    return Exit(ExitStatus::kConverted);
  } catch (const CLI::CallForVersion& e) {
    std::fprintf(out, "%s\n", e.what());
    return Exit(ExitStatus::kConverted);
  } catch (const CLI::ParseError& e) {
    return UsageError(err, e.what());
  }
  if (o.input.empty()) return UsageError(err, "no input file");
  if (o.chordToleranceGiven && o.reading != Reading::kExtended) {
    return UsageError(err, "--chord-tol needs --dialect extended");
  }
  if (o.stage && !o.output.empty()) {
    return UsageError(err, "--stage writes vantrel.path into the import folder; use --import-folder");
  }

  const ImportFolder folder(o.importFolder.empty() ? DefaultImportFolder() : FromUtf8(o.importFolder));
  JobRequest request;
  request.input = FromUtf8(o.input);
  request.output = o.output.empty() ? folder.PathFile() : FromUtf8(o.output);
  request.reading = o.reading;
  request.chordTolerance = o.chordTolerance;
  request.threads = o.threads;
  request.report = o.reportFormat.empty() ? ReportFormat::kNone
                   : o.reportFormat == "json"  ? ReportFormat::kJson
                                               : ReportFormat::kText;
  if (!o.preview.empty()) request.previewFile = FromUtf8(o.preview);
  if (const std::string error = CheckDistinctFiles(request.input, request.output, request.previewFile,
                                                   request.report != ReportFormat::kNone);
      !error.empty()) {
    return UsageError(err, error);
  }

  const auto start = std::chrono::steady_clock::now();
  JobResult result;
  {
    TerminalProgress progress(err, !o.quiet && IsTerminal(err));
    request.progress = &progress;
    const StopOnInterrupt interrupt;
    result = RunConversionJob(request);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const std::string& warning : result.warnings) std::fprintf(err, "kelvo-convert: %s\n", warning.c_str());
  if (result.Converted()) std::fputs(result.report.c_str(), out);
  for (const JobMessage& m : MessagesFor(result)) std::fprintf(err, "kelvo-convert: %s\n", m.text.c_str());
  if (result.status == JobStatus::kStopped) return Exit(ExitStatus::kInterrupted);
  if (!result.Converted()) return Exit(ExitStatus::kConversionFailed);

  if (!o.quiet) {
    const ConversionSummary& s = result.summary;
    std::fprintf(err, "kelvo-convert: %s: %zu points (%zu rapid), tool %d, spindle %d, %.3f s\n",
                 DisplayPath(request.output).c_str(), s.points, s.rapidPoints, s.toolNumber, s.spindleSpeed, seconds);
  }
  if (o.stage && !Stage(folder, o, result.summary.toolNumber, err)) return Exit(ExitStatus::kStagingFailed);
  return Exit(result.status == JobStatus::kPreviewNotWritten ? ExitStatus::kPreviewFailed : ExitStatus::kConverted);
}

}  // namespace kelvo::cli
