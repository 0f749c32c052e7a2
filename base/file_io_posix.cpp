#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_io.h"
#include "base/worker_pool.h"

namespace kelvo {
namespace {

std::error_code Code(int error) { return {error, std::system_category()}; }
// A read or write failure with the system's reason.
FileError Failure(const std::filesystem::path& path, FileProblem problem = FileProblem::kNone) {
  const std::error_code error = Code(errno);
  return FileError({path, problem, error});
}

int Fd(std::intptr_t h) { return static_cast<int>(h); }

// One temporary file's folder and name, for the signal handler.
struct TemporarySlot {
  enum State { kFree, kFilling, kReady };
  std::atomic<int> state{kFree};
  int folder = -1;
  char name[NAME_MAX + 1];
};
static_assert(std::atomic<int>::is_always_lock_free);
TemporarySlot g_temporaries[16];

// Temporary files that have a name, for the signal handler to remove when
// Ctrl+C, a hang-up or a termination ends the run. Only async-signal-safe
// steps happen in the handler: reading fixed slots and unlinkat(). The
// folder stays open as long as its slot is taken.
class TemporaryRegistry {
 public:
  // The slot holding `name` in `folder`, or -1 when none is free (the file
  // then merely has no one to remove it on a signal).
  static int Add(int folder, const std::filesystem::path& name) {
    InstallHandlers();
    const std::string& text = name.native();
    if (text.size() >= sizeof(TemporarySlot::name)) return -1;
    for (int i = 0; i < static_cast<int>(std::size(g_temporaries)); ++i) {
      TemporarySlot& slot = g_temporaries[i];
      int expected = TemporarySlot::kFree;
      if (!slot.state.compare_exchange_strong(expected, TemporarySlot::kFilling)) continue;
      slot.folder = folder;
      std::memcpy(slot.name, text.c_str(), text.size() + 1);
      slot.state.store(TemporarySlot::kReady);
      return i;
    }
    return -1;
  }
  static void Remove(int slot) {
    if (slot >= 0) g_temporaries[slot].state.store(TemporarySlot::kFree);
  }

