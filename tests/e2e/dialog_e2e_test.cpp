// Kelvo.exe with a Japanese interface language, driven like a person: typed
// paths, clicked buttons, Enter and Escape, message boxes read and
// dismissed, frames dragged. Results are checked where the host and the next
// run look: the import folder and the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/e2e/kelvo_fixture.h"
#include "tests/support/win/display_scale.h"

// RECT lives in the global namespace; its comparison and printing must too.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace kelvo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kProfile = L"TorvixKelvo2";
constexpr std::string_view kToolSevenApt = "LOADTL/7\nSPINDL/9000,RPM\nGOTO/1,2,3\nGOTO/4,5,6\n";
constexpr std::string_view kToolSevenHeader = "!StartHeader!\r\nop_id:1\r\nToolNumber:7\r\n";

class KelvoDialog : public KelvoTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultUILanguage()), LANG_JAPANESE) << "run with LANG=ja_JP.UTF-8";
    KelvoTest::SetUp();
  }

  // Earlier imports the host has not picked up yet.
  void StageEarlierImports() const {
    kelvo::test::WriteBytes(m_host.PathFile(), "earlier path");
    kelvo::test::WriteBytes(m_host.PartModel(), "earlier part");
    kelvo::test::WriteBytes(m_host.ToolModel(7), "earlier tool 7");
    kelvo::test::WriteBytes(m_host.HolderModel(7), "earlier holder 7");
    kelvo::test::WriteBytes(m_host.ToolModel(3), "tool 3");
  }
};

TEST_F(KelvoDialog, CommandLineFillsTheAptField) {
  const struct {
    const wchar_t* arguments;
    const wchar_t* field;
  } cases[] = {
      {L"", L""},
      {L"\"C:\\jobs\\part one.apt\"", L"C:\\jobs\\part one.apt"},
      {L"/nologo", L""},
      {L"-s C:\\jobs\\b.apt C:\\jobs\\c.apt", L"C:\\jobs\\b.apt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "arguments: " << testing::PrintToString(std::wstring(c.arguments)));
    KelvoProcess kelvo(c.arguments);
    const HWND dialog = kelvo.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, kAptField)), c.field);
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, kPartField)), L"");
    person::Press(VK_ESCAPE);
    EXPECT_TRUE(kelvo.WaitForExit());
  }
}

TEST_F(KelvoDialog, OkConvertsStagesThePartAndWithdrawsTheToolModels) {
  StageEarlierImports();
  const fs::path apt = WriteApt("job.apt", kToolSevenApt);
  kelvo::test::WriteBytes(m_scratch / "part.stl", "solid part");

  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  person::Retype(::GetDlgItem(dialog, kAptField), apt.wstring());
  person::Retype(::GetDlgItem(dialog, kPartField), (m_scratch / "part.stl").wstring());
  ASSERT_TRUE(WaitUntil([&] { return TextOf(::GetDlgItem(dialog, kPartField)) == (m_scratch / "part.stl").wstring(); }));
  person::Click(::GetDlgItem(dialog, IDOK));

  ASSERT_TRUE(kelvo.WaitForExit()) << "OK did not close the dialog: no question for a clean file";
  EXPECT_TRUE(ReadFile(m_host.PathFile()).value_or("").starts_with(kToolSevenHeader));
  EXPECT_EQ(ReadFile(m_host.PathFile()), CliBytes(apt, false));
  EXPECT_EQ(ReadFile(m_host.PartModel()), "solid part");
  EXPECT_FALSE(fs::exists(m_host.ToolModel(7)));
  EXPECT_FALSE(fs::exists(m_host.HolderModel(7)));
  EXPECT_EQ(ReadFile(m_host.ToolModel(3)), "tool 3");
}

TEST_F(KelvoDialog, EnterInTheFieldActsAsOk) {
  StageEarlierImports();
  const fs::path apt = WriteApt("job.apt", kToolSevenApt);

  KelvoProcess kelvo(L"\"" + apt.wstring() + L"\"");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  person::Click(::GetDlgItem(dialog, kAptField));
  person::Press(VK_RETURN);

  ASSERT_TRUE(kelvo.WaitForExit()) << "Enter did not close the dialog";
  EXPECT_TRUE(ReadFile(m_host.PathFile()).value_or("").starts_with(kToolSevenHeader));
  EXPECT_FALSE(fs::exists(m_host.PartModel())) << "an empty part field withdraws part.stl";
  EXPECT_FALSE(fs::exists(m_host.ToolModel(7)));
}

TEST_F(KelvoDialog, EmptyAptFieldIsRefusedUntilFilled) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  person::Click(::GetDlgItem(dialog, IDOK));

  const MessageBoxView box = NextMessage(kelvo);
  EXPECT_EQ(box.caption, L"Kelvo");
  EXPECT_EQ(box.text, WideFromUtf8(kMsgAptFileNotGiven));
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(box.hasIcon);
  ClickOk(box);
  EXPECT_TRUE(kelvo.Running());
  EXPECT_FALSE(fs::exists(m_host.PathFile()));

  const fs::path apt = WriteApt("job.apt", kToolSevenApt);
  person::Retype(::GetDlgItem(dialog, kAptField), apt.wstring());
  person::Click(::GetDlgItem(dialog, IDOK));
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_TRUE(ReadFile(m_host.PathFile()).value_or("").starts_with(kToolSevenHeader));
}

