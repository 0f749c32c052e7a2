/*
 * Turns a command line into one conversion job, and the job's result into messages and an exit
 * status. The parser fills an Options through the bindings and callbacks of the option table;
 * combinations of options and clashes between files are then refused before the job starts. The
 * job runs with a progress display and an interrupt guard around it. Its warnings, findings and
 * report are printed next, and only a converted file goes on to the summary and to staging.
 */
#include "cli/convert_cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/terminal_progress.h"
#include "cli/catalogue.h"
#include "cli/exit_status.h"
#include "base/display_text.h"
#include "base/file_io.h"
#include "extended/reading_values.h"
#include "job/conversion_job.h"
#include "job/messages.h"
#include "staging/import_folder.h"

namespace kelvo::cli {
namespace {

#ifdef _WIN32
std::filesystem::path DefaultImportFolder() { return std::filesystem::path(kHostImportFolder); }
#else
std::filesystem::path DefaultImportFolder() { return std::filesystem::path("."); }
#endif

// Both ends are accepted: 0.0001 and 10 themselves pass.
constexpr double kMinChordTolerance = 0.0001, kMaxChordTolerance = 10.0;  // mm

// Going through u8string makes the path constructor read the bytes as UTF-8; from a plain
// std::string, Windows would read them in its own code page. An empty string gives an empty path.
std::filesystem::path FromUtf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

int Exit(ExitStatus status) { return static_cast<int>(status); }

// One message line on `f`, in the user's language. What it carries from an
// argument or the file reaches the terminal as \xNN, never as a control.
void Say(std::FILE* f, const std::string& text) { WriteText(f, "kelvo-convert: " + TerminalSafeLines(text) + "\n"); }

// What the parser fills in. An empty string means the option was not given. The two "Given" flags
// exist because a value equal to the default cannot tell: --chord-tol 0.01 without the extended
// dialect must still be refused. onlyTool is optional so that tool number 0 differs from no tool
// at all.
struct Options {
  std::string input, output, part, tool, holder, importFolder, preview;
  bool quiet = false, stage = false;
  unsigned threads = 0;  // 0: one per core
  std::string reportFormat;  // "text" or "json" when given
  Reading reading = Reading::kStandard;
  double chordTolerance = 0.01;
  bool chordToleranceGiven = false;
  std::size_t maxPoints = extended::kDefaultMaxGeneratedPoints;
  bool maxPointsGiven = false;
  std::optional<std::int32_t> onlyTool;
  bool worldFrame = false;
};

// A file or folder name: not empty, and not one of the options, so that
// "--preview -o out.path" does not draw into a file named "-o".
CLI::Validator NameCheck(Language language) {
  // An empty result accepts the value and any other text is the error. The language is captured by
  // value because the validator is kept and called after this function has returned.
  return CLI::Validator(
      [language](std::string& value) -> std::string {
        if (value.empty()) return Text(language, Msg::kNeedsName);
        // The size test lets a lone "-" through, which is no option but the name that
        // RunFileWrittenBy sets apart from real files.
        if (value.size() > 1 && value[0] == '-') return Text(language, Msg::kNeedsNameNotOption, {value});
        return {};
      },
      "", "name");
}

// Accepts the text only if the number uses all of it: "8x" stops at the x and fails, as do an
// empty text and a number too large for T. On failure `value` may already have changed ("8x"
// leaves 8), so callers must not use it then.
template <class T>
bool ParseWhole(const std::string& text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Walks the status table, so a status added there appears in the help without a change here.
std::string ExitStatusHelp(Language language) {
  std::string text = Text(language, Msg::kHelpExitStatus) + "\n";
  for (const auto& s : kExitStatuses) {
    text += "  " + std::to_string(static_cast<int>(s.status)) + "  " + Text(language, s.meaning) + "\n";
  }
  return text;
}

// Help lines as people read them, in the user's language: the usage lines of
// the catalogue, an option's value by its name only (CLI11 would add "Needs:
// --stage" and show --report's "{text}" default).
class HelpFormatter : public CLI::Formatter {
 public:
  explicit HelpFormatter(Language language) : language_(language) {
    label("Positionals", Text(language, Msg::kHelpPositionals));
  }
  // The usage lines come from the options themselves, so that none is left
  // out: one form that converts, one that stages (the staging group's options).
  std::string make_usage(const CLI::App* app, std::string) const override {
    // Options are told apart by their group's title, which is text in the user's language. It must
    // be the same message that DefineOptions passes to group(), or the staging options would land
    // in the converting form.
    const std::string staging = Text(language_, Msg::kHelpStaging);
    std::vector<std::string> convert, stage{"--stage"};
    for (const CLI::Option* option : app->get_options()) {
      if (option->nonpositional() == false || option == app->get_help_ptr() || option == app->get_version_ptr()) continue;
      const std::string name = make_option_name(option, false);
      // Only the first spelling is shown: "-o,--output" with type FILE becomes "[-o FILE]".
      const std::string first = name.substr(0, name.find(','));
      const std::string item = "[" + first + make_option_opts(option) + "]";
      // Already the first entry of `stage`, without brackets, because that form cannot do without
      // it.
      if (first == "--stage") continue;
      if (option->get_group() == staging) stage.push_back(item);
      else convert.push_back(item);
      if (first == "-q") stage.push_back(item);  // quiet in both forms
    }
    const std::string lead = Text(language_, Msg::kHelpUsage) + " ";
    // The second form gets a lead of blanks as wide as the first one's, so that both program names
    // start in the same column.
    return Wrapped(lead, "kelvo-convert INPUT.apt", convert) + Wrapped(std::string(DisplayWidth(lead), ' '),
                                                                        "kelvo-convert INPUT.apt", stage);
  }
  // Cuts the name at the brace and puts the report formats there: "--report{text}" reads
  // "--report[=text|json]". Another flag declared with a default in braces would get these formats
  // too, so it would need its own case.
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    if (const std::size_t brace = name.find('{'); brace != std::string::npos) name.replace(brace, std::string::npos, "[=text|json]");
    return name;
  }
  // The leading space belongs to the type, so an option without one, such as INPUT with its empty
  // type name, gets no trailing blank.
  std::string make_option_opts(const CLI::Option* option) const override {
    const std::string type = option->get_type_name();
    return type.empty() ? std::string() : " " + type;
  }

 private:
  // "LEAD PROGRAM item item ...", broken before an item that would pass 100
  // columns, continued under the first item.
  static std::string Wrapped(const std::string& lead, const std::string& program, const std::vector<std::string>& items) {
    // `column` is the width of the current line so far. The program takes 23 columns, so after a
    // lead of 7 the indent is 31 and the column starts at 30. Items are measured in bytes, which
    // are columns only while they are ASCII.
    constexpr std::size_t kWidth = 100;
    const std::size_t indent = DisplayWidth(lead) + program.size() + 1;
    std::string text = lead + program;
    std::size_t column = indent - 1;
    for (const std::string& item : items) {
      // An item may end exactly at column 100: from column 89 one of 10 bytes stays and one of 11
      // moves down. The second test keeps an overlong item from breaking a line that has no item
      // yet.
      if (column + 1 + item.size() > kWidth && column > indent) {
        text += "\n" + std::string(indent - 1, ' ');
        column = indent - 1;
      }
      text += " " + item;
      column += 1 + item.size();
    }
    return text + "\n";
  }
  // Columns of a lead in either language: a Japanese character takes two.
  static std::size_t DisplayWidth(const std::string& s) {
    // Continuation bytes (0x80 to 0xBF) add nothing, so a Japanese character of three bytes counts
    // 2, not 3. Every character beyond ASCII counts as wide, an accented Latin letter too.
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) ++width;
      else if (c >= 0xC0) width += 2;  // a lead byte: one wide character
    }
    return width;
  }

