// kelvo-convert as scripts run it: many at once on one output, stopped or
// killed halfway, writing to pipes, devices and a full disk, in folders with
// names that are not ASCII or not even UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "test_files.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// One kelvo-convert process; stdout and stderr go to files (or devices).
class Process {
 public:
  // `limits`: resource limits (setrlimit) of the child.
  Process(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
          const std::vector<std::pair<int, rlim_t>>& limits = {}) {
    // Forking by hand, not posix_spawn, leaves room to set limits in the child before it becomes
    // kelvo-convert. The constructor returns while the program still runs, so several Process
    // objects run side by side until each is waited for.
    pid_ = ::fork();
    if (pid_ == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      // Soft and hard limit get the same value, and limits survive exec, so the program starts
      // under them. A refused limit ends the child with 126 and a failed exec with 127, so neither
      // passes for an exit code of the program. _exit skips the exit handlers and stdio buffers
      // copied from the test process, which would otherwise print the test's pending output twice.
      for (const auto& [resource, value] : limits) {
        const struct rlimit limit {value, value};
        if (::setrlimit(resource, &limit) != 0) ::_exit(126);
      }
      // execv wants char* but does not write through it, hence the casts. The pointers lead into
      // `args`, which stays alive in the child until exec replaces its memory.
      std::vector<char*> argv{const_cast<char*>(KELVO_CONVERT_EXE)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(KELVO_CONVERT_EXE, argv.data());
      ::_exit(127);
    }
  }
  // An ended child keeps its pid until Wait collects it, so a signal sent too late, but before
  // Wait, cannot hit an unrelated process.
  void Signal(int signal) const { ::kill(pid_, signal); }
  // The exit status, or 128 + the signal that ended it.
  int Wait() const {
    // Blocks until the child ends. Call it once per object: it collects the child, and a second
    // waitpid would find none and leave `status` at 0.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // This is the shell's way of counting: SIGINT (2) gives 130, SIGKILL (9) gives 137 and SIGTERM
    // (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  // There is no destructor that waits or kills, so copies share one child, and a vector of
  // processes may move its elements as it grows.
  pid_t pid_;
};

// `out` stays empty when the caller chose where stdout goes.
struct Result {
  int code;
  std::string out, err;
};

// Runs to the end and collects both streams. Each call overwrites stdout.txt and stderr.txt in
// `dir`, which is why the lists of expected names hold them. A stdout path given by the caller is
// not read back: /dev/full, for one, yields zero bytes without end.
Result RunConvert(const test::TempDir& dir, const std::vector<std::string>& args, const fs::path& out = {}) {
  const fs::path outFile = out.empty() ? dir / "stdout.txt" : out;
  const int code = Process(args, outFile, dir / "stderr.txt").Wait();
  return {code, out.empty() ? test::ReadBytes(outFile) : "", test::ReadBytes(dir / "stderr.txt")};
}

// A five-axis APT file of `points` points, different for every `seed`.
std::string AptFile(int points, int seed) {
  // The seed sets the tool number and shifts X: seed 1 gives LOADTL/2 and X from 1.0 up in steps
  // of 0.01. Y runs from 0 to 498 and starts again every 997 points. The axis 0, 0.6, 0.8 has
  // length 1, as 0.36 + 0.64 = 1.
  std::string text = "LOADTL/" + std::to_string(seed + 1) + "\nSPINDL/8000\nFEDRAT/600,MMPM\n";
  for (int i = 0; i < points; ++i) {
    text += "GOTO/" + std::to_string(i * 0.01 + seed) + "," + std::to_string(i % 997 * 0.5) + ",12.5,0.0,0.6,0.8\n";
  }
  return text;
}

// Names in `dir` itself, not its subfolders, that are not expected; dot files such as the
// program's temporaries are included. An expected name that is absent is not reported, so a test
// that needs a file to exist checks that separately.
std::vector<std::string> Leftovers(const fs::path& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) names.push_back(name);
  }
  return names;
}

