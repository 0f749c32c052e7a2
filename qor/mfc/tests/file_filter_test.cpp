#include "qor/mfc/file_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::mfc {
namespace {

using namespace std::string_literals;  // "..."s keeps the NULs inside

TEST(FileFilter, BarsBecomeTheNulSeparatedList) {
  struct Case {
    const char* name;
    std::wstring_view filter;
    std::wstring expected;
  };
  const Case cases[] = {
      {"one pair", L"APT Files (*.apt;*.aptsource)|*.apt;*.aptsource||",
       L"APT Files (*.apt;*.aptsource)\0*.apt;*.aptsource\0\0"s},
      {"two pairs", L"A|*.a|B|*.b||", L"A\0*.a\0B\0*.b\0\0"s},
      {"English all files", ALL_FILES_FILTER_ENGLISH, L"All Files (*.*)\0*.*\0\0"s},
      {"Japanese all files", ALL_FILES_FILTER_JAPANESE, L"すべてのファイル (*.*)\0*.*\0\0"s},
      {"closing bar missing", L"A|*.a|", L"A\0*.a\0\0"s},
      {"both closing bars missing", L"A|*.a", L"A\0*.a\0\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FilterToRecordForm(c.filter), c.expected);
  }
}

}  // namespace
}  // namespace qor::mfc
