#include <windows.h>

#include "base/code_page.h"

namespace kelvo {

std::optional<LeadByteTable> AnsiCodePageLeadBytes() {
  CPINFO info{};
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2) return std::nullopt;
  LeadByteTable table;
  for (int n = 0; n + 1 < MAX_LEADBYTES && info.LeadByte[n] != 0; n += 2) {
    for (unsigned c = info.LeadByte[n]; c <= info.LeadByte[n + 1] && c < 256; ++c) table.lead[c] = true;
  }
  return table;
}

}  // namespace kelvo
