#include "cli/convert_cli.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "app/staging/import_folder.h"
#include "cli/extended_options.h"
#include "conversion/conversion_run.h"
#include "conversion/display_text.h"
#include "conversion/file_io.h"
#include "conversion/messages.h"

#ifndef KELVO_VERSION
#define KELVO_VERSION "0.0.0.0"
#endif

namespace kelvo::cli {
namespace {

#ifdef _WIN32
constexpr const char* kDefaultFolderHelp = "the host's import folder, C:\\Users\\Public\\Documents\\VANTREL Data\\Imports";
std::filesystem::path DefaultImportFolder() { return std::filesystem::path(kHostImportFolder); }
#else
constexpr const char* kDefaultFolderHelp = "the current directory (the host's import folder exists only on Windows)";
std::filesystem::path DefaultImportFolder() { return std::filesystem::path("."); }
#endif

std::filesystem::path FromUtf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

void PrintUsage(std::FILE* f) {
  std::fprintf(f,
               "Usage: kelvo-convert INPUT.apt [-o OUTPUT.path] [-j THREADS] [--quiet]\n"
               "                     [--report[=json]] [--dialect extended [--chord-tol MM]]\n"
               "                     [--preview FILE.svg]\n"
               "       kelvo-convert INPUT.apt --stage [--part P.stl] [--tool T.stl] [--holder H.stl]\n"
               "                     [--import-folder DIR] [--quiet]\n"
               "\n"
               "Converts an APT cutter-location source file into the VANTREL path import file.\n"
               "The output is replaced all at once: a failed run leaves an earlier file as it was.\n"
               "\n"
               "  -o, --output FILE  where to write the path file, - for standard output\n"
               "                     (default: vantrel.path in\n"
               "                     %s)\n"
               "  --stage            do what the dialog's OK does: convert into vantrel.path of\n"
               "                     the import folder, then withdraw part.stl and TOOLS\\T_<n>.stl,\n"
               "                     TOOLS\\H_<n>.stl (n = the converted tool number) and copy the\n"
               "                     models named below to those names\n"
               "  --part FILE        STL model of the work part, staged as part.stl\n"
               "  --tool FILE        STL model of the tool, staged as TOOLS\\T_<n>.stl\n"
               "  --holder FILE      STL model of the holder, staged as TOOLS\\H_<n>.stl\n"
               "  --import-folder DIR  the import folder for --stage (default: the one above);\n"
               "                     it and its TOOLS folder are never created\n"
               "  -j, --threads N    threads to convert with (default: one per core)\n"
               "%s"
               "  -q, --quiet        print nothing on success\n"
               "  -h, --help         show this help\n"
               "  -V, --version      show the version\n"
               "\n"
               "Exit status: 0 converted (and staged), 1 conversion failed, 2 usage error,\n"
               "3 converted, but a model could not be staged or withdrawn,\n"
               "4 converted, but the preview could not be written.\n",
               kDefaultFolderHelp, kExtrasHelp);
}

class StderrUi : public ConversionUi {
 public:
  explicit StderrUi(std::FILE* err) : err_(err) {}
  void ShowMessage(std::string_view text) override {
    std::fprintf(err_, "kelvo-convert: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  void ReportFileFailure(std::string_view text) override { ShowMessage(text); }

 private:
  std::FILE* err_;
};

int UsageError(std::FILE* err, const std::string& text) {
  std::fprintf(err, "kelvo-convert: %s\nTry 'kelvo-convert --help'.\n", text.c_str());
  return 2;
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
int Stage(const ImportFolder& folder, const std::string& part, const std::string& tool, const std::string& holder,
          std::int32_t toolNumber, bool quiet, std::FILE* err) {
  bool staged = ReportStaged(StagePartModel(folder, FromUtf8(part)), quiet, err);
  for (const StagedModel& model : StageToolModels(folder, toolNumber, FromUtf8(tool), FromUtf8(holder))) {
    staged = ReportStaged(model, quiet, err) && staged;
  }
  return staged ? 0 : 3;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::string input, output, part, tool, holder, importFolder;
  bool quiet = false, stage = false;
  Extras extras;
  unsigned threads = 0;
  std::vector<std::string> stageOptions;  // given without --stage, they are usage errors
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      PrintUsage(out);
      return 0;
    }
    if (a == "-V" || a == "--version") {
      std::fprintf(out, "kelvo-convert %s\n", KELVO_VERSION);
      return 0;
    }
    if (a == "-q" || a == "--quiet") {
      quiet = true;
    } else if (a == "-o" || a == "--output") {
      if (++i == args.size()) return UsageError(err, "option " + a + " needs a file name");
      output = args[i];
    } else if (a == "-j" || a == "--threads") {
      if (++i == args.size()) return UsageError(err, "option " + a + " needs a number");
      const std::string& n = args[i];
      const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), threads);
      if (ec != std::errc() || end != n.data() + n.size() || threads == 0 || threads > 256) {
        return UsageError(err, "bad thread count " + n);
      }
    } else if (a.starts_with("--output=")) {
      output = a.substr(9);
    } else if (a == "--stage") {
      stage = true;
    } else if (std::string* value = a == "--part" ? &part
                                   : a == "--tool" ? &tool
                                   : a == "--holder" ? &holder
                                   : a == "--import-folder" ? &importFolder
                                                            : nullptr) {
      if (++i == args.size()) {
        return UsageError(err, "option " + a + (value == &importFolder ? " needs a folder" : " needs a file name"));
      }
      *value = args[i];
      stageOptions.push_back(a);
    } else if (std::string error; TakeExtraOption(args, i, extras, error)) {
      if (!error.empty()) return UsageError(err, error);
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError(err, "unknown option " + a);
    } else if (input.empty()) {
      input = a;
    } else {
      return UsageError(err, "more than one input file");
    }
  }
  if (input.empty()) return UsageError(err, "no input file");
  if (const std::string error = CheckExtras(extras); !error.empty()) return UsageError(err, error);
  if (output.empty() && args.size() > 0 && std::string_view(args.back()) == "-o") return UsageError(err, "no output");
  if (!stage && !stageOptions.empty()) return UsageError(err, "option " + stageOptions.front() + " needs --stage");
  if (stage && !output.empty()) {
    return UsageError(err, "--stage writes vantrel.path into the import folder; use --import-folder");
  }

