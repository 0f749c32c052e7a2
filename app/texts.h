#pragma once
// What the dialogs share in wording their texts: the language of the job's
// texts (failures, findings, notes), the one the dialogs' resources were
// found in; and the string table's placeholders filled in.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "job/language.h"
#include "qor/win/application.h"

inline kelvo::Language JobLanguage() {
  const bool japanese = PRIMARYLANGID(win::Application::Current()->ResourceLanguage()) == LANG_JAPANESE;
  return japanese ? kelvo::Language::kJapanese : kelvo::Language::kEnglish;
}

// text with every `mark` ("%1") replaced by value.
inline std::wstring Fill(std::wstring text, std::wstring_view mark, const std::wstring& value) {
  for (std::size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

// text with %1, %2, ... replaced by the values, in order.
inline std::wstring Fill(std::wstring text, std::initializer_list<std::wstring> values) {
  std::size_t n = 1;
  for (const std::wstring& value : values) text = Fill(std::move(text), L"%" + std::to_wstring(n++), value);
  return text;
}