 private:
  static void OnSignal(int signal) {
    const int saved = errno;
    for (TemporarySlot& slot : g_temporaries) {
      if (slot.state.load() == TemporarySlot::kReady) ::unlinkat(slot.folder, slot.name, 0);
    }
    errno = saved;
    // End the way the signal would have ended the run without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  static void InstallHandlers() {
    static const bool installed = [] {
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old {};
        // A signal the caller ignores (nohup) or handles stays theirs.
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
      }
      return true;
    }();
    (void)installed;
  }
};

std::uint64_t RandomTag() {
  static std::random_device device;
  static std::atomic<std::uint64_t> counter{0};
  return (std::uint64_t{device()} << 32 ^ device()) + counter++;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// The folder held as `folder`, opened to list or sync it.
UniqueFd Reopened(int folder) { return UniqueFd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

// The permissions a new file gets in this process (0666 less the umask).
mode_t DefaultMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

// The longest name the folder takes.
std::size_t MaxNameIn(int folder) {
  const long max = ::fpathconf(folder, _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : 255;
}

// When this run began, on the clock the file system stamps times with.
const struct timespec g_runStart = [] {
  struct timespec now {};
#ifdef CLOCK_REALTIME_COARSE
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
#else
  ::clock_gettime(CLOCK_REALTIME, &now);
#endif
  return now;
}();

bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// True for a name TemporaryNameFor gives `pattern`'s output with another tag.
bool TemporaryNameLike(std::string_view name, std::string_view pattern) {
  constexpr std::size_t kTagEnd = 4, kTagDigits = 12;  // ".<12 hex>.tmp" ends the name
  if (name.size() != pattern.size() || name.size() < kTagEnd + kTagDigits) return false;
  const std::size_t tag = name.size() - kTagEnd - kTagDigits;
  for (std::size_t i = tag; i < tag + kTagDigits; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return name.substr(0, tag) == pattern.substr(0, tag) && name.substr(tag + kTagDigits) == pattern.substr(tag + kTagDigits);
}

// Removes what runs killed between naming their temporary file and renaming
// it left beside `target` in `folder`: files of ours under its temporary
// names, older than this run and held by no run (each run holds a lock on its
// own temporary file until the rename). Anything else there stays.
void RemoveStaleTemporaries(int folder, const std::filesystem::path& target, std::size_t maxName) noexcept {
  const std::filesystem::path pattern = TemporaryNameFor(target, 0, maxName).filename();
  UniqueFd listed = Reopened(folder);
  if (!listed) return;
  DIR* entries = ::fdopendir(listed.get());
  if (!entries) return;
  const int dir = listed.release();  // closedir() closes it
  while (const struct dirent* entry = ::readdir(entries)) {
    if (!TemporaryNameLike(entry->d_name, pattern.native())) continue;
    struct stat named {};
    if (::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid() || !Before(named.st_ctim, g_runStart)) {
      continue;
    }
    const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      ::unlinkat(dir, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(entries);
}

// A link the user or the system made. Only its owner (or root) can change
// what it leads to, so following it goes where the user meant; a link of
// anyone else's, in a shared folder, may be a trap laid for whoever follows it.
bool TrustedLink(const struct stat& link) { return link.st_uid == 0 || link.st_uid == ::geteuid(); }

// True for a folder of /proc, whose links stand for open files (/dev/stdout
// leads to one) that may have no name at all (a pipe).
bool OnProc(int folder) {
  struct statfs fs {};
  return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// A path walked one name at a time, each name looked up in the folder held
// open before it without the system following anything: what is checked is
// what is used, whatever is renamed or swapped in meanwhile. A link met on
// the way is followed (its text walked in its place) only when it is trusted;
// ".." is the parent of the folder reached, as the system takes it.
class PathWalk {
 public:
  enum Step {
    kWalked,     // to the last name; FollowLast: the last name was a link, and is followed
    kEnd,        // FollowLast: no link at the last name (or nothing at all)
    kUntrusted,  // a link of another user's on the way, at Where()
    kFailed,     // a folder on the way cannot be opened: Error() says why
  };
  static constexpr int kMaxLinks = 40;  // the system's own limit: more is a loop

  // Starts in `from` (a folder, or AT_FDCWD), shown as `shown` in messages,
  // with the names of `path` to walk.
  PathWalk(int from, std::filesystem::path shown, std::string_view path)
      : at_(::openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)), shown_(std::move(shown)) {
    Push(path);
  }

  // Walks into every folder but the last name's.
  Step ToLastName() {
    while (todo_.size() > 1) {
      const std::string name = std::move(todo_.back());
      todo_.pop_back();
      if (name == ".") continue;
      UniqueFd next(::openat(at_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st {};
      if (!next || ::fstat(next.get(), &st) != 0) return Failed(errno);
      if (S_ISLNK(st.st_mode)) {
        if (const Step step = Follow(next.get(), st, name); step != kWalked) return step;
      } else if (S_ISDIR(st.st_mode)) {
        at_ = std::move(next);
        shown_ = name != ".." ? shown_ / name
                 : shown_.has_filename() && shown_.filename() != ".." ? shown_.parent_path()
                                                                       : shown_ / name;
      } else {
        return Failed(ENOTDIR);
      }
    }
    if (!at_) return Failed(errno);
    if (todo_.empty() || todo_.back() == "." || todo_.back() == "..") return Failed(EISDIR);
    return kWalked;
  }

  // When the last name is a link, follows it to its own last name. A link in
  // /proc to a device or a pipe is taken as the system opens it: Special().
  Step FollowLast() {
    const std::string name = todo_.back();
    UniqueFd link(::openat(at_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!link || ::fstat(link.get(), &st) != 0 || !S_ISLNK(st.st_mode)) return kEnd;
    if (TrustedLink(st) && OnProc(at_.get())) {
      UniqueFd opened(::openat(at_.get(), name.c_str(), O_PATH | O_CLOEXEC));
      struct stat to {};
      if (opened && ::fstat(opened.get(), &to) == 0 && (S_ISCHR(to.st_mode) || S_ISFIFO(to.st_mode))) {
        special_ = std::move(opened);
        return kEnd;
      }
    }
    todo_.pop_back();
    if (const Step step = Follow(link.get(), st, name); step != kWalked) return step;
    return ToLastName();
  }

  int Folder() const { return at_.get(); }
  UniqueFd TakeFolder() { return std::move(at_); }
  const std::string& Name() const { return todo_.back(); }
  // Where the walk is (the untrusted link after kUntrusted), for messages.
  const std::filesystem::path& Where() const { return shown_; }
  int Error() const { return error_; }
  int LinksFollowed() const { return links_; }
  // A device or a pipe the last link stands for (see FollowLast), held open without access.
  int Special() const { return special_.get(); }

 private:
  void Push(std::string_view path) {
    if (path.starts_with('/')) {
      at_.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      shown_ = "/";
    }
    const std::size_t under = todo_.size();
    for (std::size_t begin = 0; begin < path.size();) {
      const std::size_t end = std::min(path.find('/', begin), path.size());
      if (end > begin) todo_.emplace_back(path.substr(begin, end - begin));
      begin = end + 1;
    }
    std::reverse(todo_.begin() + static_cast<std::ptrdiff_t>(under), todo_.end());  // the first name on top
  }
  Step Follow(int link, const struct stat& st, const std::string& name) {
    if (!TrustedLink(st)) {
      shown_ /= name;
      return kUntrusted;
    }
    if (++links_ > kMaxLinks) return Failed(ELOOP);
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
    if (n < 0) return Failed(errno);
    text.resize(static_cast<std::size_t>(n));
    Push(text);
    return kWalked;
  }
  Step Failed(int error) {
    error_ = error;
    return kFailed;
  }

  UniqueFd at_, special_;
  std::filesystem::path shown_;
  std::vector<std::string> todo_;  // the names still to walk, the next last
  int links_ = 0, error_ = 0;
};

}  // namespace

bool InputFile::Open(const std::filesystem::path& path, std::error_code* error) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::error_code(errno, std::system_category());
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode)) {
    ::close(fd);
    if (error) *error = MakeErrorCode(FileProblem::kBlockDevice);
    return false;
  }
  handle_ = fd;
  return true;
}

FileStamp InputFile::Stamp() const {
  struct stat st {};
  if (::fstat(Fd(handle_), &st) != 0) throw Failure({}, FileProblem::kReadFailed);
  constexpr std::int64_t kNano = 1'000'000'000;
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec * kNano + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * kNano + st.st_ctim.tv_nsec};
}

std::size_t InputFile::Read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(Fd(handle_), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw Failure({}, FileProblem::kReadFailed);
  }
}

void InputFile::Close() {
  if (handle_ >= 0) ::close(Fd(handle_));
  handle_ = -1;
}

bool InputFile::OpenStandardInput(std::error_code* error) {
  Close();
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::error_code(errno, std::system_category());
    return false;
  }
  handle_ = fd;
  return true;
}

bool InputFile::Rereadable() const {
  struct stat st {};
  return ::fstat(Fd(handle_), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// A new file in the temporary folder that no name leads to.
UniqueFd NamelessTemporary(std::error_code& error) {
  const char* env = std::getenv("TMPDIR");
  const std::string folder = env && *env ? env : "/tmp";
#ifdef O_TMPFILE
  if (UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR)); fd) return fd;
#endif
  // A file system without nameless files: one whose name goes at once.
  std::string name = folder + "/.kelvo-input-XXXXXX";
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) {
    error = std::error_code(errno, std::system_category());
    return fd;
  }
  ::unlink(name.c_str());
  return fd;
}

}  // namespace

bool InputFile::CopyFrom(InputFile& from, std::error_code* error, const std::function<bool(std::uint64_t)>& copied) {
  Close();
  std::error_code failed;
  UniqueFd fd = NamelessTemporary(failed);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::uint64_t total = 0;
  while (fd) {
    const std::size_t n = from.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = ::write(fd.get(), buffer.data() + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        failed = std::error_code(w < 0 ? errno : ENOSPC, std::system_category());
        fd.reset();
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    total += n;
    if (fd && copied && !copied(total)) return false;
  }
  if (fd && ::lseek(fd.get(), 0, SEEK_SET) != 0) {
    failed = std::error_code(errno, std::system_category());
    fd.reset();
  }
  if (!fd) {
    if (error) *error = failed;
    return false;
  }
  handle_ = fd.release();
  return true;
}

bool InputFile::Rewound(InputFile& pass, std::error_code* error) const {
  pass.Close();
  UniqueFd fd(::fcntl(Fd(handle_), F_DUPFD_CLOEXEC, 0));
  if (!fd || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
    if (error) *error = std::error_code(errno, std::system_category());
    return false;
  }
  pass.handle_ = fd.release();
  return true;
}

void UniqueFd::reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

// Makes the new file's data durable while more of it is written, on a
// thread of its own: a disk (a virtual one above all) otherwise holds
// everything for the flush at the end, which then waits for all of it. The
// system tells of a failed write-back once, to whichever sync comes first:
// the first failure is kept for Commit.
class OutputFile::WriteBack {
 public:
  explicit WriteBack(int fd) : fd_(fd) {}

  // Syncs the data written so far, unless a sync is still under way: the
  // next ask catches up.
  void Ask() {
    if (last_.valid() && last_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    last_ = pool_.Submit([this] { Sync(); });
  }
  // Waits for the sync under way; the first failure of any (0: none).
  int Stop() {
    if (last_.valid()) last_.wait();
    return error_;
  }

 private:
  void Sync() {
    int result;
    do {
      result = ::fdatasync(fd_) == 0 ? 0 : errno;
    } while (result == EINTR);
    if (error_ == 0) error_ = result;
  }

  const int fd_;
  int error_ = 0;  // set by the pool's thread, read once its syncs are done
  std::future<void> last_;
  WorkerPool pool_{1};  // last: it goes first, finishing its sync (with no thread to be had, the caller syncs)
};

void OutputFile::StopWriteBack::operator()(WriteBack* writeBack) const noexcept { delete writeBack; }

void OutputFile::SyncInBackground() {
  if (!writeBack_) writeBack_.reset(new WriteBack(Fd(handle_)));
  writeBack_->Ask();
}

bool OutputFile::Open(const std::filesystem::path& target) {
  Abandon();
  target_ = target;
  inPlace_ = false;
  ownsHandle_ = true;
  written_ = flushed_ = synced_ = 0;
  keep_ = {};
  error_ = {};
  const auto inPlace = [this](int fd, bool owned) {
    handle_ = fd;
    inPlace_ = true;
    ownsHandle_ = owned;
    return true;
  };
  if (target == "-") return inPlace(STDOUT_FILENO, false);
  // Writes a device or a FIFO in place; a FIFO waits for its reader, as a
  // shell redirection does.
  const auto openInPlace = [&](int at, const char* name, int follow) {
    const int fd = ::openat(at, name, O_WRONLY | O_NOCTTY | O_CLOEXEC | follow);
    if (fd < 0) return Fail(FileProblem::kNone, Code(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
      ::close(fd);
      return Fail(FileProblem::kChangedWhileOpened);
    }
    return inPlace(fd, true);
  };

  struct stat st {};
  if (const auto name = target_.filename(); name.empty() || name == "." || name == "..") {
    return Fail(FileProblem::kNone, Code(::lstat(target_.c_str(), &st) != 0 ? errno : EISDIR));
  }
  // The output's folder is reached one name at a time and held open (see
  // PathWalk); from there on every name is looked up in it, so nothing
  // swapped in on the way after the checks is ever followed. A link of
  // another user's among the folders fails the run: it cannot be replaced.
  PathWalk walk(AT_FDCWD, {}, target_.native());
  if (const auto step = walk.ToLastName(); step == PathWalk::kUntrusted) {
    return Fail(FileProblem::kUntrustedLink, {}, walk.Where());
  } else if (step == PathWalk::kFailed) {
    return Fail(FileProblem::kNone, Code(walk.Error()));
  }
  // A link at the output's name is followed when it and every link it leads
  // through are trusted: the output is then what it leads to. Otherwise the
  // link itself is replaced, never followed.
  PathWalk chain(walk.Folder(), walk.Where(), walk.Name());
  PathWalk::Step step;
  while ((step = chain.FollowLast()) == PathWalk::kWalked) {
  }
  if (step == PathWalk::kEnd && chain.Special() >= 0) {
    return openInPlace(AT_FDCWD, ("/proc/self/fd/" + std::to_string(chain.Special())).c_str(), 0);
  }
  if (step == PathWalk::kEnd && chain.LinksFollowed() > 0) {
    target_ = chain.Where() / chain.Name();
    folder_ = chain.TakeFolder();
  } else {
    folder_ = walk.TakeFolder();
  }
  const std::filesystem::path name = target_.filename();
  const int folder = folder_.get();
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return openInPlace(folder, name.c_str(), O_NOFOLLOW);
    if (S_ISDIR(st.st_mode)) return Fail(FileProblem::kNone, Code(EISDIR));
    if (S_ISREG(st.st_mode)) {
      // Read-only or otherwise not writable: fail before anything is written,
      // as opening it would. O_NONBLOCK: a FIFO swapped in meanwhile must not hang us.
      const UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (!fd) return Fail(FileProblem::kNone, Code(errno));
      struct stat now {};
      if (::fstat(fd.get(), &now) != 0 || !S_ISREG(now.st_mode)) {
        return Fail(FileProblem::kChangedWhileOpened);
      }
      keep_ = {true, static_cast<unsigned>(now.st_mode & 0777), now.st_uid, now.st_gid};
    } else if (S_ISBLK(st.st_mode)) {
      return Fail(FileProblem::kBlockDevice);
    } else if (!S_ISLNK(st.st_mode)) {
      return Fail(FileProblem::kNotAFileDeviceOrFifo);
    }
  } else if (errno != ENOENT) {
    return Fail(FileProblem::kNone, Code(errno));
  }

  RemoveStaleTemporaries(folder, target_, MaxNameIn(folder));
  // The new file is locked as long as it is ours: no later run takes it for a leftover.
  const auto own = [this](int fd) {
    ::flock(fd, LOCK_EX);
    handle_ = fd;
    return true;
  };
#ifdef O_TMPFILE
  // A file without a name until it is complete: a crash or a kill leaves nothing behind.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return own(fd);
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(FileProblem::kNone, Code(errno));
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    NameTemporary();
    const int fd =
        ::openat(folder, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0) return own(fd);
    const int error = errno;
    ForgetTemporary();
    if (error != EEXIST) return Fail(FileProblem::kCannotCreateTemporary, Code(error));
  }
  return Fail(FileProblem::kNoFreeTemporaryName);
}

void OutputFile::NameTemporary() {
  temporary_ = TemporaryNameFor(target_, RandomTag(), MaxNameIn(folder_.get())).filename();
  registered_ = TemporaryRegistry::Add(folder_.get(), temporary_);  // before it exists: a signal never misses it
}

void OutputFile::ForgetTemporary() noexcept {
  TemporaryRegistry::Remove(registered_);
  registered_ = -1;
  temporary_.clear();
}

void OutputFile::Write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(Fd(handle_), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(target_);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::size_t>(n);
  }
#ifdef __linux__
  // Start writing back what is written so far: the flush at the end then has
  // little left to wait for, and dirty pages do not pile up.
  if (!inPlace_ && written_ - flushed_ >= (std::uint64_t{8} << 20)) {
    ::sync_file_range(Fd(handle_), static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                      SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
#endif
  if (!inPlace_ && written_ - synced_ >= (std::uint64_t{32} << 20)) {
    SyncInBackground();
    synced_ = written_;
  }
}

bool OutputFile::Commit() {
  const int fd = Fd(handle_);
  if (inPlace_) {
    handle_ = -1;
    folder_.reset();
    if (ownsHandle_ && ::close(fd) != 0) return Fail(FileProblem::kNone, Code(errno));
    return true;
  }
  // The replaced file's permissions; its owner and group where we may set
  // them, and no group access for a group we could not give it.
  mode_t mode = keep_.exists ? keep_.mode : DefaultMode();
  struct stat self {};
  if (keep_.exists && ::fstat(fd, &self) == 0 && (self.st_uid != keep_.owner || self.st_gid != keep_.group) &&
      ::fchown(fd, keep_.owner, keep_.group) != 0 && (self.st_gid == keep_.group || ::fchown(fd, -1, keep_.group) != 0)) {
    mode &= ~mode_t{070};
  }
  if (::fchmod(fd, mode) != 0) return Fail(FileProblem::kNone, Code(errno));
  if (writeBack_) {
    const int error = writeBack_->Stop();
    writeBack_.reset();
    if (error != 0) return Fail(FileProblem::kNone, Code(error));
  }
  if (::fsync(fd) != 0) return Fail(FileProblem::kNone, Code(errno));
  const int folder = folder_.get();
  if (temporary_.empty()) {
    // Give the nameless file its temporary name now that it is complete.
    const std::string self_link = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0;; ++attempt) {
      NameTemporary();
      if (::linkat(AT_FDCWD, self_link.c_str(), folder, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      const int error = errno;
      ForgetTemporary();
      if (error != EEXIST || attempt == 100) return Fail(FileProblem::kCannotNameNewFile, Code(error));
    }
  }
  // Renamed while still open, and so locked: a run starting meanwhile never
  // takes it for a leftover. Every byte is on the disk: closing has nothing to fail.
  if (::renameat(folder, temporary_.c_str(), folder, target_.filename().c_str()) != 0) {
    return Fail(FileProblem::kNone, Code(errno));
  }
  ForgetTemporary();
  handle_ = -1;
  ::close(fd);
  // The rename itself on the disk, too.
  if (const UniqueFd synced = Reopened(folder)) ::fsync(synced.get());
  folder_.reset();
  return true;
}

void OutputFile::Abandon() noexcept {
  writeBack_.reset();  // before the file it syncs is closed
  if (handle_ >= 0 && ownsHandle_) ::close(Fd(handle_));
  handle_ = -1;
  if (!temporary_.empty()) {
    ::unlinkat(folder_.get(), temporary_.c_str(), 0);
    ForgetTemporary();
  }
  folder_.reset();  // after the slot is free: the signal handler may use it until then
}

std::string SystemReason(std::error_code code) { return code.message(); }

bool RemoveFileAt(const std::filesystem::path& path, FileFailure* error) noexcept {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (error) {
    try {
      *error = {path, FileProblem::kNone, Code(errno)};
    } catch (...) {
    }
  }
  return false;
}

bool IsDeviceOrPipe(const std::filesystem::path& path) noexcept {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameFolderEntry(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
  const std::filesystem::path name = a.filename();
  return !name.empty() && name != "." && name != ".." && name == b.filename() && SameFile(FolderOf(a), FolderOf(b));
}

bool StreamWritesFile(std::FILE* stream, const std::filesystem::path& path) noexcept {
  struct stat written {}, named {};
  const int fd = ::fileno(stream);
  return fd >= 0 && ::fstat(fd, &written) == 0 && S_ISREG(written.st_mode) && ::stat(path.c_str(), &named) == 0 &&
         written.st_dev == named.st_dev && written.st_ino == named.st_ino;
}

}  // namespace kelvo