// First each input is converted alone for its reference bytes, then all of them are converted at
// once onto out.path. The inputs grow from 20000 to 125000 points, so the runs tend to end at
// different times, and a long file overwritten in part by a short one would match no reference.
TEST(OutputSafety, ParallelRunsOnOneOutputEachLeaveAWholeFile) {
  test::TempDir dir;
  constexpr int kRuns = 8;
  std::vector<std::string> expected, names{"out.path", "stdout.txt", "stderr.txt"};
  for (int i = 0; i < kRuns; ++i) {
    const std::string apt = "in" + std::to_string(i) + ".apt";
    test::WriteBytes(dir / apt, AptFile(20000 + 15000 * i, i));
    ASSERT_EQ(RunConvert(dir, {(dir / apt).string(), "-q", "-j", "1", "-o", (dir / ("expected" + std::to_string(i))).string()}).code, 0);
    expected.push_back(test::ReadBytes(dir / ("expected" + std::to_string(i))));
    names.insert(names.end(), {apt, "expected" + std::to_string(i), "err" + std::to_string(i)});
  }
  // From the second round on, out.path exists already, so replacing a file is covered as well as
  // creating one.
  for (int round = 0; round < 3; ++round) {
    std::vector<Process> runs;
    // All eight are started before the first Wait; waiting in this loop would run them one after
    // another. Each has its own stderr file, so a failure shows the messages of the right run.
    for (int i = 0; i < kRuns; ++i) {
      runs.emplace_back(std::vector<std::string>{(dir / ("in" + std::to_string(i) + ".apt")).string(), "-q", "-j", "1",
                                                 "-o", (dir / "out.path").string()},
                        "/dev/null", dir / ("err" + std::to_string(i)));
    }
    for (int i = 0; i < kRuns; ++i) {
      EXPECT_EQ(runs[i].Wait(), 0) << test::ReadBytes(dir / ("err" + std::to_string(i)));
    }
    // Which run renames last is up to the scheduler, so the bytes of whichever run won are
    // accepted, but they must equal one reference entirely.
    const std::string final = test::ReadBytes(dir / "out.path");
    EXPECT_NE(std::find(expected.begin(), expected.end(), final), expected.end()) << "a mix of runs, " << final.size();
    EXPECT_EQ(Leftovers(dir.path(), names), std::vector<std::string>{});
  }
}

TEST(OutputSafety, StoppedOrKilledRunLeavesTheEarlierFileAndNoTemporary) {
  test::TempDir dir;
  test::WriteBytes(dir / "big.apt", AptFile(600000, 1));
  const std::string earlier = "earlier file\r\n";
  ASSERT_EQ(RunConvert(dir, {(dir / "big.apt").string(), "-q", "-o", (dir / "complete.path").string()}).code, 0);
  const std::string complete = test::ReadBytes(dir / "complete.path");
  const std::vector<std::string> names{"big.apt", "complete.path", "out.path", "stdout.txt", "stderr.txt"};
  // SIGKILL cannot be caught, so the program gets no chance to clean up: the folder stays clean
  // only if no named temporary is there at that moment.
  for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
    // The delays spread the signal over reading, converting and finishing. On a fast machine the
    // later ones may come after the end, which is why exit code 0 is accepted too.
    for (const int ms : {5, 40, 120, 250, 400}) {
      SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(ms) + " ms");
      // Put back each time, as the run before may have replaced it with the complete file.
      test::WriteBytes(dir / "out.path", earlier);
      Process run({(dir / "big.apt").string(), "-q", "-o", (dir / "out.path").string()}, dir / "stdout.txt",
                  dir / "stderr.txt");
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      run.Signal(signal);
      const int code = run.Wait();
      const std::string now = test::ReadBytes(dir / "out.path");
      // Stopped before the rename, the earlier file; after it (or done), the whole new one.
      EXPECT_TRUE(code == 0 || code == 128 + signal) << code;
      // With code 0 only the complete file passes. With 137, 143 or 130 either one does, since the
      // signal can land between the rename and the exit. A part of the new file never passes.
      EXPECT_TRUE(now == (code == 0 ? complete : earlier) || now == complete) << now.size();
      EXPECT_EQ(Leftovers(dir.path(), names), std::vector<std::string>{});
    }
  }
}