  Language language_;
};

// The one table of options. Values go as "--name VALUE" or "--name=VALUE".
void DefineOptions(CLI::App& app, Options& o, Language language) {
  const auto text = [language](Msg msg, std::initializer_list<std::string_view> args = {}) {
    return Text(language, msg, args);
  };
  const CLI::Validator name = NameCheck(language);
  app.description(text(Msg::kHelpIntro) + "\n");  // a blank line before the usage
  app.footer(ExitStatusHelp(language));
  app.formatter(std::make_shared<HelpFormatter>(language));
  app.allow_windows_style_options(false);  // "/jobs/a.apt" is a file, also on Windows
  const std::string general = text(Msg::kHelpGeneral);
  app.set_version_flag("-V,--version", std::string("kelvo-convert ") + KELVO_VERSION, text(Msg::kHelpVersion))
      ->group(general);
  app.set_help_flag("-h,--help", text(Msg::kHelpHelp))->group(general);
  // Not marked as required: RunConvert finds an empty input itself and reports it with the
  // catalogue's text.
  app.add_option("INPUT", o.input, text(Msg::kHelpInput))->type_name("");

  const std::string conversion = text(Msg::kHelpConversion);
  app.add_option("-o,--output", o.output, text(Msg::kHelpOutput, {text(Msg::kHelpDefaultFolder)}))
      ->type_name("FILE")->check(name)->group(conversion);
  // Taken as a string and parsed here, so that a bad number is refused in the user's language. The
  // range is 1 to 256; 0 is refused because Options uses it for "one per core".
  app.add_option_function<std::string>(
         "-j,--threads",
         [&o, language](const std::string& v) {
           if (!ParseWhole(v, o.threads) || o.threads == 0 || o.threads > 256) {
             throw CLI::ValidationError("--threads", Text(language, Msg::kBadThreadCount, {v}));
           }
         },
         text(Msg::kHelpThreads))
      ->type_name("N")->group(conversion);
  app.add_flag("-q,--quiet", o.quiet, text(Msg::kHelpQuiet))->group(conversion);

  const std::string staging = text(Msg::kHelpStaging);
  // Kept for needs() below: a staging option without --stage makes CLI11 throw RequiresError,
  // which ParseErrorText words.
  CLI::Option* stage = app.add_flag("--stage", o.stage, text(Msg::kHelpStage))->group(staging);
  app.add_option("--part", o.part, text(Msg::kHelpPart))
      ->type_name("FILE")->check(name)->needs(stage)->group(staging);
  app.add_option("--tool", o.tool, text(Msg::kHelpTool))
      ->type_name("FILE")->check(name)->needs(stage)->group(staging);
  app.add_option("--holder", o.holder, text(Msg::kHelpHolder))
      ->type_name("FILE")->check(name)->needs(stage)->group(staging);
  app.add_option("--import-folder", o.importFolder, text(Msg::kHelpImportFolder))
      ->type_name("DIR")->check(name)->needs(stage)->group(staging);

  const std::string extras = text(Msg::kHelpExtras);
  // A flag with a default: a bare --report means "text". A value is taken only after "=", so in
  // "--report a.apt" the name stays the INPUT.
  app.add_flag("--report{text}", o.reportFormat, text(Msg::kHelpReport))
      ->check(CLI::Validator(
          [language](std::string& v) -> std::string {
            return v == "text" || v == "json" ? "" : Text(language, Msg::kUnknownReportFormat, {v});
          },
          "", "format"))
      ->group(extras);
  app.add_option_function<std::string>(
         "--dialect",
         [&o, language](const std::string& v) {
           if (v != "default" && v != "extended") {
             throw CLI::ValidationError("--dialect", Text(language, Msg::kUnknownDialect, {v}));
           }
           // Whether the other options fit this reading is checked after parsing, so their order
           // on the command line does not matter.
           o.reading = v == "extended" ? Reading::kExtended : Reading::kStandard;
         },
         text(Msg::kHelpDialect))
      ->type_name("default|extended")->group(extras);
  app.add_option_function<std::string>(
         "--chord-tol",
         [&o, language](const std::string& v) {
           // from_chars also accepts "nan", for which every comparison is false. The negated >=
           // refuses it; a plain < would let it through.
           if (!ParseWhole(v, o.chordTolerance) || !(o.chordTolerance >= kMinChordTolerance) ||
               o.chordTolerance > kMaxChordTolerance) {
             throw CLI::ValidationError("--chord-tol", Text(language, Msg::kBadChordTol, {v}));
           }
           o.chordToleranceGiven = true;
         },
         text(Msg::kHelpChordTol))
      ->type_name("MM")->group(extras);
  app.add_option_function<std::string>(
         "--max-points",
         [&o, language](const std::string& v) {
           // A whole number from 1 to 1,000,000,000. "1e6" is refused, since integer parsing stops
           // at the e.
           if (!ParseWhole(v, o.maxPoints) || o.maxPoints == 0 || o.maxPoints > 1'000'000'000) {
             throw CLI::ValidationError("--max-points", Text(language, Msg::kBadMaxPoints, {v}));
           }
           o.maxPointsGiven = true;
         },
         Text(language, Msg::kHelpMaxPoints, {std::to_string(extended::kDefaultMaxGeneratedPoints)}))
      ->type_name("N")->group(extras);
  app.add_option_function<std::string>(
         "--only-tool",
         [&o, language](const std::string& v) {
           std::int32_t tool = 0;
           // Parsed into a local, so onlyTool is set only by a valid number. Anything that fits 32
           // bits passes, 0 and negative numbers included.
           if (!ParseWhole(v, tool)) throw CLI::ValidationError("--only-tool", Text(language, Msg::kBadToolNumber, {v}));
           o.onlyTool = tool;
         },
         text(Msg::kHelpOnlyTool))
      ->type_name("N")->group(extras);
  app.add_option_function<std::string>(
         "--frame",
         [&o, language](const std::string& v) {
           if (v != "world" && v != "cl") throw CLI::ValidationError("--frame", Text(language, Msg::kUnknownFrame, {v}));
           o.worldFrame = v == "world";
         },
         text(Msg::kHelpFrame))
      ->type_name("world|cl")->group(extras);
  app.add_option("--preview", o.preview, text(Msg::kHelpPreview))
      ->type_name("FILE.svg")->check(name)->group(extras);
}

