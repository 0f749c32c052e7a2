/*
 * Exercises the command line from its arguments to its exit status, its messages and the files it
 * leaves. Inputs are written to a temporary folder, and RunCli or RunCliIn runs the conversion
 * inside the test's process and captures both streams. Where the shell's standard input or the
 * locale at start-up matters, the real program is started instead. The StageCli tests begin with
 * models from an earlier run in the import folder, so that copied, withdrawn and untouched files
 * can be told apart. Tables of cases repeat the same run in English and in Japanese.
 */
#include "cli/convert_cli.h"
#include "cli/standard_streams.h"
#include "cli_run.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "base/file_io.h"
#include "job/messages.h"
#include "test_files.h"

namespace kelvo::cli {
namespace {

// RAPID stands before the first GOTO and covers that point alone, hence 2 points of which 1 is
// rapid. The summary is searched for as a part of stderr, since more text surrounds it.
TEST(ConvertCli, ConvertsAndSummarises) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "LOADTL/4\nSPINDL/9000,RPM\nRAPID\nGOTO/1,2,3\nGOTO/4,5,6\n");
  const Outcome r = RunCli({U8(dir / "in.apt"), "-o", U8(dir / "out.path")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("2 points (1 rapid), tool 4, spindle 9000"), std::string::npos) << r.err;
  // Comparing the first bytes pins the order of the header's fields and the CR LF line ends as
  // well as the tool number.
  EXPECT_TRUE(test::ReadBytes(dir / "out.path").starts_with("!StartHeader!\r\nop_id:1\r\nToolNumber:4\r\n"));
}

// The summary of a successful run goes to stderr, so an empty stderr shows that --quiet held it
// back.
TEST(ConvertCli, QuietPrintsNothing) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  const Outcome r = RunCli({"--quiet", U8(dir / "in.apt"), "--output=" + U8(dir / "out.path")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
}

// The system's own words for a name at which nothing is (they differ between
// a missing file and a missing folder on Windows).
std::string NothingThere(const std::filesystem::path& path) {
  // Provokes the failure itself and takes its words, so no system's text is written into the
  // tests. The path must not exist: if the file opens, the calling test fails here.
  InputFile file;
  std::error_code error;
  EXPECT_FALSE(file.Open(path, &error));
  return SystemReason(error);
}

// The path and the system's reason first, then the dialog's messages in its
// order; in Japanese the dialog's own texts, word for word.
TEST(ConvertCli, FailureMessagesInDialogOrder) {
  // The texts are spelled out and not taken from the message constants, so a change to a constant
  // shows up as a failure.
  const struct {
    Language language;
    std::string cannotOpen, failed;
  } cases[] = {
      {Language::kJapanese, "指定されたファイルを開くことができません。", "パスの生成に問題が発生しました。"},
      {Language::kEnglish, "The specified file cannot be opened.", "A problem occurred while generating the path."},
  };
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failed);
    // Three lines are expected: the path with the system's reason, the message that the file
    // cannot be opened, and the general failure.
    const Outcome missingInput = RunCliIn(c.language, {U8(dir / "missing.apt"), "-o", U8(dir / "out.path")});
    EXPECT_EQ(missingInput.code, 1);
    EXPECT_EQ(missingInput.err, "kelvo-convert: " + U8(dir / "missing.apt") + ": " + NothingThere(dir / "missing.apt") +
                                    "\nkelvo-convert: " + c.cannotOpen + "\nkelvo-convert: " + c.failed + "\n");

    // Here the input opens and the output's folder is missing, so the message about opening is
    // left out and two lines remain.
    const Outcome missingFolder = RunCliIn(c.language, {U8(dir / "in.apt"), "-o", U8(dir / "no" / "out.path")});
    EXPECT_EQ(missingFolder.code, 1);
    EXPECT_EQ(missingFolder.err, "kelvo-convert: " + U8(dir / "no" / "out.path") + ": " +
                                     NothingThere(dir / "no" / "out.path") + "\nkelvo-convert: " + c.failed + "\n");
  }
}

