// The file layer's failures worded for people, from one table per language.
#include <string>

#include "base/display_text.h"
#include "base/file_io.h"
#include "base/wording.h"

namespace kelvo {
namespace {

// In the order of FileProblem. "{0}" is the system's reason, "{1}" the link.
constexpr Wording<FileProblem> kWordings[] = {
    {FileProblem::kNone, "{0}", "{0}"},
    {FileProblem::kBlockDevice, "is a block device", "ブロックデバイスです"},
    {FileProblem::kChangedWhileRead, "changed while it was read", "読み込みの間に変更されました"},
    {FileProblem::kReadFailed, "read failed: {0}", "読み込みに失敗しました: {0}"},
    {FileProblem::kChangedWhileOpened, "changed while it was being opened", "開いている間に変更されました"},
    {FileProblem::kIsAFolder, "is a folder", "フォルダーです"},
    {FileProblem::kNoStandardOutput, "there is no standard output", "標準出力がありません"},
    {FileProblem::kNotAFileDeviceOrFifo, "not a regular file, a device or a FIFO",
     "通常のファイル、デバイス、FIFO のいずれでもありません"},
    {FileProblem::kCannotCreateTemporary, "cannot create a temporary file beside it: {0}",
     "同じフォルダーに一時ファイルを作成できません: {0}"},
    {FileProblem::kNoFreeTemporaryName, "cannot find a free temporary name beside it",
     "同じフォルダーに空いている一時ファイル名がありません"},
    {FileProblem::kCannotNameNewFile, "cannot name the new file: {0}", "新しいファイルに名前を付けられません: {0}"},
    {FileProblem::kUntrustedLink, "{1} is a link of another user's; it is not followed",
     "{1} は他のユーザーのリンクです。たどりません"},
    {FileProblem::kSourceIsTarget, "is the staged model itself; left as it is",
     "配置済みのモデルそのものです。そのままにします"},
};
// PatternOf below uses a problem's value as its index into the table, so a row missing or out of
// order would give some failure another's words.
static_assert(Complete(kWordings, kFileProblems, true), "every FileProblem worded in both languages, in order");

std::string_view PatternOf(FileProblem problem, Language language) {
  return PatternOf(kWordings[static_cast<std::size_t>(problem)], language);
}

class FileProblemCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "kelvo-file"; }
  // The pattern comes back unfilled and in English, which reads whole only for problems whose
  // wording has no "{0}" or "{1}", such as kBlockDevice. 0 (kNone) is turned away with the
  // out-of-range values, as its pattern is a bare "{0}".
  std::string message(int value) const override {
    if (value <= 0 || static_cast<std::size_t>(value) >= kFileProblems) return "unknown problem";
    return std::string(PatternOf(static_cast<FileProblem>(value), Language::kEnglish));
  }
};

// Error categories compare by address, so every code must share this one object for the test in
// Worded to recognise it.
const FileProblemCategory& Category() {
  static const FileProblemCategory category;
  return category;
}

}  // namespace

// kNone gives the value 0, which a std::error_code takes as no error.
std::error_code MakeErrorCode(FileProblem problem) { return {static_cast<int>(problem), Category()}; }

std::string Worded(std::error_code reason, Language language) {
  if (!reason) return {};
  // With no path and no error in the failure, the other overload adds no prefix, and its call back
  // here for the reason ends at the empty code above.
  if (reason.category() == Category()) return Worded(FileFailure{{}, static_cast<FileProblem>(reason.value())}, language);
  return SystemReason(reason);
}

std::string Worded(const FileFailure& failure, Language language) {
  const std::string path = failure.path.empty() ? std::string() : DisplayPath(failure.path);
  if (failure.problem == FileProblem::kNone && !failure.error) return path;
  const std::string link = DisplayPath(failure.link);
  // The reason may itself be one of this layer's codes: kNone with MakeErrorCode(kBlockDevice) for
  // "a.bin" fills "{0}" with "is a block device", giving "a.bin: is a block device".
  const std::string reason = Fill(PatternOf(failure.problem, language), &link, 1, Worded(failure.error, language));
  return path.empty() ? reason : path + ": " + reason;
}

}  // namespace kelvo