TEST_F(KelvoDialog, UnreadableAptFileGivesTwoMessagesAndKeepsTheDialog) {
  StageEarlierImports();
  // A missing file, and a folder typed where a file belongs.
  for (const fs::path& apt : {m_scratch / "missing.apt", m_scratch.path()}) {
    SCOPED_TRACE(apt.string());
    KelvoProcess kelvo;
    const HWND dialog = kelvo.Dialog();
    ASSERT_NE(dialog, nullptr);
    person::Retype(::GetDlgItem(dialog, kAptField), apt.wstring());
    person::Click(::GetDlgItem(dialog, IDOK));

    // The product's text, then the file in full and the system's reason, in
    // Japanese: its words, then its code ("ファイルが見つかりません。 (エラー 2)").
    const MessageBoxView first = NextMessage(kelvo);
    EXPECT_EQ(FirstLine(first.text), WideFromUtf8(kMsgCannotOpenFile));
    const std::wstring detail = AfterFirstLine(first.text), named = apt.wstring() + L": ";
    ASSERT_TRUE(detail.starts_with(named)) << first.text;
    const std::wstring reason = detail.substr(named.size());
    const std::wstring words = reason.substr(0, reason.find(L" (エラー "));
    EXPECT_NE(words, reason) << "no code: " << reason;
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](wchar_t c) { return c >= 0x3040 && c <= 0x9FFF; }))
        << "no words in Japanese: " << reason;
    EXPECT_EQ(reason.find_first_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::wstring::npos)
        << "English in the reason: " << reason;
    EXPECT_EQ(first.caption, L"Kelvo");
    ClickOk(first);
    const MessageBoxView second = NextMessage(kelvo);
    EXPECT_EQ(second.text, WideFromUtf8(kMsgPathGenerationFailed));
    EXPECT_EQ(second.caption, L"Kelvo");
    person::Press(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(second.hWnd); }));

    EXPECT_TRUE(kelvo.Running()) << "the dialog stays open";
    EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path");
    EXPECT_EQ(ReadFile(m_host.PartModel()), "earlier part");
    EXPECT_EQ(ReadFile(m_host.ToolModel(7)), "earlier tool 7");
    person::Press(VK_ESCAPE);
    EXPECT_TRUE(kelvo.WaitForExit());
    kelvo::test::WriteBytes(m_host.PathFile(), "earlier path");  // Escape withdrew it
  }
}

TEST_F(KelvoDialog, MissingImportFolderGivesOnlyTheFailureMessage) {
  fs::remove_all(m_host.Folder());
  const fs::path apt = WriteApt("job.apt", kToolSevenApt);
  KelvoProcess kelvo(L"\"" + apt.wstring() + L"\"");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  person::Click(::GetDlgItem(dialog, IDOK));

  const MessageBoxView box = NextMessage(kelvo);
  EXPECT_EQ(FirstLine(box.text), WideFromUtf8(kMsgPathGenerationFailed));
  EXPECT_TRUE(AfterFirstLine(box.text).starts_with(m_host.PathFile().wstring() + L": ")) << box.text;
  ClickOk(box);
  // The field takes typing only once no further box holds the dialog.
  person::Retype(::GetDlgItem(dialog, kAptField), L"next");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(::GetDlgItem(dialog, kAptField)) == L"next"; }));
  EXPECT_TRUE(kelvo.Popups().empty());
  EXPECT_FALSE(fs::exists(m_host.Folder())) << "the import folder is never created";
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