// The run's own file that `stream` writes into, if any: what is printed
// there would change a file the run reads, or go to one it replaces.
std::optional<std::filesystem::path> RunFileWrittenBy(std::FILE* stream, const JobRequest& request) {
  // An empty path is a file the run does not have, and "-" names no file on disk; both are
  // skipped. The first match is returned.
  for (const std::filesystem::path* file : {&request.input, &request.output, &request.previewFile}) {
    if (!file->empty() && *file != "-" && StreamWritesFile(stream, *file)) return *file;
  }
  return std::nullopt;
}

// Returns the status as well, so that a check can report and leave RunConvert in one statement.
int UsageError(std::FILE* err, Language language, const std::string& text) {
  WriteText(err, "kelvo-convert: " + TerminalSafeLines(text) + "\n" + Text(language, Msg::kTryHelp) + "\n");
  return Exit(ExitStatus::kUsageError);
}

// A short warning: what the standard reading changes of the motion, and what to do about it.
void PrintFindings(const std::vector<extended::MotionFinding>& findings, const std::filesystem::path& input,
                   std::FILE* err, Language language) {
  if (findings.empty()) return;
  Say(err, Text(language, Msg::kMotionFindings, {DisplayPath(input)}));
  // The rest is only counted: with a limit of 5, 8 findings would give 5 lines and then "3" in the
  // line after them.
  const std::size_t shown = std::min(findings.size(), kFindingsShown);
  for (std::size_t i = 0; i < shown; ++i) Say(err, "  " + FindingText(findings[i], language));
  if (findings.size() > shown) Say(err, Text(language, Msg::kMoreFindings, {std::to_string(findings.size() - shown)}));
  Say(err, Text(language, Msg::kFindingsHint));
}