TEST(OutputSafety, SpecialOutputsAreWrittenInPlace) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "LOADTL/7\nGOTO/1,2,3\n");
  const Result reference = RunConvert(dir, {(dir / "in.apt").string(), "-q", "-o", (dir / "ref.path").string()});
  ASSERT_EQ(reference.code, 0);

  // Run without -q, so there is a summary to print: stdout must still hold the path file's bytes
  // alone, or a pipe reading them would get text mixed in.
  const Result toStdout = RunConvert(dir, {(dir / "in.apt").string(), "-o", "-"});
  EXPECT_EQ(toStdout.code, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, test::ReadBytes(dir / "ref.path"));
  EXPECT_NE(toStdout.err.find("1 points"), std::string::npos) << "the summary stays on stderr";

  const Result toNull = RunConvert(dir, {(dir / "in.apt").string(), "-o", "/dev/null", "--preview", "/dev/null"});
  EXPECT_EQ(toNull.code, 0) << toNull.err;
  // Renaming a temporary over the device, which root could do, would leave a regular file here.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // /dev/full opens normally and fails on writing, so the error shows up only when the bytes are
  // written out.
  const Result full = RunConvert(dir, {(dir / "in.apt").string(), "-o", "/dev/full"});
  EXPECT_EQ(full.code, 1);
  EXPECT_NE(full.err.find("/dev/full: No space left on device"), std::string::npos) << full.err;
}

TEST(OutputSafety, BlockDevicesAreNamedAsSuch) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  const fs::path device = "/dev/loop0";
  if (!fs::is_block_file(device)) GTEST_SKIP() << "no block device here";
  const Result asInput = RunConvert(dir, {device.string(), "-o", (dir / "out.path").string()});
  EXPECT_EQ(asInput.code, 1);
  EXPECT_NE(asInput.err.find("/dev/loop0: is a block device\n"), std::string::npos) << asInput.err;
  const Result asOutput = RunConvert(dir, {(dir / "in.apt").string(), "-o", device.string()});
  EXPECT_EQ(asOutput.code, 1);
  EXPECT_NE(asOutput.err.find("/dev/loop0: is a block device\n"), std::string::npos) << asOutput.err;
  // The run that was refused its input must not leave an output behind.
  EXPECT_FALSE(fs::exists(dir / "out.path"));
}

TEST(OutputSafety, FailedWritesToStdoutAndStderrFailTheRun) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  // The path file itself can be written here; the lost report alone must turn the exit code to 1,
  // or a script would take an empty report for a good one.
  const Result report = RunConvert(dir, {(dir / "in.apt").string(), "--report=json", "-o", (dir / "out.path").string()},
                            "/dev/full");
  EXPECT_EQ(report.code, 1);
  EXPECT_NE(report.err.find("kelvo-convert: standard output: No space left on device"), std::string::npos)
      << report.err;

  // Process is used directly because RunConvert sends stderr to a file. With stderr full no
  // message can arrive, so the exit code is the only sign.
  const int code = Process({(dir / "in.apt").string(), "-o", (dir / "out2.path").string()}, dir / "stdout.txt",
                           "/dev/full")
                       .Wait();
  EXPECT_EQ(code, 1) << "the summary could not be written";
}

// A run killed between naming its temporary file and the rename leaves it
// (.NAME.<hex>.tmp): the next run on the same output removes it, and only
// that: not one a running run holds, another user's, or another output's.
TEST(OutputSafety, LeftoverTemporaryOfAKilledRunIsRemovedByTheNextRun) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  // A temporary's name carries twelve lowercase hex digits. These three all have that form and
  // differ only in whether they are locked and who owns them.
  const std::string stale = ".out.path.0123456789ab.tmp", held = ".out.path.00000000cafe.tmp",
                    foreign = ".out.path.0000000000ff.tmp";
  // Besides the held one, the near misses are another output's name, uppercase digits and too few
  // digits. A looser pattern would delete one of them.
  std::vector<std::string> kept{held, ".other.path.0123456789ab.tmp", ".out.path.0123456789AB.tmp",
                                ".out.path.12.tmp", "in.apt", "out.path", "stdout.txt", "stderr.txt"};
  for (const std::string& name : kept) test::WriteBytes(dir / name, "kept");
  test::WriteBytes(dir / stale, "left by a kill");
  // Only root can give a file away, so the case of another user's temporary is left out for
  // ordinary users.
  if (::geteuid() == 0) {
    test::WriteBytes(dir / foreign, "another user's");
    ASSERT_EQ(::chown((dir / foreign).c_str(), 65534, 65534), 0);
    kept.push_back(foreign);
  }
  // The lock belongs to this open descriptor and lasts until it is closed, so it must stay open
  // until the run has ended. Opening for reading is enough for an exclusive flock.
  const int holder = ::open((dir / held).c_str(), O_RDONLY);  // as a run writing it holds it
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // older than the run, also on a coarse clock

  const Result r = RunConvert(dir, {(dir / "in.apt").string(), "-q", "-o", (dir / "out.path").string()});
  ::close(holder);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / stale));
  // This finds files too many, the loop after it files too few: together they show that the stale
  // file alone was removed.
  EXPECT_EQ(Leftovers(dir.path(), kept), std::vector<std::string>{});
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

