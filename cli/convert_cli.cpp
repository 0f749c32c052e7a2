#include "cli/convert_cli.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "app/staging/import_folder.h"
#include "cli/catalogue.h"
#include "cli/console.h"
#include "cli/extended_options.h"
#include "conversion/conversion_run.h"
#include "conversion/file_io.h"
#include "conversion/messages.h"

#ifndef KELVO_VERSION
#define KELVO_VERSION "0.0.0.0"
#endif

namespace kelvo::cli {
namespace {

#ifdef _WIN32
std::filesystem::path DefaultImportFolder() { return std::filesystem::path(kHostImportFolder); }
#else
std::filesystem::path DefaultImportFolder() { return std::filesystem::path("."); }
#endif

std::filesystem::path FromUtf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// One message line on `f`, in the user's language.
void Say(std::FILE* f, const std::string& text) { WriteText(f, "kelvo-convert: " + text + "\n"); }

// The help: options in two columns, a description's further lines indented.
void PrintUsage(std::FILE* f, Language language) {
  const auto text = [language](Msg msg, std::initializer_list<std::string_view> args = {}) {
    return Text(language, msg, args);
  };
  const struct {
    const char* names;
    std::string description;
  } options[] = {
      {"-o, --output FILE", text(Msg::kHelpOutput, {text(Msg::kHelpDefaultFolder)})},
      {"--stage", text(Msg::kHelpStage)},
      {"--part FILE", text(Msg::kHelpPart)},
      {"--tool FILE", text(Msg::kHelpTool)},
      {"--holder FILE", text(Msg::kHelpHolder)},
      {"--import-folder DIR", text(Msg::kHelpImportFolder)},
      {"-j, --threads N", text(Msg::kHelpThreads)},
      {"--report[=text|json]", text(Msg::kHelpReport)},
      {"--dialect default|extended", text(Msg::kHelpDialect)},
      {"--chord-tol MM", text(Msg::kHelpChordTol)},
      {"--preview FILE.svg", text(Msg::kHelpPreview)},
      {"-q, --quiet", text(Msg::kHelpQuiet)},
      {"-h, --help", text(Msg::kHelpHelp)},
      {"-V, --version", text(Msg::kHelpVersion)},
  };
  constexpr std::size_t kNameWidth = 17;
  std::string help = text(Msg::kHelpUsage) + "\n\n" + text(Msg::kHelpIntro) + "\n\n";
  for (const auto& option : options) {
    std::string names = option.names;
    names.resize(std::max(names.size(), kNameWidth), ' ');
    help += "  " + names + "  ";
    for (const char c : option.description) {
      help += c;
      if (c == '\n') help.append(kNameWidth + 4, ' ');
    }
    help += "\n";
  }
  help += '\n';
  help += text(Msg::kHelpExitStatus);
  help += '\n';
  WriteText(f, help);
}

// The conversion's messages on stderr, in the user's language.
class StderrUi : public ConversionUi {
 public:
  StderrUi(std::FILE* err, Language language) : err_(err), language_(language) {}
  void ShowMessage(std::string_view text) override {
    Say(err_, text == kMsgCannotOpenFile ? Text(language_, Msg::kCannotOpenFile) : std::string(text));
  }

