#pragma once
// Byte stream in which calculators store and load themselves. Each string
// is a 32-bit little-endian count of UTF-16 code units followed by the units,
// little-endian (docs/calculator-archive.md), the same on every platform.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::math {

class Archive {
 public:
  // An empty archive for storing.
  Archive() = default;
  // An archive for loading the given bytes from their start.
  explicit Archive(std::vector<std::uint8_t> bytes);

  bool IsStoring() const { return m_bStoring; }
  const std::vector<std::uint8_t>& GetBytes() const { return m_bytes; }

  void WriteString(std::wstring_view text);
  // The next string; nothing when the bytes end early, and then the read
  // position stays where it was.
  std::optional<std::wstring> ReadString();

 private:
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_nReadPos = 0;
  bool m_bStoring = true;
};

}  // namespace qor::math
