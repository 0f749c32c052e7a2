// The one way every output is written: whole or not at all, never through a
// link planted beside it, in place on devices and FIFOs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/display_text.h"
#include "base/file_io.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kelvo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Replace(const fs::path& path, std::string_view bytes, std::string* error = nullptr) {
  FileFailure failure;
  const bool replaced = ReplaceFileContents(path, [bytes](const ByteSink& write) { write(bytes); }, &failure);
  if (error) *error = Worded(failure);
  return replaced;
}

TEST(OutputFile, ReplacesWholeAndLeavesOnlyTheOutput) {
  test::TempDir dir;
  ASSERT_TRUE(Replace(dir / "out.path", "a longer first text"));
  ASSERT_TRUE(Replace(dir / "out.path", "second"));
  EXPECT_EQ(test::ReadBytes(dir / "out.path"), "second");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.path"});
}

TEST(OutputFile, FailedWriteLeavesTheEarlierFileAndNoTemporary) {
  test::TempDir dir;
  test::WriteBytes(dir / "out.path", "earlier");
  FileFailure error;
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  EXPECT_FALSE(ReplaceFileContents(
      dir / "out.path",
      [&](const ByteSink& write) {
        write(std::string(1 << 20, 'x'));
        throw FileError({dir / "out.path", FileProblem::kNone, full});
      },
      &error));
  EXPECT_EQ(error.error, full);
  EXPECT_EQ(test::ReadBytes(dir / "out.path"), "earlier");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.path"});

  // Exhausted memory passes on, and still leaves nothing behind.
  EXPECT_THROW(ReplaceFileContents(dir / "out.path", [](const ByteSink&) { throw std::bad_alloc(); }),
               std::bad_alloc);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.path"});
}

// A long output is synced as it is written, on a thread of its own: whole
// when committed, and nothing of it left when the run gives up midway.
TEST(OutputFile, LongOutputsAreWholeOrNothing) {
  test::TempDir dir;
  test::WriteBytes(dir / "out.path", "earlier");
  std::string piece(1 << 20, 'x');
  const auto produce = [&](const ByteSink& write, int pieces) {
    for (int n = 0; n < pieces; ++n) {
      piece[0] = static_cast<char>('a' + n % 26);
      write(piece);
    }
  };
  FileFailure error;
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  EXPECT_FALSE(ReplaceFileContents(
      dir / "out.path",
      [&](const ByteSink& write) {
        produce(write, 100);
        throw FileError({dir / "out.path", FileProblem::kNone, full});
      },
      &error));
  EXPECT_EQ(test::ReadBytes(dir / "out.path"), "earlier");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.path"});

  ASSERT_TRUE(ReplaceFileContents(dir / "out.path", [&](const ByteSink& write) { produce(write, 100); }));
  const std::string written = test::ReadBytes(dir / "out.path");
  ASSERT_EQ(written.size(), std::size_t{100} << 20);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(written[std::size_t(n) << 20], 'a' + n % 26) << n;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.path"});
}

TEST(OutputFile, UnwritableTargetsNameThePathAndTheReason) {
  test::TempDir dir;
  fs::create_directory(dir / "folder");
  test::WriteBytes(dir / "folder" / "inside", "kept");
  const struct {
    const char* name;
    fs::path target;
    const char* reason;
  } cases[] = {
#ifdef _WIN32
      {"missing folder", dir / "missing" / "out.path", "(error 3)"},
      {"folder at the name", dir / "folder", "is a folder"},
#else
      {"missing folder", dir / "missing" / "out.path", "No such file or directory"},
      {"folder at the name", dir / "folder", "Is a directory"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Replace(c.target, "text", &error));
    EXPECT_TRUE(error.starts_with(DisplayPath(c.target) + ": ")) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(test::ReadBytes(dir / "folder" / "inside"), "kept");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"folder"});
}

