// Starts copies of the probe application under different names and looks at
// what CxWinApp's start-up and exit did, from outside, as another program would.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "qor/filesystem/path.h"
#include "qor/os/mutex.h"
#include "qor/util/ui_language.h"
#include "tests/support/win/child_process.h"
#include "test_files.h"

namespace qor::mfc {
namespace {

namespace fs = std::filesystem;
using filesystem::Path;
using win::test::ChildProcess;

// Common Documents \ ProductName \ FileDescription of the probe's version
// block for the interface language (the registry key is not set yet).
fs::path ExpectedDataFolder() {
  const bool japanese = util::IsJapaneseUILanguage();
  return fs::path(Path::CommonDocuments().Text()) / (japanese ? L"Qor 試験" : L"Qor Probe") /
         (japanese ? L"起動試験" : L"Start-up probe");
}

std::wstring MutexName(const std::wstring& stem) { return L"h" + stem + L"Instance"; }

// A started copy of the probe and what it reported.
class Probe {
 public:
  Probe(const fs::path& exe, const fs::path& report, const std::wstring& arguments = L"") : m_report(report) {
    ::SetEnvironmentVariableW(L"QOR_PROBE_REPORT", report.c_str());
    m_child = std::make_unique<ChildProcess>(exe.wstring(), arguments);
  }

  bool WaitReady() const { return m_child->WaitReady(); }
  DWORD Finish() { return m_child->Finish(); }

  std::map<std::wstring, std::wstring> Report() const {
    std::ifstream in(m_report, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstringstream text(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2));
    std::map<std::wstring, std::wstring> values;
    for (std::wstring line; std::getline(text, line);) {
      const auto equals = line.find(L'=');
      if (equals != std::wstring::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
  }

 private:
  fs::path m_report;
  std::unique_ptr<ChildProcess> m_child;
};

class CxWinAppStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dataFolder = ExpectedDataFolder();
    ASSERT_FALSE(Path::CommonDocuments().Empty());
    fs::create_directories(m_dataFolder);
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& file : m_created) fs::remove(file, ignored);
  }

  // A copy of the probe named <stem>.exe in the scratch folder.
  fs::path CopyProbe(const std::wstring& stem) const {
    const fs::path copy = m_scratch.path() / (stem + L".exe");
    fs::copy_file(ChildProcess::Sibling(L"cx_win_app_probe.exe"), copy);
    return copy;
  }
  fs::path DataFile(const std::wstring& name) {
    const fs::path file = m_dataFolder / name;
    std::ofstream(file) << "left over\n";
    m_created.push_back(file);
    return file;
  }
  static std::wstring Stem(const wchar_t* name) { return name + std::to_wstring(::GetCurrentProcessId()); }

  kelvo::test::TempDir m_scratch;
  fs::path m_dataFolder;
  std::vector<fs::path> m_created;
};

TEST_F(CxWinAppStartUp, MarksTheInstanceAndRemovesOnlyItsStaleLog) {
  const std::wstring stem = Stem(L"KelvoProbe");
  const fs::path staleLog = DataFile(stem + L".log");
  const fs::path sameStem = DataFile(stem + L".txt");
  const fs::path otherLog = DataFile(L"Other" + stem + L".log");
  ASSERT_FALSE(os::Mutex::Exists(MutexName(stem)));

  Probe probe(CopyProbe(stem), m_scratch.path() / "report.txt", L"/s \"C:\\cam data\\part 1.apt\" second.apt");
  ASSERT_TRUE(probe.WaitReady());
  EXPECT_TRUE(os::Mutex::Exists(MutexName(stem)));
  EXPECT_FALSE(fs::exists(staleLog));
  EXPECT_TRUE(fs::exists(sameStem));
  EXPECT_TRUE(fs::exists(otherLog));

  auto report = probe.Report();
  EXPECT_EQ(report[L"dataFolder"], m_dataFolder.wstring());
  EXPECT_EQ(report[L"holdsMutex"], L"1");
  EXPECT_EQ(report[L"fileName"], L"C:\\cam data\\part 1.apt");
  EXPECT_EQ(report[L"version"], L"4.1.0.12");
  const std::wstring codePage = L"." + std::to_wstring(::GetACP());
  EXPECT_TRUE(report[L"locale"].ends_with(codePage)) << report[L"locale"].c_str();

  EXPECT_EQ(probe.Finish(), 0u);
  EXPECT_FALSE(os::Mutex::Exists(MutexName(stem))) << "exit gives the marker up";
}

TEST_F(CxWinAppStartUp, RenamedExecutableMarksAndCleansUnderItsNewName) {
  const std::wstring first = Stem(L"Kelvo");
  const std::wstring renamed = Stem(L"Other");
  const fs::path firstLog = DataFile(first + L".log");
  const fs::path renamedLog = DataFile(renamed + L".log");

  Probe probe(CopyProbe(renamed), m_scratch.path() / "report.txt");
  ASSERT_TRUE(probe.WaitReady());
  EXPECT_TRUE(os::Mutex::Exists(MutexName(renamed)));
  EXPECT_FALSE(os::Mutex::Exists(MutexName(first)));
  EXPECT_FALSE(fs::exists(renamedLog));
  EXPECT_TRUE(fs::exists(firstLog));
  EXPECT_EQ(probe.Report()[L"fileName"], L"") << "no arguments";
  EXPECT_EQ(probe.Finish(), 0u);
}

TEST_F(CxWinAppStartUp, SecondInstanceRunsWithoutAMarkerOfItsOwn) {
  const std::wstring stem = Stem(L"Twice");
  const fs::path exe = CopyProbe(stem);
  Probe first(exe, m_scratch.path() / "first.txt");
  ASSERT_TRUE(first.WaitReady());
  Probe second(exe, m_scratch.path() / "second.txt");
  ASSERT_TRUE(second.WaitReady());
  EXPECT_EQ(first.Report()[L"holdsMutex"], L"1");
  EXPECT_EQ(second.Report()[L"holdsMutex"], L"0");
  EXPECT_EQ(second.Report()[L"dataFolder"], m_dataFolder.wstring()) << "start-up went on as usual";

  EXPECT_EQ(first.Finish(), 0u);
  EXPECT_FALSE(os::Mutex::Exists(MutexName(stem))) << "gone although the second instance still runs";

  Probe third(exe, m_scratch.path() / "third.txt");
  ASSERT_TRUE(third.WaitReady());
  EXPECT_EQ(third.Report()[L"holdsMutex"], L"1");
  EXPECT_EQ(second.Finish(), 0u);
  EXPECT_EQ(third.Finish(), 0u);
  EXPECT_FALSE(os::Mutex::Exists(MutexName(stem)));
}

}  // namespace
}  // namespace qor::mfc
