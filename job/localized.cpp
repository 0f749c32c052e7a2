#include "job/localized.h"

#include <cstddef>
#include <vector>

#include "base/wording.h"

namespace kelvo {
namespace {

// One wording of the file layer and its Japanese. "{1}" stands for the
// system's reason, taken over as it is.
struct Phrase {
  std::string_view english;
  std::string_view japanese;
};

// Longer, more particular wordings before the general ones they would also match.
constexpr Phrase kPhrases[] = {
    // The file layer and staging.
    {"read failed: {1}", "読み込みに失敗しました: {1}"},
    {"read failed", "読み込みに失敗しました"},
    {"cannot be opened", "開けません"},
    {"is a folder", "フォルダーです"},
    {"there is no standard output", "標準出力がありません"},
    {"changed while it was being opened", "開いている間に変更されました"},
    {"changed while it was read", "読み込みの間に変更されました"},
    {"is a block device", "ブロックデバイスです"},
    {"not a regular file, a device or a FIFO", "通常のファイル、デバイス、FIFO のいずれでもありません"},
    {"cannot create a temporary file beside it: {1}", "同じフォルダーに一時ファイルを作成できません: {1}"},
    {"cannot find a free temporary name beside it", "同じフォルダーに空いている一時ファイル名がありません"},
    {"cannot name the new file: {1}", "新しいファイルに名前を付けられません: {1}"},
    {"is the staged model itself; left as it is", "配置済みのモデルそのものです。そのままにします"},
};

// The parts of `text` that stand for the blanks of `pattern`, in order;
// none when it does not fit. Each blank takes at least one character and
// reaches to the first place the text after it fits.
bool Fit(std::string_view pattern, std::string_view text, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t blank = pattern.find('{');
  if (blank == std::string_view::npos) return pattern == text;
  if (!text.starts_with(pattern.substr(0, blank))) return false;
  std::size_t at = blank;  // in text
  while (blank != std::string_view::npos) {
    const std::size_t literalStart = blank + 3;
    const std::size_t next = pattern.find('{', literalStart);
    const std::string_view literal = pattern.substr(literalStart, next == std::string_view::npos ? next : next - literalStart);
    if (next == std::string_view::npos) {
      if (text.size() < at + 1 + literal.size() || !text.ends_with(literal)) return false;
      parts.push_back(text.substr(at, text.size() - literal.size() - at));
      return true;
    }
    const std::size_t end = text.find(literal, at + 1);
    if (end == std::string_view::npos) return false;
    parts.push_back(text.substr(at, end - at));
    at = end + literal.size();
    blank = next;
  }
  return false;
}

// The Japanese of a phrase that fits one in the table, or nothing.
bool TranslatePhrase(std::string_view english, std::string& out) {
  std::vector<std::string_view> parts;
  for (const Phrase& p : kPhrases) {
    if (!Fit(p.english, english, parts)) continue;
    const std::vector<std::string> args(parts.begin(), parts.end());
    out = Fill(p.japanese, args.data(), args.size());
    return true;
  }
  return false;
}

std::string Japanese(std::string_view english) {
  std::string out;
  if (TranslatePhrase(english, out)) return out;
  // "PATH: reason": the path stays, the reason is translated.
  for (std::size_t colon = english.find(": "); colon != std::string_view::npos; colon = english.find(": ", colon + 1)) {
    if (TranslatePhrase(english.substr(colon + 2), out)) return std::string(english.substr(0, colon + 2)) + out;
  }
  return std::string(english);
}

}  // namespace

std::string Localized(Language language, std::string_view english) {
  return language == Language::kJapanese ? Japanese(english) : std::string(english);
}

}  // namespace kelvo
