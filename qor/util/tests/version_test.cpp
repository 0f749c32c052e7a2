#include <gtest/gtest.h>

#include <limits>

#include "qor/util/version.h"

namespace qor::util {
namespace {

TEST(ExtractField, SplitsAtTheSeparator) {
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring separator;
    std::size_t index;
    std::wstring expected;
  };
  const Case cases[] = {
      {"First", L"a.b.c", L".", 0, L"a"},
      {"Middle", L"a.b.c", L".", 1, L"b"},
      {"Last", L"a.b.c", L".", 2, L"c"},
      {"PastTheLast", L"a.b.c", L".", 3, L""},
      {"FarPastTheLast", L"a.b.c", L".", 9, L""},
      {"EmptyText", L"", L".", 0, L""},
      {"EmptyTextLaterIndex", L"", L".", 2, L""},
      {"NoSeparatorIsOneField", L"2, 3", L".", 0, L"2, 3"},
      {"EmptyFieldBetween", L"a..c", L".", 1, L""},
      {"FieldAfterEmptyOne", L"a..c", L".", 2, L"c"},
      {"TrailingSeparatorGivesEmptyField", L"a.", L".", 1, L""},
      {"BlanksKept", L"2, 3, 6", L",", 2, L" 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractField(c.text, c.separator, c.index), c.expected);
  }
}

TEST(ParseFileVersion, ReadsFourNumbers) {
  struct Case {
    const char* name;
    std::wstring text;
    Version expected;
  };
  const Case cases[] = {
      {"Dotted", L"2.3.6.501", {2, 3, 6, 501}},
      {"CommasAndBlanks", L"2, 3, 6, 501", {2, 3, 6, 501}},
      {"CommasWithoutBlanks", L"2,3,6,501", {2, 3, 6, 501}},
      {"ZeroRevisionFallsBackToCommas", L"2.3.6.0", {2, 0, 0, 0}},
      {"TwoFieldsFallBackToCommas", L"2.3", {2, 0, 0, 0}},
      {"TrailingTextAfterDigits", L"1.0.0.7 (beta)", {1, 0, 0, 7}},
      {"FieldWithoutDigitsIsZero", L"x.1.2.3", {0, 1, 2, 3}},
      {"LeadingBlanksAndSign", L" +4.\t-5.6.7", {4, -5, 6, 7}},
      {"Empty", L"", {0, 0, 0, 0}},
      {"TooLargeIsClamped", L"1.2.3.99999999999", {1, 2, 3, std::numeric_limits<std::int32_t>::max()}},
      {"TooSmallIsClamped", L"1.2.3.-99999999999", {1, 2, 3, std::numeric_limits<std::int32_t>::min()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Version v = ParseFileVersion(c.text);
    EXPECT_EQ(v.major, c.expected.major);
    EXPECT_EQ(v.minor, c.expected.minor);
    EXPECT_EQ(v.build, c.expected.build);
    EXPECT_EQ(v.revision, c.expected.revision);
  }
}

TEST(VersionString, MissingKeyIsEmpty) {
  const VersionStrings strings = {{L"ProductName", L"Kelvo"}};
  EXPECT_EQ(VersionString(strings, L"ProductName"), L"Kelvo");
  EXPECT_EQ(VersionString(strings, L"productname"), L"") << "keys compare case-sensitively";
  EXPECT_EQ(VersionString(strings, L"FileDescription"), L"");
}

}  // namespace
}  // namespace qor::util
