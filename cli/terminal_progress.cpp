/*
 * Draws the progress as one line rewritten in place, and turns the first Ctrl+C into a flag for
 * the conversion to poll. Advance decides when to draw and BarText what to draw; the longest
 * length drawn is kept so that leftovers can be blanked. The interrupt state is global because a
 * signal handler receives nothing but the signal's number, so StopOnInterrupt objects share one
 * flag.
 */
#include "cli/terminal_progress.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>

#include "cli/catalogue.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kelvo::cli {
namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);  // short runs show no bar
constexpr auto kRedraw = std::chrono::milliseconds(100);

std::atomic<bool> g_stopRequested{false};
// Kept for the second Ctrl+C; a signal handler may read a lock-free atomic.
std::atomic<void (*)(int)> g_previous{SIG_DFL};

extern "C" void OnInterrupt(int signal) {
  // exchange sets the flag and tells in the same step whether it was set before.
  if (g_stopRequested.exchange(true)) {  // asked twice: end now, the previous way
    std::signal(signal, g_previous.load());
    std::raise(signal);
    return;
  }
  std::signal(signal, OnInterrupt);  // some systems reset the handler on delivery
}

// Rounds to the nearest second: 59.6 becomes 60 and prints as "1:00".
std::string Duration(double seconds) {
  const auto s = static_cast<long long>(seconds + 0.5);
  return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

TerminalProgress::TerminalProgress(std::FILE* err, bool draw, Language language)
    : err_(err), draw_(draw), language_(language), start_(std::chrono::steady_clock::now()) {}

TerminalProgress::~TerminalProgress() {
  if (drawn_) {
    // Blanks, not an escape sequence: not every Windows console takes those.
    std::string blank = "\r";
    blank.append(shown_, ' ');
    blank += '\r';
    WriteText(err_, blank);
    std::fflush(err_);
  }
}

std::string TerminalProgress::BarText(std::uint64_t done, std::uint64_t total, double seconds, Language language) {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f MB/s", seconds > 0 ? static_cast<double>(done) / 1e6 / seconds : 0.0);
  if (total == 0) {
    char read[32];
    std::snprintf(read, sizeof read, "%.1f", static_cast<double>(done) / 1e6);
    return Text(language, Msg::kProgressRead, {read}) + "   " + rate;
  }
  // Keeps the count of dashes and the unsigned total - done below from going under zero.
  if (done > total) done = total;
  constexpr int kWidth = 20;
  const double part = static_cast<double>(done) / static_cast<double>(total);
  // Rounded down: 199 of 200 bytes fill 19 of the 20 places and show 99%.
  const int filled = static_cast<int>(part * kWidth);
  std::string text = "[";
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(kWidth - filled), '-');
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "] %3d%%   ", static_cast<int>(part * 100));
  text += numbers;
  text += rate;
  // Nothing done would divide by zero. Otherwise the time so far is scaled by what remains: 50 of
  // 200 bytes after 2 s leave 2 * 150 / 50 = 6 s, "0:06".
  if (done > 0) {
    text += "   ";
    text += Text(language, Msg::kProgressLeft,
                 {Duration(seconds * static_cast<double>(total - done) / static_cast<double>(done))});
  }
  return text;
}

void TerminalProgress::Advance(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  if (!draw_) return;
  const auto now = std::chrono::steady_clock::now();
  // lastDraw_ holds no time before the first draw, so drawn_ is tested first.
  if (now - start_ < kQuietStart || (drawn_ && now - lastDraw_ < kRedraw)) return;
  lastDraw_ = now;
  drawn_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string bar = BarText(bytesDone, bytesTotal, seconds, language_);
  std::string line = "\r";
  line += bar;
  if (bar.size() < shown_) line.append(shown_ - bar.size(), ' ');  // over a longer bar before
  shown_ = std::max(shown_, bar.size());
  WriteText(err_, line);
  std::fflush(err_);
}

bool TerminalProgress::StopRequested() { return StopOnInterrupt::Requested(); }

StopOnInterrupt::StopOnInterrupt() {
  // Cleared before the handler is installed: a request from an earlier run must not stop this one,
  // and one that arrives right after installing must not be wiped.
  g_stopRequested = false;
  previous_ = std::signal(SIGINT, OnInterrupt);
  // SIG_ERR is no handler that could be put back, so a second Ctrl+C would fall to the default
  // one.
  g_previous = previous_ == SIG_ERR ? SIG_DFL : previous_;
}

StopOnInterrupt::~StopOnInterrupt() {
  if (previous_ != SIG_ERR) std::signal(SIGINT, previous_);
}

bool StopOnInterrupt::Requested() { return g_stopRequested.load(); }

}  // namespace kelvo::cli
