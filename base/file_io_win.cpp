#include <windows.h>
#include <winternl.h>

#include <io.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "base/display_text.h"
#include "base/file_io.h"

namespace kelvo {
namespace {

HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t Handle(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

// The language of the system's words: the interface language, in which the
// programs speak too (Japanese under a Japanese one, English otherwise).
bool JapaneseInterface() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

// The system's own words for an error code, on one line; empty when it has none.
std::wstring SystemWords(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // Language 0: the interface language, or the nearest the system has words in.
  const DWORD n = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n > 0 ? std::wstring(text, n) : std::wstring();
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  return words;
}

// The system's text for an error code with the code, as UTF-8 on one line:
// "Access denied (error 5)", "アクセスが拒否されました。 (エラー 5)".
std::string Reason(DWORD error) {
  const std::string code = (JapaneseInterface() ? "エラー " : "error ") + std::to_string(error);
  const std::wstring words = SystemWords(error);
  return words.empty() ? code : Utf8FromWide(words) + " (" + code + ")";
}

// The portable reasons (std::errc) the system has codes of its own for, so
// that it words them as its own. A folder opened as a file has no code of its
// own before Windows 8, nor words in every system (Wine): there it is told as
// opening it would fail.
constexpr DWORD kErrorDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr struct {
  std::errc reason;
  DWORD code, otherwise;  // otherwise: when the system has no words for `code`
} kSystemCodes[] = {
    {std::errc::no_such_file_or_directory, ERROR_FILE_NOT_FOUND, 0},
    {std::errc::permission_denied, ERROR_ACCESS_DENIED, 0},
    {std::errc::is_a_directory, kErrorDirectoryNotSupported, ERROR_ACCESS_DENIED},
    {std::errc::no_space_on_device, ERROR_DISK_FULL, 0},
    {std::errc::file_too_large, ERROR_FILE_TOO_LARGE, 0},
    {std::errc::read_only_file_system, ERROR_WRITE_PROTECT, 0},
    {std::errc::device_or_resource_busy, ERROR_BUSY, 0},
    {std::errc::not_enough_memory, ERROR_NOT_ENOUGH_MEMORY, 0},
    {std::errc::io_error, ERROR_IO_DEVICE, 0},
};

std::error_code Code(DWORD error) { return {static_cast<int>(error), std::system_category()}; }

// A read or write failure with the system's reason.
FileError Failure(const std::filesystem::path& path, FileProblem problem = FileProblem::kNone) {
  const std::error_code error = Code(GetLastError());
  return FileError({path, problem, error});
}

std::uint64_t RandomTag() {
  static std::random_device device;
  static std::atomic<std::uint64_t> counter{0};
  return (std::uint64_t{device()} << 32 ^ device()) + counter++;
}

// Marks an open file to be deleted when its last handle closes, or takes the
// mark back. A file so marked goes with the process, however that ends.
bool DeleteOnClose(HANDLE h, bool yes) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = yes ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

constexpr std::size_t kMaxNameUnits = 255;

// The system's reason for a failed call of the NT layer, as GetLastError() gives it.
void SetLastStatus(NTSTATUS status) { SetLastError(RtlNtStatusToDosError(status)); }

// Makes a new file `name` in the open folder `folder`, exclusively: the name
// is looked up in that folder, not along a path, and a link planted at it is
// never followed. Write and delete access, no sharing. INVALID_HANDLE_VALUE,
// with GetLastError() set, when it cannot.
HANDLE CreateFileIn(HANDLE folder, const std::wstring& name) {
  UNICODE_STRING text{};
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE h = nullptr;
  const NTSTATUS status =
      NtCreateFile(&h, GENERIC_WRITE | DELETE | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, 0,
                   FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT,
                   nullptr, 0);
  if (!NT_SUCCESS(status)) {
    SetLastStatus(status);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// Renames the open file `h` to `name` in the open folder `folder`, replacing
// what is there (a link there is replaced, not followed). False, with
// GetLastError() set, when it cannot.
bool RenameInto(HANDLE h, HANDLE folder, const std::wstring& name) {
  const std::size_t bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = folder;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, name.c_str(), bytes);
  IO_STATUS_BLOCK io{};
  constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
  const NTSTATUS status =
      NtSetInformationFile(h, &io, info, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
  if (!NT_SUCCESS(status)) SetLastStatus(status);
  return NT_SUCCESS(status);
}

// Runs `step` again while the file is busy for a moment: another run that
// looks at or renames over the same output holds it for a few milliseconds.
// A program that keeps it open still makes the step fail, a second later.
// A rename over a busy file fails with "access denied", which opening a
// read-only file or a folder also gives: only the rename waits on that.
template <typename Step>
auto Retrying(Step step, bool renaming = false) {
  for (int attempt = 0;; ++attempt) {
    const auto result = step();
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                      (renaming && error == ERROR_ACCESS_DENIED);
    const bool failed = [&] {
      if constexpr (std::is_same_v<decltype(result), const HANDLE>) return result == INVALID_HANDLE_VALUE;
      else return !result;
    }();
    if (!failed || !busy || attempt == 20) {
      SetLastError(error);
      return result;
    }
    Sleep(50);
  }
}

}  // namespace

bool InputFile::Open(const std::filesystem::path& path, std::error_code* error) {
  Close();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return false;
  }
  handle_ = Handle(h);
  return true;
}

std::size_t InputFile::Read(void* buffer, std::size_t size) {
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(H(handle_), buffer, want, &got, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;  // a pipe's writer has closed it: its end
    throw Failure({}, FileProblem::kReadFailed);
  }
  return got;
}

FileStamp InputFile::Stamp() const {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(H(handle_), &info) ||
      !GetFileInformationByHandleEx(H(handle_), FileBasicInfo, &basic, sizeof basic)) {
    throw Failure({}, FileProblem::kReadFailed);
  }
  const auto join = [](DWORD high, DWORD low) { return std::uint64_t{high} << 32 | low; };
  return {info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
          join(info.nFileSizeHigh, info.nFileSizeLow),
          static_cast<std::int64_t>(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
          basic.ChangeTime.QuadPart};
}

void InputFile::Close() {
  if (handle_ != -1) CloseHandle(H(handle_));
  handle_ = -1;
}

namespace {

// A second handle to `h`, sharing its position.
HANDLE Duplicate(HANDLE h) {
  HANDLE copy = INVALID_HANDLE_VALUE;
  const HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, h, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return INVALID_HANDLE_VALUE;
  return copy;
}

std::error_code LastError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

// A new file in the temporary folder, deleted when its last handle closes.
HANDLE DeletedOnClose() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = std::wstring(folder) + L"kelvo-input-" + std::to_wstring(RandomTag()) + L".tmp";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

bool Rewind(HANDLE h) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(h, start, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

bool InputFile::OpenStandardInput(std::error_code* error) {
  Close();
  const HANDLE h = Duplicate(GetStdHandle(STD_INPUT_HANDLE));
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = LastError();
    return false;
  }
  handle_ = Handle(h);
  return true;
}

bool InputFile::Rereadable() const { return GetFileType(H(handle_)) == FILE_TYPE_DISK; }

bool InputFile::CopyFrom(InputFile& from, std::error_code* error, const std::function<bool(std::uint64_t)>& copied) {
  Close();
  const HANDLE h = DeletedOnClose();
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = LastError();
    return false;
  }
  handle_ = Handle(h);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::uint64_t total = 0;
  for (;;) {
    const std::size_t n = from.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    DWORD written = 0;
    if (!WriteFile(h, buffer.data(), static_cast<DWORD>(n), &written, nullptr) || written != n) {
      if (error) *error = LastError();
      Close();
      return false;
    }
    total += n;
    if (copied && !copied(total)) {
      Close();
      return false;
    }
  }
  if (!Rewind(h)) {
    if (error) *error = LastError();
    Close();
    return false;
  }
  return true;
}

bool InputFile::Rewound(InputFile& pass, std::error_code* error) const {
  pass.Close();
  const HANDLE h = Duplicate(H(handle_));
  if (h == INVALID_HANDLE_VALUE || !Rewind(h)) {
    if (error) *error = LastError();
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return false;
  }
  pass.handle_ = Handle(h);
  return true;
}

bool OutputFile::Open(const std::filesystem::path& target) {
  Abandon();
  target_ = target;
  inPlace_ = false;
  ownsHandle_ = true;
  error_ = {};
  if (target == "-") {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return Fail(FileProblem::kNoStandardOutput);
    handle_ = Handle(out);
    inPlace_ = true;
    ownsHandle_ = false;
    return true;
  }
  // A device (NUL, CON, a COM port) or a pipe is written in place. Links are
  // looked at, not followed: one at the output is replaced like a file.
  HANDLE h = Retrying([&] {
    return CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  });
  if (h != INVALID_HANDLE_VALUE) {
    if (GetFileType(h) != FILE_TYPE_DISK) {
      handle_ = Handle(h);
      inPlace_ = true;
      return true;
    }
    CloseHandle(h);
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    // Held open by another program, read-only, a folder: fail before
    // anything is written, as opening it would.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Fail(FileProblem::kIsAFolder);
    }
    return Fail(FileProblem::kNone, Code(error));
  }
  // The folder is reached by its path this once; from here on the new file
  // is made and renamed within it, so a link or junction swapped in at the
  // folder's name meanwhile is never followed.
  const std::filesystem::path folderPath = target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
  h = CreateFileW(folderPath.c_str(), FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(FileProblem::kNone, Code(GetLastError()));
  folder_ = Handle(h);
  // The new file inherits the folder's permissions. It is marked for deletion
  // at once, so that a crash, a kill or a closed console takes it away.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = TemporaryNameFor(target, RandomTag(), kMaxNameUnits).filename();
    h = CreateFileIn(H(folder_), temporary_.native());
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = Handle(h);
      if (DeleteOnClose(h, true)) return true;
      return Fail(FileProblem::kCannotCreateTemporary, Code(GetLastError()));
    }
    const DWORD error = GetLastError();
    temporary_.clear();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return Fail(FileProblem::kCannotCreateTemporary, Code(error));
    }
  }
  return Fail(FileProblem::kNoFreeTemporaryName);
}

void OutputFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(H(handle_), p, chunk, &written, nullptr) || written == 0) throw Failure(target_);
    p += written;
    size -= written;
  }
}

bool OutputFile::Commit() {
  HANDLE h = H(handle_);
  if (inPlace_) {
    handle_ = -1;
    if (ownsHandle_ && !CloseHandle(h)) return Fail(FileProblem::kNone, Code(GetLastError()));
    return true;
  }
  if (!FlushFileBuffers(h)) return Fail(FileProblem::kNone, Code(GetLastError()));
  // Renamed while still open, within the folder opened at the start; the
  // deletion mark is taken back just before.
  if (!DeleteOnClose(h, false)) return Fail(FileProblem::kNone, Code(GetLastError()));
  if (!Retrying([&] { return RenameInto(h, H(folder_), target_.filename().native()); }, true)) {
    return Fail(FileProblem::kNone, Code(GetLastError()));
  }
  temporary_.clear();
  handle_ = -1;
  CloseHandle(h);  // every byte is on the disk: closing has nothing to fail
  CloseHandle(H(folder_));
  folder_ = -1;
  return true;
}

void OutputFile::Abandon() noexcept {
  if (handle_ != -1 && ownsHandle_) {
    // The new file goes with its handle, also where the mark was taken back.
    if (!temporary_.empty()) DeleteOnClose(H(handle_), true);
    CloseHandle(H(handle_));
  }
  handle_ = -1;
  temporary_.clear();
  if (folder_ != -1) CloseHandle(H(folder_));
  folder_ = -1;
}

