// The Windows installer as an administrator and a user meet it, in a Wine
// prefix of its own: an older release is installed silently, the current
// one replaces it, the files, the Start-menu shortcut and the "Open with
// Kelvo" verb are there and work, and the uninstall takes all of it away
// but the user's settings and import folder.
#include <windows.h>

#include <msi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "staging/import_folder.h"
#include "test_files.h"
#include "tests/e2e/kelvo_driver.h"

namespace kelvo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kUpgradeCode = L"{FAE17D74-BC0C-43DB-8C82-D2578E0F4817}";
constexpr int kAptField = 1002;

// Runs msiexec with the arguments and returns its exit code.
DWORD Msiexec(const std::wstring& arguments) {
  std::wstring commandLine = L"msiexec.exe " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return ::GetLastError();
  }
  const qor::os::UniqueHandleKernel process(info.hProcess);
  ::CloseHandle(info.hThread);
  ::WaitForSingleObject(process.get(), 120000);
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  return code;
}

// The product versions installed under Kelvo's upgrade code.
std::vector<std::wstring> InstalledVersions() {
  std::vector<std::wstring> versions;
  wchar_t product[39];
  for (DWORD i = 0; ::MsiEnumRelatedProductsW(kUpgradeCode, 0, i, product) == ERROR_SUCCESS; ++i) {
    wchar_t version[64];
    DWORD size = 64;
    if (::MsiGetProductInfoW(product, INSTALLPROPERTY_VERSIONSTRING, version, &size) == ERROR_SUCCESS) {
      versions.emplace_back(version, size);
    }
  }
  return versions;
}

std::optional<std::wstring> RegistryText(HKEY root, const std::wstring& key, const wchar_t* name = nullptr) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

bool RegistryKeyExists(HKEY root, const std::wstring& key) {
  qor::os::UniqueHkey opened;
  return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

fs::path KnownFolder(int csidl) {
  wchar_t path[MAX_PATH];
  return ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? fs::path(path) : fs::path();
}

// Where a shortcut file points; empty when it cannot be read.
fs::path ShortcutTarget(const fs::path& lnk) {
  IShellLinkW* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
    return {};
  }
  fs::path target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH];
    if (SUCCEEDED(file->Load(lnk.c_str(), STGM_READ)) && SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0))) {
      target = path;
    }
    file->Release();
  }
  link->Release();
  return target;
}

// major.minor.build.revision of a file's fixed version block, whatever its languages.
std::wstring FileVersion(const fs::path& file) {
  DWORD ignored = 0;
  std::vector<BYTE> data(::GetFileVersionInfoSizeW(file.c_str(), &ignored));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT size = 0;
  if (data.empty() || !::GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(data.size()), data.data()) ||
      !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &size)) {
    return L"";
  }
  return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
         L"." + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionLS));
}

std::wstring Replace(std::wstring text, std::wstring_view from, std::wstring_view to) {
  const auto at = text.find(from);
  if (at != std::wstring::npos) text.replace(at, from.size(), to);
  return text;
}

// The CL files CAM systems write, with "Open with Kelvo" on each.
constexpr const wchar_t* kClTypes[] = {L".apt", L".aptsource", L".cls", L".clsf", L".ncl", L".as", L".pp", L".clt"};
// Creo's part.ncl.1 to part.ncl.9, as Windows sees their type.
constexpr const wchar_t* kNumberedTypes[] = {L".1", L".2", L".3", L".4", L".5", L".6", L".7", L".8", L".9"};

// Whether Kelvo is in the type's Open-with list.
bool OpensWithKelvo(const std::wstring& type) {
  return RegistryText(HKEY_CLASSES_ROOT, type + L"\\OpenWithProgids", L"Kelvo.AptFile").has_value() &&
         RegistryText(HKEY_CLASSES_ROOT, L"Applications\\Kelvo.exe\\SupportedTypes", type.c_str()).has_value();
}

class Installer : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  static void TearDownTestSuite() { ::CoUninitialize(); }

  const fs::path m_installDir = KnownFolder(CSIDL_PROGRAM_FILES) / L"Kelvo";
  // Windows puts a per-machine shortcut into the common Programs folder of
  // the Start menu; Wine's installer puts it into the user's.
  const std::vector<fs::path> m_shortcutPlaces{KnownFolder(CSIDL_COMMON_PROGRAMS) / L"Kelvo.lnk",
                                               KnownFolder(CSIDL_PROGRAMS) / L"Kelvo.lnk"};
  const std::wstring m_msi = WindowsPath(L"" KELVO_MSI);
  const std::wstring m_olderMsi = WindowsPath(L"" KELVO_OLDER_MSI);
  const ImportFolder m_host = ImportFolder::Host();
  kelvo::test::TempDir m_scratch;  // the test's own input files
};

