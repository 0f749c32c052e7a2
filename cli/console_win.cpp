#include <windows.h>

#include <io.h>

#include <algorithm>
#include <string>

#include "base/display_text.h"
#include "cli/console.h"
#include "qor/util/ui_language.h"

namespace kelvo::cli {
namespace {

// The console behind `f`, or null when `f` goes to a file, a pipe or nowhere.
HANDLE ConsoleOf(std::FILE* f) {
  const int fd = _fileno(f);
  if (fd < 0) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

Language UserLanguage() { return qor::util::IsJapaneseUILanguage() ? Language::kJapanese : Language::kEnglish; }

void WriteText(std::FILE* f, std::string_view utf8) {
  const HANDLE console = ConsoleOf(f);
  if (!console) {
    std::fwrite(utf8.data(), 1, utf8.size(), f);
    return;
  }
  std::fflush(f);  // what went through the C stream before comes first
  const std::wstring wide = WideFromUtf8(utf8);
  // The console may take fewer characters than offered.
  for (std::size_t done = 0; done < wide.size();) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

}  // namespace kelvo::cli
