// kelvo-convert's usage errors, all in one place: runs it refuses before it
// reads or writes anything. Exit status 2; stderr says what is wrong (the
// option, the value, the file) and ends with the hint to --help, in the
// user's language.
#include <cstdio>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/convert_cli.h"
#include "cli_run.h"
#include "test_files.h"

namespace kelvo::cli {
namespace {

// What a refused run prints on stderr in `language`: the message, then the hint.
std::string Refusal(Language language, const std::string& message) {
  // Any language other than Japanese gets the English hint, so a third language would need its own
  // branch here.
  const char* hint =
      language == Language::kJapanese ? "使い方は 'kelvo-convert --help' で表示します。" : "Try 'kelvo-convert --help'.";
  // The complete text of stderr, not a part of it: "no input file" becomes "kelvo-convert: no
  // input file", a newline, the hint and a last newline. ExpectRefused compares for equality, so
  // one extra warning line fails a case.
  return "kelvo-convert: " + message + "\n" + hint + "\n";
}

// One command line, without the program's name, and the bare message expected in each language.
// Refusal adds the prefix and the hint, so neither belongs in a table entry.
struct Refused {
  std::vector<std::string> args;
  // Entries are filled by position: swapping the two strings still compiles and shows only when
  // the test runs.
  std::string english, japanese;  // the message
};

// Runs the same command line once per language. The second run starts from whatever the first left
// behind, which works only because a refused run changes nothing.
void ExpectRefused(const Refused& c) {
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    const bool japanese = language == Language::kJapanese;
    // The checks below are shared by all cases, so the trace is what tells which arguments and
    // which language failed.
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.args) << (japanese ? ", Japanese" : ", English"));
    const Outcome r = RunCliIn(language, c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Refusal(language, japanese ? c.japanese : c.english));
  }
}

