#pragma once
// Portable test support: scratch folders, whole-file helpers, our own small
// fixtures and the external folder of real-world samples.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
  // Creates a small file (and the folders on its way) and returns its path.
  std::filesystem::path AddFile(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);
// The names in a folder, sorted: what a run left behind, temporaries of any
// name included.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

// The repository's own small fixtures (tests/data), and its files in name order.
std::filesystem::path DataDir();
std::vector<std::filesystem::path> DataFiles();

// The shared folder of real-world APT samples, or an empty path when this
// checkout has none beside it. Tests that need it skip without it, giving
// kNoCorpus as the reason.
std::filesystem::path CorpusDir();
inline constexpr const char* kNoCorpus = "no corpus beside this checkout";

}  // namespace kelvo::test
