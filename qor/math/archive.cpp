#include "qor/math/archive.h"

namespace qor::math {
namespace {

// Wide strings are UTF-16 on Windows and UTF-32 elsewhere; the archive
// always holds UTF-16.
std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp > 0xFFFF) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::wstring FromUtf16(std::u16string_view units) {
  std::wstring out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool pair = sizeof(wchar_t) == 4 && u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() &&
                      units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (pair) {
      const std::uint32_t cp = 0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (std::uint32_t{units[i + 1]} - 0xDC00);
      out += static_cast<wchar_t>(cp);
      ++i;
    } else {
      out += static_cast<wchar_t>(u);  // lone surrogates are kept as they are
    }
  }
  return out;
}

}  // namespace

Archive::Archive(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)), m_bStoring(false) {}

void Archive::WriteString(std::wstring_view text) {
  const std::u16string units = ToUtf16(text);
  const auto count = static_cast<std::uint32_t>(units.size());
  for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<std::uint8_t>(count >> shift));
  for (const char16_t u : units) {
    m_bytes.push_back(static_cast<std::uint8_t>(u));
    m_bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
}

std::optional<std::wstring> Archive::ReadString() {
  const std::size_t left = m_bytes.size() - m_nReadPos;
  if (left < 4) return std::nullopt;
  const std::uint8_t* p = m_bytes.data() + m_nReadPos;
  const std::uint32_t count = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
  if ((left - 4) / 2 < count) return std::nullopt;
  std::u16string units(count, u'\0');
  for (std::uint32_t i = 0; i < count; ++i) {
    units[i] = static_cast<char16_t>(p[4 + 2 * i] | (p[5 + 2 * i] << 8));
  }
  m_nReadPos += 4 + std::size_t{count} * 2;
  return FromUtf16(units);
}

}  // namespace qor::math
