#include "conversion/conversion_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "conversion/file_io.h"
#include "conversion/messages.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#endif

namespace kelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingUi : public ConversionUi {
 public:
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void BeginWaitCursor() override { ++waitDepth; ++waitStarts; }
  void EndWaitCursor() override { --waitDepth; }
  std::vector<std::string> messages;
  int waitDepth = 0, waitStarts = 0;
};

const char kEarlier[] = "earlier path file\r\n";

class ConversionRun : public ::testing::Test {
 protected:
  test::TempDir dir;
  RecordingUi ui;
  std::filesystem::path apt = dir / "job.apt";
  std::filesystem::path out = dir / "vantrel.path";
};

TEST_F(ConversionRun, EmptyAptFileGivesHeaderOnly) {
  test::WriteBytes(apt, "");
  ConversionSummary summary;
  ASSERT_EQ(ConvertAptFile(apt, out, ui, &summary), 0);
  EXPECT_EQ(summary.toolNumber, 1);
  EXPECT_EQ(summary.points, 0u);
  const std::string text = test::ReadBytes(out);
  EXPECT_TRUE(text.ends_with("HeadNumber:0\r\nToolpathGroupName:\r\n!EndHeader!\r\n"));
  EXPECT_NE(text.find("\r\nToolNumber:1\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSpindleSpeed:0\r\n"), std::string::npos);
  EXPECT_THAT(ui.messages, IsEmpty());
  EXPECT_EQ(ui.waitStarts, 1);
  EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(ConversionRun, MissingAptFileShowsMessageAndKeepsPathFile) {
  test::WriteBytes(out, kEarlier);
  ConversionSummary summary;
  summary.toolNumber = 42;
  EXPECT_EQ(ConvertAptFile(dir / "missing.apt", out, ui, &summary), 1);
  EXPECT_THAT(ui.messages, ElementsAre(kMsgCannotOpenFile));
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
  EXPECT_EQ(summary.toolNumber, 42);
  EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(ConversionRun, MissingImportFolderFailsSilentlyAndCreatesNothing) {
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  EXPECT_EQ(ConvertAptFile(apt, dir / "Imports" / "vantrel.path", ui), 1);
  EXPECT_THAT(ui.messages, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Imports"));
}

TEST_F(ConversionRun, SecondRunReplacesTheWholeFile) {
  test::WriteBytes(apt, "LOADTL/5\r\nGOTO/1,2,3\r\nGOTO/4,5,6\r\n");
  ConversionSummary summary;
  ASSERT_EQ(ConvertAptFile(apt, out, ui, &summary), 0);
  EXPECT_EQ(summary.toolNumber, 5);
  const std::string first = test::ReadBytes(out);
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  ASSERT_EQ(ConvertAptFile(apt, out, ui, &summary), 0);
  EXPECT_EQ(summary.toolNumber, 1);
  const std::string second = test::ReadBytes(out);
  EXPECT_LT(second.size(), first.size());
  EXPECT_TRUE(second.ends_with("!EndHeader!\r\nL:1.000000,2.000000,3.000000,0.000000,0.000000,0.000000,200.000000\r\n"));
}

TEST_F(ConversionRun, AptFileMayBeThePathFileItself) {
  test::WriteBytes(out, "GOTO/1,2,3\nGOTO/4,5,6\n");
  ConversionSummary summary;
  ASSERT_EQ(ConvertAptFile(out, out, ui, &summary), 0);
  EXPECT_EQ(summary.points, 2u);
  EXPECT_TRUE(test::ReadBytes(out).starts_with("!StartHeader!\r\n"));
}

TEST_F(ConversionRun, SameInputGivesSameBytes) {
  test::WriteBytes(apt, "RAPID\nGOTO/1,2,3,0.5,0.5,0.70710678\nFEDRAT/250,MMPM\nGOTO/2,3,4\n");
  ASSERT_EQ(ConvertAptFile(apt, out, ui), 0);
  const std::string first = test::ReadBytes(out);
  ASSERT_EQ(ConvertAptFile(apt, out, ui), 0);
  EXPECT_EQ(test::ReadBytes(out), first);
}

#ifndef _WIN32
// A full disk half way: the OS refuses the write beyond the size limit.
TEST_F(ConversionRun, WriteFailureKeepsEarlierFileAndLeavesNoTemporary) {
  std::string text;
  for (int n = 0; n < 20000; ++n) text += "GOTO/1.5,2.5,3.5,0,0,1\n";
  test::WriteBytes(apt, text);
  test::WriteBytes(out, kEarlier);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = ConvertAptFile(apt, out, ui);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
  EXPECT_FALSE(std::filesystem::exists(dir / "vantrel.path.tmp"));
  EXPECT_THAT(ui.messages, IsEmpty());
}

TEST_F(ConversionRun, ReadFailureLeavesThePathFile) {
  test::WriteBytes(out, kEarlier);
  EXPECT_THROW(ConvertAptFile(dir.path(), out, ui), FileError);  // a folder opens but cannot be read
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
  EXPECT_EQ(ui.waitDepth, 0);
}
#else
struct ExclusiveHandle {
  explicit ExclusiveHandle(const std::filesystem::path& p)
      : h(CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~ExclusiveHandle() { if (h != INVALID_HANDLE_VALUE) CloseHandle(h); }
  HANDLE h;
};

TEST_F(ConversionRun, PathFileHeldOpenWithoutSharingIsLeftUntouched) {
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  test::WriteBytes(out, kEarlier);
  {
    ExclusiveHandle held(out);
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ConvertAptFile(apt, out, ui), 1);
    EXPECT_THAT(ui.messages, IsEmpty());
  }
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
  EXPECT_FALSE(std::filesystem::exists(dir / "vantrel.path.tmp"));
}

TEST_F(ConversionRun, AptFileHeldOpenCannotBeOpened) {
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  ExclusiveHandle held(apt);
  ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ConvertAptFile(apt, out, ui), 1);
  EXPECT_THAT(ui.messages, ElementsAre(kMsgCannotOpenFile));
  EXPECT_FALSE(std::filesystem::exists(out));
}
#endif

TEST(ConversionCorpus, EveryRealWorldFileConverts) {
  const auto corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << test::kNoCorpus;
  test::TempDir dir;
  RecordingUi ui;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().filename() == "README.md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ConversionSummary summary;
    EXPECT_EQ(ConvertAptFile(entry.path(), dir / "vantrel.path", ui, &summary), 0);
    EXPECT_GT(summary.points, 0u);
    ++files;
  }
  EXPECT_GE(files, 10);
  EXPECT_THAT(ui.messages, IsEmpty());
}

}  // namespace
}  // namespace kelvo