TEST(OutputFile, TemporaryNamesAreHiddenBesideTheTargetAndFitTheLimit) {
  using String = fs::path::string_type;
  const fs::path folder = fs::path("imports");
  const auto units = [](const fs::path& p) { return p.filename().native().size(); };
  const fs::path plain = TemporaryNameFor(folder / "vantrel.path", 0xABCDEF, 255);
  EXPECT_EQ(plain, folder / ".vantrel.path.000000abcdef.tmp");

  const fs::path longest = TemporaryNameFor(folder / String(255, 'n'), 1, 255);
  EXPECT_EQ(units(longest), 255u);
  EXPECT_EQ(longest.parent_path(), folder);

  // "ア" is three bytes in UTF-8 and one UTF-16 unit: a cut never halves it.
  const fs::path wide = TemporaryNameFor(folder / fs::path(u8"アアアアアアアアアア"), 2, 24);
  EXPECT_LE(units(wide), 24u);
  EXPECT_EQ(ValidUtf8(PathBytes(wide)), PathBytes(wide));
  EXPECT_TRUE(PathBytes(wide.filename()).starts_with(".\xE3\x82\xA2")) << PathBytes(wide);
}

TEST(OutputFile, DistinctFilesPerRun) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  test::WriteBytes(dir / "earlier.path", "earlier");
  const auto in = dir / "in.apt", out = dir / "out.path", pv = dir / "pv.svg";
  fs::create_directories(dir / "t");
#ifndef _WIN32
  // Another name for the folder t: a bind mount of it is the same to the check.
  fs::create_directory_symlink(dir / "t", dir / "b");
#endif
  const struct {
    const char* name;
    fs::path input, output, preview;
    bool report;
    FileClash clash;
  } cases[] = {
      {"all different", in, out, pv, false, FileClash::kNone},
      {"output is the input", in, in, pv, false, FileClash::kOutputIsInput},
      {"output is the input by another name", in, dir / "." / "in.apt", {}, false, FileClash::kOutputIsInput},
      {"preview is the input", in, out, in, false, FileClash::kPreviewIsInput},
      {"preview is the output, neither there yet", in, out, out, false, FileClash::kPreviewIsOutput},
      {"preview is the output by another name", in, dir / "earlier.path", dir / "." / "earlier.path", false,
       FileClash::kPreviewIsOutput},
      {"two outputs on standard output", in, "-", "-", false, FileClash::kSeveralOnStandardOutput},
      {"path file and report on standard output", in, "-", {}, true, FileClash::kSeveralOnStandardOutput},
      {"path file on standard output, report too", in, "-", pv, false, FileClash::kNone},
      {"same name in different folders", in, dir / "t" / "out.path", out, false, FileClash::kNone},
#ifdef _WIN32
      {"both discarded", in, "NUL", "NUL", false, FileClash::kNone},
      {"preview is the output in other letters, neither there yet", in, out, dir / "OUT.PATH", false,
       FileClash::kPreviewIsOutput},
#else
      {"both discarded", in, "/dev/null", "/dev/null", false, FileClash::kNone},
      {"preview is the output through a linked folder, neither there yet", in, dir / "t" / "bb.path",
       dir / "b" / "bb.path", false, FileClash::kPreviewIsOutput},
      {"different names in one linked folder", in, dir / "t" / "bb.path", dir / "b" / "bc.path", false,
       FileClash::kNone},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckDistinctFiles(c.input, c.output, c.preview, c.report), c.clash);
  }
}

