#include "extended/statements.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::extended {
namespace {

struct Expected {
  std::size_t line, lastLine;
  std::string word;  // "$$" for a comment
  std::vector<std::string> args;
};

struct SplitCase {
  const char* name;
  const char* text;
  std::vector<Expected> statements;
};

std::vector<Expected> Split(const char* text) {
  std::vector<Expected> out;
  Statement s;
  for (StatementReader reader(text); reader.Next(s);) {
    out.push_back({s.line, s.lastLine, s.comment ? "$$" : s.word, s.args});
  }
  return out;
}

TEST(StatementReader, SplitsStatements) {
  const SplitCase cases[] = {
      {"Plain", "GOTO/1,2,3\n", {{1, 1, "GOTO", {"1", "2", "3"}}}},
      {"ContinuedWithDollar",
       "CIRCLE / -16.78, -22.99, -0.24,  $\n0.0, 0.0, 1.0,  0.89\nGOTO/1,2,3\n",
       {{1, 2, "CIRCLE", {"-16.78", "-22.99", "-0.24", "0.0", "0.0", "1.0", "0.89"}}, {3, 3, "GOTO", {"1", "2", "3"}}}},
      {"KeywordValuePairsOverTwoLines",
       "CYCLE / DEEP, DEPTH, 3.5, CLEAR,$\n 1.0\n",
       {{1, 2, "CYCLE", {"DEEP", "DEPTH", "3.5", "CLEAR", "1.0"}}}},
      {"InlineCommentStripped", "GOTO/1.8268,2.0000,2.9020  $$ 1.1,2.2,3.3\n", {{1, 1, "GOTO", {"1.8268", "2.0000", "2.9020"}}}},
      {"CommentContinuedWithDollar",
       "$$-> CSYS / 1.0, 0.0,  $\n            0.0, 1.0,  $\n            0.0, 0.0\nLOADTL / 1\n",
       {{1, 3, "$$", {}}, {4, 4, "LOADTL", {"1"}}}},
      {"InlineCommentContinued",
       "GOTO/1,2,3 $$ contact $\n 4,5,6\nRAPID\n",
       {{1, 1, "GOTO", {"1", "2", "3"}}, {2, 2, "$$", {}}, {3, 3, "RAPID", {}}}},
      {"CommentEndingInTwoDollarsStops", "$$ ----- $$\nGOTO/1,2,3\n", {{1, 1, "$$", {}}, {2, 2, "GOTO", {"1", "2", "3"}}}},
      {"CommentInsideContinuedStatement", "GOTO/1,$\n$$ note\n2,3\n", {{1, 3, "GOTO", {"1", "2", "3"}}}},
      {"TwoPartWord", "TOOL PATH/CAVITY_MILL,TOOL,MILL_0.120RAD\n", {{1, 1, "TOOL PATH", {"CAVITY_MILL", "TOOL", "MILL_0.120RAD"}}}},
      {"BlanksAndCaseNormalised", "  goto  \t/   -3.47,\t -4.5 ,  1 \n", {{1, 1, "GOTO", {"-3.47", "-4.5", "1"}}}},
      {"SlashWithoutArguments", "RAPID/\nRAPID \nNURBS/\n", {{1, 1, "RAPID", {}}, {2, 2, "RAPID", {}}, {3, 3, "NURBS", {}}}},
      {"FreeTextAfterBlank", "REMARK pmill_test1_4.as  11-DEC-2019\n", {{1, 1, "REMARK", {}}}},
      {"CrLfAndBlankLines", "UNIT/MM\r\n\r\nLOAD/TOOL,1\r\n", {{1, 1, "UNIT", {"MM"}}, {3, 3, "LOAD", {"TOOL", "1"}}}},
      {"ContinuedToTheEnd", "GOTO/1,2,$", {{1, 1, "GOTO", {"1", "2", ""}}}},
      {"NoLineEndAtTheEnd", "FINI", {{1, 1, "FINI", {}}}},
      {"ByteOrderMarkIgnored", "\xEF\xBB\xBFUNITS/INCH\nGOTO/1,2,3\n", {{1, 1, "UNITS", {"INCH"}}, {2, 2, "GOTO", {"1", "2", "3"}}}},
      {"LoneCarriageReturnInTextMode", "RAPID\rGOTO/1,2,3\n", {{1, 1, "RAPID GOTO", {"1", "2", "3"}}}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Expected> got = Split(c.text);
    ASSERT_EQ(got.size(), c.statements.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].line, c.statements[i].line);
      EXPECT_EQ(got[i].lastLine, c.statements[i].lastLine);
      EXPECT_EQ(got[i].word, c.statements[i].word);
      EXPECT_EQ(got[i].args, c.statements[i].args);
    }
  }
}

// A statement continued past the limit keeps only the start of its text
// (its word), is marked too long, and still takes all its lines; the next
// one is whole again.
TEST(StatementSplitter, MarksTextBeyondItsLimit) {
  StatementSplitter splitter(16);
  Statement s;
  std::vector<Expected> got;
  std::vector<bool> tooLong;
  for (const char* line : {"CIRCLE/1,2,3,$", "4,5,6,$", "7,8,9", "GOTO/10,20,30,1"}) {
    if (!splitter.Add(line, s)) continue;
    got.push_back({s.line, s.lastLine, s.word, s.args});
    tooLong.push_back(s.tooLong);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].line, 1u);
  EXPECT_EQ(got[0].lastLine, 3u);
  EXPECT_EQ(got[0].word, "CIRCLE");
  EXPECT_TRUE(got[0].args.empty());
  EXPECT_EQ(got[1].line, 4u);
  EXPECT_EQ(got[1].args, (std::vector<std::string>{"10", "20", "30", "1"}));
  EXPECT_EQ(tooLong, (std::vector<bool>{true, false}));
}

TEST(StatementReader, LoneCarriageReturnEndsALineWhenAsked) {
  std::vector<std::pair<std::size_t, std::string>> got;
  Statement s;
  for (StatementReader reader("RAPID\rGOTO/1,2,$\r3\r\nfini\r", LineEnds::kAnyCr); reader.Next(s);) {
    got.emplace_back(s.line, s.spelled);
  }
  const std::vector<std::pair<std::size_t, std::string>> expected = {{1, "RAPID"}, {2, "GOTO"}, {4, "fini"}};
  EXPECT_EQ(got, expected);
}

TEST(StatementReader, NumberValues) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"25.", 25.0},       {"-0.24", -0.24}, {"+4", 4.0},          {".5", 0.5},         {"1e-3", 0.001},
      {"", std::nullopt},  {"MMPM", std::nullopt}, {"1.5x", std::nullopt}, {"+-1", std::nullopt},
      {"1e999", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberValue(c.text), c.value);
  }
}

TEST(StatementReader, WordsMatchWholeAndInAnyCase) {
  EXPECT_TRUE(IsWord("ipm", "IPM"));
  EXPECT_TRUE(IsWord("MMPM", "MMPM"));
  EXPECT_FALSE(IsWord("MMPM", "MM"));
  EXPECT_FALSE(IsWord("CLW", "CCLW"));
}

}  // namespace
}  // namespace kelvo::extended
