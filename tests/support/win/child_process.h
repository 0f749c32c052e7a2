#pragma once
// A program that a test starts and steers. The test hands it two event names
// in the environment (QOR_CHILD_READY, QOR_CHILD_GO); the program calls
// ReadyAndWaitForGo once it has done what the test looks at, and ends when
// the test lets it go. Its command line stays free for what is tested.

#include <windows.h>

#include <string>

#include "qor/os/unique_handle.h"

namespace win::test {

class ChildProcess {
 public:
  // `arguments` follow the quoted program name as they are.
  ChildProcess(const std::wstring& program, const std::wstring& arguments) {
    static int counter = 0;
    const std::wstring base = L"QorChild" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
    m_ready.reset(::CreateEventW(nullptr, TRUE, FALSE, (base + L"Ready").c_str()));
    m_go.reset(::CreateEventW(nullptr, TRUE, FALSE, (base + L"Go").c_str()));
    ::SetEnvironmentVariableW(L"QOR_CHILD_READY", (base + L"Ready").c_str());
    ::SetEnvironmentVariableW(L"QOR_CHILD_GO", (base + L"Go").c_str());
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &info)) {
      m_process.reset(info.hProcess);
      ::CloseHandle(info.hThread);
    }
  }
  ~ChildProcess() { Finish(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the program could not be started, or ended without getting ready.
  bool WaitReady() const {
    if (!m_process) return false;
    const HANDLE handles[] = {m_ready.get(), m_process.get()};
    return ::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
  }

  // Lets the program end and returns its exit code.
  DWORD Finish() {
    if (!m_process) return m_exitCode;
    ::SetEvent(m_go.get());
    ::WaitForSingleObject(m_process.get(), INFINITE);
    ::GetExitCodeProcess(m_process.get(), &m_exitCode);
    m_process.reset();
    return m_exitCode;
  }

  // A program in the same folder as the running test.
  static std::wstring Sibling(const std::wstring& fileName) {
    wchar_t self[MAX_PATH];
    std::wstring path(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    path.replace(path.rfind(L'\\') + 1, std::wstring::npos, fileName);
    return path;
  }

 private:
  qor::os::UniqueHandleKernel m_ready;
  qor::os::UniqueHandleKernel m_go;
  qor::os::UniqueHandleKernel m_process;
  DWORD m_exitCode = 1;
};

// In the started program: tells the test it is ready and waits until the
// test lets it go. False when it was not started by a ChildProcess.
inline bool ReadyAndWaitForGo() {
  wchar_t ready[64];
  wchar_t go[64];
  if (!::GetEnvironmentVariableW(L"QOR_CHILD_READY", ready, 64) || !::GetEnvironmentVariableW(L"QOR_CHILD_GO", go, 64))
    return false;
  const qor::os::UniqueHandleKernel readyEvent(::OpenEventW(EVENT_MODIFY_STATE, FALSE, ready));
  const qor::os::UniqueHandleKernel goEvent(::OpenEventW(SYNCHRONIZE, FALSE, go));
  if (!readyEvent || !goEvent) return false;
  ::SetEvent(readyEvent.get());
  return ::WaitForSingleObject(goEvent.get(), INFINITE) == WAIT_OBJECT_0;
}

}  // namespace win::test
