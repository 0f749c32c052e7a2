// Kelvo.exe with an English interface language: the dialog and its
// messages are in English; the version block is Japanese only, so the
// version reads as 0 and the settings go to TorvixKelvo0.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// F5 opens the preview of the APT field's file: its title names the file,
// its summary gives what kelvo-convert's report gives, and Escape closes it,
// leaving the dialog and the import folder as they were.
TEST_F(KelvoEnglish, PreviewSumsUpTheFileAsTheReportDoes) {
  const std::filesystem::path apt =
      WriteApt("clean.apt", "LOADTL/5\nRAPID\nGOTO/0,0,50\nFEDRAT/600,MMPM\nGOTO/30,40,50\nGOTO/30,40,0\n");
  KelvoProcess kelvo(L"\"" + apt.wstring() + L"\"");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const PreviewWindowView preview = OpenPreview(kelvo, dialog);
  ASSERT_NE(preview.hWnd, nullptr);
  EXPECT_EQ(preview.caption, L"clean.apt \u2013 Preview");
  const Figures report = ReportFigures(CliReport(apt, {}));
  ASSERT_EQ(report.points, L"3");
  for (const std::wstring& line : std::vector<std::wstring>{
           L"Reading: standard", L"Points: 3 (" + report.feed + L" feed, " + report.rapid + L" rapid)", L"  T5",
        L"Feed: 599.8 .. 599.8 mm/min", L"Estimated time: " + report.time + L" s", L"  X " + report.x,
        L"  Y " + report.y, L"  Z " + report.z, L"Passed over:\r\n  nothing"}) {
    EXPECT_NE(preview.summary.find(line), std::wstring::npos) << testing::PrintToString(line) << " in\n"
                                                              << testing::PrintToString(preview.summary);
  }
  person::Press(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(preview.hWnd); })) << "Escape did not close the preview";
  EXPECT_TRUE(kelvo.Running());
  EXPECT_EQ(TextOf(::GetDlgItem(dialog, kAptField)), apt.wstring());
  EXPECT_FALSE(std::filesystem::exists(m_host.PathFile()));
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

TEST_F(KelvoEnglish, LabelsAndMessagesAreEnglish) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(dialog), kDialogCaption);
  const std::vector<std::wstring> expected = {L"OK",       L"Cancel", L"APT file", L"", L"Browse...",
                                              L"STL Part", L"",       L"Browse..."};
  EXPECT_EQ(VisibleTexts(dialog), expected);

  person::Click(::GetDlgItem(dialog, IDOK));
  const MessageBoxView empty = NextMessage(kelvo);
  EXPECT_EQ(empty.caption, L"Kelvo");
  EXPECT_EQ(empty.text, L"The APT file is not specified correctly.");
  ClickOk(empty);

  person::Retype(::GetDlgItem(dialog, kAptField), (m_scratch / "missing.apt").wstring());
  person::Click(::GetDlgItem(dialog, IDOK));
  const MessageBoxView cannotOpen = NextMessage(kelvo);
  EXPECT_EQ(FirstLine(cannotOpen.text), L"The specified file cannot be opened.");
  EXPECT_TRUE(AfterFirstLine(cannotOpen.text).starts_with((m_scratch / "missing.apt").wstring() + L": "))
      << cannotOpen.text;
  ClickOk(cannotOpen);
  const MessageBoxView failed = NextMessage(kelvo);
  EXPECT_EQ(failed.text, L"A problem occurred while generating the path.");
  EXPECT_EQ(failed.buttons, std::vector<std::wstring>{L"OK"});
  ClickOk(failed);

  // An empty file: no motion, so the question comes before anything is written.
  person::Retype(::GetDlgItem(dialog, kAptField), WriteApt("empty.apt", "").wstring());
  person::Click(::GetDlgItem(dialog, IDOK));
  const MessageBoxView noMotion = NextMessage(kelvo);
  EXPECT_EQ(FirstLine(noMotion.text),
            L"No motion point could be read from this file (is it an APT file?). The path file would hold only its header.");
  EXPECT_NE(noMotion.text.find(L"\nNo, Cancel: back to the dialog without writing"), std::wstring::npos) << noMotion.text;
  person::Press(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(noMotion.hWnd); })) << "Escape answers Cancel";

  EXPECT_TRUE(kelvo.Running()) << "the dialog stays open";
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

// Two tools: the question, then after Yes the tools notice, in English.
TEST_F(KelvoEnglish, ExtendedReadingNotesAreEnglish) {
  const std::filesystem::path apt = WriteApt("tools.apt", "LOADTL/7\nGOTO/1,0,0\nLOADTL/8\nGOTO/2,0,0\n");
  KelvoProcess kelvo(L"\"" + apt.wstring() + L"\"");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  person::Click(::GetDlgItem(dialog, IDOK));
  const MessageBoxView question = NextMessage(kelvo);
  EXPECT_EQ(FirstLine(question.text), L"The standard reading passes over or misreads part of this file's motion:");
  const HWND yes = ::GetDlgItem(question.hWnd, IDYES);
  ASSERT_NE(yes, nullptr);
  person::Click(yes);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question.hWnd); }));
  const MessageBoxView notes = NextMessage(kelvo);
  EXPECT_EQ(FirstLine(notes.text), L"Converted with the extended reading. Please check:");
  EXPECT_NE(notes.text.find(L"several tools: 7 from line 1, 8 from line 3; all their motion is converted under tool"),
            std::wstring::npos)
      << notes.text;
  ClickOk(notes);
  EXPECT_TRUE(kelvo.WaitForExit());
}

// The same dialog as the Japanese one: controls, places, sizes and styles.
TEST_F(KelvoEnglish, DialogMatchesTheJapaneseOneControlForControl) {
  const HMODULE module = ::LoadLibraryExW(KelvoExecutablePath().c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  struct Control {
    int id;
    std::wstring className;
    RECT rect;
    LONG style;
    bool operator==(const Control& o) const {
      return id == o.id && className == o.className && std::memcmp(&rect, &o.rect, sizeof rect) == 0 &&
             style == o.style;
    }
  };
  const auto controlsOf = [module](LANGID language) {
    std::vector<Control> controls;
    const HRSRC found = ::FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(102), language);
    if (!found) return controls;
    const auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(module, found)));
    const HWND dialog = ::CreateDialogIndirectParamW(module, dialogTemplate, nullptr, nullptr, 0);
    if (!dialog) return controls;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t className[64] = {};
      ::GetClassNameW(child, className, 64);
      RECT rect{};
      ::GetWindowRect(child, &rect);
      ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
      controls.push_back({::GetDlgCtrlID(child), className, rect, ::GetWindowLongW(child, GWL_STYLE)});
    }
    ::DestroyWindow(dialog);
    return controls;
  };
  const std::vector<Control> japanese = controlsOf(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  const std::vector<Control> english = controlsOf(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ::FreeLibrary(module);
  EXPECT_EQ(japanese.size(), 18u);  // the progress bar is the last
  EXPECT_TRUE(japanese == english);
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