TEST(DisplayText, NamesStayValidAndHarmless) {
  const struct {
    const char* name;
    std::string bytes, valid, terminal;
  } cases[] = {
      {"plain", "job.path", "job.path", "job.path"},
      {"Japanese", "インポート", "インポート", "インポート"},
      {"Latin-1 byte", "caf\xE9.apt", "caf\xEF\xBF\xBD.apt", "caf\\xe9.apt"},
      {"escape sequence", "\x1B[2Jx", "\x1B[2Jx", "\\x1b[2Jx"},
      {"C1 control", "a\xC2\x9B" "b", "a\xC2\x9B" "b", "a\\xc2\\x9bb"},
      {"cut sequence", "\xE3\x82", "\xEF\xBF\xBD\xEF\xBF\xBD", "\\xe3\\x82"},
      {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\\xed\\xa0\\x80"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\\xc0\\xaf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidUtf8(c.bytes), c.valid);
    EXPECT_EQ(TerminalSafe(c.bytes), c.terminal);
  }
}

#ifdef _WIN32
// Text crosses between our UTF-8 and Windows' UTF-16 whole, characters
// beyond 16 bits as surrogate pairs; what neither side can hold becomes U+FFFD.
TEST(DisplayText, Utf8AndWindowsTextBothWays) {
  const struct {
    const char* name;
    std::string utf8;
    std::wstring wide;
  } whole[] = {
      {"empty", "", L""},
      {"ASCII with a NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"two and three bytes", "\xC3\xA9 指定", L"\u00E9 \u6307\u5B9A"},
      {"four bytes", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
  };
  for (const auto& c : whole) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
  }
  EXPECT_EQ(WideFromUtf8("caf\xE9!"), L"caf\uFFFD!");
  EXPECT_EQ(WideFromUtf8("\xE3\x82"), L"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8FromWide(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf8FromWide(std::wstring(L"\xDC00")), "\xEF\xBF\xBD");
}
#endif

#ifndef _WIN32

TEST(OutputFile, NamesUpToTheSystemsLimit) {
  test::TempDir dir;
  const std::string longest(255, 'n');  // the longest name a Linux folder takes
  ASSERT_TRUE(Replace(dir / longest, "text"));
  EXPECT_EQ(test::ReadBytes(dir / longest), "text");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{longest});
}

TEST(OutputFile, LinksAtTheOutputFollowedOnlyWhenTheyAreTheUsersOwn) {
  test::TempDir dir;
  test::WriteBytes(dir / "target.path", "earlier");
  fs::create_symlink("target.path", dir / "mine.path");
  ASSERT_TRUE(Replace(dir / "mine.path", "through my link"));
  EXPECT_TRUE(fs::is_symlink(dir / "mine.path"));
  EXPECT_EQ(test::ReadBytes(dir / "target.path"), "through my link");

  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that someone else owns";
  test::WriteBytes(dir / "victim.txt", "victim");
  fs::create_symlink(dir / "victim.txt", dir / "planted.path");
  ASSERT_EQ(::lchown((dir / "planted.path").c_str(), 4321, 4321), 0);
  ASSERT_TRUE(Replace(dir / "planted.path", "new"));
  EXPECT_FALSE(fs::is_symlink(dir / "planted.path"));
  EXPECT_EQ(test::ReadBytes(dir / "planted.path"), "new");
  EXPECT_EQ(test::ReadBytes(dir / "victim.txt"), "victim");

  // A link of mine that leads on through a planted one, at the end or as a
  // folder on the way: mine is replaced, the chain is not followed.
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "private");
  test::WriteBytes(dir / "private" / "victim.txt", "victim");
  fs::create_symlink(dir / "private" / "victim.txt", dir / "shared" / "next");
  fs::create_symlink(dir / "private", dir / "shared" / "folder");
  for (const char* link : {"shared/next", "shared/folder"}) ASSERT_EQ(::lchown((dir / link).c_str(), 4321, 4321), 0);
  for (const fs::path& through : {dir / "shared" / "next", dir / "shared" / "folder" / "victim.txt"}) {
    SCOPED_TRACE(through.string());
    fs::remove(dir / "chain.path");
    fs::create_symlink(through, dir / "chain.path");
    ASSERT_TRUE(Replace(dir / "chain.path", "new"));
    EXPECT_FALSE(fs::is_symlink(dir / "chain.path"));
    EXPECT_EQ(test::ReadBytes(dir / "chain.path"), "new");
    EXPECT_EQ(test::ReadBytes(dir / "private" / "victim.txt"), "victim");
  }
}

TEST(OutputFile, LinksAmongTheFoldersObeyTheSameRule) {
  // mine -> shared, a folder anyone may write in, where another user may
  // have planted links of their own to a folder and a file that are not theirs.
  test::TempDir dir;
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "private");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 0777), 0);
  fs::create_directory_symlink(dir / "shared", dir / "mine");
  ASSERT_TRUE(Replace(dir / "mine" / "out.path", "through my folder link"));
  EXPECT_EQ(test::ReadBytes(dir / "shared" / "out.path"), "through my folder link");
  ASSERT_TRUE(Replace(dir / "mine" / ".." / "private" / "out.path", "up from where my link leads"));
  EXPECT_EQ(test::ReadBytes(dir / "private" / "out.path"), "up from where my link leads");
  fs::remove(dir / "private" / "out.path");

  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that someone else owns";
  test::WriteBytes(dir / "private" / "victim.txt", "victim");
  fs::create_directory_symlink(dir / "private", dir / "shared" / "folder");
  fs::create_symlink(dir / "private" / "victim.txt", dir / "shared" / "next");
  for (const char* link : {"shared/folder", "shared/next"}) ASSERT_EQ(::lchown((dir / link).c_str(), 4321, 4321), 0);
  fs::create_directory_symlink(dir / "shared" / "folder", dir / "to-planted");

  // A planted link among the folders, reached directly, through my folder
  // link, or as what my link names: the run fails, naming it.
  for (const fs::path& target : {dir / "shared" / "folder" / "out.path", dir / "mine" / "folder" / "out.path",
                                 dir / "to-planted" / "out.path"}) {
    SCOPED_TRACE(target.string());
    std::string error;
    EXPECT_FALSE(Replace(target, "new", &error));
    EXPECT_EQ(error, DisplayPath(target) + ": " + DisplayPath(dir / "shared" / "folder") +
                         " is a link of another user's; it is not followed");
  }
  // My link at the output that leads through my folder link to a planted
  // one: mine is replaced, the chain is not followed.
  fs::create_symlink(dir / "mine" / "next", dir / "chain.path");
  ASSERT_TRUE(Replace(dir / "chain.path", "new"));
  EXPECT_FALSE(fs::is_symlink(dir / "chain.path"));
  EXPECT_EQ(test::ReadBytes(dir / "chain.path"), "new");
  EXPECT_EQ(Names(dir / "private"), std::vector<std::string>{"victim.txt"});
  EXPECT_EQ(test::ReadBytes(dir / "private" / "victim.txt"), "victim");
}

