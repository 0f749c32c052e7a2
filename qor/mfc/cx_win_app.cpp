#include "qor/mfc/cx_win_app.h"

#include <clocale>

namespace qor::mfc {

using filesystem::Path;

bool CxWinApp::InitInstance() {
  const bool result = Application::InitInstance();
  std::setlocale(LC_ALL, ".ACP");

  // A second instance finds the marker and runs on without one of its own.
  const std::wstring mutexName = L"h" + Path::ModuleFile(m_hInstance).Stem() + L"Instance";
  if (!os::Mutex::Exists(mutexName)) m_mutex.Create(mutexName);

  m_dataFolder = GetDataFolder();
  RemoveLogFile();
  return result;
}

int CxWinApp::ExitInstance() {
  m_mutex.Release();
  return Application::ExitInstance();
}

util::Version CxWinApp::GetVersion() const { return util::ReadFileVersion(Path::ModuleFile(m_hInstance)); }

util::VersionStrings CxWinApp::GetVersionStrings() const {
  return util::ReadVersionStrings(Path::ModuleFile(m_hInstance));
}

Path CxWinApp::GetDataFolder() const {
  const util::VersionStrings strings = GetVersionStrings();
  return Path::CommonDocuments()
      .Join(RegistryKey())
      .Join(util::VersionString(strings, L"ProductName"))
      .Join(util::VersionString(strings, L"FileDescription"));
}

// A missing file is no failure for RemoveFile, and a failed removal changes
// nothing for start-up.
void CxWinApp::RemoveLogFile() const {
  const Path logFile = m_dataFolder.Join(Path::ModuleFile(m_hInstance).Stem()).AddExtension(L".log");
  filesystem::RemoveFile(logFile.Text());
}

}  // namespace qor::mfc
