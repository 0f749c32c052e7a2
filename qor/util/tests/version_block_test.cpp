// Run twice by the test driver: with a Japanese interface language the
// Japanese-only version block of this program is read in full; with English
// it is not looked at, and everything reads as missing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qor/util/ui_language.h"
#include "qor/util/version.h"

namespace qor::util {
namespace {

bool ExpectJapanese() {
  const char* expected = std::getenv("KELVO_EXPECT_LANGUAGE");
  return expected != nullptr && std::string(expected) == "ja_JP";
}

const filesystem::Path& ThisProgram() {
  static const filesystem::Path path = filesystem::Path::ModuleFile(nullptr);
  return path;
}

TEST(VersionBlock, InterfaceLanguageIsTheOneAskedFor) {
  ASSERT_NE(std::getenv("KELVO_EXPECT_LANGUAGE"), nullptr) << "run through ctest";
  EXPECT_EQ(IsJapaneseUILanguage(), ExpectJapanese()) << std::hex << ::GetUserDefaultUILanguage();
}

TEST(VersionBlock, StringsFollowTheInterfaceLanguage) {
  const VersionStrings strings = ReadVersionStrings(ThisProgram());
  if (!ExpectJapanese()) {
    EXPECT_TRUE(strings.empty());
    return;
  }
  const VersionStrings expected = {
      {L"CompanyName", L"トルヴィクス"},
      {L"FileDescription", L"版情報の試験"},
      {L"FileVersion", L"2.3.6.501"},
      {L"InternalName", L"version_block_tests"},
      {L"LegalCopyright", L"(C) Torvix"},
      {L"OriginalFilename", L"version_block_tests.exe"},
      {L"ProductName", L"Qor 試験"},
      {L"ProductVersion", L"2.3.6.501"},
  };
  EXPECT_EQ(strings, expected);
}

TEST(VersionBlock, FileVersionFollowsTheInterfaceLanguage) {
  const Version version = ReadFileVersion(ThisProgram());
  const Version expected = ExpectJapanese() ? Version{2, 3, 6, 501} : Version{};
  EXPECT_EQ(version, expected) << version.major << "." << version.minor << "." << version.build << "."
                               << version.revision;
}

}  // namespace
}  // namespace qor::util