// The expected reason is built from is_a_directory, so the program has to give that reason on each
// platform, whatever opening a folder reports there.
TEST(ConvertCli, FolderAsInputCannotBeOpened) {
  test::TempDir dir;
  const Outcome r = RunCliIn(Language::kJapanese, {U8(dir.path()), "-o", U8(dir / "out.path")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "kelvo-convert: " + U8(dir.path()) + ": " + SystemReason(std::make_error_code(std::errc::is_a_directory)) +
                       "\nkelvo-convert: " + kMsgCannotOpenFile.japanese + "\nkelvo-convert: " + kMsgPathGenerationFailed.japanese + "\n");
  // A failed run must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.path"));
}

// Many points, feed and rapid mixed, with changing feeds and tool axes: more
// than one block of the reader and many runs of the writer.
std::string BigJob() {
  std::string text = "LOADTL/3\nSPINDL/8000,RPM\n";
  for (int n = 0; n < 150000; ++n) {
    if (n % 7 == 0) text += "RAPID\n";
    // The feed changes every 1000 points, from 100 at the first to 249 from point 149000 on.
    if (n % 1000 == 0) text += "FEDRAT/" + std::to_string(100 + n / 1000) + ",MMPM\n";
    // Point 1000 becomes "GOTO/1000.125,23.5,-3.25", as 1000 % 977 is 23. The x value differs for
    // each point, so points that were lost or swapped between threads change the bytes.
    text += "GOTO/" + std::to_string(n) + ".125," + std::to_string(n % 977) + ".5,-3.25";
    // Every third point also carries a tool axis: for n = 3 the line ends in ",0,0.300000,1",
    // since to_string prints six decimals.
    if (n % 3 == 0) text += ",0," + std::to_string((n % 10) / 10.0) + ",1";
    text += "\n";
  }
  return text;
}

// The run with one thread is the reference. The other two must match it byte for byte, so the way
// the work is divided may not show in the output.
TEST(ConvertCli, EveryThreadCountWritesTheSameBytes) {
  test::TempDir dir;
  test::WriteBytes(dir / "big.apt", BigJob());
  // ASSERT, not EXPECT: without all three files the comparisons below would mean nothing.
  ASSERT_EQ(RunCli({U8(dir / "big.apt"), "-q", "-j", "1", "-o", U8(dir / "one.path")}).code, 0);
  ASSERT_EQ(RunCli({U8(dir / "big.apt"), "-q", "-j", "4", "-o", U8(dir / "four.path")}).code, 0);
  ASSERT_EQ(RunCli({U8(dir / "big.apt"), "-q", "--threads=3", "--output=" + U8(dir / "three.path")}).code, 0);
  const std::string one = test::ReadBytes(dir / "one.path");
  // Guards the test itself: an output of 8 MiB or less could be too small to be divided among
  // threads, and equal bytes would then prove little.
  EXPECT_GT(one.size(), std::size_t{8} << 20);
  // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both files, megabytes each, on a
  // mismatch.
  EXPECT_TRUE(one == test::ReadBytes(dir / "four.path")) << "-j 4 differs from -j 1";
  EXPECT_TRUE(one == test::ReadBytes(dir / "three.path")) << "-j 3 differs from -j 1";
}

// "--name VALUE" and "--name=VALUE" alike, for every option with a value.
TEST(ConvertCli, ValuesWithOrWithoutEquals) {
  test::TempDir dir;
  // TOOLS has to exist beforehand: staging does not create it, and the tool's copy would fail.
  std::filesystem::create_directories(dir / "Imports" / "TOOLS");
  test::WriteBytes(dir / "in.apt", "LOADTL/4\nGOTO/1,2,3\n");
  test::WriteBytes(dir / "p.stl", "part");
  test::WriteBytes(dir / "t.stl", "tool");
  // Mixes both spellings in one run. Without -o the path file goes into the import folder, and the
  // 4 from LOADTL gives the tool's model its name, T_4.stl.
  const Outcome r = RunCli({U8(dir / "in.apt"), "--stage", "--part=" + U8(dir / "p.stl"), "--tool", U8(dir / "t.stl"),
                            "--import-folder=" + U8(dir / "Imports"), "-j", "2", "-q"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::ReadBytes(dir / "Imports" / "part.stl"), "part");
  EXPECT_EQ(test::ReadBytes(dir / "Imports" / "TOOLS" / "T_4.stl"), "tool");
}

TEST(ConvertCli, SpeaksJapaneseToJapaneseUsers) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "LOADTL/4\nSPINDL/9000,RPM\nRAPID\nGOTO/1,2,3\nGOTO/4,5,6\n");
  const Outcome converted = RunCliIn(Language::kJapanese, {U8(dir / "in.apt"), "-o", U8(dir / "out.path")});
  EXPECT_EQ(converted.code, 0);
  // The same input as in the English summary test, so the figures must agree and only the words
  // differ.
  EXPECT_NE(converted.err.find(": 2 点 (早送り 1 点)、工具 4、主軸 9000、"), std::string::npos) << converted.err;

  const Outcome help = RunCliIn(Language::kJapanese, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("\n使い方: kelvo-convert INPUT.apt"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("成功したときは何も表示しません\n"), std::string::npos) << help.out;
  // The line breaks around each heading make it match a line of its own, not the same words inside
  // a sentence.
  for (const char* group : {"\n変換:\n", "\nモデルの配置:\n", "\nレポート、拡張読み取り、プレビュー:\n",
                            "\n終了ステータス:\n  0  変換した (と配置した)\n"}) {
    EXPECT_NE(help.out.find(group), std::string::npos) << group << "\n" << help.out;
  }
}

#ifndef _WIN32
// The system's own reason for a failure speaks the user's language too: the
// real program, started under each locale.
TEST(ConvertCli, SystemReasonsInTheUsersLanguage) {
  // The locale is set up in main(), which a call to RunConvert in this process would bypass.
  test::TempDir dir;
  const struct {
    const char* locale;
    const char* reason;
  } cases[] = {
      {"ja_JP.UTF-8", "そのようなファイルやディレクトリはありません"},
      {"en_US.UTF-8", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // LC_ALL, LC_MESSAGES and LANGUAGE would each outrank LANG, so they are removed and LANG alone
    // decides. 2>&1 is needed because popen reads only stdout. The Japanese row needs that locale
    // and the C library's translations on the machine.
    const std::string command = std::string("env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=") + c.locale + " '" +
                                KELVO_CONVERT_EXE + "' '" + U8(dir / "missing.apt") + "' -o '" + U8(dir / "o.path") +
                                "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) err.append(buf, n);
    // pclose returns a wait status, not the exit code itself. The pipe is read to its end first,
    // so that the program cannot block on a full pipe.
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1);
    EXPECT_NE(err.find(U8(dir / "missing.apt") + ": " + c.reason + "\n"), std::string::npos) << err;
  }
}
#endif

#ifndef _WIN32
// "-" reads standard input, whether the shell gives it a pipe or the file
// itself: the same bytes as the file named.
TEST(ConvertCli, DashReadsStandardInput) {
  test::TempDir dir;
  // The second LOADTL stands on the last line, after all motion, so the tool number shows whether
  // the input was read to its end.
  test::WriteBytes(dir / "in.apt", "LOADTL/4\nGOTO/1,2,3\nRAPID\nGOTO/4,5,6\nLOADTL/9\n");
  ASSERT_EQ(RunCli({U8(dir / "in.apt"), "-q", "-o", U8(dir / "named.path")}).code, 0);
  const std::string exe = std::string("'") + KELVO_CONVERT_EXE + "' - -o ";
  // The first command gives the program a pipe, which has no size and cannot be rewound; the
  // second gives it the file itself as standard input.
  for (const std::string& command : {"cat '" + U8(dir / "in.apt") + "' | " + exe + "'" + U8(dir / "piped.path") + "'",
                                     exe + "'" + U8(dir / "redirected.path") + "' < '" + U8(dir / "in.apt") + "'"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(std::system((command + " 2>/dev/null").c_str()), 0);
  }
  const std::string named = test::ReadBytes(dir / "named.path");
  // Tool 9 and not 4: the last LOADTL decides. Checked on the named file, this makes the two
  // comparisons below cover the end of the input too.
  EXPECT_NE(named.find("ToolNumber:9\r\n"), std::string::npos);
  EXPECT_EQ(test::ReadBytes(dir / "piped.path"), named);
  EXPECT_EQ(test::ReadBytes(dir / "redirected.path"), named);
}
#endif

// What kelvo-convert says beyond the product's messages and the usage errors,
// each case in English and in Japanese: the motion check's findings, the
// extended reading's warnings and tools, staging and the file
// layer's reasons, the last line when stdout could not be written. The
// system's own reason stays in the system's words.
TEST(ConvertCli, EveryMessageInTheUsersLanguage) {
  test::TempDir dir;
  test::WriteBytes(dir / "job.apt",
                   "LOADTL/7\nGOTO/1,0,0\nCIRCLE/0,0,0,0,0,1,1\nGOTO/0,1,0\nGOTO/P1\nFEDRAT/IPM,20\nLOADTL/8\n"
                   "GOTO/1,1,1\nCIRCLE/0,0,0,0,0,1\n");
  const std::string apt = U8(dir / "job.apt"), path = U8(dir / "job.path"), missing = U8(dir / "missing.stl");
  // Each part is searched for on its own, so neither the order of the messages nor the text
  // between them is checked. The "read failed" row uses /proc/self/mem: it opens, but its first
  // read fails because nothing is mapped at address 0, which sets a failed read apart from a
  // failed open.
  const struct {
    const char* name;
    std::vector<std::string> args;
    // Findings alone do not fail a run, not even when the chosen tool is never loaded: those rows
    // expect 0. 3 stands for a path file written without all its models, 1 for a failed
    // conversion.
    int code;
    std::vector<std::string> english, japanese;  // parts of stderr
  } cases[] = {
      {"motion findings", {apt, "-o", path}, 0,
       {"\nkelvo-convert:   FEDRAT/IPM on line 6, but lengths read as millimetres (no UNITS/INCH)\n",
        "\nkelvo-convert:   CIRCLE passed over: 2 statements, lines 3, 9\n",
        "\nkelvo-convert:   GOTO names a point: read as 0,0,0: 1 statement, line 5\n",
        "\nkelvo-convert:   LOADTL another tool: the path holds one: 1 statement, line 7\n"},
       {"\nkelvo-convert:   6 行目の FEDRAT/IPM はインチですが、長さはミリメートルとして読まれます (UNITS/INCH がありません)\n",
        "\nkelvo-convert:   CIRCLE 読み飛ばし: 2 文、3、9 行目\n",
        "\nkelvo-convert:   GOTO 点の名前を指定: 0,0,0 として読み取り: 1 文、5 行目\n",
        "\nkelvo-convert:   LOADTL 別の工具: パスが持てる工具は 1 つ: 1 文、7 行目\n"}},
      {"extended reading", {apt, "-o", path, "--dialect", "extended"}, 0,
       {"kelvo-convert: line 5: GOTO not read: P1 is not defined\n",
        "kelvo-convert: line 9: CIRCLE not used: no GOTO after it\n",
        "kelvo-convert: several tools: 7 from line 1, 8 from line 7;"},
       {"kelvo-convert: 5 行目: GOTO 読み取れず: P1 は定義されていない\n",
        "kelvo-convert: 9 行目: CIRCLE 不使用: 後に GOTO がない\n",
        "kelvo-convert: 複数の工具: 7 (1 行目)、8 (7 行目)。"}},
      {"tool not loaded", {apt, "-o", path, "--dialect", "extended", "--only-tool", "9"}, 0,
       {"kelvo-convert: tool 9 is not loaded in this file (tools: 7 from line 1, 8 from line 7): no motion converted\n"},
       {"kelvo-convert: 工具 9 はこのファイルで読み込まれていません (工具: 7 (1 行目)、8 (7 行目))。動作は変換しません\n"}},
      {"model not staged", {apt, "-q", "--stage", "--import-folder", U8(dir.path()), "--part", missing}, 3,
       {": cannot copy " + missing + " there: " + missing + ": "},
       {": " + missing + " をコピーできません: " + missing + ": "}},
#ifndef _WIN32
      {"read failed", {"/proc/self/mem", "-o", path}, 1,
       {"kelvo-convert: /proc/self/mem: read failed: "},
       {"kelvo-convert: /proc/self/mem: 読み込みに失敗しました: "}},
#endif
  };
  for (const auto& c : cases) {
    for (const Language language : {Language::kEnglish, Language::kJapanese}) {
      SCOPED_TRACE(testing::Message() << c.name << (language == Language::kJapanese ? ", Japanese" : ", English"));
      const Outcome r = RunCliIn(language, c.args);
      EXPECT_EQ(r.code, c.code);
      for (const std::string& part : language == Language::kJapanese ? c.japanese : c.english) {
        EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
      }
    }
  }
#ifndef _WIN32
  const std::string noSpace = SystemReason(std::make_error_code(std::errc::no_space_on_device));
  for (const Language language : {Language::kEnglish, Language::kJapanese}) {
    // Each write to /dev/full fails for lack of space. fputs only fills the buffer, so the failure
    // first appears when FinishStandardStreams flushes, and that is the moment from which it takes
    // the system's reason.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    std::fputs("report", full);
    // The run itself ended with 0; the lost output alone must turn that into 1.
    EXPECT_EQ(FinishStandardStreams(0, full, err, language), 1);
    // `full` is closed by hand, while Drain closes `err` after reading it.
    std::fclose(full);
    EXPECT_EQ(Drain(err), (language == Language::kJapanese ? "kelvo-convert: 標準出力: "
                                                            : "kelvo-convert: standard output: ") + noSpace + "\n");
  }
#endif
}

// An import folder with its TOOLS folder and models left by an earlier run.
class StageCli : public testing::Test {
 protected:
  // Each file gets contents of its own, so a test can tell from the bytes which file ended up
  // under a name. The input loads tool 4, which has a model and a holder here; tool 5 is there to
  // show that other tools are left alone.
  StageCli() {
    std::filesystem::create_directories(imports_ / "TOOLS");
    test::WriteBytes(imports_ / "part.stl", "earlier part");
    test::WriteBytes(imports_ / "TOOLS" / "T_4.stl", "earlier tool 4");
    test::WriteBytes(imports_ / "TOOLS" / "H_4.stl", "earlier holder 4");
    test::WriteBytes(imports_ / "TOOLS" / "T_5.stl", "tool 5");
    test::WriteBytes(dir_ / "tool4.apt", "LOADTL/4\nGOTO/1,2,3\n");
    test::WriteBytes(dir_ / "part.stl", "new part");
  }
  // Names are relative to the import folder, with a forward slash for those under TOOLS.
  bool Exists(const char* name) const { return std::filesystem::exists(imports_ / name); }
  std::string Read(const char* name) const { return test::ReadBytes(imports_ / name); }

  // Must stay before imports_, whose initializer uses it: members are initialized in the order of
  // their declaration.
  test::TempDir dir_;
  std::filesystem::path imports_ = dir_ / "Imports";
};

// Only a part is given. The earlier tool and holder of tool 4 no longer belong to the new path and
// are withdrawn, while tool 5 keeps its model.
TEST_F(StageCli, ConvertsIntoTheImportFolderAndStagesThePart) {
  const Outcome r = RunCli({U8(dir_ / "tool4.apt"), "--stage", "--part", U8(dir_ / "part.stl"), "--import-folder",
                            U8(imports_)});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Read("vantrel.path").starts_with("!StartHeader!\r\nop_id:1\r\nToolNumber:4\r\n"));
  EXPECT_EQ(Read("part.stl"), "new part");
  EXPECT_FALSE(Exists("TOOLS/T_4.stl"));
  EXPECT_FALSE(Exists("TOOLS/H_4.stl"));
  EXPECT_EQ(Read("TOOLS/T_5.stl"), "tool 5");
  EXPECT_NE(r.err.find(U8(imports_ / "part.stl") + ": copied from " + U8(dir_ / "part.stl")), std::string::npos)
      << r.err;
  // Withdrawing a model is announced too, so the user learns why a file has gone.
  EXPECT_NE(r.err.find(U8(imports_ / "TOOLS" / "H_4.stl") + ": withdrawn"), std::string::npos) << r.err;
}

TEST_F(StageCli, StagesToolAndHolderUnderTheConvertedToolNumber) {
  // Without a LOADTL the path gets tool number 1, so the models are staged as T_1.stl and H_1.stl.
  test::WriteBytes(dir_ / "no-loadtl.apt", "GOTO/1,2,3\n");
  test::WriteBytes(dir_ / "t.stl", "tool");
  test::WriteBytes(dir_ / "h.stl", "holder");
  const Outcome r = RunCli({U8(dir_ / "no-loadtl.apt"), "--stage", "--tool", U8(dir_ / "t.stl"), "--holder",
                            U8(dir_ / "h.stl"), "--import-folder", U8(imports_), "--quiet"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Read("TOOLS/T_1.stl"), "tool");
  EXPECT_EQ(Read("TOOLS/H_1.stl"), "holder");
  EXPECT_FALSE(Exists("part.stl")) << "an empty part field withdraws part.stl";
  // The earlier models of tool 4 stay, as only names with the converted number are touched.
  EXPECT_EQ(Read("TOOLS/T_4.stl"), "earlier tool 4");
}

// Each model that could not be staged is named with the reason and with what
// is at its name now; then that the path file was written all the same.
TEST_F(StageCli, ReportsModelsThatCouldNotBeStagedEvenWhenQuiet) {
  const struct {
    Language language;
    std::string cannotCopy, withdrawn, notThere, written;
  } cases[] = {
      {Language::kEnglish, ": cannot copy ", "part.stl was withdrawn", " is not there",
       "vantrel.path was written, but not every model was staged"},
      {Language::kJapanese, " をコピーできません: ", "part.stl は削除しました", " はありません",
       "vantrel.path は書き込みましたが、配置できなかったモデルがあります"},
  };
  test::WriteBytes(dir_ / "t.stl", "tool");
  // Makes the tool's copy fail for want of its folder, while the part fails for want of its
  // source: two different failures in one run.
  std::filesystem::remove_all(imports_ / "TOOLS");
  for (const auto& c : cases) {
    // Written anew for each language, because the run before has withdrawn it.
    test::WriteBytes(imports_ / "part.stl", "earlier part");
    const Outcome r = RunCliIn(c.language, {U8(dir_ / "tool4.apt"), "--stage", "--part", U8(dir_ / "missing.stl"),
                                            "--tool", U8(dir_ / "t.stl"), "--import-folder", U8(imports_), "-q"});
    EXPECT_EQ(r.code, 3);
    // The conversion comes before the staging, so the path file is there even when no model could
    // be staged.
    EXPECT_TRUE(Exists("vantrel.path"));
    EXPECT_FALSE(Exists("part.stl"));
    EXPECT_FALSE(Exists("TOOLS")) << "the TOOLS folder is never created";
    // The languages order the sentence differently: English has the source between "cannot copy"
    // and "there", Japanese has it first. The line is therefore built separately for each.
    const std::string partLine = c.language == Language::kEnglish
                                     ? U8(imports_ / "part.stl") + ": cannot copy " + U8(dir_ / "missing.stl") + " there: "
                                     : U8(imports_ / "part.stl") + ": " + U8(dir_ / "missing.stl") + c.cannotCopy;
    const std::string toolLine = c.language == Language::kEnglish
                                     ? U8(imports_ / "TOOLS" / "T_4.stl") + ": cannot copy " + U8(dir_ / "t.stl") + " there: "
                                     : U8(imports_ / "TOOLS" / "T_4.stl") + ": " + U8(dir_ / "t.stl") + c.cannotCopy;
    // Compares all of stderr, so nothing else may be printed under -q. The order is fixed: the
    // part's failure and what is now at its name, the same for the tool, then the closing line
    // about the path file.
    EXPECT_EQ(r.err, "kelvo-convert: " + partLine + U8(dir_ / "missing.stl") + ": " + NothingThere(dir_ / "missing.stl") +
                         "\nkelvo-convert: " + c.withdrawn +
                         "\nkelvo-convert: " + toolLine + U8(imports_ / "TOOLS" / "T_4.stl") + ": " +
                         NothingThere(imports_ / "TOOLS" / "T_4.stl") +
                         "\nkelvo-convert: " + U8(std::filesystem::path("TOOLS") / "T_4.stl") + c.notThere +
                         "\nkelvo-convert: " + c.written + "\n");
  }
}

// A model named as its own target is left as it is, and the reason is told
// in the user's language.
TEST_F(StageCli, AModelThatIsItsOwnTargetIsToldInTheUsersLanguage) {
  const struct {
    Language language;
    const char* reason;
  } cases[] = {
      {Language::kEnglish, ": is the staged model itself; left as it is\n"},
      {Language::kJapanese, ": 配置済みのモデルそのものです。そのままにします\n"},
  };
  for (const auto& c : cases) {
    // Source and target are one file. Copying or withdrawing it would destroy the only copy, so it
    // stays and the run reports 3.
    const Outcome r = RunCliIn(c.language, {U8(dir_ / "tool4.apt"), "--stage", "--import-folder", U8(imports_), "--part",
                                            U8(imports_ / "part.stl"), "-q"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(U8(imports_ / "part.stl") + c.reason), std::string::npos) << r.err;
    // Checked in each round, which also makes sure that the second language starts from the same
    // file.
    EXPECT_EQ(Read("part.stl"), "earlier part");
  }
}

// The models come from the import folder itself: each is read before any
// name changes, so none is lost.
TEST_F(StageCli, ModelsTakenFromTheImportFolderAreKept) {
  // A chain of names: part.stl becomes the holder H_4.stl, and the old H_4.stl becomes the tool
  // T_4.stl. If the holder were written before the old one was read, T_4.stl would end up with
  // "earlier part".
  const Outcome r = RunCli({U8(dir_ / "tool4.apt"), "--stage", "--import-folder", U8(imports_), "--holder",
                            U8(imports_ / "part.stl"), "--tool", U8(imports_ / "TOOLS" / "H_4.stl"), "-q"});
  EXPECT_EQ(r.code, 0) << r.err;
  // No part was given, so part.stl is withdrawn under its old name although its contents live on
  // as the holder.
  EXPECT_FALSE(Exists("part.stl"));
  EXPECT_EQ(Read("TOOLS/T_4.stl"), "earlier holder 4");
  EXPECT_EQ(Read("TOOLS/H_4.stl"), "earlier part");
}

// Staging waits for a successful conversion. Otherwise the folder would hold new models beside an
// old path, or lose models that still belong to it.
TEST_F(StageCli, FailedConversionStagesNothing) {
  const Outcome r = RunCli({U8(dir_ / "missing.apt"), "--stage", "--part", U8(dir_ / "part.stl"),
                            "--import-folder", U8(imports_)});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(Exists("vantrel.path"));
  EXPECT_EQ(Read("part.stl"), "earlier part");
  EXPECT_EQ(Read("TOOLS/T_4.stl"), "earlier tool 4");
}

TEST(ConvertCli, HelpAndVersion) {
  const Outcome help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("\nUsage: kelvo-convert INPUT.apt"), std::string::npos) << help.out;
  for (const char* group : {"Conversion:", "Staging:", "Report, extended reading and preview:", "Exit status:"}) {
    EXPECT_NE(help.out.find(std::string("\n") + group + "\n"), std::string::npos) << group << "\n" << help.out;
  }
  // Every option the help lists, but --help and --version, is in the usage lines.
  const std::string usage = help.out.substr(0, help.out.find("\nPositionals:"));
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    // Cuts the option's first name out of its help line: "  --report[=text|json]" gives
    // "--report", and a line that starts with "  -q, " gives "-q". The search starts at 2 to skip
    // the indent.
    const std::string option = line.substr(2, line.find_first_of(", [", 2) - 2);
    if (option == "-h" || option == "-V") continue;
    // An optional one follows a bracket in the usage lines, a required one stands between spaces.
    EXPECT_TRUE(usage.find("[" + option) != std::string::npos || usage.find(" " + option + " ") != std::string::npos)
        << option << " missing from\n" << usage;
  }
  EXPECT_NE(usage.find("[--max-points N]"), std::string::npos) << usage;
  const Outcome version = RunCli({"--version"});
  EXPECT_EQ(version.code, 0);
  // The whole output is compared, so this text has to change together with the program's version.
  EXPECT_EQ(version.out, "kelvo-convert 2.3.6.501\n");
}

}  // namespace
}  // namespace kelvo::cli