// Arcs and a tool change (LOAD/TOOL) the standard reading passes over: the
// user is asked before anything is written, and each answer does what its
// button says. After the extended reading, the user is told of the arc it
// could not follow (no GOTO after it), the frame it left unapplied and the
// tools (each once) before the dialog closes.
TEST_F(KelvoDialog, ChangedMotionIsAskedAboutBeforeWriting) {
  const fs::path apt = WriteApt("arcs.apt",
                                "PARTNO/ARCS\nLOADTL/7\nGOTO/1,0,0\nCIRCLE/0,0,0,0,0,1,1\nGOTO/0,1,0\nCOOLNT/ON\n"
                                "LOAD/TOOL,8\nGOTO/0,2,0\nCIRCLE/0,0,0,0,0,1,1\nMSYS/0,0,0,0,1,0,1,0,0\nLOADTL/7\n");
  const std::string extended = CliBytes(apt, true), standard = CliBytes(apt, false);
  ASSERT_NE(extended, standard);
  const struct {
    int answer;
    const std::string* written;  // null: nothing written, the dialog stays
  } answers[] = {{IDYES, &extended}, {IDNO, &standard}, {IDCANCEL, nullptr}};
  for (const auto& a : answers) {
    SCOPED_TRACE(testing::Message() << "answer " << a.answer);
    StageEarlierImports();
    KelvoProcess kelvo(L"\"" + apt.wstring() + L"\"");
    const HWND dialog = kelvo.Dialog();
    ASSERT_NE(dialog, nullptr);
    person::Click(::GetDlgItem(dialog, IDOK));

    const MessageBoxView box = NextMessage(kelvo);
    EXPECT_EQ(box.caption, L"Kelvo");
    EXPECT_NE(box.text.find(L"\nCIRCLE 読み飛ばし: 2 文、4、9 行目\n"), std::wstring::npos) << box.text;
    EXPECT_NE(box.text.find(L"\nLOAD 工具交換を読み取らず: 1 文、7 行目\n"), std::wstring::npos) << box.text;
    EXPECT_NE(box.text.find(L"\nMSYS 読み飛ばし: 1 文、10 行目\n"), std::wstring::npos) << box.text;
    EXPECT_EQ(box.text.find(L"PARTNO"), std::wstring::npos) << "PARTNO moves nothing";
    EXPECT_EQ(box.text.find(L"COOLNT"), std::wstring::npos) << "COOLNT moves nothing";
    EXPECT_EQ(box.buttons.size(), 3u);
    EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path") << "nothing written before the answer";
    const HWND button = ::GetDlgItem(box.hWnd, a.answer);
    ASSERT_NE(button, nullptr);
    person::Click(button);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.hWnd); })) << "the question stayed";

    if (a.answer == IDYES) {
      const MessageBoxView notes = NextMessage(kelvo);
      EXPECT_EQ(notes.caption, L"Kelvo");
      EXPECT_EQ(FirstLine(notes.text), L"拡張読み取りで変換しました。次の点を確認してください:");
      EXPECT_NE(notes.text.find(L"9 行目: CIRCLE 不使用: 後に GOTO がない"), std::wstring::npos) << notes.text;
      EXPECT_NE(notes.text.find(L"10 行目: MSYS 適用せず: 点はその座標系のまま"), std::wstring::npos) << notes.text;
      // Each tool once, from its first load.
      EXPECT_NE(notes.text.find(L"複数の工具: 7 (2 行目)、8 (7 行目)。すべての動作を工具 7 として変換します"), std::wstring::npos) << notes.text;
      EXPECT_EQ(ReadFile(m_host.PathFile()), extended) << "written before the notes are shown";
      ClickOk(notes);
    }
    if (a.written) {
      ASSERT_TRUE(kelvo.WaitForExit()) << "closes after the answer (and the notes)";
      EXPECT_EQ(ReadFile(m_host.PathFile()), *a.written);
      EXPECT_FALSE(fs::exists(m_host.PartModel()));
    } else {
      kelvo.Settle();
      EXPECT_TRUE(kelvo.Running());
      EXPECT_TRUE(kelvo.Popups().empty());
      EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path");
      EXPECT_EQ(ReadFile(m_host.PartModel()), "earlier part");
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
      person::Press(VK_ESCAPE);
      EXPECT_TRUE(kelvo.WaitForExit());
    }
  }
}

// An STL model named as the APT file: nothing to move, so the user is asked
// before the host's path file is replaced by a header alone. No and Cancel
// keep the dialog and the earlier file; Yes writes the header.
TEST_F(KelvoDialog, FileWithoutMotionIsAskedAboutBeforeWriting) {
  StageEarlierImports();
  const fs::path stl = WriteApt("part.stl", "solid part\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nendloop\n"
                                            "endfacet\nendsolid part\n");
  KelvoProcess kelvo(L"\"" + stl.wstring() + L"\"");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  for (const int answer : {IDNO, IDCANCEL, IDYES}) {
    SCOPED_TRACE(testing::Message() << "answer " << answer);
    person::Click(::GetDlgItem(dialog, IDOK));
    const MessageBoxView box = NextMessage(kelvo);
    EXPECT_EQ(FirstLine(box.text),
              L"このファイルから動きの点を読み取れませんでした (APT ファイルですか?)。パスファイルはヘッダーだけになります。");
    EXPECT_NE(box.text.find(L"\n" + stl.wstring() + L"\n"), std::wstring::npos) << box.text;
    EXPECT_EQ(box.buttons.size(), 3u);
    EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path");
    const HWND button = ::GetDlgItem(box.hWnd, answer);
    ASSERT_NE(button, nullptr);
    person::Click(button);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.hWnd); })) << "the question stayed";
    if (answer == IDYES) break;
    kelvo.Settle();
    EXPECT_TRUE(kelvo.Popups().empty());
    EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path");
    ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
  }
  ASSERT_TRUE(kelvo.WaitForExit()) << "Yes writes and closes";
  EXPECT_EQ(ReadFile(m_host.PathFile()), CliBytes(stl, false));
  EXPECT_TRUE(ReadFile(m_host.PathFile()).value_or("").ends_with("!EndHeader!\r\n"));
}

