// kelvo-convert.exe on a Japanese system (code page 932): on a real console,
// what the console shows is read back from its screen; redirected to a file,
// the bytes are read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The console's text from the top to the cursor, rows joined by newlines.
std::wstring ScreenText(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) return {};
  std::wstring text;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, line.data(), info.dwSize.X, COORD{0, row}, &read);
    line.resize(read);
    text += line.substr(0, line.find_last_not_of(L' ') + 1) + L"\n";
  }
  return text;
}

// kelvo-convert.exe with an input file it cannot open: a Windows command line.
std::wstring FailingCommandLine() {
  std::wstring exe = L"" KELVO_CONVERT_EXE;  // a Unix path, as Wine reaches it
  if (exe.starts_with(L"/")) exe = L"Z:" + exe;
  return L"\"" + exe + L"\" Z:\\no\\such.apt -o Z:\\no\\such.path";
}

// Runs the command and waits for it: on this process's console, or with
// stdout and stderr going to `output` when that is given.
DWORD RunCommand(std::wstring commandLine, HANDLE output = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
  }
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, output != nullptr, 0, nullptr, nullptr,
                        &startup, &process)) {
    return ~DWORD{0};
  }
  ::WaitForSingleObject(process.hProcess, 60000);
  DWORD code = ~DWORD{0};
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
}

TEST(ConsoleOutput, JapaneseShowsOnACodePage932ConsoleThatKeepsItsCodePage) {
  ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultUILanguage()), LANG_JAPANESE) << "run with LANG=ja_JP.UTF-8";
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole()) << "a console needs a display: run under xvfb-run";
  ASSERT_TRUE(::SetConsoleOutputCP(932));
  const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);

  const DWORD code = RunCommand(FailingCommandLine());

  const std::wstring shown = ScreenText(screen);
  EXPECT_EQ(code, 1u);
  EXPECT_NE(shown.find(L"kelvo-convert: 指定されたファイルを開くことができません。"), std::wstring::npos) << shown.size();
  EXPECT_NE(shown.find(L"kelvo-convert: パスの生成に問題が発生しました。"), std::wstring::npos) << shown.size();
  EXPECT_EQ(::GetConsoleOutputCP(), 932u) << "the code page is left as it was";
  ::CloseHandle(screen);
  ::FreeConsole();
}

// Redirected, the text is UTF-8 bytes whatever the code page.
TEST(ConsoleOutput, RedirectedOutputIsUtf8) {
  ASSERT_EQ(::GetACP(), 932u) << "run with LANG=ja_JP.UTF-8";
  wchar_t folder[MAX_PATH];
  ASSERT_GT(::GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring path = std::wstring(folder) + L"kelvo-convert-redirected.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const DWORD code = RunCommand(FailingCommandLine(), file);
  ::CloseHandle(file);

  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  ::DeleteFileW(path.c_str());
  EXPECT_EQ(code, 1u);
  const std::string messages =
      "kelvo-convert: 指定されたファイルを開くことができません。\r\n"
      "kelvo-convert: パスの生成に問題が発生しました。\r\n";
  ASSERT_TRUE(bytes.ends_with(messages)) << bytes;
  // Before them the file and the system's own reason, in the system's language.
  const std::string detail = bytes.substr(0, bytes.size() - messages.size());
  EXPECT_TRUE(detail.starts_with("kelvo-convert: Z:\\no\\such.apt: ")) << detail;
  EXPECT_TRUE(detail.ends_with(" (エラー 3)\r\n")) << detail;
}

}  // namespace
