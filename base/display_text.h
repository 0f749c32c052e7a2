#pragma once
// File names as text for people and for other programs. A name is bytes on
// POSIX and UTF-16 units on Windows: neither need be valid Unicode, and it may
// hold control characters that a terminal would obey.

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvo {

// Valid UTF-8: every byte that is not part of a well-formed sequence becomes
// U+FFFD. For JSON and XML, which must be valid Unicode.
std::string ValidUtf8(std::string_view bytes);

// Text safe to print on a terminal: control characters (C0, DEL, C1) and bytes
// that are not UTF-8 are shown as \xNN; the rest is kept.
std::string TerminalSafe(std::string_view bytes);

// TerminalSafe line by line, keeping the line ends ('\n'): for messages
// that carry what an argument or a file brought in. Text that is already
// safe (a path from DisplayPath) stays as it is.
std::string TerminalSafeLines(std::string_view text);

// A path as UTF-8 bytes, without losing any: POSIX names as they are, Windows
// names with an unpaired surrogate as U+FFFD (the only unit UTF-8 cannot hold).
std::string PathBytes(const std::filesystem::path& path);

#ifdef _WIN32
// Our text (UTF-8) and Windows' own (UTF-16): the one conversion each way for
// every layer. A byte that is not part of a well-formed UTF-8 sequence, and
// an unpaired surrogate, become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
#endif

// A path for a message: TerminalSafe(PathBytes(path)).
std::string DisplayPath(const std::filesystem::path& path);

}  // namespace kelvo