// A file large enough to take a while: the window keeps answering, a
// progress bar shows beside Cancel, and Cancel or Escape stop the work with
// the import folder as it was and the dialog open for another try.
TEST_F(KelvoDialog, LongConversionShowsProgressAndStopsOnCancel) {
  StageEarlierImports();
  std::string text = "LOADTL/7\n";
  const std::string line = "GOTO/123.456789,-234.567891,345.678912,0.000000,0.000000,1.000000\n";
  text.reserve(line.size() * 2'000'000 + 16);
  for (int i = 0; i < 2'000'000; ++i) text += line;
  const fs::path apt = WriteApt("large.apt", text);
  text.clear();
  text.shrink_to_fit();

  KelvoProcess kelvo(L"\"" + apt.wstring() + L"\"");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const HWND progress = ::GetDlgItem(dialog, kProgress);
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(::IsWindowVisible(progress));
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel button");
    person::Click(::GetDlgItem(dialog, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(progress) != FALSE; }, 20)) << "no progress bar";
    EXPECT_FALSE(::IsHungAppWindow(dialog));
    for (const int id : {IDOK, kAptField, kBrowseApt, kPartField, kBrowsePart}) {
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, id))) << "control " << id;
    }
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDCANCEL)));
    if (escape) {
      person::Press(VK_ESCAPE);
    } else {
      // Escape again while it stops or just after: meant for the stop, dropped.
      person::Click(::GetDlgItem(dialog, IDCANCEL));
      ::Sleep(300);
      person::Press(VK_ESCAPE);
    }
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(progress); }, 3)) << "did not stop";
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE; }, 3));
    ::Sleep(100);
    EXPECT_TRUE(kelvo.Running());
    EXPECT_TRUE(kelvo.Popups().empty());
    EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path");
    EXPECT_EQ(ReadFile(m_host.PartModel()), "earlier part");
    EXPECT_EQ(kelvo::test::FileNames(m_host.Folder()), (std::vector<std::string>{"TOOLS", "part.stl", "vantrel.path"}));
  }
  ::Sleep(600);  // half a second after the stop, Escape is Cancel again
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
  EXPECT_FALSE(fs::exists(m_host.PathFile()));
  fs::remove(apt);
}

// The path file is written; a part model that cannot be staged is named,
// with the reason, before the dialog closes. A path in double quotes, as
// Explorer copies it, is taken as the path.
TEST_F(KelvoDialog, StagingFailureNamesTheFileAndStillCloses) {
  StageEarlierImports();
  const fs::path apt = WriteApt("job.apt", kToolSevenApt);
  const fs::path missing = m_scratch / "no such part.stl";
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &gui));
  EXPECT_EQ(gui.hwndFocus, ::GetDlgItem(dialog, kAptField)) << "the focus starts in the APT field";
  person::Retype(::GetDlgItem(dialog, kAptField), L"\"" + apt.wstring() + L"\"");
  // The path file itself as the part model is refused before anything is written.
  person::Retype(::GetDlgItem(dialog, kPartField), m_host.PathFile().wstring());
  ASSERT_TRUE(WaitUntil([&] { return TextOf(::GetDlgItem(dialog, kPartField)) == m_host.PathFile().wstring(); }));
  person::Click(::GetDlgItem(dialog, IDOK));
  const MessageBoxView clash = NextMessage(kelvo);
  EXPECT_EQ(FirstLine(clash.text),
            L"モデルファイルが、この変換で書き込むパスファイルそのものです。別のファイルを指定してください。");
  ClickOk(clash);
  EXPECT_TRUE(kelvo.Running());
  EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path");
  EXPECT_EQ(ReadFile(m_host.PartModel()), "earlier part");

  person::Retype(::GetDlgItem(dialog, kPartField), missing.wstring());
  ASSERT_TRUE(WaitUntil([&] { return TextOf(::GetDlgItem(dialog, kPartField)) == missing.wstring(); }));
  person::Click(::GetDlgItem(dialog, IDOK));

  // The file and the reason, what is at the name now, and that the path file is written.
  const MessageBoxView box = NextMessage(kelvo);
  EXPECT_EQ(FirstLine(box.text), L"モデルファイルを取り込みフォルダーに配置できませんでした。");
  EXPECT_NE(AfterFirstLine(box.text).find(missing.wstring()), std::wstring::npos) << box.text;
  EXPECT_NE(box.text.find(L"\npart.stl は削除しました。\n"), std::wstring::npos) << box.text;
  EXPECT_TRUE(box.text.ends_with(L"\nvantrel.path は書き込みました。")) << box.text;
  ClickOk(box);
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_EQ(ReadFile(m_host.PathFile()), CliBytes(apt, false));
  EXPECT_FALSE(fs::exists(m_host.PartModel()));
}

// Files dropped from a file manager: an STL model fills the part field,
// any other file the APT field, whatever its extension (CL files come as
// .cls, .ncl.8 ...); the converted file is the dropped one.
TEST_F(KelvoDialog, DroppedFilesFillTheirFields) {
  const fs::path apt = WriteApt("cut one.ncl.8", kToolSevenApt);
  const fs::path stl = m_scratch / "part one.STL";
  kelvo::test::WriteBytes(stl, "solid dropped");
  KelvoProcess kelvo(L"C:\\earlier.apt");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const RECT window = WindowRect(dialog);
  const POINT middle{(window.left + window.right) / 2, (window.top + window.bottom) / 2};
  if (!person::DropFiles(middle, {stl.wstring(), apt.wstring()})) GTEST_SKIP() << "no file manager to play here";
  EXPECT_TRUE(WaitUntil([&] { return TextOf(::GetDlgItem(dialog, kAptField)) == apt.wstring(); }, 5))
      << TextOf(::GetDlgItem(dialog, kAptField));
  EXPECT_EQ(TextOf(::GetDlgItem(dialog, kPartField)), stl.wstring());
  person::Click(::GetDlgItem(dialog, IDOK));
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_TRUE(ReadFile(m_host.PathFile()).value_or("").starts_with(kToolSevenHeader));
  EXPECT_EQ(ReadFile(m_host.PartModel()), "solid dropped");
}

