// kelvo-convert's memory does not grow with its input: a file whose toolpath
// alone would take hundreds of megabytes converts in a fixed amount, checked
// on the real program through the peak resident size the system reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"

extern char** environ;

namespace kelvo {
namespace {

constexpr long kBoundKiB = 64 * 1024;  // the README's bound at two threads

struct Child {
  int status = -1;
  long peakKiB = 0;
};

// Runs the program; with `pipeFrom`, its standard input is a pipe that this
// process fills with that file's bytes.
Child RunConvert(std::vector<std::string> args, const std::filesystem::path& pipeFrom = {}) {
  args.insert(args.begin(), KELVO_CONVERT);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Child child;
  int pipeEnds[2] = {-1, -1};
  if (!pipeFrom.empty() && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return child;
  // The warnings and reports are no part of the test's output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!pipeFrom.empty()) posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (!pipeFrom.empty()) {
    ::close(pipeEnds[0]);
    if (spawned == 0) {
      std::FILE* f = std::fopen(pipeFrom.c_str(), "rb");
      std::vector<char> buffer(1 << 20);
      for (std::size_t n; f && (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
        if (::write(pipeEnds[1], buffer.data(), n) != static_cast<ssize_t>(n)) break;  // a short write: it ended early
      }
      if (f) std::fclose(f);
    }
    ::close(pipeEnds[1]);
  }
  if (spawned != 0) return child;
  rusage usage{};
  if (wait4(pid, &child.status, 0, &usage) != pid) return child;
  child.peakKiB = usage.ru_maxrss;  // KiB on Linux
  return child;
}

// Under AddressSanitizer the program's peak is mostly the sanitizer's own
// shadow memory and quarantine: the bound is checked only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakIsOurs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakIsOurs = false;
#else
constexpr bool kPeakIsOurs = true;
#endif
#else
constexpr bool kPeakIsOurs = true;
#endif

// Without the bound to check, a tenth of the points shows the same bytes.
constexpr int kPoints = kPeakIsOurs ? 5'000'000 : 500'000;

// 5 million points: 320 MB as held points, 350 MB of path file (a tenth under the sanitizer).
void WriteLargeJob(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("LOADTL/3\r\nSPINDL/1200,RPM,CLW\r\n", f);
  std::string block;
  for (int n = 0; n < kPoints; ++n) {
    if (n % 100'000 == 0) block += "FEDRAT/" + std::to_string(500 + n / 100'000) + ",MMPM\nRAPID\n";
    block += "GOTO/" + std::to_string(n % 1000) + ",2,3,0,0,1\n";
    if (block.size() > (1 << 20)) {
      std::fwrite(block.data(), 1, block.size(), f);
      block.clear();
    }
  }
  block += "LOADTL/12\n";  // the header holds the tool at the end
  std::fwrite(block.data(), 1, block.size(), f);
  ASSERT_EQ(std::fclose(f), 0);
}

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    const std::size_t na = std::fread(ba.data(), 1, ba.size(), fa), nb = std::fread(bb.data(), 1, bb.size(), fb);
    same = na == nb && std::equal(ba.begin(), ba.begin() + static_cast<long>(na), bb.begin());
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}


// Quiet, with the check for motion the standard reading would lose (which
// scans the whole file first), with a report, and the extended reading with
// a report and a preview (which reads the file a third time to draw it);
// then two of them from a pipe.
TEST(MemoryBound, LargeFileConvertsInFixedMemoryWithTheSameBytesForEveryThreadCount) {
  test::TempDir dir;
  const auto apt = dir / "large.apt";
  WriteLargeJob(apt);
  const struct {
    const char* name;
    std::vector<std::string> options;
  } runs[] = {{"j1", {"-q", "-j", "1"}}, {"j2", {"-q", "-j", "2"}}, {"j64", {"-q", "-j", "64"}}, {"checked", {"-j", "2"}},
                {"report", {"-q", "--report=json", "-j", "2"}},
                {"extended", {"-q", "--dialect", "extended", "--report=json", "--preview", (dir / "x.svg").string()}}};
  for (const auto& run : runs) {
    std::vector<std::string> args = run.options;
    args.insert(args.end(), {apt.string(), "-o", (dir / (std::string(run.name) + ".path")).string()});
    const Child child = RunConvert(args);
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << run.name;
    if (kPeakIsOurs) {
      EXPECT_LT(child.peakKiB, kBoundKiB) << run.name;
    }
  }
  // A pipe gives its bytes once: they are copied aside, not held.
  const struct {
    const char* name;
    std::vector<std::string> options;
  } piped[] = {{"pipe", {"-j", "2"}},
               {"pipe extended", {"-q", "--dialect", "extended", "--report=json", "--preview", (dir / "p.svg").string()}}};
  for (const auto& run : piped) {
    std::vector<std::string> args = run.options;
    args.insert(args.end(), {"-", "-o", (dir / (std::string(run.name) + ".path")).string()});
    const Child child = RunConvert(args, apt);
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << run.name;
    if (kPeakIsOurs) {
      EXPECT_LT(child.peakKiB, kBoundKiB) << run.name;
    }
  }
  const auto j1 = dir / "j1.path";
  EXPECT_GT(std::filesystem::file_size(j1), std::uintmax_t{30} * 1000 * 1000 * kPoints / 500'000);
  std::FILE* f = std::fopen(j1.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char start[64] = {};
  EXPECT_EQ(std::fread(start, 1, 39, f), 39u);
  std::fclose(f);
  EXPECT_STREQ(start, "!StartHeader!\r\nop_id:1\r\nToolNumber:12\r\n");
  EXPECT_TRUE(SameBytes(j1, dir / "j2.path"));
  EXPECT_TRUE(SameBytes(j1, dir / "j64.path"));
  EXPECT_TRUE(SameBytes(j1, dir / "checked.path"));
  EXPECT_TRUE(SameBytes(j1, dir / "report.path"));
  EXPECT_TRUE(SameBytes(j1, dir / "extended.path"));  // nothing in the file reads differently
  EXPECT_TRUE(SameBytes(j1, dir / "pipe.path"));
  EXPECT_TRUE(SameBytes(j1, dir / "pipe extended.path"));
  EXPECT_GT(std::filesystem::file_size(dir / "x.svg"), 10'000u);
  EXPECT_GT(std::filesystem::file_size(dir / "p.svg"), 10'000u);

}

// Writes `repeat` copies of `piece` between `head` and `tail`.
void WriteRepeated(const std::filesystem::path& path, const std::string& head, const std::string& piece,
                   std::size_t repeat, const std::string& tail) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(head.c_str(), f);
  std::string block;
  for (std::size_t n = 0; n < repeat; ++n) {
    block += piece;
    if (block.size() > (1 << 20) || n + 1 == repeat) {
      std::fwrite(block.data(), 1, block.size(), f);
      block.clear();
    }
  }
  std::fputs(tail.c_str(), f);
  ASSERT_EQ(std::fclose(f), 0);
}

// What held whole took a multiple of its size before: one line of 80 MB
// (every reading, the check, the report and the preview), a file whose lines
// end in a lone CR (one line to the standard rules), and a preview of
// points that alternate between rapid and feed.
TEST(MemoryBound, LongLinesAndAlternatingMovesStayWithinTheBound) {
  test::TempDir dir;
  const std::size_t scale = kPeakIsOurs ? 1 : 10;
  const auto line = dir / "line.apt", cr = dir / "cr.apt", alternating = dir / "alternating.apt";
  WriteRepeated(line, "LOADTL/3\nGOTO/1,2,3\nGOTO/1,", std::string(1000, '2'), 80'000 / scale, ",3\nGOTO/4,5,6\n");
  WriteRepeated(cr, "LOADTL/3\r", "GOTO/1,2,3 $$ " + std::string(500, 'c') + "\r", 150'000 / scale, "FINI\r");
  WriteRepeated(alternating, "LOADTL/3\n", "RAPID\nGOTO/0,0,50\nGOTO/10,0,0\n", 500'000 / scale, "");
  const auto svg = (dir / "x.svg").string();
  const struct {
    const char* name;
    std::filesystem::path input;
    std::vector<std::string> options;
  } runs[] = {
      {"line j1", line, {"-q", "-j", "1"}},
      {"line checked", line, {"-j", "2"}},
      {"line report", line, {"-q", "-j", "2", "--report=json", "--preview", svg}},
      {"line extended", line, {"-q", "--dialect", "extended", "--report=json", "--preview", svg}},
      {"cr extended", cr, {"-q", "--dialect", "extended", "--report", "--preview", svg}},
      {"alternating", alternating, {"-q", "-j", "2", "--preview", svg}},
      {"alternating extended", alternating, {"-q", "--dialect", "extended", "--preview", svg}},
  };
  for (const auto& run : runs) {
    std::vector<std::string> args = run.options;
    args.insert(args.end(), {run.input.string(), "-o", (dir / "out.path").string()});
    const Child child = RunConvert(args);
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << run.name;
    if (kPeakIsOurs) {
      EXPECT_LT(child.peakKiB, kBoundKiB) << run.name;
    }
    EXPECT_LT(std::filesystem::file_size(dir / "out.path"), std::uintmax_t{100} << 20) << run.name;
    if (std::filesystem::exists(svg)) {
      EXPECT_LT(std::filesystem::file_size(svg), std::uintmax_t{4} << 20) << run.name;
      std::filesystem::remove(svg);
    }
  }
}

}  // namespace
}  // namespace kelvo
