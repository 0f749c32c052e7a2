#include "base/code_page.h"

namespace kelvo {

// Text here is UTF-8, whose multi-byte characters hold no ASCII bytes.
std::optional<LeadByteTable> AnsiCodePageLeadBytes() { return std::nullopt; }

}  // namespace kelvo
