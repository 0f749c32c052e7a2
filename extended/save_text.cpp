#include "extended/save_text.h"

#include "conversion/file_io.h"

namespace kelvo::extended {

bool SaveText(const std::filesystem::path& path, std::string_view text) {
  if (!CanReplace(path)) return false;  // held open or read-only
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    OutputFile file;
    if (!file.Create(temporary)) return false;
    try {
      file.Write(text.data(), text.size());
      file.Commit();
    } catch (const FileError&) {
      file.Close();
      DiscardFile(temporary);
      return false;
    }
  }
  if (ReplaceWith(temporary, path)) return true;
  DiscardFile(temporary);
  return false;
}

}  // namespace kelvo::extended
