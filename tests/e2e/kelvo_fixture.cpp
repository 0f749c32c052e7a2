#include "tests/e2e/kelvo_fixture.h"

namespace kelvo::e2e {

std::wstring Wide(std::string_view utf8) {
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

void KelvoTest::SetUp() {
  ASSERT_FALSE(MutexExists(L"hKelvoInstance")) << "another Kelvo.exe is running in this prefix";
  DeleteProfiles();
  std::filesystem::remove_all(m_host.Folder());
  std::filesystem::create_directories(m_host.ToolFolder());
}

std::filesystem::path KelvoTest::WriteApt(const std::string& name, std::string_view text) const {
  const std::filesystem::path path = m_scratch / name;
  kelvo::test::WriteBytes(path, text);
  return path;
}

MessageBoxView KelvoTest::NextMessage(KelvoProcess& kelvo) {
  const HWND box = kelvo.WaitForPopup();
  EXPECT_NE(box, nullptr) << "no message box appeared";
  return box ? ReadMessageBox(box) : MessageBoxView{};
}

void KelvoTest::ClickOk(const MessageBoxView& box) {
  ASSERT_NE(box.hWnd, nullptr);
  HWND ok = ::GetDlgItem(box.hWnd, IDOK);
  ASSERT_NE(ok, nullptr);
  person::Click(ok);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.hWnd); })) << "the message box stayed";
}

AboutBoxView KelvoTest::OpenAboutBox(KelvoProcess& kelvo, HWND dialog) {
  POINT banner{10, 5};
  ::ClientToScreen(dialog, &banner);
  person::RightClick(banner);
  const bool menuShown = WaitUntil([] {
    const HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu && ::IsWindowVisible(menu);
  });
  EXPECT_TRUE(menuShown) << "no context menu appeared";
  if (!menuShown) return {};
  person::Press('A');
  AboutBoxView view;
  view.hWnd = kelvo.WaitForPopup();
  EXPECT_NE(view.hWnd, nullptr) << "no About box appeared";
  if (!view.hWnd) return view;
  view.caption = TextOf(view.hWnd);
  view.version = TextOf(::GetDlgItem(view.hWnd, kAboutVersion));
  view.buildDate = TextOf(::GetDlgItem(view.hWnd, kAboutBuilt));
  view.folder = TextOf(::GetDlgItem(view.hWnd, kAboutFolder));
  return view;
}

}  // namespace kelvo::e2e
