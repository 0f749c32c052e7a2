#include "conversion/text_reader.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "test_files.h"

namespace kelvo {
namespace {

// Blocks read into a buffer of the caller's, tiny and large ones.
enum class Way { kTinyBlocksInto, kLargeBlocksInto };
constexpr Way kWays[] = {Way::kTinyBlocksInto, Way::kLargeBlocksInto};

// `loneCr`: a lone CR ends a line too. `biggest`: the largest block.
std::vector<std::string> LinesOf(std::string_view bytes, Way way, bool loneCr = false, std::size_t* biggest = nullptr) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", bytes);
  InputFile file;
  EXPECT_TRUE(file.Open(dir / "in.apt"));
  TextReader reader(file);
  if (loneCr) reader.EndLinesAtLoneCr();
  std::vector<std::string> lines;
  auto add = [&](std::string_view l) {
    for (std::size_t cr; loneCr && (cr = l.find('\r')) != std::string_view::npos; l.remove_prefix(cr + 1)) {
      lines.emplace_back(l.substr(0, cr));
    }
    lines.emplace_back(l);
  };
  const std::size_t maxBytes = way == Way::kTinyBlocksInto ? 3 : TextReader::kChunk + 5;
  LineBuffer block;
  while (reader.ReadBlockInto(block, maxBytes)) {
    if (biggest) *biggest = std::max(*biggest, block.text().size());
    ForEachLine(block.text(), add);
  }
  return lines;
}

TEST(TextReader, LineEnds) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"Empty", "", {}},
      {"CrLfAndLf", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"LoneCrStaysInText", "a\rb\r\n", {"a\rb"}},
      {"LastLineWithoutEnd", "a\nb", {"a", "b"}},
      {"EmptyLinesCount", "\n\r\n\n", {"", "", ""}},
      {"CtrlZEndsTheFile", "a\nb\x1A" "c\nd\n", {"a", "b"}},
      {"CtrlZAtStart", "\x1A" "a\n", {}},
      {"NulIsText", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    for (const Way way : kWays) {
      SCOPED_TRACE(std::string(c.name) + " read way " + std::to_string(static_cast<int>(way)));
      EXPECT_THAT(LinesOf(c.bytes, way), ::testing::ElementsAreArray(c.lines));
    }
  }
}

TEST(TextReader, LinesLongerThanTheBufferAndAcrossChunks) {
  const std::string longLine(kMaxLineText - 5, 'x');  // long, but a line all the same
  std::string bytes = "first\r\n" + longLine + "\r\n";
  while (bytes.size() < TextReader::kChunk * 5) bytes += "GOTO/1,2,3\r\n";
  bytes += "last";
  for (const Way way : kWays) {
    const auto lines = LinesOf(bytes, way);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "GOTO/1,2,3");
    EXPECT_EQ(lines.back(), "last");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("GOTO/1,2,3")), static_cast<long>(lines.size()) - 3);
  }
}

// A line over the limit comes out over the limit as ForEachLine gives it
// (whole within a block, only its start across one) and the lines after it
// as they are, whatever the blocks; with a lone CR as a line end (the
// extended reading's rule) a file of CR lines is read a block at a time.
TEST(TextReader, LinesOverTheLimitAreHandedOutCutShort) {
  const std::string l(kMaxLineText, 'x');
  const std::string big(3 * TextReader::kChunk + 17, 'y');
  std::string crLines;
  while (crLines.size() < 2 * TextReader::kChunk) crLines += "GOTO/1,2,3\r";
  const struct {
    const char* name;
    bool loneCr;
    std::string bytes;
    std::vector<std::string> lines;  // "long" stands for any line over the limit
  } cases[] = {
      {"AtTheLimit", false, l + "\na\n", {l, "a"}},
      {"OneOver", false, l + "y\na", {"long", "a"}},
      {"Huge", false, "a\n" + big + "\r\nb\n", {"a", "long", "b"}},
      {"HugeLastLine", false, "a\n" + big, {"a", "long"}},
      {"CrInsideAtTheCut", false, l + "\r" + big + "\nb\n", {"long", "b"}},
      {"CrBeforeLfAtTheLimit", false, l + "\r\n" + "b\n", {l, "b"}},
      {"HugeCrLine", true, "a\r" + big + "\rb\r\nc", {"a", "long", "b", "c"}},
      {"HugeCrLfLine", true, big + "\r\nb", {"long", "b"}},
  };
  for (const auto& c : cases) {
    for (const Way way : kWays) {
      SCOPED_TRACE(std::string(c.name) + " read way " + std::to_string(static_cast<int>(way)));
      std::vector<std::string> lines;
      std::size_t biggest = 0;
      for (std::string& line : LinesOf(c.bytes, way, c.loneCr, &biggest)) {
        lines.push_back(line.size() > kMaxLineText ? "long" : line);
      }
      EXPECT_THAT(lines, ::testing::ElementsAreArray(c.lines));
      EXPECT_LT(biggest, TextReader::kChunk + 2 * kMaxLineText + 16);
    }
  }
  for (const Way way : kWays) {
    std::size_t biggest = 0;
    const auto lines = LinesOf(crLines, way, true, &biggest);
    EXPECT_EQ(lines.size(), crLines.size() / 11);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("GOTO/1,2,3")), static_cast<long>(lines.size()));
    EXPECT_LT(biggest, TextReader::kChunk + 16);
  }
}

}  // namespace
}  // namespace kelvo
