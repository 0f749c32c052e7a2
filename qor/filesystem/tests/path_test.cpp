#include <gtest/gtest.h>

#include "qor/filesystem/path.h"

namespace qor::filesystem {
namespace {

struct JoinCase {
  const char* name;
  std::wstring base;
  std::wstring component;
  std::wstring expected;
};

TEST(Path, JoinKeepsOneSeparator) {
  const JoinCase cases[] = {
      {"PlainFolder", L"C:\\Dir", L"a.stl", L"C:\\Dir\\a.stl"},
      {"AllTrailingSeparatorsGo", L"C:\\Dir\\\\", L"a.stl", L"C:\\Dir\\a.stl"},
      {"EmptyBaseStartsWithSeparator", L"", L"x", L"\\x"},
      {"EmptyComponentLeavesSeparator", L"C:\\Dir", L"", L"C:\\Dir\\"},
      {"NextJoinAbsorbsThatSeparator", L"C:\\Dir\\", L"b", L"C:\\Dir\\b"},
      {"ComponentKeptVerbatim", L"C:\\Dir", L"sub\\\\", L"C:\\Dir\\sub\\\\"},
      {"OnlySeparators", L"\\\\\\", L"x", L"\\x"},
      {"RelativeBase", L"rel", L"x.txt", L"rel\\x.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Path base(c.base);
    EXPECT_EQ(base.Join(c.component).Text(), c.expected);
    EXPECT_EQ(base.Text(), c.base) << "Join must leave the original alone";
  }
}

TEST(Path, AppendChangesThePathInPlace) {
  Path path(L"C:\\Data\\");
  path.Append(L"TOOLS").Append(L"T_5.stl");
  EXPECT_EQ(path.Text(), L"C:\\Data\\TOOLS\\T_5.stl");
}

TEST(Path, RemoveTrailingSeparatorsRemovesAll) {
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring expected;
  };
  const Case cases[] = {
      {"Several", L"C:\\Dir\\\\\\", L"C:\\Dir"},
      {"DriveRoot", L"C:\\", L"C:"},
      {"OnlySeparators", L"\\\\", L""},
      {"Empty", L"", L""},
      {"NoneThere", L"C:\\Dir", L"C:\\Dir"},
      {"ForwardSlashStays", L"C:/Dir/", L"C:/Dir/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.text);
    EXPECT_EQ(path.RemoveTrailingSeparators().Text(), c.expected);
  }
}

TEST(Path, FileNameAndStem) {
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring fileName;
    std::wstring stem;
  };
  const Case cases[] = {
      {"Executable", L"C:\\Tools\\Kelvo.exe", L"Kelvo.exe", L"Kelvo"},
      {"OnlyLastExtensionGoes", L"C:\\d\\archive.tar.gz", L"archive.tar.gz", L"archive.tar"},
      {"LeadingDotIsTheName", L"C:\\d\\.profile", L".profile", L".profile"},
      {"NoExtension", L"C:\\d\\README", L"README", L"README"},
      {"NoSeparator", L"plain.txt", L"plain.txt", L"plain"},
      {"DotInFolderOnly", L"C:\\v1.2\\file", L"file", L"file"},
      {"TrailingDot", L"C:\\d\\name.", L"name.", L"name"},
      {"TrailingSeparator", L"C:\\d\\", L"", L""},
      {"ForwardSlashIsNoSeparator", L"C:\\d/x.txt", L"d/x.txt", L"d/x"},
      {"Empty", L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Path path(c.text);
    EXPECT_EQ(path.FileName(), c.fileName);
    EXPECT_EQ(path.Stem(), c.stem);
  }
}

TEST(Path, AddExtensionAppendsVerbatim) {
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring suffix;
    std::wstring expected;
  };
  const Case cases[] = {
      {"Stem", L"C:\\d\\Kelvo", L".log", L"C:\\d\\Kelvo.log"},
      {"FolderWithSeparator", L"C:\\d\\", L".log", L"C:\\d\\.log"},
      {"ExistingExtensionKept", L"C:\\d\\a.txt", L".log", L"C:\\d\\a.txt.log"},
      {"NoDotAdded", L"C:\\d\\a", L"log", L"C:\\d\\alog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Path path(c.text);
    EXPECT_EQ(path.AddExtension(c.suffix).Text(), c.expected);
    EXPECT_EQ(path.Text(), c.text);
  }
}

}  // namespace
}  // namespace qor::filesystem
