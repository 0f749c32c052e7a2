#pragma once
// Raw file access for the conversion: opened without sharing on Windows, so
// no other program can change a file while it is being read or written; and
// the one way every output of this system is written.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/language.h"

namespace kelvo {

#ifndef _WIN32
// Owns a file descriptor and closes it once. Move-only.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) noexcept;

 private:
  int fd_ = -1;
};
#endif

// What tells one version of a file from another: which file it is on the
// disk, its size and its times (of the last write, and of the last change of
// any kind). A rewrite of the same size with its time put back still moves
// the time of change; a file renamed over it is another file.
struct FileStamp {
  std::uint64_t device = 0, file = 0, size = 0;
  std::int64_t written = 0, changed = 0;  // in the system's own units
  bool operator==(const FileStamp&) const = default;
};

// Reasons of the file layer's own, beside the system's, and staging's one.
// kBlockDevice and kChangedWhileRead also stand as a std::error_code
// (MakeErrorCode), whose message() is the English wording, for logs.
enum class FileProblem {
  kNone,                     // the system's reason alone
  kBlockDevice,              // not a file to read or write whole
  kChangedWhileRead,         // another program wrote it between or during the passes
  kReadFailed,               // with the system's reason
  kChangedWhileOpened,       // swapped for something else between the checks and the opening
  kIsAFolder,
  kNoStandardOutput,
  kNotAFileDeviceOrFifo,     // a socket, say
  kCannotCreateTemporary,    // with the system's reason
  kNoFreeTemporaryName,
  kCannotNameNewFile,        // with the system's reason
  kUntrustedLink,            // a link of another user's among the folders: `link`
  kSourceIsTarget,           // a model to stage is its own target
};
inline constexpr std::size_t kFileProblems = static_cast<std::size_t>(FileProblem::kSourceIsTarget) + 1;
std::error_code MakeErrorCode(FileProblem problem);

// Why a file could not be read or written, as values: the file, the file
// layer's own reason, the system's.
struct FileFailure {
  FileFailure() = default;
  FileFailure(std::filesystem::path file, FileProblem why = FileProblem::kNone, std::error_code code = {},
              std::filesystem::path linkNotFollowed = {})
      : path(std::move(file)), problem(why), error(code), link(std::move(linkNotFollowed)) {}

  std::filesystem::path path;                // the file; empty when none is named
  FileProblem problem = FileProblem::kNone;
  std::error_code error;                     // the system's reason, when it gave one
  std::filesystem::path link;                // kUntrustedLink: the link not followed
};

// "PATH: reason" (the path shown safely, see DisplayPath; the reason alone
// without a path) in `language`, from one table of wordings; the system's
// reason as the system words it (SystemReason).
std::string Worded(const FileFailure& failure, Language language = Language::kEnglish);
// A reason kept as a code in `language`: the file layer's own (MakeErrorCode)
// from the table, else the system's words.
std::string Worded(std::error_code reason, Language language = Language::kEnglish);

// A read or write failure of an open file (the disk went away, the disk is
// full). Raised by the file layer; callers decide where it ends. what() is
// the failure worded in English.
class FileError : public std::runtime_error {
 public:
  explicit FileError(FileFailure failure) : std::runtime_error(Worded(failure)), failure_(std::move(failure)) {}
  const FileFailure& failure() const { return failure_; }
  std::error_code code() const { return failure_.error; }

 private:
  FileFailure failure_;
};

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { Close(); }

  // Opens for reading without sharing. False when it cannot be opened, with
  // the system's reason in `error` if given (a block device is refused:
  // FileProblem::kBlockDevice).
  bool Open(const std::filesystem::path& path, std::error_code* error = nullptr);
  // Reads up to `size` bytes; 0 only at the end. Throws FileError on a read failure.
  std::size_t Read(void* buffer, std::size_t size);
  // The open file's stamp as it is now. Throws FileError when the system cannot tell.
  FileStamp Stamp() const;
  void Close();

  // Standard input (the input name "-"), without taking it from the process.
  bool OpenStandardInput(std::error_code* error = nullptr);
  // True for a file on a disk, which opening again reads again from its
  // start; false for a pipe, a terminal or a device, which give their bytes once.
  bool Rereadable() const;
  // Copies the rest of `from` into a new temporary file that has no name
  // (O_TMPFILE on Linux; elsewhere one removed at once, or on Windows one
  // deleted when closed), so that it goes however the run ends; this file
  // then reads the copy. `copied` is told the bytes copied after each block
  // and may stop the copy by returning false (then false, `error` untouched).
  // False, with the reason in `error`, when the copy cannot be made or
  // written (a full disk). Throws FileError when `from` fails to read.
  bool CopyFrom(InputFile& from, std::error_code* error,
                const std::function<bool(std::uint64_t)>& copied = {});
  // `pass` reads this file again from its start (a copy made by CopyFrom:
  // only one of them reads at a time, they share the position).
  bool Rewound(InputFile& pass, std::error_code* error = nullptr) const;

 private:
  std::intptr_t handle_ = -1;
};

