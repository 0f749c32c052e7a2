// A small application on CxWinApp for the start-up tests, started by them
// (tests/support/win/child_process.h). After the base start-up it writes what it
// found to the file named by QOR_PROBE_REPORT (UTF-16, "key=value" lines),
// reports ready, and ends once it is let go.
#include <windows.h>

#include <clocale>
#include <string>

#include "qor/mfc/cx_win_app.h"
#include "tests/support/win/child_process.h"

namespace {

class ProbeApp : public qor::mfc::CxWinApp {
 public:
  bool InitInstance() override {
    CxWinApp::InitInstance();
    WriteReport();
    win::test::ReadyAndWaitForGo();
    return false;
  }

 private:
  void WriteReport() const {
    win::CommandLineInfo info;
    ParseCommandLine(info);
    const qor::util::Version version = GetVersion();
    const std::string locale = std::setlocale(LC_ALL, nullptr);

    std::wstring report;
    report += L"dataFolder=" + m_dataFolder.Text() + L"\n";
    report += L"holdsMutex=" + std::to_wstring(m_mutex.HoldsHandle()) + L"\n";
    report += L"fileName=" + info.m_strFileName + L"\n";
    report += L"locale=" + std::wstring(locale.begin(), locale.end()) + L"\n";
    report += L"version=" + std::to_wstring(version.major) + L"." + std::to_wstring(version.minor) + L"." +
              std::to_wstring(version.build) + L"." + std::to_wstring(version.revision) + L"\n";

    wchar_t path[MAX_PATH];
    if (!::GetEnvironmentVariableW(L"QOR_PROBE_REPORT", path, MAX_PATH)) return;
    const qor::os::UniqueHandleKernel file(
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ::WriteFile(file.get(), report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written, nullptr);
  }
};

ProbeApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) { return win::RunApplication(hInstance); }
