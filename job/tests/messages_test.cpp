// What the job tells in each language: its own details, the file layer's
// reasons inside them, and the readers' wordings.
#include "job/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "base/file_io.h"
#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/outcome_text.h"
#include "test_files.h"

namespace kelvo {
namespace {

// The job's own details, each in both languages with its arguments; a
// stopped conversion told in Japanese names the path file kept, and a
// failure of the files gives the file layer's reasons in Japanese too.
TEST(JobDetails, EveryDetailIsWordedInBothLanguages) {
  const std::regex englishWord("[a-z]{3,}");
  for (std::size_t i = 0; i < kJobDetails; ++i) {
    SCOPED_TRACE(i);
    const auto detail = static_cast<JobDetail>(i);
    const std::string english = Worded(detail, Language::kEnglish, {"#1#", "#2#"});
    const std::string japanese = Worded(detail, Language::kJapanese, {"#1#", "#2#"});
    EXPECT_NE(english, japanese);
    EXPECT_TRUE(std::regex_search(english, englishWord)) << english;
    EXPECT_FALSE(std::regex_search(japanese, englishWord)) << japanese;
    for (const char* arg : {"#1#", "#2#"}) {
      EXPECT_EQ(english.find(arg) == std::string::npos, japanese.find(arg) == std::string::npos) << english << japanese;
    }
  }
  JobResult stopped;
  stopped.status = JobStatus::kStopped;
  stopped.errorPath = "/jobs/vantrel.path";
  const std::vector<JobMessage> shown = MessagesFor(stopped, Language::kJapanese);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "中止しました: /jobs/vantrel.path は元のままです");
  EXPECT_EQ(MessagesFor(stopped)[0].text, "stopped: /jobs/vantrel.path left as it was");

  JobResult changed;
  changed.status = JobStatus::kReadFailed;
  changed.problem = FileProblem::kReadFailed;
  changed.error = MakeErrorCode(FileProblem::kChangedWhileRead);
  changed.errorPath = "/jobs/a: b.apt";
  EXPECT_EQ(MessagesFor(changed, Language::kJapanese)[0].text, "/jobs/a: b.apt: 読み込みに失敗しました: 読み込みの間に変更されました");
  EXPECT_EQ(MessagesFor(changed)[0].text, "/jobs/a: b.apt: read failed: changed while it was read");

  JobResult preview;
  preview.status = JobStatus::kPreviewNotWritten;
  preview.problem = FileProblem::kCannotCreateTemporary;
  preview.error = MakeErrorCode(FileProblem::kIsAFolder);
  preview.errorPath = "/jobs/a.svg";
  EXPECT_EQ(MessagesFor(preview, Language::kJapanese)[0].text,
            "プレビューを書き込めません: /jobs/a.svg: 同じフォルダーに一時ファイルを作成できません: フォルダーです");
}

// Every wording the readers give for a statement has its Japanese: a new
// wording without one fails here, on our own fixture of faults and on the
// real samples.
TEST(ReaderWordings, EveryOneHasJapanese) {
  std::string texts[] = {
      "PARTNO/FAULTS\nLOADTL/1\nGOTO/1,0,0\nCIRCLE/0,0,0,0,0,1,1\nGOTO/P1\nPPRINT/NEXT GOTO/1,2,3\nLOADTL/2\n"
      "MSYS/0,0,0,1,0,0,0,1,0\nGOTO/1,2,$\n3\nCYCLE/MILL,5\nGOTO/4,5,6\nCYCLE/OFF\nGOTO/1,2\nNURBS/1\n"
      "GODLTA/1,2\nFEDRAT/\nLOADTL/\nUNITS/FOO\nCYCLE/DRILL\nCYCLE/DRILL,DEPTH\nGOTO/1e999,0,0\n"
      "INDIRV/0,0,0\nFROM/1,2\nSPINDL/SFM,200\nCIRCLE/0,0,0,0,0,1\n",
      "LOAD/TOOL,5\nFEDRAT/0.1,MMPR\nSPINDL/500,SMM\nGOTO/4,5,6 $$ retract 0,1,0\nFEDRAT/-600,MMPM\nFEDRAT/0\n"
      "MSYS/10,0,0,1,0,0,0,1,0\nGOTO/1,2,3\rGOTO/4,5,6\n",
      "CYCLE/TAP,5\nGOTO/1,2,3\nCYCLE/BORE,BACK,5\nCYCLE/OFF\nCYCLE/ON\nGOTO/1,2,3\nCYCLE/OFF\n"
      "P2=POINT/INTOF,L1,L2\nL1=LINE/0,0,1,1\nGOTO/P2\nGOTO/L1\nINDIRV/1,0,0\nGOFWD/P3,ON,L1\nGOFWD/L1,ON,P2\n"
      "C1=CIRCLE/0,0,1\nGOFWD/C1,ON,L2\n" + std::string(70, 'P') + "=POINT/1,2,3\n",
      "GOTO/" + std::string(kMaxLineText, '1') + "\n"};
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(test::CorpusDir(), error)) {
    if (entry.path().filename() != "README.md") files.push_back(entry.path());
  }
  std::set<std::string> hows;  // in Japanese
  const auto collect = [&hows](const extended::PassedOverLog& log) {
    for (const extended::PassedOverEntry& e : log.entries()) hows.insert(extended::Worded(e.how, Language::kJapanese));
  };
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  for (const auto& f : files) all.push_back(test::ReadBytes(f));
  for (const std::string& text : all) {
    collect(extended::ReadAsDefault(text).passedOver);
    collect(extended::ReadExtendedApt(text).passedOver);
  }
  EXPECT_GE(hows.size(), 12u) << "the fixture no longer shows the readers' wordings";
  const std::regex englishWord("[a-z]{3,}");
  for (const std::string& japanese : hows) EXPECT_FALSE(std::regex_search(japanese, englishWord)) << japanese;
}

}  // namespace
}  // namespace kelvo
