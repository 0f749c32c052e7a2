#pragma once
// Fuzz input as wide text: each byte pair is one UTF-16 code unit, so both
// ASCII grammar and any other character reach the code under test.
#include <cstddef>
#include <cstdint>
#include <string>

inline std::wstring WideText(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  text.reserve(size / 2);
  for (std::size_t n = 0; n + 1 < size; n += 2) text.push_back(static_cast<wchar_t>(data[n] | (data[n + 1] << 8)));
  return text;
}
