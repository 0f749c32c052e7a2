// Every outcome id worded in both languages: each wording there, each
// argument shown, and the Japanese without English words.
#include "extended/outcome_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace kelvo::extended {
namespace {

// Arguments that stand out in any wording and hold no letters of either kind.
std::vector<std::string> Markers(std::size_t n) {
  std::vector<std::string> args;
  for (std::size_t i = 1; i <= n; ++i) args.push_back("#" + std::to_string(i) + "#");
  return args;
}

// The wording in each language shows each argument once, and nothing else of
// the other language: no Japanese in the English, no English word in the Japanese
// (statement words such as GOTO are upper case).
void ExpectWorded(const std::string& english, const std::string& japanese, std::size_t args) {
  static const std::regex englishWord("[a-z]{3,}");
  for (const std::string* text : {&english, &japanese}) {
    EXPECT_FALSE(text->empty());
    for (const std::string& m : Markers(args)) {
      const std::size_t at = text->find(m);
      EXPECT_NE(at, std::string::npos) << *text << " lacks " << m;
      if (at != std::string::npos) EXPECT_EQ(text->find(m, at + 1), std::string::npos) << *text << " repeats " << m;
    }
    EXPECT_EQ(text->find('{'), std::string::npos) << *text << ": a placeholder left";
  }
  for (const char c : english) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << english;
  EXPECT_FALSE(std::regex_search(japanese, englishWord)) << japanese;
  EXPECT_NE(english, japanese);
}

TEST(OutcomeText, EveryHowAndReasonIsWordedInBothLanguages) {
  std::size_t reasons = 0;
  for (std::size_t i = 0; i < kHowIds; ++i) {
    const auto id = static_cast<HowId>(i);
    if (!TakesReason(id)) {
      SCOPED_TRACE(i);
      const How how(id, Markers(ArgumentCount(id)));
      ExpectWorded(Worded(how), Worded(how, Language::kJapanese), ArgumentCount(id));
      continue;
    }
    ++reasons;
    for (std::size_t w = 0; w < kWhys; ++w) {
      SCOPED_TRACE(std::to_string(i) + " with reason " + std::to_string(w));
      const auto why = static_cast<Why>(w);
      const How how(id, Reason{why, Markers(ArgumentCount(why))});
      const std::string english = Worded(how), japanese = Worded(how, Language::kJapanese);
      ExpectWorded(english, japanese, ArgumentCount(why));
      // The reason is worded inside, in the same language.
      EXPECT_NE(english.find(Worded(Reason{why, Markers(ArgumentCount(why))})), std::string::npos) << english;
      EXPECT_NE(japanese.find(Worded(Reason{why, Markers(ArgumentCount(why))}, Language::kJapanese)), std::string::npos)
          << japanese;
    }
  }
  EXPECT_EQ(reasons, 3u) << "not read, not followed, not evaluated";
}

TEST(OutcomeText, EverySentenceIsWordedInBothLanguages) {
  for (std::size_t i = 1; i < kSentences; ++i) {  // after the list separator, which holds no words
    SCOPED_TRACE(i);
    const auto sentence = static_cast<Sentence>(i);
    const std::vector<std::string> m = Markers(ArgumentCount(sentence));
    const auto worded = [&](Language language) {
      switch (m.size()) {
        case 0: return Worded(sentence, language);
        case 1: return Worded(sentence, language, {m[0]});
        case 2: return Worded(sentence, language, {m[0], m[1]});
        case 3: return Worded(sentence, language, {m[0], m[1], m[2]});
        default: return Worded(sentence, language, {m[0], m[1], m[2], m[3]});
      }
    };
    ASSERT_LE(m.size(), 4u);
    ExpectWorded(worded(Language::kEnglish), worded(Language::kJapanese), m.size());
  }
}

// The wordings the report and its readers rely on, exactly.
TEST(OutcomeText, EnglishWordingsStayAsTheyAre) {
  const struct {
    How how;
    const char* english;
    const char* japanese;
  } cases[] = {
      {HowId::kPassedOver, "passed over", "読み飛ばし"},
      {How(HowId::kReadAs, {"GOTO"}), "read as GOTO", "GOTO として読み取り"},
      {How(HowId::kNotRead, Reason{Why::kValueCount, {"4"}}), "not read: 4 values", "読み取れず: 値が 4 個"},
      {How(HowId::kNotFollowed, Reason{Why::kCurveValueCount, {"CIRCLE", "4"}}), "not followed: CIRCLE with 4 values",
       "たどらず: 値が 4 個の CIRCLE"},
      {How(HowId::kNotRead, Reason{Why::kDefinedUnread, {"P2", "7"}}), "not read: P2 is defined on line 7 by a form not read",
       "読み取れず: P2 は 7 行目で読み取れない形式により定義されている"},
      {HowId::kNoTableRotation, "not applied: the path file holds no table rotation",
       "適用せず: パスファイルはテーブルの回転を持たない"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Worded(c.how), c.english);
    EXPECT_EQ(Worded(c.how, Language::kJapanese), c.japanese);
  }
}

}  // namespace
}  // namespace kelvo::extended
