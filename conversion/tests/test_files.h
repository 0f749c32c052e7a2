#pragma once
// Scratch folders and whole-file helpers for the tests.

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvo::test {

// A fresh empty folder, removed with everything in it at the end of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

// The shared folder of real-world APT samples, or an empty path when this
// checkout has none beside it.
std::filesystem::path CorpusDir();

}  // namespace kelvo::test