TEST_F(KelvoDialog, CancelWithdrawsOnlyThePathFile) {
  const struct {
    const char* how;
    bool escape;
  } cases[] = {{"Cancel button", false}, {"Escape key", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    StageEarlierImports();
    KelvoProcess kelvo;
    const HWND dialog = kelvo.Dialog();
    ASSERT_NE(dialog, nullptr);
    if (c.escape) {
      person::Press(VK_ESCAPE);
    } else {
      person::Click(::GetDlgItem(dialog, IDCANCEL));
    }
    ASSERT_TRUE(kelvo.WaitForExit());
    EXPECT_FALSE(fs::exists(m_host.PathFile()));
    EXPECT_EQ(ReadFile(m_host.PartModel()), "earlier part");
    EXPECT_EQ(ReadFile(m_host.ToolModel(7)), "earlier tool 7");
    EXPECT_EQ(ReadFile(m_host.HolderModel(7)), "earlier holder 7");
  }
}

TEST_F(KelvoDialog, BrowseButtonsPickFilesAndCancelChangesNothing) {
  const fs::path picked = WriteApt("picked.aptsource", kToolSevenApt);
  KelvoProcess kelvo(L"C:\\keep.apt");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const struct {
    int button, field;
    const wchar_t* filter;
  } browsers[] = {{kBrowseApt, kAptField, L"APT Files (*.apt;*.aptsource)"},
                  {kBrowsePart, kPartField, L"STL Files (*.stl)"}};
  for (const auto& b : browsers) {
    SCOPED_TRACE(testing::Message() << "browse button " << b.button);
    const std::wstring before = TextOf(::GetDlgItem(dialog, b.field));
    person::Click(::GetDlgItem(dialog, b.button));
    const HWND files = kelvo.WaitForPopup();
    ASSERT_NE(files, nullptr) << "no file dialog";
    const auto texts = VisibleTexts(files);
    EXPECT_NE(std::find(texts.begin(), texts.end(), b.filter), texts.end()) << "filter shown";
    person::Press(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(files); }));
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, b.field)), before);
  }

  // Picking: the file name box has the focus when the file dialog opens.
  person::Click(::GetDlgItem(dialog, kBrowseApt));
  const HWND files = kelvo.WaitForPopup();
  ASSERT_NE(files, nullptr);
  person::Type(picked.wstring());
  person::Press(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(files); }));
  EXPECT_EQ(TextOf(::GetDlgItem(dialog, kAptField)), picked.wstring());
  // The next APT file dialog opens where this one was found, in this run or the next.
  EXPECT_EQ(ProfileString(kProfile, L"Settings", L"AptFolder"), picked.parent_path().wstring());
  person::Click(::GetDlgItem(dialog, IDOK));
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_TRUE(ReadFile(m_host.PathFile()).value_or("").starts_with(kToolSevenHeader));
}

TEST_F(KelvoDialog, StaysOnTopAndStoresTopMost) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 1000))) << "the always-on-top box is hidden";
  EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, 1000), BM_GETCHECK, 0, 0), BST_CHECKED);
  person::Click(::GetDlgItem(dialog, IDCANCEL));
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_EQ(ProfileInt(kProfile, L"DialogData", L"Dialog:102:TopMost"), 1u);
  EXPECT_FALSE(ProfileInt(L"TorvixKelvo0", L"DialogData", L"Dialog:102:TopMost").has_value());
}

// Reads a stored placement: show command, flags and the normal rectangle.
struct StoredPlacement {
  int showCmd = -1, flags = -1;
  RECT normal{};
};
std::optional<StoredPlacement> ParsePlacement(const std::wstring& text) {
  StoredPlacement p;
  int minX, minY, maxX, maxY;
  LONG l, r, t, b;
  if (std::swscanf(text.c_str(), L"flags(%d),showCmd(%d),ptMin(%d,%d),ptMax(%d,%d),rcNormal(%ld,%ld,%ld,%ld)",
                   &p.showCmd, &p.flags, &minX, &minY, &maxX, &maxY, &l, &r, &t, &b) != 10) {
    return std::nullopt;
  }
  p.normal = RECT{l, t, r, b};
  return p;
}