 private:
  std::FILE* err_;
  Language language_;
};

int UsageError(std::FILE* err, Language language, const std::string& text) {
  WriteText(err, "kelvo-convert: " + text + "\n" + Text(language, Msg::kTryHelp) + "\n");
  return 2;
}

std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// One line per staged name; failures are printed even when quiet.
bool ReportStaged(const StagedModel& model, bool quiet, std::FILE* err, Language language) {
  const std::string target = Utf8(model.target);
  const std::string source = Utf8(model.source);
  if (model.done && quiet) return true;
  const Msg msg = model.done ? (source.empty() ? Msg::kWithdrawn : Msg::kCopiedFrom)
                             : (source.empty() ? Msg::kCannotRemove : Msg::kCannotCopy);
  Say(err, Text(language, msg, {target, source}));
  return model.done;
}

// The staging of the dialog's OK, after a successful conversion.
int Stage(const ImportFolder& folder, const std::string& part, const std::string& tool, const std::string& holder,
          std::int32_t toolNumber, bool quiet, std::FILE* err, Language language) {
  bool staged = ReportStaged(StagePartModel(folder, FromUtf8(part)), quiet, err, language);
  for (const StagedModel& model : StageToolModels(folder, toolNumber, FromUtf8(tool), FromUtf8(holder))) {
    staged = ReportStaged(model, quiet, err, language) && staged;
  }
  return staged ? 0 : 3;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, Language language) {
  const auto usageError = [err, language](Msg msg, std::initializer_list<std::string_view> values = {}) {
    return UsageError(err, language, Text(language, msg, values));
  };
  std::string input, output, part, tool, holder, importFolder;
  bool quiet = false, stage = false;
  Extras extras;
  unsigned threads = 0;
  std::vector<std::string> stageOptions;  // given without --stage, they are usage errors
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      PrintUsage(out, language);
      return 0;
    }
    if (a == "-V" || a == "--version") {
      WriteText(out, "kelvo-convert " KELVO_VERSION "\n");
      return 0;
    }
    if (a == "-q" || a == "--quiet") {
      quiet = true;
    } else if (a == "-o" || a == "--output") {
      if (++i == args.size()) return usageError(Msg::kNeedsFileName, {a});
      output = args[i];
    } else if (a == "-j" || a == "--threads") {
      if (++i == args.size()) return usageError(Msg::kNeedsNumber, {a});
      const std::string& n = args[i];
      const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), threads);
      if (ec != std::errc() || end != n.data() + n.size() || threads == 0 || threads > 256) {
        return usageError(Msg::kBadThreadCount, {n});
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
        return usageError(value == &importFolder ? Msg::kNeedsFolder : Msg::kNeedsFileName, {a});
      }
      *value = args[i];
      stageOptions.push_back(a);
    } else if (std::string error; TakeExtraOption(args, i, extras, error, language)) {
      if (!error.empty()) return UsageError(err, language, error);
    } else if (a.size() > 1 && a[0] == '-') {
      return usageError(Msg::kUnknownOption, {a});
    } else if (input.empty()) {
      input = a;
    } else {
      return usageError(Msg::kMoreThanOneInput);
    }
  }
  if (input.empty()) return usageError(Msg::kNoInput);
  if (const std::string error = CheckExtras(extras, language); !error.empty()) return UsageError(err, language, error);
  if (output.empty() && args.size() > 0 && std::string_view(args.back()) == "-o") return usageError(Msg::kNoOutput);
  if (!stage && !stageOptions.empty()) return usageError(Msg::kNeedsStage, {stageOptions.front()});
  if (stage && !output.empty()) return usageError(Msg::kStageWithOutput);

  const ImportFolder folder(importFolder.empty() ? DefaultImportFolder() : FromUtf8(importFolder));
  const std::filesystem::path pathFile = output.empty() ? folder.PathFile() : FromUtf8(output);
  StderrUi ui(err, language);
  ConversionSummary summary;
  const auto start = std::chrono::steady_clock::now();
  int result;
  try {
    result = extras.Any()
                 ? ConvertWithExtras(FromUtf8(input), pathFile, ui, summary, threads, extras, out, err, language)
                 : ConvertAptFile(FromUtf8(input), pathFile, ui, &summary, threads);
  } catch (const FileError& e) {
    Say(err, input + ": " + e.what());
    result = kConversionFailed;
  } catch (const std::bad_alloc&) {
    Say(err, Text(language, Msg::kOutOfMemory));
    result = kConversionFailed;
  }
  if (result != kConversionSucceeded && result != kPreviewFailed) {
    Say(err, Text(language, Msg::kPathGenerationFailed));
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!quiet) {
    char secondsText[32];
    const auto written = std::to_chars(secondsText, secondsText + sizeof secondsText, seconds,
                                       std::chars_format::fixed, 3);
    Say(err, Text(language, Msg::kSummary,
                  {Utf8(pathFile), std::to_string(summary.points), std::to_string(summary.rapidPoints),
                   std::to_string(summary.toolNumber), std::to_string(summary.spindleSpeed),
                   std::string_view(secondsText, written.ptr)}));
  }
  const int staged = stage ? Stage(folder, part, tool, holder, summary.toolNumber, quiet, err, language) : 0;
  return staged != 0 ? staged : result;
}

}  // namespace kelvo::cli
