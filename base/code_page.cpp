#include "base/code_page.h"

namespace kelvo {
namespace {
// Second bytes of double-byte characters are 0x40..0xFE; anything else
// leaves the lead byte standing alone.
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c != 0x7F && c != 0xFF; }
}  // namespace

void MaskDoubleByteCharacters(char* begin, char* end, const LeadByteTable& table, bool& pendingLead) {
  char* p = begin;
  if (pendingLead && p < end) {
    pendingLead = false;
    --p;  // the lead byte, still in place before `begin`
  }
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80 || !table.lead[c]) {
      ++p;
      continue;
    }
    if (p + 1 == end) {
      pendingLead = true;
      return;
    }
    const auto trail = static_cast<unsigned char>(p[1]);
    if (!IsTrailByte(trail)) {
      ++p;
      continue;
    }
    if (c == 0x81 && trail == 0x40) {  // ideographic space in code page 932
      p[0] = ' ';
      p[1] = ' ';
    } else {
      p[1] = static_cast<char>(0x80);
    }
    p += 2;
  }
}

}  // namespace kelvo
