#pragma once
// A fresh folder under the temporary directory, removed with its contents
// when the test ends.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace qor::filesystem {

class ScratchFolder {
 public:
  ScratchFolder() : m_path(std::filesystem::temp_directory_path() / ("qor-test-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  // Creates a small file (and the folders on its way) and returns its path.
  std::filesystem::path AddFile(const std::filesystem::path& relative) const {
    const std::filesystem::path file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "solid test\n";
    return file;
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace qor::filesystem