// CLI11's own words for what it found wrong are English; a Japanese user gets
// the catalogue's. Our own checks (ValidationError) already speak the user's
// language.
std::string ParseErrorText(const CLI::ParseError& e, Language language) {
  // The Japanese texts are chosen by exception type, but the option's name is cut out of CLI11's
  // English wording. The samples quoted below must still match when CLI11 is updated.
  const std::string what = e.what();
  if (language == Language::kEnglish || dynamic_cast<const CLI::ValidationError*>(&e)) return what;
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {  // "--output: 1 required FILE missing"
    // The name is what stands before the colon: "--output: 1 required FILE missing" gives
    // "--output".
    const std::string option = what.substr(0, what.find(':'));
    if (option == "--threads") return Text(language, Msg::kNeedsNumber, {option});
    if (option == "--import-folder") return Text(language, Msg::kNeedsFolder, {option});
    if (option == "--dialect") return Text(language, Msg::kDialectNeedsValue);
    if (option == "--chord-tol") return Text(language, Msg::kChordTolNeedsLength);
    if (option == "--max-points") return Text(language, Msg::kNeedsNumber, {option});
    if (option == "--only-tool") return Text(language, Msg::kNeedsToolNumber);
    if (option == "--frame") return Text(language, Msg::kUnknownFrame, {""});
    // Whatever is not listed above is taken to want a file name, so a new option with another kind
    // of value needs its own line.
    return Text(language, Msg::kNeedsFileName, {option});
  }
  if (dynamic_cast<const CLI::RequiresError*>(&e)) {  // "--part requires --stage"
    return Text(language, Msg::kNeedsStage, {what.substr(0, what.find(' '))});
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {  // "The following argument was not expected: --bogus"
    const std::size_t colon = what.find(": ");
    // Takes the first word after the colon. When no space follows it, the count computed from npos
    // is still larger than what is left, and substr stops at the end.
    const std::string extra = colon == std::string::npos ? what : what.substr(colon + 2, what.find(' ', colon + 2) - colon - 2);
    if (extra.size() > 1 && extra[0] == '-') return Text(language, Msg::kUnknownOption, {extra});
    // INPUT is the only positional, so a surplus argument that is not an option is a second input.
    return Text(language, Msg::kMoreThanOneInput);
  }
  return what;
}

// The models --part, --tool and --holder name.
ModelSources SourcesOf(const Options& o) { return {FromUtf8(o.part), FromUtf8(o.tool), FromUtf8(o.holder)}; }

// One line per staged name; a failure is printed even when quiet, with what
// is at that name now.
bool ReportStaged(const StagedModel& model, const ImportFolder& folder, bool quiet, std::FILE* err,
                  Language language) {
  if (model.done && quiet) return true;
  const std::string target = DisplayPath(model.target);
  const std::string source = model.source.empty() ? std::string() : DisplayPath(model.source);
  // An empty source means no model was given for this name, so what stood there was to be removed
  // rather than replaced.
  const Msg msg = model.done ? (source.empty() ? Msg::kWithdrawn : Msg::kCopiedFrom)
                             : (source.empty() ? Msg::kCannotRemove : Msg::kCannotCopy);
  const std::string reason = Worded(model.failure, language);
  // The arguments follow the catalogue's numbering: a removal has no source, so its reason is {2},
  // while that of a copy is {3}.
  Say(err, source.empty() ? Text(language, msg, {target, reason}) : Text(language, msg, {target, source, reason}));
  if (model.done) return true;
  const std::string name = DisplayPath(model.target.lexically_relative(folder.Folder()));
  switch (model.state) {
    case TargetState::kWithdrawn: Say(err, Text(language, Msg::kTargetWithdrawn, {name})); break;
    case TargetState::kAsItWas: Say(err, Text(language, Msg::kTargetAsItWas, {name})); break;
    case TargetState::kAbsent: Say(err, Text(language, Msg::kTargetAbsent, {name})); break;
    case TargetState::kStaged: break;
  }
  return false;
}

// The staging of the dialog's OK, after a successful conversion.
bool Stage(const ImportFolder& folder, const Options& o, std::int32_t toolNumber, std::FILE* err, Language language) {
  bool staged = true;
  for (const StagedModel& model : StageModels(folder, toolNumber, SourcesOf(o))) {
    // ReportStaged stands left of the && so that it runs for each model. The other way round, the
    // first failure would silence the reports after it.
    staged = ReportStaged(model, folder, o.quiet, err, language) && staged;
  }
  if (!staged) Say(err, Text(language, Msg::kPathFileWritten, {DisplayPath(folder.PathFile().filename())}));
  return staged;
}

}  // namespace

