#include "extended/apt_text.h"

#include "conversion/code_page.h"
#include "conversion/file_io.h"

namespace kelvo::extended {

std::optional<std::string> LoadAptText(const std::filesystem::path& path) {
  InputFile file;
  if (!file.Open(path)) return std::nullopt;
  std::string text;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (;;) {
    const std::size_t used = text.size();
    text.resize(used + kChunk);
    const std::size_t n = file.Read(text.data() + used, kChunk);
    text.resize(used + n);
    if (n == 0) break;
  }
  if (const std::size_t eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);
  if (const std::optional<LeadByteTable> doubleByte = AnsiCodePageLeadBytes()) {
    bool pendingLead = false;
    MaskDoubleByteCharacters(text.data(), text.data() + text.size(), *doubleByte, pendingLead);
  }
  return text;
}

}  // namespace kelvo::extended
