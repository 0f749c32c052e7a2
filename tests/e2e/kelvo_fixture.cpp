#include "tests/e2e/kelvo_fixture.h"

#include <cstdio>

#include "cli/convert_cli.h"

namespace kelvo::e2e {

std::wstring FirstLine(const std::wstring& text) { return text.substr(0, text.find(L'\n')); }

std::wstring AfterFirstLine(const std::wstring& text) {
  const std::size_t end = text.find(L'\n');
  return end == std::wstring::npos ? std::wstring() : text.substr(end + 1);
}

std::string KelvoTest::CliBytes(const std::filesystem::path& apt, bool extended) const {
  const std::filesystem::path out = m_scratch / (extended ? "cli-extended.path" : "cli-standard.path");
  const std::u8string in8 = apt.u8string(), out8 = out.u8string();
  std::vector<std::string> args = {std::string(in8.begin(), in8.end()), "-q", "-o", std::string(out8.begin(), out8.end())};
  if (extended) args.insert(args.end(), {"--dialect", "extended"});
  std::FILE* sink = std::tmpfile();
  EXPECT_EQ(kelvo::cli::RunConvert(args, sink, sink, kelvo::cli::Language::kEnglish), 0);
  if (sink) std::fclose(sink);
  return kelvo::test::ReadBytes(out);
}

std::string KelvoTest::CliReport(const std::filesystem::path& apt, std::vector<std::string> more,
                                 const std::string& out) const {
  const std::u8string in8 = apt.u8string(), out8 = (m_scratch / out).u8string();
  std::vector<std::string> args = {std::string(in8.begin(), in8.end()), "-q", "--report", "-o",
                                   std::string(out8.begin(), out8.end())};
  args.insert(args.end(), more.begin(), more.end());
  std::FILE* report = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  std::string text;
  if (report && errors) {
    EXPECT_EQ(kelvo::cli::RunConvert(args, report, errors, kelvo::cli::Language::kEnglish), 0);
    std::rewind(report);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, report)) > 0;) text.append(buffer, n);
  }
  if (report) std::fclose(report);
  if (errors) std::fclose(errors);
  return text;
}

namespace {

// The rest of the line after `label`, up to `end` (or the line's end).
std::string After(const std::string& text, const std::string& label, const std::string& end = "\n") {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return {};
  const std::size_t from = at + label.size();
  return text.substr(from, text.find(end, from) - from);
}

}  // namespace

Figures ReportFigures(const std::string& report) {
  return {WideFromUtf8(After(report, "Points    ", " ")), WideFromUtf8(After(After(report, "Points    "), "(", " ")),
          WideFromUtf8(After(After(report, "Points    "), "feed, ", " ")), WideFromUtf8(After(report, "Time      ", " s")),
          WideFromUtf8(After(report, "Extents   X ", " mm")), WideFromUtf8(After(report, "          Y ", " mm")),
          WideFromUtf8(After(report, "          Z ", " mm"))};
}

PreviewWindowView KelvoTest::ReadPreview(HWND preview) {
  // Reading, the summary is one line ("Reading..."); read, a line per figure.
  const bool read = WaitUntil([&] {
    return ::IsWindowVisible(preview) && !::IsWindowVisible(::GetDlgItem(preview, kPreviewProgress)) &&
           TextOf(::GetDlgItem(preview, kPreviewSummary)).find(L"\r\n") != std::wstring::npos;
  });
  EXPECT_TRUE(read) << "the preview did not finish reading";
  return {preview, TextOf(preview), TextOf(::GetDlgItem(preview, kPreviewSummary))};
}

PreviewWindowView KelvoTest::OpenPreview(KelvoProcess& kelvo, HWND dialog) {
  ::SetForegroundWindow(dialog);
  person::Press(VK_F5);
  const HWND preview = kelvo.WaitForPopup();
  EXPECT_NE(preview, nullptr) << "F5 opened no preview";
  return preview ? ReadPreview(preview) : PreviewWindowView{};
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