// Limits a user or an administrator set: the run fails with the reason, or
// does its work with what it is given, and the output stays whole.
TEST(OutputSafety, ResourceLimitsAreMessagesNotAborts) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", AptFile(40000, 3));
  ASSERT_EQ(RunConvert(dir, {(dir / "in.apt").string(), "-q", "-o", (dir / "ref.path").string()}).code, 0);
  const std::string reference = test::ReadBytes(dir / "ref.path");
  const std::vector<std::string> names{"in.apt", "ref.path", "out.path", "stdout.txt", "stderr.txt"};
  const struct {
    const char* name;
    std::vector<std::pair<int, rlim_t>> limits;
    std::vector<std::string> options;
    int code;
    const char* says;
  } cases[] = {
      {"file size (ulimit -f)", {{RLIMIT_FSIZE, 256 << 10}}, {}, 1, "out.path: File too large"},
      // A stack limit larger than the address space leaves no room for a
      // thread's stack: thread creation fails as under a process limit
      // (RLIMIT_NPROC, which does not bind root).
      {"no thread can be made", {{RLIMIT_STACK, rlim_t{1} << 50}}, {"-j", "4"}, 0, ""},
      {"no thread can be made, checked and reported", {{RLIMIT_STACK, rlim_t{1} << 50}}, {"-j", "4", "--report"}, 0,
       "Points    40000 (40000 feed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Put back for each case: a failing run must leave these bytes, a successful one must replace
    // them.
    test::WriteBytes(dir / "out.path", "earlier");
    std::vector<std::string> args{(dir / "in.apt").string(), "-q", "-o", (dir / "out.path").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; Wait would then
    // give 128 plus that signal. The expected 1 and its message show that the program got the
    // error from the write instead.
    const int code = Process(args, dir / "stdout.txt", dir / "stderr.txt", c.limits).Wait();
    const std::string err = test::ReadBytes(dir / "stderr.txt");
    EXPECT_EQ(code, c.code) << err;
    // Both streams are searched as one, because the error text goes to stderr and the report to
    // stdout.
    EXPECT_NE((err + test::ReadBytes(dir / "stdout.txt")).find(c.says), std::string::npos) << err;
    EXPECT_EQ(test::ReadBytes(dir / "out.path"), c.code == 0 ? reference : "earlier");
    EXPECT_EQ(Leftovers(dir.path(), names), std::vector<std::string>{});
  }
}

// A shared folder anyone may write in, reached through a link of the
// user's: links another user planted there are never followed, as a folder
// on the way (the run fails, naming it) or at the output (replaced).
TEST(OutputSafety, OtherUsersLinksOnTheWayAreNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that someone else owns";
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "private");
  // Set explicitly, since the umask takes write permission away from a folder as it is created.
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 0777), 0);
  test::WriteBytes(dir / "private" / "victim.path", "victim");
  fs::create_directory_symlink(dir / "private", dir / "shared" / "folder");
  fs::create_symlink(dir / "private" / "victim.path", dir / "shared" / "out.path");
  // lchown changes the link itself; chown would follow it and give away the private folder and the
  // victim file.
  for (const char* link : {"shared/folder", "shared/out.path"}) ASSERT_EQ(::lchown((dir / link).c_str(), 4321, 4321), 0);
  // This link belongs to the user running the test and must be followed. Both runs go through it,
  // so refusing every link would fail the second one.
  fs::create_directory_symlink(dir / "shared", dir / "mine");

  const Result through = RunConvert(dir, {(dir / "in.apt").string(), "-q", "-o", (dir / "mine" / "folder" / "out.path").string()});
  EXPECT_EQ(through.code, 1);
  // The message names the place where the link really is, under shared, not the path through mine
  // that was given.
  EXPECT_NE(through.err.find((dir / "shared" / "folder").string() + " is a link of another user's; it is not followed"),
            std::string::npos)
      << through.err;

  const Result at = RunConvert(dir, {(dir / "in.apt").string(), "-q", "-o", (dir / "mine" / "out.path").string()});
  EXPECT_EQ(at.code, 0) << at.err;
  // The output link was replaced by a regular file, not written through; the victim's unchanged
  // bytes below confirm it.
  EXPECT_FALSE(fs::is_symlink(dir / "shared" / "out.path"));
  EXPECT_TRUE(test::ReadBytes(dir / "shared" / "out.path").starts_with("!StartHeader!\r\n"));
  EXPECT_EQ(test::ReadBytes(dir / "private" / "victim.path"), "victim");
  EXPECT_EQ(Leftovers(dir / "private", {"victim.path"}), std::vector<std::string>{});
}