TEST_F(KelvoDialog, PlacementIsRememberedBetweenRuns) {
  RECT moved{};
  {
    KelvoProcess kelvo;
    const HWND dialog = kelvo.Dialog();
    ASSERT_NE(dialog, nullptr);
    const RECT start = WindowRect(dialog);
    // Drag the caption, then the lower-right corner.
    const POINT caption{(start.left + start.right) / 2, start.top + ::GetSystemMetrics(SM_CYFRAME) + 4};
    person::Drag(dialog, caption, POINT{caption.x - 150, caption.y - 60});
    ASSERT_TRUE(WaitUntil([&] { return WindowRect(dialog).left == start.left - 150; })) << WindowRect(dialog);
    const RECT shifted = WindowRect(dialog);
    person::Drag(dialog, POINT{shifted.right - 3, shifted.bottom - 3}, POINT{shifted.right + 57, shifted.bottom + 37});
    ASSERT_TRUE(WaitUntil([&] { return WindowRect(dialog).right == shifted.right + 60; })) << WindowRect(dialog);
    moved = WindowRect(dialog);
    person::Click(::GetDlgItem(dialog, IDCANCEL));
    ASSERT_TRUE(kelvo.WaitForExit());
  }
  const auto text = ProfileString(kProfile, L"WindowPlacement", L"Dialog:102");
  ASSERT_TRUE(text.has_value());
  const auto stored = ParsePlacement(*text);
  ASSERT_TRUE(stored.has_value()) << testing::PrintToString(*text);
  EXPECT_EQ(stored->showCmd, SW_SHOWNORMAL);
  EXPECT_EQ(stored->flags, 0);
  EXPECT_EQ(stored->normal, moved);

  KelvoProcess again;
  const HWND dialog = again.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowRect(dialog), moved);
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(again.WaitForExit());
}

TEST_F(KelvoDialog, ResizingWidensTheFieldsAndKeepsTheMinimum) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const int ids[] = {IDOK, IDCANCEL, kAptField, kPartField, kBrowseApt, kBrowsePart, kIcon};
  RECT before[std::size(ids)];
  for (size_t i = 0; i < std::size(ids); ++i) before[i] = ChildRect(dialog, ids[i]);
  const RECT window = WindowRect(dialog);

  // The size grip in the client area's lower-right corner.
  RECT client{};
  ::GetClientRect(dialog, &client);
  POINT grip{client.right - 4, client.bottom - 4};
  ::ClientToScreen(dialog, &grip);
  person::Drag(dialog, grip, POINT{grip.x + 100, grip.y + 40});
  ASSERT_TRUE(WaitUntil([&] { return WindowRect(dialog).right == window.right + 100; })) << WindowRect(dialog);

  const struct {
    int id;
    RECT expected;
  } after[] = {
      {IDOK, {before[0].left + 100, before[0].top + 40, before[0].right + 100, before[0].bottom + 40}},
      {IDCANCEL, {before[1].left + 100, before[1].top + 40, before[1].right + 100, before[1].bottom + 40}},
      {kAptField, {before[2].left, before[2].top, before[2].right + 100, before[2].bottom}},
      {kPartField, {before[3].left, before[3].top, before[3].right + 100, before[3].bottom}},
      {kBrowseApt, {before[4].left + 100, before[4].top, before[4].right + 100, before[4].bottom}},
      {kBrowsePart, {before[5].left + 100, before[5].top, before[5].right + 100, before[5].bottom}},
      {kIcon, {before[6].left, before[6].top + 40, before[6].right, before[6].bottom + 40}},
  };
  for (const auto& a : after) {
    SCOPED_TRACE(testing::Message() << "control " << a.id);
    EXPECT_TRUE(WaitUntil([&] { return ChildRect(dialog, a.id) == a.expected; })) << ChildRect(dialog, a.id);
  }

  // Not smaller than at creation.
  const RECT grown = WindowRect(dialog);
  person::Drag(dialog, POINT{grown.right - 3, grown.bottom - 3}, POINT{grown.right - 203, grown.bottom - 143});
  ASSERT_TRUE(WaitUntil([&] { return WindowRect(dialog).right < grown.right; }));
  const RECT shrunk = WindowRect(dialog);
  EXPECT_EQ(shrunk.right - shrunk.left, window.right - window.left);
  EXPECT_EQ(shrunk.bottom - shrunk.top, window.bottom - window.top);
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

// Every visible control's rectangle in the dialog's client area.
std::vector<RECT> VisibleControlRects(HWND dialog) {
  std::vector<RECT> rects;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    RECT r = WindowRect(child);  // by window: the labels share one ID
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    rects.push_back(r);
  }
  return rects;
}