  const ImportFolder folder(importFolder.empty() ? DefaultImportFolder() : FromUtf8(importFolder));
  const std::filesystem::path pathFile = output.empty() ? folder.PathFile() : FromUtf8(output);
  if (const std::string error = CheckDistinctFiles(FromUtf8(input), pathFile, FromUtf8(extras.preview),
                                                   extras.report != Extras::Report::kNone);
      !error.empty()) {
    return UsageError(err, error);
  }
  StderrUi ui(err);
  ConversionSummary summary;
  const auto start = std::chrono::steady_clock::now();
  int result;
  try {
    result = extras.Any() ? ConvertWithExtras(FromUtf8(input), pathFile, ui, summary, threads, extras, out, err)
                          : ConvertAptFile(FromUtf8(input), pathFile, ui, &summary, threads);
  } catch (const FileError& e) {
    std::fprintf(err, "kelvo-convert: %s: %s\n", DisplayPath(FromUtf8(input)).c_str(), e.what());
    result = kConversionFailed;
  } catch (const std::bad_alloc&) {
    std::fprintf(err, "kelvo-convert: out of memory\n");
    result = kConversionFailed;
  }
  if (result != kConversionSucceeded && result != kPreviewFailed) {
    ui.ShowMessage(kMsgPathGenerationFailed);
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!quiet) {
    std::fprintf(err, "kelvo-convert: %s: %zu points (%zu rapid), tool %d, spindle %d, %.3f s\n",
                 DisplayPath(pathFile).c_str(), summary.points, summary.rapidPoints,
                 summary.toolNumber, summary.spindleSpeed, seconds);
  }
  const int staged = stage ? Stage(folder, part, tool, holder, summary.toolNumber, quiet, err) : 0;
  return staged != 0 ? staged : result;
}

}  // namespace kelvo::cli