// CLI11's findings and our own checks of the options and their values. An
// empty or missing value is an error, never the default place.
TEST(UsageErrors, NameTheOptionAndTheValue) {
  // The test creates none of the files named here, so each refusal has to come from the arguments
  // alone. Similar spellings differ on purpose: "--output=" counts as a missing value, while "-o"
  // followed by an empty string is a value that is empty, and each has its own message. Cases with
  // a bad --chord-tol or --only-tool value also pass "--dialect extended"; without it the expected
  // message is the one that asks for that dialect, as the last cases show.
  const Refused cases[] = {
      // Inputs.
      {{}, "no input file", "入力ファイルがありません"},
      {{"a.apt", "b.apt"}, "The following argument was not expected: b.apt", "入力ファイルが複数あります"},
      {{"--bogus", "in.apt"}, "The following argument was not expected: --bogus", "不明なオプション --bogus"},
      // File names.
      {{"-o"}, "--output: 1 required FILE missing", "オプション --output にはファイル名が必要です"},
      {{"in.apt", "-o"}, "--output: 1 required FILE missing", "オプション --output にはファイル名が必要です"},
      {{"in.apt", "--output="}, "--output: 1 required FILE missing", "オプション --output にはファイル名が必要です"},
      {{"in.apt", "-o", ""}, "--output: needs a name", "--output: 名前が必要です"},
      {{"in.apt", "--preview"}, "--preview: 1 required FILE.svg missing", "オプション --preview にはファイル名が必要です"},
      {{"in.apt", "--preview="}, "--preview: 1 required FILE.svg missing", "オプション --preview にはファイル名が必要です"},
      {{"in.apt", "--preview", "-o", "out.path"}, "--preview: needs a name, not the option -o",
       "--preview: オプション -o ではなく名前が必要です"},
      // Staging.
      {{"in.apt", "--part", "p.stl"}, "--part requires --stage", "オプション --part には --stage が必要です"},
      {{"in.apt", "--import-folder", "imports"}, "--import-folder requires --stage",
       "オプション --import-folder には --stage が必要です"},
      {{"in.apt", "--import-folder="}, "--import-folder: 1 required DIR missing",
       "オプション --import-folder にはフォルダーが必要です"},
      {{"in.apt", "--stage", "--part="}, "--part: 1 required FILE missing", "オプション --part にはファイル名が必要です"},
      {{"in.apt", "--stage", "--holder"}, "--holder: 1 required FILE missing",
       "オプション --holder にはファイル名が必要です"},
      {{"in.apt", "--stage", "-o", "out.path"}, "--stage writes vantrel.path into the import folder; use --import-folder",
       "--stage はインポートフォルダーの vantrel.path に書き込みます。--import-folder を使ってください"},
      // Numbers and words.
      {{"in.apt", "--threads=0"}, "--threads: bad thread count 0 (1 to 256)",
       "--threads: スレッド数 0 が正しくありません (1 から 256)"},
      {{"in.apt", "-j", "x"}, "--threads: bad thread count x (1 to 256)",
       "--threads: スレッド数 x が正しくありません (1 から 256)"},
      {{"in.apt", "--report=xml"}, "--report: unknown report format xml (text or json)",
       "--report: 不明なレポート形式 xml (text または json)"},
      {{"in.apt", "--dialect"}, "--dialect: 1 required default|extended missing",
       "オプション --dialect には default または extended が必要です"},
      {{"in.apt", "--dialect", "fancy"}, "--dialect: unknown dialect fancy", "--dialect: 不明な方言 fancy"},
      {{"in.apt", "--dialect", "extended", "--chord-tol", "0"}, "--chord-tol: bad chord tolerance 0 (0.0001 to 10 mm)",
       "--chord-tol: 弦の許容誤差 0 が正しくありません (0.0001 から 10 mm)"},
      {{"in.apt", "--dialect", "extended", "--chord-tol=abc"},
       "--chord-tol: bad chord tolerance abc (0.0001 to 10 mm)",
       "--chord-tol: 弦の許容誤差 abc が正しくありません (0.0001 から 10 mm)"},
      {{"in.apt", "--dialect", "extended", "--chord-tol"}, "--chord-tol: 1 required MM missing",
       "オプション --chord-tol にはミリメートル単位の長さが必要です"},
      {{"in.apt", "--dialect", "extended", "--only-tool"}, "--only-tool: 1 required N missing",
       "オプション --only-tool には工具番号が必要です"},
      {{"in.apt", "--dialect", "extended", "--only-tool", "x8"}, "--only-tool: bad tool number x8",
       "--only-tool: 工具番号 x8 が正しくありません"},
      // What only the extended reading does.
      {{"in.apt", "--chord-tol", "0.1"}, "--chord-tol needs --dialect extended",
       "--chord-tol には --dialect extended が必要です"},
      {{"in.apt", "--only-tool", "8"}, "--only-tool needs --dialect extended",
       "--only-tool には --dialect extended が必要です"},
      {{"in.apt", "--max-points", "10"}, "--max-points needs --dialect extended",
       "--max-points には --dialect extended が必要です"},
      {{"in.apt", "--frame", "world"}, "--frame world needs --dialect extended",
       "--frame world には --dialect extended が必要です"},
  };
  for (const Refused& c : cases) ExpectRefused(c);
}