// At 150 % the dialog is laid out half as large again, its banner drawn at
// 150 % of its bitmap, its icon at the system's size for 150 %, its controls
// clear of each other; a placement saved at 100 % opens from the same
// corner at the same size on screen.
TEST_F(KelvoDialog, FollowsTheDisplayDpi) {
  constexpr int kBanner = 1012;
  const win::testing::PhysicalCoordinates physical;
  RECT normal{};
  SIZE banner{};
  {
    KelvoProcess kelvo;
    const HWND dialog = kelvo.Dialog();
    ASSERT_NE(dialog, nullptr);
    const RECT r = ChildRect(dialog, kBanner);
    banner = {r.right - r.left, r.bottom - r.top};
    normal = WindowRect(dialog);
    normal.right += 100;  // larger than at creation, also at 150 %
    normal.bottom += 60;
    ::SetWindowPos(dialog, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return WindowRect(dialog) == normal; })) << WindowRect(dialog);
    person::Press(VK_ESCAPE);
    ASSERT_TRUE(kelvo.WaitForExit());
  }
  EXPECT_EQ(banner.cx, 1600);
  EXPECT_EQ(banner.cy, 30);

  const win::testing::DisplayScale scale(144);
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const RECT shown = WindowRect(dialog);
  EXPECT_EQ(shown.left, normal.left);
  EXPECT_EQ(shown.top, normal.top);
  EXPECT_EQ(shown.right - shown.left, ::MulDiv(normal.right - normal.left, 3, 2));
  EXPECT_EQ(shown.bottom - shown.top, ::MulDiv(normal.bottom - normal.top, 3, 2));
  const RECT scaledBanner = ChildRect(dialog, kBanner);
  EXPECT_EQ(scaledBanner.right - scaledBanner.left, 2400);
  EXPECT_EQ(scaledBanner.bottom - scaledBanner.top, 45);
  const RECT icon = ChildRect(dialog, kIcon);
  EXPECT_EQ(icon.right - icon.left, 48) << "the system's icon size at 150 %";
  const std::vector<RECT> controls = VisibleControlRects(dialog);
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      RECT common{};
      EXPECT_FALSE(::IntersectRect(&common, &controls[i], &controls[j])) << controls[i] << " " << controls[j];
    }
  }
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
  EXPECT_EQ(ProfileInt(kProfile, L"WindowPlacement", L"Dialog:102:Dpi"), 144u);
}

TEST_F(KelvoDialog, InstanceMutexMarksTheRunningTool) {
  KelvoProcess kelvo;
  ASSERT_NE(kelvo.Dialog(), nullptr);
  EXPECT_TRUE(MutexExists(L"hKelvoInstance"));
  person::Press(VK_ESCAPE);
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_FALSE(MutexExists(L"hKelvoInstance"));
}

// The window has no system menu: its context menu opens the About box, in
// Japanese here, which closes back to the dialog.
TEST_F(KelvoDialog, ContextMenuOpensTheAboutBox) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const AboutBoxView about = OpenAboutBox(kelvo, dialog);
  ASSERT_NE(about.hWnd, nullptr);
  EXPECT_EQ(about.caption, L"Kelvo のバージョン情報");
  EXPECT_EQ(about.version, L"Kelvo バージョン " KELVO_VERSION);
  EXPECT_EQ(about.buildDate, L"ビルド日: " KELVO_BUILD_DATE);
  EXPECT_EQ(about.folder, kHostImportFolder);
  person::Press(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about.hWnd); })) << "the About box stayed";
  EXPECT_TRUE(kelvo.Running());
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

// A file with two tools: F5 shows it in the extended reading (the check
// finds the second tool), as kelvo-convert's report sees it; the user picks
// the second tool, closes the preview, and OK converts that tool's motion
// alone, as --only-tool does, and withdraws that tool's models.
TEST_F(KelvoDialog, PreviewPicksOneOfTwoToolsForOk) {
  StageEarlierImports();
  kelvo::test::WriteBytes(m_host.ToolModel(4), "earlier tool 4");
  const fs::path apt = WriteApt("two-tools.apt", "LOADTL/3\nFEDRAT/300,MMPM\nGOTO/0,0,0\nGOTO/10,0,0\n"
                                                 "LOADTL/4\nRAPID\nGOTO/10,10,20\nGOTO/0,10,0\nGOTO/0,0,0\n");
  KelvoProcess kelvo(L"\"" + apt.wstring() + L"\"");
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  PreviewWindowView preview = OpenPreview(kelvo, dialog);
  ASSERT_NE(preview.hWnd, nullptr);
  EXPECT_EQ(preview.caption, L"two-tools.apt \u2013 プレビュー");
  const auto expectFigures = [&](const Figures& report) {
    for (const std::wstring& line : std::vector<std::wstring>{L"読み取り: 拡張",
                                     L"点数: " + report.points + L" (送り " + report.feed + L"、早送り " + report.rapid + L")",
                                     L"  T3: 1 行目から", L"  T4: 5 行目から", L"推定加工時間: " + report.time + L" s",
                                     L"  X " + report.x, L"  Y " + report.y, L"  Z " + report.z}) {
      EXPECT_NE(preview.summary.find(line), std::wstring::npos) << testing::PrintToString(line) << " in\n"
                                                                << testing::PrintToString(preview.summary);
    }
  };
  expectFigures(ReportFigures(CliReport(apt, {"--dialect", "extended"})));

  // The list: every tool, then T3, T4.
  const HWND tools = ::GetDlgItem(preview.hWnd, kPreviewTool);
  ASSERT_TRUE(::IsWindowEnabled(tools)) << "two tools, but no choice";
  person::Click(tools);
  ASSERT_TRUE(WaitUntil([] {
    const HWND list = ::FindWindowW(L"ComboLBox", nullptr);
    return list && ::IsWindowVisible(list);
  })) << "the tool list did not open";
  person::Press(VK_DOWN);
  person::Press(VK_DOWN);
  person::Press(VK_RETURN);
  kelvo.Settle();
  preview = ReadPreview(preview.hWnd);
  EXPECT_EQ(TextOf(tools), L"T4");
  expectFigures(ReportFigures(CliReport(apt, {"--dialect", "extended", "--only-tool", "4"}, "only-4.path")));

  person::Press(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(preview.hWnd); })) << "Escape did not close the preview";
  EXPECT_EQ(TextOf(::GetDlgItem(dialog, kAptField)), apt.wstring());
  EXPECT_EQ(ReadFile(m_host.PathFile()), "earlier path") << "the preview wrote the path file";
  person::Click(::GetDlgItem(dialog, IDOK));
  const MessageBoxView notes = NextMessage(kelvo);  // converted with the extended reading: what to check
  EXPECT_NE(notes.text.find(L"4"), std::wstring::npos) << testing::PrintToString(notes.text);
  ClickOk(notes);
  ASSERT_TRUE(kelvo.WaitForExit());
  EXPECT_EQ(ReadFile(m_host.PathFile()), kelvo::test::ReadBytes(m_scratch / "only-4.path"));
  EXPECT_FALSE(fs::exists(m_host.ToolModel(4)));
  EXPECT_EQ(ReadFile(m_host.ToolModel(3)), "tool 3");
}

