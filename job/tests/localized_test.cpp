// The core's English wordings, as Japanese users read them.
#include "job/localized.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "base/file_io.h"
#include "extended/default_scan.h"
#include "extended/extended_reader.h"
#include "extended/outcome_text.h"
#include "job/messages.h"
#include "test_files.h"

namespace kelvo {
namespace {

TEST(Localized, JapaneseWordingsOfTheCore) {
  const struct {
    const char* english;
    const char* japanese;
  } cases[] = {
      // "PATH: reason": the path stays, even with ": " in it; the system's words stay.
      {"/jobs/a: b.apt: read failed: Input/output error", "/jobs/a: b.apt: 読み込みに失敗しました: Input/output error"},
      {"C:\\jobs\\a.path: is a folder", "C:\\jobs\\a.path: フォルダーです"},
      {"/jobs/a.apt: No such file or directory", "/jobs/a.apt: No such file or directory"},
      // What the table does not know stays as it is.
      {"not read", "not read"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(Localized(Language::kJapanese, c.english), c.japanese);
    EXPECT_EQ(Localized(Language::kEnglish, c.english), c.english);
  }
}

// The job's own details, each in both languages with its arguments; a
// stopped conversion told in Japanese names the path file kept.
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
}

// Every wording the readers give for a statement has its Japanese: a new
// wording without one fails here, on our own fixture of faults and on the
// real samples.
TEST(Localized, EveryWordingOfTheReadersHasJapanese) {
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
