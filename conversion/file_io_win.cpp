#include <windows.h>

#include "conversion/file_io.h"

namespace kelvo {
namespace {
HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
FileError Failure(const char* what) {
  const DWORD code = GetLastError();
  return FileError(std::string(what) + " (error " + std::to_string(code) + ")",
                   std::error_code(static_cast<int>(code), std::system_category()));
}
}  // namespace

bool InputFile::Open(const std::filesystem::path& path, std::error_code* error) {
  Close();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

std::size_t InputFile::Read(void* buffer, std::size_t size) {
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(H(handle_), buffer, want, &got, nullptr)) throw Failure("read failed");
  return got;
}

void InputFile::Close() {
  if (handle_ != -1) CloseHandle(H(handle_));
  handle_ = -1;
}

bool OutputFile::Create(const std::filesystem::path& path) {
  Close();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

void OutputFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(H(handle_), p, chunk, &written, nullptr) || written == 0) throw Failure("write failed");
    p += written;
    size -= written;
  }
}

void OutputFile::Commit() {
  HANDLE h = H(handle_);
  handle_ = -1;
  if (!FlushFileBuffers(h)) {
    const FileError failure = Failure("flush failed");
    CloseHandle(h);
    throw failure;
  }
  if (!CloseHandle(h)) throw Failure("close failed");
}

void OutputFile::Close() {
  if (handle_ != -1) CloseHandle(H(handle_));
  handle_ = -1;
}

bool CanReplace(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return true;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND;
}

bool ReplaceWith(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void DiscardFile(const std::filesystem::path& path) noexcept { DeleteFileW(path.c_str()); }

}  // namespace kelvo
