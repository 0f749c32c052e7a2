#pragma once
// Raw file access for the conversion: opened without sharing on Windows, so
// no other program can change a file while it is being read or written.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kelvo {

// A read or write failure of an open file (the disk went away, the disk is
// full). Raised by the file layer; callers decide where it ends. `code()` is
// the system's reason.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, std::error_code code) : std::runtime_error(what), code_(code) {}
  std::error_code code() const { return code_; }

 private:
  std::error_code code_;
};

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { Close(); }

  // Opens for reading without sharing. False when it cannot be opened, with
  // the system's reason in `error` if given.
  bool Open(const std::filesystem::path& path, std::error_code* error = nullptr);
  // Reads up to `size` bytes; 0 only at the end. Throws FileError on a read failure.
  std::size_t Read(void* buffer, std::size_t size);
  void Close();

 private:
  std::intptr_t handle_ = -1;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Close(); }

  // Creates the file or cuts it to length zero, without sharing. False when it cannot.
  bool Create(const std::filesystem::path& path);
  // Writes all bytes. Throws FileError on failure.
  void Write(const void* data, std::size_t size);
  // Flushes to the disk and closes. Throws FileError when the data did not reach it.
  void Commit();
  void Close();

 private:
  std::intptr_t handle_ = -1;
  std::size_t written_ = 0, flushed_ = 0;
};

// True when an existing file could be opened for writing now (not held open by
// another program, not read-only), or when nothing is there yet.
bool CanReplace(const std::filesystem::path& path);

// Moves `from` over `to` in one step, replacing it. False on failure.
bool ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes a file if it is there; never throws.
void DiscardFile(const std::filesystem::path& path) noexcept;

}  // namespace kelvo