std::string SystemReason(std::error_code code) {
  if (code.category() == std::system_category()) return Reason(static_cast<DWORD>(code.value()));
  for (const auto& c : kSystemCodes) {
    if (code == c.reason) return Reason(c.otherwise != 0 && SystemWords(c.code).empty() ? c.otherwise : c.code);
  }
  return code.message();
}

bool RemoveFileAt(const std::filesystem::path& path, FileFailure* error) noexcept {
  if (DeleteFileW(path.c_str())) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
  if (error) {
    try {
      *error = {path, FileProblem::kNone, Code(code)};
    } catch (...) {
    }
  }
  return false;
}

bool IsDeviceOrPipe(const std::filesystem::path& path) noexcept {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  return type != FILE_TYPE_DISK;
}

namespace {

// The volume and index of an existing file on a disk (not a device or pipe).
bool IdentityOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) != 0;
}
bool IdentityOf(const std::filesystem::path& p, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = IdentityOf(h, info);
  CloseHandle(h);
  return ok;
}
bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return IdentityOf(a, ia) && IdentityOf(b, ib) && SameIdentity(ia, ib);
}

bool SameFolderEntry(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
  const std::wstring name = a.filename().native();
  const std::wstring other = b.filename().native();
  const auto folder = [](const std::filesystem::path& p) {
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(L".");
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return !name.empty() && name != L"." && name != L".." &&
         CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), other.c_str(), static_cast<int>(other.size()),
                              TRUE) == CSTR_EQUAL &&
         IdentityOf(folder(a), ia) && IdentityOf(folder(b), ib) && SameIdentity(ia, ib);
}

bool StreamWritesFile(std::FILE* stream, const std::filesystem::path& path) noexcept {
  const int fd = _fileno(stream);
  const std::intptr_t h = fd >= 0 ? _get_osfhandle(fd) : -1;
  BY_HANDLE_FILE_INFORMATION written{}, named{};
  return h != -1 && h != -2 && IdentityOf(H(h), written) && IdentityOf(path, named) && SameIdentity(written, named);
}

}  // namespace kelvo