// One output file, written all or nothing. A regular file (or a name at
// which nothing is yet) is written to a temporary file of its own beside it,
// created exclusively under a name no other run uses, never through a link
// planted at that name; the temporary file replaces the output in one rename
// once every byte is on the disk, keeping the output's permissions (and its
// owner where the system lets us). Until then the output is as it was, and
// the temporary file goes on every way out: a failure, destruction, Ctrl+C,
// termination, a closed console, and on Linux and Windows also a crash or a
// kill, where it never had a name or is deleted by the system.
//
// Character devices (/dev/null, NUL, CON), FIFOs and pipes are written in
// place, never replaced; "-" is standard output. A symbolic link is followed
// only when it belongs to the user or to the system (/dev/stdout), wherever it
// is met: at the output, with every link it leads through, or as a folder on
// the way. Any other link at the output is replaced by the new file and
// nothing is written where it points; one among the folders fails Open. On
// Linux the path is walked one name at a time without the system following
// anything, the output's folder is held open, and every later step names
// files relative to it: a link swapped in on the way meanwhile is never
// followed. On Windows a link or junction at the output is always replaced;
// the folder is opened once, and the new file made and renamed within it.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Abandon(); }

  // Readies `target` for writing. False, with Error() set, when it cannot be
  // written: a missing folder, no permission, a folder at that name, a file
  // another program holds open.
  bool Open(const std::filesystem::path& target);
  // Writes all bytes. Throws FileError naming the output and the reason.
  void Write(const void* data, std::size_t size);
  // Flushes every byte to the disk and puts the new file in place of the
  // output. False, with Error() set and the output as it was, when it fails.
  bool Commit();
  // Drops what was written; the output stays as it was. Never throws.
  void Abandon() noexcept;
  // Why Open or Commit failed.
  const FileFailure& Error() const { return error_; }

 private:
  bool Fail(FileProblem problem, std::error_code error = {}, std::filesystem::path link = {});
#ifndef _WIN32
  void NameTemporary();
  void ForgetTemporary() noexcept;
  UniqueFd folder_;      // the output's folder, as Open found it
  int registered_ = -1;  // the temporary file's place in the list removed on a signal
  std::uint64_t written_ = 0, flushed_ = 0, synced_ = 0;  // to write back as we go
  class WriteBack;
  struct StopWriteBack {
    void operator()(WriteBack* writeBack) const noexcept;
  };
  std::unique_ptr<WriteBack, StopWriteBack> writeBack_;  // syncs what is written while more is
  void SyncInBackground();
  struct Keep {          // what the replaced file had
    bool exists = false;
    unsigned mode = 0, owner = 0, group = 0;
  } keep_;
#else
  std::intptr_t folder_ = -1;  // the output's folder, as Open found it
#endif

  // temporary_: empty while the new file has no name; a name in folder_.
  std::filesystem::path target_, temporary_;
  std::intptr_t handle_ = -1;
  bool inPlace_ = false, ownsHandle_ = true;
  FileFailure error_;
};

// Replaces `path` with the bytes `produce` hands to its writer, through an
// OutputFile. False, with the reason in `error` and the output as it was,
// when it cannot be written. Failures other than FileError (exhausted
// memory) pass on, leaving the output as it was too.
using ByteSink = std::function<void(std::string_view)>;
bool ReplaceFileContents(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& produce,
                         FileFailure* error = nullptr);

// Copies the rest of `from` into `to` (opened, not yet committed), so that
// several copies can be made before any of them replaces its target. False,
// with the reason in `error` and `to` abandoned, on a read or write failure.
bool CopyInto(InputFile& from, OutputFile& to, FileFailure* error = nullptr);

// The system's words for a reason kept as a code.
std::string SystemReason(std::error_code code);

// Removes the file at `path`; nothing there is not a failure. False, with the
// reason in `error`, when something stays there. Never throws.
bool RemoveFileAt(const std::filesystem::path& path, FileFailure* error = nullptr) noexcept;

// True for a device or a pipe (written in place, never replaced).
bool IsDeviceOrPipe(const std::filesystem::path& path) noexcept;

// True when both names lead to the same existing file (also through links).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept;

// True when `a` and `b` name one entry of one existing folder, whether or not
// anything is there yet: the folders compared by identity (a link to a folder
// or a bind mount of it is that folder), the final names as the system
// compares them.
bool SameFolderEntry(const std::filesystem::path& a, const std::filesystem::path& b) noexcept;

// True when `stream` (standard output or error) writes into the existing
// regular file at `path`, however the shell opened it (`>`, `>>`, `1<>`).
bool StreamWritesFile(std::FILE* stream, const std::filesystem::path& path) noexcept;

// The name under which a run writes `target` before it replaces it: hidden,
// beside it, with `tag` (a random number) in hex, shortened so that the name
// takes at most `maxName` bytes (POSIX) or UTF-16 units (Windows) without
// cutting a character in two.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, std::uint64_t tag, std::size_t maxName);

// The files one run reads and writes must differ, or the run would destroy
// its own input or overwrite one output with another. Empty paths are not
// given; "-" is standard output, which only one of the outputs (the report
// included) may take.
enum class FileClash {
  kNone,
  kSeveralOnStandardOutput,
  kOutputIsInput,    // names the output
  kPreviewIsInput,   // names the preview
  kPreviewIsOutput,  // names the preview
};
FileClash CheckDistinctFiles(const std::filesystem::path& input, const std::filesystem::path& output,
                             const std::filesystem::path& preview, bool reportOnStandardOutput = false);

// True when two names given to one run are one file: the same file on the
// disk (device and inode, volume and index), or, where nothing is yet, the
// same name once links, "." and ".." are resolved. Empty names, "-",
// devices and pipes are never one file with anything: they may take several
// outputs (`-o /dev/null --preview /dev/null`).
bool SameRunFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace kelvo