TEST_F(Installer, InstallsUpgradesOpensAptFilesAndUninstallsCleanly) {
  ASSERT_TRUE(InstalledVersions().empty()) << "the prefix is not fresh";
  // The user's own data, which no installer step may touch.
  fs::create_directories(m_host.Folder());
  kelvo::test::WriteBytes(m_host.PartModel(), "solid part\n");

  // An older release first, then the current one over it.
  ASSERT_EQ(Msiexec(L"/i \"" + m_olderMsi + L"\" /qn"), 0u);
  EXPECT_EQ(InstalledVersions(), std::vector<std::wstring>{L"" KELVO_OLDER_VERSION});
  ASSERT_EQ(Msiexec(L"/i \"" + m_msi + L"\" /qn"), 0u);
  EXPECT_EQ(InstalledVersions(), std::vector<std::wstring>{L"" KELVO_VERSION}) << "the upgrade kept the older one";

  // The files, with the one version the build gave them all.
  for (const wchar_t* name : {L"Kelvo.exe", L"kelvo-convert.exe", L"README.md", L"LICENSE.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(m_installDir / name)) << fs::path(name);
  }
  EXPECT_EQ(ReadFile(m_installDir / L"Kelvo.exe"), ReadFile(WindowsPath(L"" KELVO_STAGED_EXE)));
  EXPECT_EQ(FileVersion(m_installDir / L"Kelvo.exe"), L"" KELVO_VERSION);
  EXPECT_EQ(FileVersion(m_installDir / L"kelvo-convert.exe"), L"" KELVO_VERSION);
  const auto shortcut = std::find_if(m_shortcutPlaces.begin(), m_shortcutPlaces.end(),
                                     [](const fs::path& lnk) { return fs::exists(lnk); });
  ASSERT_NE(shortcut, m_shortcutPlaces.end()) << "no Kelvo.lnk in the Start menu";
  EXPECT_EQ(ShortcutTarget(*shortcut), m_installDir / L"Kelvo.exe");

  // Kelvo opens .apt files by default and offers "Open with Kelvo" on both kinds.
  const std::wstring verb = L"\"" + (m_installDir / L"Kelvo.exe").wstring() + L"\" \"%1\"";
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".apt"), L"Kelvo.AptFile");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L".aptsource"), L"Kelvo.AptFile");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, L"Kelvo.AptFile\\shell\\open\\command"), verb);
  for (const wchar_t* type : kClTypes) {
    const std::wstring key = std::wstring(L"SystemFileAssociations\\") + type + L"\\shell\\Kelvo";
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, key), L"Open with Kelvo") << key;
    EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, key + L"\\command"), verb) << key;
  }
  // Creo's numbered files (part.ncl.3) end in a bare number: Kelvo is in
  // their Open-with list only, neither a verb nor their default program.
  for (const wchar_t* type : kClTypes) EXPECT_TRUE(OpensWithKelvo(type)) << type;
  for (const wchar_t* type : kNumberedTypes) {
    EXPECT_TRUE(OpensWithKelvo(type)) << type;
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, std::wstring(L"SystemFileAssociations\\") + type + L"\\shell\\Kelvo"))
        << type;
    EXPECT_NE(RegistryText(HKEY_CLASSES_ROOT, type), L"Kelvo.AptFile") << type;
  }

  // The verb's command line on a file whose path has a blank in it: the dialog
  // opens with the whole path in the APT field.
  const fs::path apt = m_scratch.path() / L"job one.apt";
  kelvo::test::WriteBytes(apt, "GOTO/1,2,3\n");
  const std::optional<std::wstring> command =
      RegistryText(HKEY_CLASSES_ROOT, L"SystemFileAssociations\\.apt\\shell\\Kelvo\\command");
  ASSERT_TRUE(command.has_value());
  {
    KelvoProcess kelvo = KelvoProcess::FromCommandLine(Replace(*command, L"%1", apt.wstring()));
    const HWND dialog = kelvo.Dialog();
    ASSERT_NE(dialog, nullptr) << "the installed Kelvo.exe showed no dialog";
    EXPECT_EQ(TextOf(::GetDlgItem(dialog, kAptField)), apt.wstring());
    person::Press(VK_ESCAPE);
    ASSERT_TRUE(kelvo.WaitForExit());
  }
  ASSERT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, L"Software\\Torvix")) << "Kelvo stored no settings";

  // The uninstall takes back everything it brought.
  ASSERT_EQ(Msiexec(L"/x \"" + m_msi + L"\" /qn"), 0u);
  EXPECT_TRUE(InstalledVersions().empty());
  EXPECT_FALSE(fs::exists(m_installDir));
  EXPECT_FALSE(fs::exists(*shortcut));
  EXPECT_FALSE(RegistryText(HKEY_CLASSES_ROOT, L".apt").has_value());
  EXPECT_FALSE(RegistryText(HKEY_CLASSES_ROOT, L".aptsource").has_value());
  EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"Kelvo.AptFile"));
  for (const wchar_t* type : kClTypes) {
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, std::wstring(L"SystemFileAssociations\\") + type + L"\\shell\\Kelvo"))
        << type;
  }
  for (const wchar_t* type : kNumberedTypes) EXPECT_FALSE(OpensWithKelvo(type)) << type;
  EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, L"Applications\\Kelvo.exe"));
  // ... and leaves the user's.
  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, L"Software\\Torvix"));
  EXPECT_EQ(ReadFile(m_host.PartModel()), "solid part\n");
}

}  // namespace
}  // namespace kelvo::e2e
