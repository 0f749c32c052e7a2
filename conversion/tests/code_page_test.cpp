#include "base/code_page.h"

#include <gtest/gtest.h>
#include <string>

#include "conversion/apt_reader.h"
#include "base/file_io.h"
#include "conversion/text_reader.h"
#include "test_files.h"

namespace kelvo {
namespace {

LeadByteTable Cp932() {
  LeadByteTable t;
  for (int c = 0x81; c <= 0x9F; ++c) t.lead[c] = true;
  for (int c = 0xE0; c <= 0xFC; ++c) t.lead[c] = true;
  return t;
}

ToolpathOperation ReadWith(const std::string& bytes, const LeadByteTable* table) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", bytes);
  InputFile file;
  EXPECT_TRUE(file.Open(dir / "in.apt"));
  TextReader reader(file, table);
  ToolpathOperation op;
  StartOperation(op);
  ReadAptFile(reader, op);
  return op;
}

// Japanese text read under code page 932 must act as its ASCII look-alikes
// would not: second bytes that happen to be ASCII letters are no keywords.
TEST(DoubleByteCodePage, SecondBytesAreNotAscii) {
  const LeadByteTable cp932 = Cp932();
  const struct {
    const char* name;
    std::string bytes;
    std::size_t points;
    double firstX;
  } cases[] = {
      // 0x83 0x47 is a katakana whose second byte is 'G': "?OTO/1,2,3" holds no GOTO.
      {"SecondByteG", "\x83GOTO/1,2,3\r\n", 0, 0},
      // 0x82 0x52 ... second byte 'R': no RAPID for the next point.
      {"SecondByteR", "PPRINT/\x82RAPID\r\nGOTO/5,0,0\r\n", 1, 5},
      // The ideographic space is white space: the line starts with GOTO, the point name is cut.
      {"IdeographicSpaceIndents", "\x81\x40GOTO/1,2,3 PT7,9\r\n", 1, 1},
      {"CommentAfterIdeographicSpace", "\x81\x40$$ GOTO/1,2,3\r\n", 0, 0},
      {"JapaneseCommentAfterPoint", "GOTO/4,5,6 $$ \x8D\x48\x8B\xEF\r\n", 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolpathOperation op = ReadWith(c.bytes, &cp932);
    ASSERT_EQ(op.points.size(), c.points);
    if (c.points > 0) {
      EXPECT_EQ(op.points[0].x, c.firstX);
    }
  }
  EXPECT_EQ(ReadWith("PPRINT/\x82RAPID\r\nGOTO/5,0,0\r\n", &cp932).points[0].feedMove, 1);
}

TEST(DoubleByteCodePage, CharacterSplitAcrossReads) {
  const LeadByteTable cp932 = Cp932();
  // The lead byte lands at the end of the reader's first chunk.
  std::string bytes(TextReader::kChunk - 1, ' ');
  bytes += "\x83GOTO/1,2,3\r\nGOTO/7,8,9\r\n";
  const ToolpathOperation op = ReadWith(bytes, &cp932);
  ASSERT_EQ(op.points.size(), 1u);
  EXPECT_EQ(op.points[0].x, 7);
}

TEST(DoubleByteCodePage, MaskingKeepsLineEndsAndLoneLeads) {
  const LeadByteTable cp932 = Cp932();
  std::string text = "\x95\x5C|\x81\n|\x81\x40|A";
  bool pending = false;
  MaskDoubleByteCharacters(text.data(), text.data() + text.size(), cp932, pending);
  EXPECT_EQ(text, std::string("\x95\x80|\x81\n|  |A"));
  EXPECT_FALSE(pending);
}


}  // namespace
}  // namespace kelvo
