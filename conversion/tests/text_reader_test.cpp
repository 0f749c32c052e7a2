#include "conversion/text_reader.h"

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

std::vector<std::string> LinesOf(std::string_view bytes, Way way) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", bytes);
  InputFile file;
  EXPECT_TRUE(file.Open(dir / "in.apt"));
  TextReader reader(file);
  std::vector<std::string> lines;
  auto add = [&](std::string_view l) { lines.emplace_back(l); };
  const std::size_t maxBytes = way == Way::kTinyBlocksInto ? 3 : TextReader::kChunk + 5;
  LineBuffer block;
  while (reader.ReadBlockInto(block, maxBytes)) ForEachLine(block.text(), add);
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
  const std::string longLine(TextReader::kChunk * 3 + 17, 'x');
  std::string bytes = "first\r\n" + longLine + "\r\n";
  while (bytes.size() < TextReader::kChunk * 5) bytes += "GOTO/1,2,3\r\n";
  bytes += "last";
  {  // large blocks only: tiny ones read once per line
    const auto lines = LinesOf(bytes, Way::kLargeBlocksInto);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "GOTO/1,2,3");
    EXPECT_EQ(lines.back(), "last");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("GOTO/1,2,3")), static_cast<long>(lines.size()) - 3);
  }
}

}  // namespace
}  // namespace kelvo
