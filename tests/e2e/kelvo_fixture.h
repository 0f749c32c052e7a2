#pragma once
// Every end-to-end test starts from the same world: no settings in the
// profile, an empty import folder with its TOOLS folder, an empty scratch
// folder for input files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/display_text.h"
#include "staging/import_folder.h"
#include "tests/e2e/kelvo_driver.h"
#include "test_files.h"

namespace kelvo::e2e {

inline constexpr std::string_view kMsgAptFileNotGiven = "APTファイルの指定が正しくありません。";
inline constexpr std::string_view kMsgCannotOpenFile = "指定されたファイルを開くことができません。";
inline constexpr std::string_view kMsgPathGenerationFailed = "パスの生成に問題が発生しました。";

// Control IDs of the import dialog, as a person would find the controls by place.
inline constexpr int kAptField = 1002;
inline constexpr int kPartField = 1003;
inline constexpr int kBrowseApt = 1004;
inline constexpr int kBrowsePart = 1005;
inline constexpr int kIcon = 1010;
inline constexpr int kProgress = 1011;
// ... and of the About box.
inline constexpr int kAboutVersion = 1100;
inline constexpr int kAboutBuilt = 1101;
inline constexpr int kAboutFolder = 1103;

// A message box text's first line, and what follows it.
std::wstring FirstLine(const std::wstring& text);
std::wstring AfterFirstLine(const std::wstring& text);

// The About box as the user sees it.
struct AboutBoxView {
  HWND hWnd = nullptr;
  std::wstring caption;
  std::wstring version;     // "Kelvo version 2.3.6.501" in the user's language
  std::wstring buildDate;   // the line with the build date
  std::wstring folder;      // the import folder
};

// The preview window as the user sees it, once it has read the file.
struct PreviewWindowView {
  HWND hWnd = nullptr;
  std::wstring caption;
  std::wstring summary;
};
// Control IDs of the preview window.
inline constexpr int kPreviewSummary = 1201;
inline constexpr int kPreviewTool = 1204;
inline constexpr int kPreviewProgress = 1205;

// The figures a summary or a report gives: "17 (12 feed, 5 rapid)" and the
// time and extents as the report writes them.
struct Figures {
  std::wstring points, feed, rapid;  // counts
  std::wstring time;                 // seconds, "12.345"
  std::wstring x, y, z;              // "0.000 .. 10.000"
};
// From kelvo-convert's text report.
Figures ReportFigures(const std::string& report);

class KelvoTest : public testing::Test {
 protected:
  void SetUp() override;

  // An APT file in the scratch folder.
  std::filesystem::path WriteApt(const std::string& name, std::string_view text) const;

  // The path file kelvo-convert writes for this APT file, with the standard
  // or the extended reading.
  std::string CliBytes(const std::filesystem::path& apt, bool extended) const;

  // kelvo-convert's text report on this APT file, with the further arguments
  // ("--dialect extended"); writes its path file to `out` in the scratch folder.
  std::string CliReport(const std::filesystem::path& apt, std::vector<std::string> more,
                        const std::string& out = "cli-report.path") const;

  // Presses F5 in the dialog and reads the preview once its reading has ended;
  // fails the test when no preview comes.
  static PreviewWindowView OpenPreview(KelvoProcess& kelvo, HWND dialog);
  // Waits until the preview's reading has ended and reads it again.
  static PreviewWindowView ReadPreview(HWND preview);

  // The next message box of the run, read; fails the test when none comes.
  static MessageBoxView NextMessage(KelvoProcess& kelvo);
  // Clicks the box's OK button and waits until the box is gone.
  static void ClickOk(const MessageBoxView& box);
  // Right-clicks the dialog's banner, chooses "About" in the context menu by
  // its key and reads the box that opens; fails the test when none does.
  static AboutBoxView OpenAboutBox(KelvoProcess& kelvo, HWND dialog);

  const ImportFolder m_host = ImportFolder::Host();
  kelvo::test::TempDir m_scratch;  // the test's own input files
};

}  // namespace kelvo::e2e
