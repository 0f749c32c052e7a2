// The file layer's reasons worded in both languages from its table.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <system_error>
#include <utility>

#include "base/file_io.h"

namespace kelvo {
namespace {

// A system's reason that stands out in any wording.
class MarkedCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "marked"; }
  std::string message(int) const override { return "#0#"; }
};

// Each reason in both languages: the path first and kept as it is (even with
// ": " in it), the system's reason and the link where the wording takes them,
// in both or in neither, and no English word in the Japanese.
TEST(FileFailure, EveryProblemIsWordedInBothLanguages) {
  const std::regex englishWord("[a-z]{3,}");
  static const MarkedCategory marked;
  std::size_t withReason = 0, withLink = 0;
  for (std::size_t i = 1; i < kFileProblems; ++i) {  // after the system's reason alone
    SCOPED_TRACE(i);
    const FileFailure failure{"/jobs/a: b.apt", static_cast<FileProblem>(i), {5, marked}, "#1#"};
    const std::string english = Worded(failure), japanese = Worded(failure, Language::kJapanese);
    ASSERT_TRUE(english.starts_with("/jobs/a: b.apt: ")) << english;
    ASSERT_TRUE(japanese.starts_with("/jobs/a: b.apt: ")) << japanese;
    for (const char c : english) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << english;
    EXPECT_FALSE(std::regex_search(japanese.substr(16), englishWord)) << japanese;
    EXPECT_NE(english, japanese);
    for (const auto& [marker, count] : {std::pair{"#0#", &withReason}, std::pair{"#1#", &withLink}}) {
      const bool shown = english.find(marker) != std::string::npos;
      EXPECT_EQ(shown, japanese.find(marker) != std::string::npos) << english << japanese;
      *count += shown;
    }
  }
  EXPECT_EQ(withReason, 3u) << "read failed, no temporary file, no name";
  EXPECT_EQ(withLink, 1u);
}

// The English words are those the command line has always printed; the
// system's reason stays the system's in either language, the file layer's
// own is worded inside; the code's message (for logs) is the English.
TEST(FileFailure, WordingsOfTheFileLayer) {
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  const std::string system = SystemReason(missing);
  const struct {
    FileFailure failure;
    std::string english, japanese;
  } cases[] = {
      {{"/jobs/a.apt", FileProblem::kNone, missing}, "/jobs/a.apt: " + system, "/jobs/a.apt: " + system},
      {{"/jobs/a.apt", FileProblem::kNone, MakeErrorCode(FileProblem::kBlockDevice)}, "/jobs/a.apt: is a block device",
       "/jobs/a.apt: ブロックデバイスです"},
      {{{}, FileProblem::kReadFailed, missing}, "read failed: " + system, "読み込みに失敗しました: " + system},
      {{"C:\\jobs\\a.path", FileProblem::kIsAFolder}, "C:\\jobs\\a.path: is a folder", "C:\\jobs\\a.path: フォルダーです"},
      {{"/jobs/a.path", FileProblem::kCannotCreateTemporary, missing},
       "/jobs/a.path: cannot create a temporary file beside it: " + system,
       "/jobs/a.path: 同じフォルダーに一時ファイルを作成できません: " + system},
      {{"/jobs/a.path", FileProblem::kUntrustedLink, {}, "/shared/folder"},
       "/jobs/a.path: /shared/folder is a link of another user's; it is not followed",
       "/jobs/a.path: /shared/folder は他のユーザーのリンクです。たどりません"},
      {{"/part.stl", FileProblem::kSourceIsTarget}, "/part.stl: is the staged model itself; left as it is",
       "/part.stl: 配置済みのモデルそのものです。そのままにします"},
      {{"/jobs/a.path"}, "/jobs/a.path", "/jobs/a.path"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Worded(c.failure), c.english);
    EXPECT_EQ(Worded(c.failure, Language::kJapanese), c.japanese);
  }
  EXPECT_EQ(MakeErrorCode(FileProblem::kChangedWhileRead).message(), "changed while it was read");
}

}  // namespace
}  // namespace kelvo