TEST(OutputFile, FolderSwappedForALinkAfterOpenIsNotWrittenThrough) {
  // Between the checks and the rename, the folder's name comes to lead to
  // another folder: the file goes where the checks were made, or nowhere.
  test::TempDir dir;
  fs::create_directory(dir / "imports");
  fs::create_directory(dir / "elsewhere");
  test::WriteBytes(dir / "imports" / "out.path", "earlier");
  test::WriteBytes(dir / "elsewhere" / "out.path", "victim");
  OutputFile out;
  ASSERT_TRUE(out.Open(dir / "imports" / "out.path")) << Worded(out.Error());
  out.Write("new", 3);
  fs::rename(dir / "imports", dir / "moved");
  fs::create_directory_symlink(dir / "elsewhere", dir / "imports");
  EXPECT_TRUE(out.Commit()) << Worded(out.Error());
  EXPECT_EQ(test::ReadBytes(dir / "moved" / "out.path"), "new");
  EXPECT_EQ(Names(dir / "moved"), std::vector<std::string>{"out.path"});
  EXPECT_EQ(test::ReadBytes(dir / "elsewhere" / "out.path"), "victim");
  EXPECT_EQ(Names(dir / "elsewhere"), std::vector<std::string>{"out.path"});
}

TEST(OutputFile, KeepsTheReplacedFilesModeAndOwner) {
  test::TempDir dir;
  const auto path = dir / "out.path";
  test::WriteBytes(path, "earlier");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
  }
  ASSERT_TRUE(Replace(path, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
  }

  // A new file gets what any new file gets here.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(Replace(dir / "new.path", "new"));
  ASSERT_EQ(::stat((dir / "new.path").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST(OutputFile, DevicesAreWrittenInPlace) {
  std::string error;
  ASSERT_TRUE(Replace("/dev/null", "discarded", &error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A device that fails the write: the path and the system's reason.
  EXPECT_FALSE(Replace("/dev/full", "text", &error));
  EXPECT_EQ(error, "/dev/full: No space left on device");
}

TEST(OutputFile, DevStdoutIsWhatStandardOutputIs) {
  // /dev/stdout leads through the system's links in /proc to standard
  // output: a pipe (which has no name) is written in place, a file replaced.
  test::TempDir dir;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int file = ::open((dir / "redirected.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  std::string pipeError, fileError;
  ::dup2(pipeFds[1], STDOUT_FILENO);
  const bool toPipe = Replace("/dev/stdout", "into the pipe", &pipeError);
  ::dup2(file, STDOUT_FILENO);
  const bool toFile = Replace("/dev/stdout", "into the file", &fileError);
  ::dup2(saved, STDOUT_FILENO);
  for (const int fd : {saved, file, pipeFds[1]}) ::close(fd);
  char received[64];
  const ssize_t n = ::read(pipeFds[0], received, sizeof received);
  ::close(pipeFds[0]);
  EXPECT_TRUE(toPipe) << pipeError;
  EXPECT_EQ(std::string(received, n > 0 ? static_cast<std::size_t>(n) : 0), "into the pipe");
  EXPECT_TRUE(toFile) << fileError;
  EXPECT_EQ(test::ReadBytes(dir / "redirected.txt"), "into the file");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"redirected.txt"});
}

TEST(OutputFile, FifoIsFedNotReplaced) {
  test::TempDir dir;
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  });
  const std::string text(100000, 'f');
  EXPECT_TRUE(Replace(fifo, text));
  reader.join();
  EXPECT_EQ(received, text);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Run as an ordinary user (root passes every permission check).
template <typename F>
bool AsOrdinaryUser(F&& f) {
  if (::geteuid() != 0) return f();
  const pid_t child = ::fork();
  if (child == 0) _exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && f() ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(OutputFile, ReadOnlyFolderFailsAndKeepsTheEarlierFile) {
  test::TempDir dir;
  test::WriteBytes(dir / "out.path", "earlier");
  ASSERT_EQ(::chmod((dir / "out.path").c_str(), 0666), 0);  // the file is writable, its folder is not
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_TRUE(AsOrdinaryUser([&] {
    std::string error;
    return !Replace(dir / "out.path", "new", &error) &&
           error == DisplayPath(dir / "out.path") + ": Permission denied";
  }));
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(test::ReadBytes(dir / "out.path"), "earlier");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.path"});
}

TEST(OutputFile, SameFileSeesThroughLinks) {
  test::TempDir dir;
  test::WriteBytes(dir / "a", "a");
  test::WriteBytes(dir / "b", "a");
  fs::create_symlink(dir / "a", dir / "link");
  EXPECT_TRUE(SameFile(dir / "a", dir / "link"));
  EXPECT_FALSE(SameFile(dir / "a", dir / "b"));
  EXPECT_FALSE(SameFile(dir / "a", dir / "missing"));
}

#else

TEST(OutputFile, DevicesAreWrittenInPlace) {
  std::string error;
  EXPECT_TRUE(Replace("NUL", "discarded", &error)) << error;
  EXPECT_TRUE(Replace("nul", "discarded", &error)) << error;
  // The console, written in place (nothing here), where the run has one.
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    CloseHandle(console);
    EXPECT_TRUE(Replace("CON", "", &error)) << error;
  }
}

// A junction at `at` (a new folder) to the folder `to`.
bool MakeMountPoint(const fs::path& at, const fs::path& to) {
  if (!CreateDirectoryW(at.c_str(), nullptr)) return false;
  HANDLE h = CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::wstring target = L"\\??\\" + fs::absolute(to).native();
  struct {
    DWORD tag;
    WORD length, reserved;
    WORD substituteOffset, substituteLength, printOffset, printLength;
    wchar_t names[1024];
  } data{};
  const WORD bytes = static_cast<WORD>(target.size() * sizeof(wchar_t));
  data.tag = IO_REPARSE_TAG_MOUNT_POINT;
  data.substituteLength = bytes;
  data.printOffset = bytes + sizeof(wchar_t);  // an empty print name after the substitute's end
  std::copy(target.begin(), target.end(), data.names);
  data.length = static_cast<WORD>(4 * sizeof(WORD) + bytes + 2 * sizeof(wchar_t));
  DWORD returned = 0;
  const bool made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &data, 2 * sizeof(DWORD) + data.length, nullptr, 0,
                                    &returned, nullptr) != 0;
  CloseHandle(h);
  return made;
}

// A junction at `at` (a new folder) to the folder `to`, or else a link;
// false where the system can make neither.
bool MakeJunction(const fs::path& at, const fs::path& to) {
  if (!MakeMountPoint(at, to)) {
    RemoveDirectoryW(at.c_str());
    return CreateSymbolicLinkW(at.c_str(), to.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
  }
  return true;
}

TEST(OutputFile, FolderSwappedAfterOpenIsNotWrittenThrough) {
  // Between the checks and the rename, the folder's name comes to lead to
  // another folder, a junction where the system makes one (Wine 8 does not)
  // or else a new folder: the file goes where the checks were made, or nowhere.
  test::TempDir dir;
  fs::create_directory(dir / "imports");
  fs::create_directory(dir / "elsewhere");
  test::WriteBytes(dir / "imports" / "out.path", "earlier");
  test::WriteBytes(dir / "elsewhere" / "out.path", "victim");
  OutputFile out;
  ASSERT_TRUE(out.Open(dir / "imports" / "out.path")) << Worded(out.Error());
  out.Write("new", 3);
  if (!MoveFileW((dir / "imports").c_str(), (dir / "moved").c_str())) {
    GTEST_SKIP() << "the system keeps a folder with an open file in it from being renamed";
  }
  const bool junction = MakeJunction(dir / "imports", dir / "elsewhere") && fs::exists(dir / "imports" / "out.path");
  if (!junction) {
    RemoveDirectoryW((dir / "imports").c_str());
    fs::create_directory(dir / "imports");
    test::WriteBytes(dir / "imports" / "out.path", "victim");
  }
  if (out.Commit()) {
    EXPECT_EQ(test::ReadBytes(dir / "moved" / "out.path"), "new");
    EXPECT_EQ(Names(dir / "moved"), std::vector<std::string>{"out.path"});
  } else {
    // Wine renames (and deletes) an open file by the name it was opened
    // under, which has gone: the rename fails, and the new file stays there
    // under its temporary name. Windows renames it by its handle.
    EXPECT_NE(Worded(out.Error()).find("(error 2)"), std::string::npos) << Worded(out.Error());
    EXPECT_EQ(test::ReadBytes(dir / "moved" / "out.path"), "earlier");
  }
  EXPECT_EQ(test::ReadBytes(dir / "imports" / "out.path"), "victim");
  EXPECT_EQ(Names(dir / "imports"), std::vector<std::string>{"out.path"});
  if (junction) RemoveDirectoryW((dir / "imports").c_str());  // the junction, not what it leads to
}

TEST(OutputFile, HeldOpenOutputFailsAndStaysAsItWas) {
  test::TempDir dir;
  const auto path = dir / "out.path";
  test::WriteBytes(path, "earlier");
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string error;
  EXPECT_FALSE(Replace(path, "new", &error));
  CloseHandle(held);
  EXPECT_TRUE(error.starts_with(DisplayPath(path) + ": ")) << error;
  EXPECT_NE(error.find("(error 32)"), std::string::npos) << error;  // a sharing violation
  EXPECT_EQ(test::ReadBytes(path), "earlier");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.path"});
}

#endif

}  // namespace
}  // namespace kelvo