TEST_F(KelvoDialog, ShowsTheJapaneseTextsAndHidesTheToolRows) {
  KelvoProcess kelvo;
  const HWND dialog = kelvo.Dialog();
  ASSERT_NE(dialog, nullptr);
  const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME) << "resizable";
  EXPECT_FALSE(style & WS_SYSMENU) << "no system menu, so no close box";
  EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "a taskbar button";
  const std::vector<std::wstring> expected = {L"OK",       L"キャンセル", L"APTファイル", L"", L"参照...",
                                              L"STL Part", L"",           L"参照..."};
  EXPECT_EQ(VisibleTexts(dialog), expected);
  EXPECT_EQ(TextOf(::GetDlgItem(dialog, IDCANCEL)), L"キャンセル");
  person::Press(VK_ESCAPE);
  EXPECT_TRUE(kelvo.WaitForExit());
}

// The executable's own resources, as the system reads them.
class KelvoResources : public testing::Test {
 protected:
  KelvoResources()
      : m_module(::LoadLibraryExW(KelvoExecutablePath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~KelvoResources() override {
    if (m_module) ::FreeLibrary(m_module);
  }
  HMODULE m_module;
};

TEST_F(KelvoResources, VersionBlockIsJapaneseOnly) {
  const std::wstring exe = KelvoExecutablePath();
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  const auto query = [&](const wchar_t* path) -> std::optional<std::wstring> {
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(info.data(), path, &value, &length) || !value) return std::nullopt;
    return std::wstring(static_cast<const wchar_t*>(value));
  };
  WORD* translation = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &bytes));
  ASSERT_EQ(bytes, 4u) << "one translation";
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 0x04B0);
  EXPECT_EQ(query(L"\\StringFileInfo\\041104b0\\FileVersion"), L"2.3.6.501");
  EXPECT_EQ(query(L"\\StringFileInfo\\041104b0\\ProductVersion"), L"2.3.6.501");
  EXPECT_EQ(query(L"\\StringFileInfo\\041104b0\\OriginalFilename"), L"Kelvo.exe");
  for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"ProductName", L"LegalCopyright", L"InternalName"}) {
    SCOPED_TRACE(testing::Message() << "key " << testing::PrintToString(std::wstring(key)));
    EXPECT_FALSE(query((std::wstring(L"\\StringFileInfo\\041104b0\\") + key).c_str()).value_or(L"").empty());
  }
  EXPECT_FALSE(query(L"\\StringFileInfo\\040904b0\\FileVersion").has_value()) << "no English block";
}

TEST_F(KelvoResources, ManifestAsksForCommonControls6AsInvokerAndDpiAwareness) {
  ASSERT_NE(m_module, nullptr);
  const HRSRC found = ::FindResourceW(m_module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(found, nullptr);
  const char* data = static_cast<const char*>(::LockResource(::LoadResource(m_module, found)));
  const std::string manifest(data, ::SizeofResource(m_module, found));
  for (const char* expected :
       {R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")", R"(level="asInvoker" uiAccess="false")",
        ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>"}) {
    EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
  }
}

// Drawn over red, the icon's rounded corners let the red through.
TEST_F(KelvoResources, IconCornersAreTransparent) {
  ASSERT_NE(m_module, nullptr);
  for (const int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const HICON icon = static_cast<HICON>(::LoadImageW(m_module, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size, size);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, size, size};
    const HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc, &all, red);
    ::DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(255, 0, 0)) << "corner";
    EXPECT_NE(::GetPixel(dc, size / 2, size / 4), RGB(255, 0, 0)) << "inside";
    ::SelectObject(dc, old);
    ::DeleteObject(red);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    ::DestroyIcon(icon);
  }
}

TEST_F(KelvoResources, IconAndBannerArePresent) {
  ASSERT_NE(m_module, nullptr);
  EXPECT_NE(::FindResourceW(m_module, MAKEINTRESOURCEW(128), RT_GROUP_ICON), nullptr);
  const HRSRC banner = ::FindResourceW(m_module, MAKEINTRESOURCEW(130), RT_BITMAP);
  ASSERT_NE(banner, nullptr);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(m_module, banner)));
  EXPECT_GE(header->biWidth, 1280) << "wider than the dialog will be";
}

}  // namespace
}  // namespace kelvo::e2e