TEST(OutputSafety, StagingInFoldersWithAnyName) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "LOADTL/2\nGOTO/1,2,3\n");
  test::WriteBytes(dir / "part.stl", "solid part");
  // The second name is not valid UTF-8. Linux accepts it as a file name, so the program has to
  // pass the bytes on unchanged to the file system.
  for (const std::string name : {"インポート", "imp\xE9\xFF"}) {
    SCOPED_TRACE(name);
    const fs::path folder = dir / name;
    fs::create_directories(folder / "TOOLS");
    const Result r = RunConvert(dir, {(dir / "in.apt").string(), "--stage", "--part", (dir / "part.stl").string(),
                               "--import-folder", folder.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(folder / "part.stl"), "solid part");
    EXPECT_TRUE(test::ReadBytes(folder / "vantrel.path").starts_with("!StartHeader!\r\n"));
    EXPECT_EQ(r.err.find('\xFF'), std::string::npos) << "shown as \\xff, not raw";
  }
}

TEST(OutputSafety, StagingLeavesAModelThatIsItsOwnSource) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "GOTO/1,2,3\n");
  fs::create_directories(dir / "imp" / "TOOLS");
  test::WriteBytes(dir / "imp" / "part.stl", "the user's only model");
  fs::create_symlink(dir / "imp" / "part.stl", dir / "link.stl");
  // The second source reaches the same file under another path, so comparing names would miss it.
  // Copying the file onto itself could empty it before it is read.
  for (const fs::path& source : {dir / "imp" / "part.stl", dir / "link.stl"}) {
    const Result r = RunConvert(dir, {(dir / "in.apt").string(), "--stage", "--part", source.string(), "--import-folder",
                               (dir / "imp").string()});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("is the staged model itself"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadBytes(dir / "imp" / "part.stl"), "the user's only model");
  }
}

TEST(OutputSafety, ReportAndPreviewStayValidForAnyFileName) {
  test::TempDir dir;
  // One byte that is not UTF-8 and one escape character, both legal in a Linux file name.
  const fs::path input = dir / "caf\xE9\x1B[31m.apt";
  test::WriteBytes(input, "GOTO/1,2,3\n");
  const Result r = RunConvert(dir, {input.string(), "--report=json", "-o", (dir / "out.path").string(), "--preview",
                             (dir / "pv.svg").string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"file\": \"" + dir.path().string() + "/caf\xEF\xBF\xBD\\u001b[31m.apt\""), std::string::npos)
      << r.out;
  const std::string svg = test::ReadBytes(dir / "pv.svg");
  EXPECT_NE(svg.find("caf\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(svg.find('\xE9'), std::string::npos);
  // XML 1.0 does not allow this character even as a numeric reference, so in the SVG it cannot be
  // escaped as in JSON.
  EXPECT_EQ(svg.find('\x1B'), std::string::npos);
}

}  // namespace
}  // namespace kelvo
