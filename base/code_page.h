#pragma once
// Double-byte ANSI code pages (932 Japanese, 936, 949, 950) use ASCII letters
// as the second byte of a character: in "表" (0x95 0x5C) or a character
// ending in 0x47 ('G'), a byte-wise search would see ASCII that the decoded
// text does not hold. The reader works on bytes, so such second bytes are
// masked before it sees them.

#include <array>
#include <cstddef>
#include <optional>

namespace kelvo {

struct LeadByteTable {
  std::array<bool, 256> lead{};
};

// The lead bytes of the process's ANSI code page when it is a double-byte
// one; none otherwise (UTF-8 and single-byte code pages keep ASCII bytes for
// ASCII characters only).
std::optional<LeadByteTable> AnsiCodePageLeadBytes();

// Rewrites [begin, end) so that each double-byte character keeps no ASCII
// byte: the second byte becomes 0x80, and the ideographic space (0x81 0x40,
// white space to the C library) becomes two spaces. `pendingLead` is set
// when the last byte is a lead byte whose second byte is still to come; the
// next call must then start right after that byte, with it still in place.
void MaskDoubleByteCharacters(char* begin, char* end, const LeadByteTable& table, bool& pendingLead);

}  // namespace kelvo
