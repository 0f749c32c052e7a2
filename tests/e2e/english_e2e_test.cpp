// Kelvo.exe with an English interface language: its version block is
// Japanese only, so its version reads as 0 and its settings go to
// TorvixKelvo0; what the user reads stays Japanese.
#include <gtest/gtest.h>

#include "tests/e2e/kelvo_fixture.h"

namespace kelvo::e2e {
namespace {

class KelvoEnglish : public KelvoTest {
 protected:
  void SetUp() override {
    ASSERT_NE(PRIMARYLANGID(::GetUserDefaultUILanguage()), LANG_JAPANESE) << "run with LANG=C.UTF-8";
    KelvoTest::SetUp();
  }
};

TEST_F(KelvoEnglish, KeepsItsSettingsUnderTorvixKelvo0) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  person::Click(::GetDlgItem(dialog, IDCANCEL));
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_EQ(ProfileInt(L"TorvixKelvo0", L"DialogData", L"Dialog:102:TopMost"), 1u);
  EXPECT_TRUE(ProfileString(L"TorvixKelvo0", L"WindowPlacement", L"Dialog:102").has_value());
  EXPECT_FALSE(ProfileInt(L"TorvixKelvo2", L"DialogData", L"Dialog:102:TopMost").has_value());
}

TEST_F(KelvoEnglish, MessagesAndLabelsStayJapanese) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(::GetDlgItem(dialog, IDCANCEL)), L"キャンセル");
  person::Click(::GetDlgItem(dialog, IDOK));
  const MessageBoxView box = NextMessage(kelvo);
  EXPECT_EQ(box.caption, L"Kelvo");
  EXPECT_EQ(box.text, Wide(kMsgAptFileNotGiven));
  ClickOk(box);
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

// The About box follows the interface language.
TEST_F(KelvoEnglish, AboutBoxSpeaksEnglish) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const AboutBoxView about = OpenAboutBox(kelvo, dialog);
  ASSERT_NE(about.hWnd, nullptr);
  EXPECT_EQ(about.caption, L"About Kelvo");
  EXPECT_EQ(about.version, L"Kelvo version " KELVO_VERSION);
  EXPECT_EQ(about.buildDate, L"Built: " KELVO_BUILD_DATE);
  EXPECT_EQ(about.folder, kHostImportFolder);
  person::Click(::GetDlgItem(about.hWnd, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about.hWnd); })) << "the About box stayed";
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

}  // namespace
}  // namespace kelvo::e2e
