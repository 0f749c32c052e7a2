/*
 * Hands the text to ReplaceFileContents through a callback that writes it in one go.
 */
#include "extended/save_text.h"

namespace kelvo::extended {

bool SaveText(const std::filesystem::path& path, std::string_view text, FileFailure* error) {
  return ReplaceFileContents(path, [text](const ByteSink& write) { write(text); }, error);
}

}  // namespace kelvo::extended
