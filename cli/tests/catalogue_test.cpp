// The message catalogue and the console side of kelvo-convert.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "cli/catalogue.h"
#include "cli/console.h"
#include "cli_run.h"

namespace kelvo::cli {
namespace {

constexpr Msg kLastMsg = Msg::kWriteFailed;

std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> found;
  for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
    found.insert(text.substr(at, 3));
  }
  return found;
}

// Both languages say every message, with the same blanks to fill.
TEST(Catalogue, EveryMessageInBothLanguagesWithTheSameBlanks) {
  for (int i = 0; i <= static_cast<int>(kLastMsg); ++i) {
    SCOPED_TRACE(testing::Message() << "message " << i);
    const std::string english = Text(Language::kEnglish, static_cast<Msg>(i));
    const std::string japanese = Text(Language::kJapanese, static_cast<Msg>(i));
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(japanese.empty());
    EXPECT_NE(english, japanese);
    EXPECT_EQ(Placeholders(english), Placeholders(japanese)) << english << "\n" << japanese;
  }
}

TEST(Catalogue, FillsBlanksInTheirLanguagesOrder) {
  EXPECT_EQ(Text(Language::kEnglish, Msg::kCopiedFrom, {"part.stl", "C:\\p.stl"}), "part.stl: copied from C:\\p.stl");
  EXPECT_EQ(Text(Language::kJapanese, Msg::kCopiedFrom, {"part.stl", "C:\\p.stl"}),
            "part.stl: C:\\p.stl からコピーしました");
  // A value that looks like a blank is taken as it is, and a blank without a value stays.
  EXPECT_EQ(Text(Language::kEnglish, Msg::kCopiedFrom, {"{2}"}), "{2}: copied from {2}");
}

TEST(UserLanguage, MessageLocaleDecides) {
  const struct {
    const char *lcAll, *lcMessages, *lang;
    Language expected;
  } cases[] = {
      {"", "", "ja_JP.UTF-8", Language::kJapanese},
      {"", "", "ja", Language::kJapanese},
      {"", "", "ja_JP@euro", Language::kJapanese},
      {"", "", "ja.eucJP", Language::kJapanese},
      {"", "", "en_US.UTF-8", Language::kEnglish},
      {"", "", "", Language::kEnglish},
      {"", "", "C", Language::kEnglish},
      {"", "", "jam_JM", Language::kEnglish},  // Jamaican, not Japanese
      {"", "C.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
      {"", "ja_JP.UTF-8", "en_US.UTF-8", Language::kJapanese},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::kEnglish},
      {"ja_JP.UTF-8", "C", "C", Language::kJapanese},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lcAll << " | " << c.lcMessages << " | " << c.lang);
    EXPECT_EQ(LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
  }
}

// Redirected to a file, the text arrives as UTF-8 bytes, unchanged.
TEST(WriteText, FileGetsTheUtf8Bytes) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("kelvo-convert: ", f);
  WriteText(f, "パスの生成に問題が発生しました。 ok\n");
  const std::string text = Drain(f);
  EXPECT_TRUE(text.starts_with("kelvo-convert: \xE3\x83\x91\xE3\x82\xB9")) << text;
  EXPECT_TRUE(text.ends_with("。 ok\n") || text.ends_with("。 ok\r\n")) << text;
}

}  // namespace
}  // namespace kelvo::cli