// One file for two of a run's files would destroy its input or overwrite one
// output with another: nothing is read or written.
TEST(UsageErrors, RunsThatWouldOverwriteTheirOwnFiles) {
  // The input exists and holds a usable motion line, which leaves the clash of names as the reason
  // to refuse.
  test::TempDir dir;
  test::WriteBytes(dir / "job.apt", "GOTO/1,2,3\n");
  // The same strings serve as arguments and inside the expected messages, so a message has to
  // repeat the path just as the user gave it.
  const std::string apt = U8(dir / "job.apt"), path = U8(dir / "job.path");
  // In the last case "-o -" sends the path file to standard output and --report without a file
  // name sends the report there too, so two outputs would mix in one stream.
  const Refused cases[] = {
      {{apt, "-o", apt}, "the output " + apt + " is the input file itself", "出力 " + apt + " は入力ファイルそのものです"},
      {{apt, "-o", path, "--preview", path}, "the preview " + path + " is the output file itself",
       "プレビュー " + path + " は出力ファイルそのものです"},
      {{apt, "-o", path, "--preview", apt}, "the preview " + apt + " is the input file itself",
       "プレビュー " + apt + " は入力ファイルそのものです"},
      {{apt, "-o", "-", "--report"},
       "only one of the path file, the preview and the report can go to standard output (-)",
       "標準出力 (-) に出せるのは、パスファイル、プレビュー、レポートのうち 1 つだけです"},
  };
  for (const Refused& c : cases) ExpectRefused(c);
  // Checked once, after all eight runs (four cases, two languages): a write by any of them would
  // show here.
  EXPECT_EQ(test::ReadBytes(dir / "job.apt"), "GOTO/1,2,3\n");
  // The test never creates job.path, so finding it would mean that a refused run had opened its
  // output.
  EXPECT_FALSE(std::filesystem::exists(dir / "job.path"));
}