// Usage errors are all returned before the job is started. After it, the order of the returns
// ranks the outcomes: stopped, not converted, staging failed, preview not written, converted.
int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, Language language) {
  // Declared before `app`, whose options and callbacks keep references to it.
  Options o;
  CLI::App app("", "kelvo-convert");
  DefineOptions(app, o, language);
  // CallForHelp and CallForVersion are ParseErrors too, so their handlers must stand before the
  // general one; otherwise --help would end as a usage error.
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // the order CLI11 takes
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    WriteText(out, app.help());
    return Exit(ExitStatus::kConverted);
  } catch (const CLI::CallForVersion& e) {
    WriteText(out, std::string(e.what()) + "\n");
    return Exit(ExitStatus::kConverted);
  } catch (const CLI::ParseError& e) {
    return UsageError(err, language, ParseErrorText(e, language));
  }
  if (o.input.empty()) return UsageError(err, language, Text(language, Msg::kNoInput));
  if (o.chordToleranceGiven && o.reading != Reading::kExtended) {
    return UsageError(err, language, Text(language, Msg::kChordTolNeedsExtended));
  }
  if (o.maxPointsGiven && o.reading != Reading::kExtended) {
    return UsageError(err, language, Text(language, Msg::kMaxPointsNeedsExtended));
  }
  if (o.onlyTool && o.reading != Reading::kExtended) {
    return UsageError(err, language, Text(language, Msg::kOnlyToolNeedsExtended));
  }
  // "--frame cl" passes with the standard reading, because it only restates the default.
  if (o.worldFrame && o.reading != Reading::kExtended) {
    return UsageError(err, language, Text(language, Msg::kFrameNeedsExtended));
  }
  // Staging works beside the import folder's own path file, so a different output would contradict
  // it.
  if (o.stage && !o.output.empty()) return UsageError(err, language, Text(language, Msg::kStageWithOutput));

  const ImportFolder folder(o.importFolder.empty() ? DefaultImportFolder() : FromUtf8(o.importFolder));
  JobRequest request;
  request.input = FromUtf8(o.input);
  // Without -o the path file goes to the import folder even when nothing is staged. As
  // --import-folder needs --stage, that is then the default folder.
  request.output = o.output.empty() ? folder.PathFile() : FromUtf8(o.output);
  request.reading = o.reading;
  request.chordTolerance = o.chordTolerance;
  request.maxGeneratedPoints = o.maxPoints;
  request.onlyTool = o.onlyTool;
  request.worldFrame = o.worldFrame;
  request.threads = o.threads;
  // The option's check admits only "text" and "json", so the last branch is text.
  request.report = o.reportFormat.empty() ? ReportFormat::kNone
                   : o.reportFormat == "json"  ? ReportFormat::kJson
                                               : ReportFormat::kText;
  if (!o.preview.empty()) request.previewFile = FromUtf8(o.preview);
  if (!o.quiet) request.motionCheck = MotionCheck::kList;
  const bool reportOnStdout = request.report != ReportFormat::kNone;
  // A report counts as a user of standard output here. There is no default label, so a compiler
  // that warns about unhandled enumerators points here when FileClash grows.
  switch (CheckDistinctFiles(request.input, request.output, request.previewFile, reportOnStdout)) {
    case FileClash::kNone:
      break;
    case FileClash::kSeveralOnStandardOutput:
      return UsageError(err, language, Text(language, Msg::kSeveralOnStandardOutput));
    case FileClash::kOutputIsInput:
      return UsageError(err, language, Text(language, Msg::kOutputIsInput, {DisplayPath(request.output)}));
    case FileClash::kPreviewIsInput:
      return UsageError(err, language, Text(language, Msg::kPreviewIsInput, {DisplayPath(request.previewFile)}));
    case FileClash::kPreviewIsOutput:
      return UsageError(err, language, Text(language, Msg::kPreviewIsOutput, {DisplayPath(request.previewFile)}));
  }
  // Standard error into one of them: even the message would change it.
  if (RunFileWrittenBy(err, request)) return Exit(ExitStatus::kUsageError);
  // Comes after the test of `err`, since this message is itself written there.
  if (const auto file = RunFileWrittenBy(out, request)) {
    return UsageError(err, language, Text(language, Msg::kStandardOutputIsRunFile, {DisplayPath(*file)}));
  }
  if (o.stage) {
    // Null when no report is printed, so that standard output then plays no part in the comparison
    // with the models.
    std::FILE* report = reportOnStdout ? out : nullptr;
    if (const auto clash = FindSourceClash(SourcesOf(o), request.output, request.previewFile, report)) {
      const Msg msg = clash->output == RunOutput::kPathFile  ? Msg::kModelIsPathFile
                      : clash->output == RunOutput::kPreview ? Msg::kModelIsPreview
                                                             : Msg::kModelIsReport;
      return UsageError(err, language, Text(language, msg, {DisplayPath(clash->source)}));
    }
  }

  const auto start = std::chrono::steady_clock::now();
  JobResult result;
  {
    // The display lives only in this block, so it is gone before the messages below are printed.
    // request.progress dangles from then on, and the request must not be run again.
    TerminalProgress progress(err, !o.quiet && IsTerminal(err), language);
    request.progress = &progress;
    const StopOnInterrupt interrupt;
    result = RunConversionJob(request);
  }
  // Taken before staging, so the summary's time covers the job and not the copying of models.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const MotionWarning& w : result.warnings) Say(err, WarningText(w, language));
  PrintFindings(result.findings, request.input, err, language);
  if (result.tools.kind != extended::ToolsNotice::Kind::kNone) Say(err, ToolsText(result.tools, language));
  // Goes to `out` without the "kelvo-convert: " prefix of the messages, which would spoil the JSON
  // for a program reading it.
  if (result.Converted()) WriteText(out, result.report);
  for (const JobMessage& m : MessagesFor(result, language)) Say(err, m.text);
  // Tested before the general failure, so that an interrupted run ends with 130 and not with 1.
  if (result.status == JobStatus::kStopped) return Exit(ExitStatus::kInterrupted);
  if (!result.Converted()) return Exit(ExitStatus::kConversionFailed);
  // Scripts rely on the exit status: a file of the header alone is a warning
  // only (a tool asked for and never loaded is told above).
  if (result.summary.points == 0 && result.tools.kind != extended::ToolsNotice::Kind::kNotLoaded) {
    Say(err, Text(language, Msg::kNoMotion, {DisplayPath(request.input), DisplayPath(request.output)}));
  }

  if (!o.quiet) {
    const ConversionSummary& s = result.summary;
    // to_chars writes no terminating null, so the text ends at written.ptr. It uses a decimal
    // point whatever the locale: 12.3456 seconds read "12.346".
    char secondsText[32];
    const auto written = std::to_chars(secondsText, secondsText + sizeof secondsText, seconds,
                                       std::chars_format::fixed, 3);
    // The order is that of {1} to {6} in the catalogue. The strings made here are temporaries,
    // which live until the whole statement ends and so outlast the views of them.
    Say(err, Text(language, Msg::kSummary,
                  {DisplayPath(request.output), std::to_string(s.points), std::to_string(s.rapidPoints),
                   std::to_string(s.toolNumber), std::to_string(s.spindleSpeed),
                   std::string_view(secondsText, written.ptr)}));
  }
  // Comes before the preview's status: when staging fails and the preview was not written either,
  // the exit status is 3, not 4.
  if (o.stage && !Stage(folder, o, result.summary.toolNumber, err, language)) return Exit(ExitStatus::kStagingFailed);
  return Exit(result.status == JobStatus::kPreviewNotWritten ? ExitStatus::kPreviewFailed : ExitStatus::kConverted);
}

}  // namespace kelvo::cli
