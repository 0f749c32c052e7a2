#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "conversion/file_io.h"

namespace kelvo {
namespace {
FileError Failure(const char* what) {
  const int code = errno;
  return FileError(std::string(what) + ": " + std::strerror(code), std::error_code(code, std::system_category()));
}
}  // namespace

bool InputFile::Open(const std::filesystem::path& path, std::error_code* error) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::error_code(errno, std::system_category());
    return false;
  }
  handle_ = fd;
  return true;
}

std::size_t InputFile::Read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw Failure("read failed");
  }
}

void InputFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

bool OutputFile::Create(const std::filesystem::path& path) {
  Close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

void OutputFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure("write failed");
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::size_t>(n);
  }
#ifdef __linux__
  // Start writing back what is written so far: the flush at the end then has
  // little left to wait for, and dirty pages do not pile up.
  if (written_ - flushed_ >= (std::size_t{8} << 20)) {
    ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_), SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
#endif
}

void OutputFile::Commit() {
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (::fsync(fd) != 0 && errno != EINVAL) {
    const FileError failure = Failure("flush failed");
    ::close(fd);
    throw failure;
  }
  if (::close(fd) != 0) throw Failure("close failed");
}

void OutputFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

bool CanReplace(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  return errno == ENOENT;
}

bool ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void DiscardFile(const std::filesystem::path& path) noexcept { ::unlink(path.c_str()); }

}  // namespace kelvo