// Standard output or error opened by the shell on one of the run's files
// (`1<>in.apt`, `>> in.apt`, `--report > out.path -o out.path`): nothing is
// read or written, and nothing printed lands in them.
TEST(UsageErrors, StandardStreamsIntoTheRunsOwnFiles) {
  test::TempDir dir;
  const std::string apt = U8(dir / "job.apt"), path = U8(dir / "job.path"), svg = U8(dir / "job.svg");
  const struct {
    const char* name;
    // Selects the stream that is opened on `file`; the other one goes to a temporary file that the
    // test reads back.
    const char* stream;  // "out" or "err"
    // The mode goes to fopen as it is. "r+" and "a" keep the old content, while "w" empties the
    // file before the run even starts, as a shell's ">" does.
    std::string file, mode;
    std::vector<std::string> args;
    // True when standard output is the clash, since stderr is then free to explain it. False when
    // stderr itself is open on one of the run's files: a message would land in that file, so only
    // the exit status reports the refusal.
    bool message;  // on stderr, when that is not the clash
  } cases[] = {
      {"stdout read-write on the input", "out", apt, "r+", {apt, "-o", path}, true},
      {"stdout appending to the input", "out", apt, "a", {apt, "--report", "-o", path}, true},
      {"report into the output", "out", path, "w", {apt, "--report", "-o", path}, true},
      {"stdout into the preview", "out", svg, "w", {apt, "-o", path, "--preview", svg}, true},
      {"stderr appending to the input", "err", apt, "a", {apt, "-o", path}, false},
      {"stderr into the output", "err", path, "a", {apt, "-o", path}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, because a "w" case empties its file and the next case needs the
    // earlier content back.
    test::WriteBytes(dir / "job.apt", "GOTO/1,2,3\n");
    test::WriteBytes(dir / "job.path", "earlier");
    test::WriteBytes(dir / "job.svg", "<svg/>");
    std::FILE* file = std::fopen(c.file.c_str(), c.mode.c_str());
    ASSERT_NE(file, nullptr);
    std::FILE* other = std::tmpfile();
    const bool out = std::string(c.stream) == "out";
    const int code = RunConvert(c.args, out ? file : other, out ? other : file, Language::kEnglish);
    // Closed before the files are read back: text still in the stream's buffer would otherwise not
    // be on disk, and a stray write would go unseen.
    std::fclose(file);
    const std::string printed = Drain(other);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(test::ReadBytes(dir / "job.apt"), "GOTO/1,2,3\n");
    // Only "report into the output" opens job.path with "w": fopen has emptied it, and it must
    // stay empty. In the other cases the earlier text must survive.
    EXPECT_EQ(test::ReadBytes(dir / "job.path"), c.mode == "w" && c.file == path ? "" : "earlier");
    // Only the start of the sentence is compared, up to "a file this run", so one check serves
    // clashes with the input, the output and the preview.
    if (c.message) EXPECT_NE(printed.find("standard output goes to " + c.file + ", a file this run"), std::string::npos) << printed;
    else EXPECT_EQ(printed, "");
  }
}

// A model that is a file the run itself writes would be staged as that file:
// the run changes nothing, whatever name the model has.
TEST(UsageErrors, ModelsThatAreTheRunsOwnOutputs) {
  test::TempDir dir;
  const std::filesystem::path imports = dir / "Imports";
  std::filesystem::create_directories(imports / "TOOLS");
  // Each file gets a text of its own, so a model copied over another file is noticed as well as an
  // emptied one.
  test::WriteBytes(imports / "vantrel.path", "earlier path");
  test::WriteBytes(imports / "part.stl", "earlier part");
  test::WriteBytes(imports / "TOOLS" / "T_4.stl", "earlier tool 4");
  test::WriteBytes(imports / "TOOLS" / "H_4.stl", "earlier holder 4");
  // LOADTL/4 makes the program use tool 4, the number in the names T_4.stl and H_4.stl above.
  test::WriteBytes(dir / "tool4.apt", "LOADTL/4\nGOTO/1,2,3\n");
  test::WriteBytes(dir / "pv.svg", "earlier preview");
  test::WriteBytes(dir / "report.txt", "earlier report");
  const std::string apt = U8(dir / "tool4.apt"), folder = U8(imports), pathFile = U8(imports / "vantrel.path");
  const struct {
    std::vector<std::string> args;
    // True opens standard output on report.txt, the very file that the case gives as its model.
    bool reportToFile;
    // A part of the message is enough. The --holder case reaches vantrel.path through an extra
    // ".", so comparing the paths as plain text would miss that it is the same file.
    std::string message;
  } cases[] = {
      {{"--part", pathFile}, false, "the model " + pathFile + " is the path file this run writes"},
      {{"--holder", U8(imports / "." / "vantrel.path")}, false, "is the path file this run writes"},
      {{"--tool", U8(dir / "pv.svg"), "--preview", U8(dir / "pv.svg")}, false, "is the preview this run writes"},
      {{"--part", U8(dir / "report.txt"), "--report"}, true, "is where standard output, the report, goes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The import folder is the prepared one, so the path file that staging writes is the existing
    // vantrel.path.
    std::vector<std::string> args{apt, "--stage", "--import-folder", folder};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Append mode keeps "earlier report" in place; "wb" would empty the file here and the last
    // check below would fail whatever the run did.
    std::FILE* out = c.reportToFile ? std::fopen((dir / "report.txt").string().c_str(), "ab") : std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::FILE* err = std::tmpfile();
    const int code = RunConvert(args, out, err, Language::kEnglish);
    std::fclose(out);
    const std::string errText = Drain(err);
    EXPECT_EQ(code, 2);
    EXPECT_NE(errText.find(c.message), std::string::npos) << errText;
    // The files are not written anew between cases, so damage done by one case also fails the
    // cases after it: look at the first failing trace.
    EXPECT_EQ(test::ReadBytes(imports / "vantrel.path"), "earlier path");
    EXPECT_EQ(test::ReadBytes(imports / "part.stl"), "earlier part");
    EXPECT_EQ(test::ReadBytes(imports / "TOOLS" / "T_4.stl"), "earlier tool 4");
    EXPECT_EQ(test::ReadBytes(imports / "TOOLS" / "H_4.stl"), "earlier holder 4");
    EXPECT_EQ(test::ReadBytes(dir / "pv.svg"), "earlier preview");
    EXPECT_EQ(test::ReadBytes(dir / "report.txt"), "earlier report");
  }
}

}  // namespace
}  // namespace kelvo::cli
