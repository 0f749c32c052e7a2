#include "cli/convert_cli.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "conversion/conversion_run.h"
#include "conversion/file_io.h"
#include "conversion/messages.h"

#ifndef KELVO_VERSION
#define KELVO_VERSION "0.0.0.0"
#endif

namespace kelvo::cli {
namespace {

#ifdef _WIN32
constexpr const char* kDefaultFolderHelp = "the host's import folder, C:\\Users\\Public\\Documents\\VANTREL Data\\Imports";
std::filesystem::path DefaultImportFolder() { return LR"(C:\Users\Public\Documents\VANTREL Data\Imports)"; }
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
               "\n"
               "Converts an APT cutter-location source file into the VANTREL path import file.\n"
               "The output is replaced all at once: a failed run leaves an earlier file as it was.\n"
               "\n"
               "  -o, --output FILE  where to write the path file (default: vantrel.path in\n"
               "                     %s)\n"
               "  -j, --threads N    threads to convert with (default: one per core)\n"
               "  -q, --quiet        print nothing on success\n"
               "  -h, --help         show this help\n"
               "  -V, --version      show the version\n"
               "\n"
               "Exit status: 0 converted, 1 conversion failed, 2 usage error.\n",
               kDefaultFolderHelp);
}

class StderrUi : public ConversionUi {
 public:
  explicit StderrUi(std::FILE* err) : err_(err) {}
  void ShowMessage(std::string_view text) override {
    std::fprintf(err_, "kelvo-convert: %.*s\n", static_cast<int>(text.size()), text.data());
  }

 private:
  std::FILE* err_;
};

int UsageError(std::FILE* err, const std::string& text) {
  std::fprintf(err, "kelvo-convert: %s\nTry 'kelvo-convert --help'.\n", text.c_str());
  return 2;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::string input, output;
  bool quiet = false;
  unsigned threads = 0;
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
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError(err, "unknown option " + a);
    } else if (input.empty()) {
      input = a;
    } else {
      return UsageError(err, "more than one input file");
    }
  }
  if (input.empty()) return UsageError(err, "no input file");
  if (output.empty() && args.size() > 0 && std::string_view(args.back()) == "-o") return UsageError(err, "no output");

  const std::filesystem::path pathFile = output.empty() ? DefaultImportFolder() / "vantrel.path" : FromUtf8(output);
  StderrUi ui(err);
  ConversionSummary summary;
  const auto start = std::chrono::steady_clock::now();
  int result;
  try {
    result = ConvertAptFile(FromUtf8(input), pathFile, ui, &summary, threads);
  } catch (const FileError& e) {
    std::fprintf(err, "kelvo-convert: %s: %s\n", input.c_str(), e.what());
    result = kConversionFailed;
  } catch (const std::bad_alloc&) {
    std::fprintf(err, "kelvo-convert: out of memory\n");
    result = kConversionFailed;
  }
  if (result != kConversionSucceeded) {
    ui.ShowMessage(kMsgPathGenerationFailed);
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!quiet) {
    std::fprintf(err, "kelvo-convert: %s: %zu points (%zu rapid), tool %d, spindle %d, %.3f s\n",
                 reinterpret_cast<const char*>(pathFile.u8string().c_str()), summary.points, summary.rapidPoints,
                 summary.toolNumber, summary.spindleSpeed, seconds);
  }
  return 0;
}

}  // namespace kelvo::cli
