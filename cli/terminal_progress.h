#pragma once
// kelvo-convert's side of the conversion's progress: a one-line bar on the
// terminal for runs longer than about a second, and Ctrl+C as a request to
// stop (the earlier path file stays as it was).
//
//   [##########----------]  48%   212.4 MB/s   0:03 left

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/console.h"
#include "conversion/progress.h"

namespace kelvo::cli {

class TerminalProgress : public ConversionProgress {
 public:
  // Draws on `err` in `language` only when `draw` (a terminal, not --quiet).
  TerminalProgress(std::FILE* err, bool draw, Language language);
  // Clears the bar, if one was drawn.
  ~TerminalProgress() override;

  void Advance(std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
  bool StopRequested() override;

  // The bar's text for `done` of `total` bytes after `seconds` (total 0: size not known).
  static std::string BarText(std::uint64_t done, std::uint64_t total, double seconds, Language language);

 private:
  std::FILE* err_;
  bool draw_, drawn_ = false;
  Language language_;
  std::size_t shown_ = 0;  // bytes of the longest bar drawn
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

// True when `stream` is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// While one lives, Ctrl+C asks the conversion to stop instead of ending the
// program; a second Ctrl+C ends it at once, the way it would have before.
class StopOnInterrupt {
 public:
  StopOnInterrupt();
  ~StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  static bool Requested();

 private:
  void (*previous_)(int);
};

}  // namespace kelvo::cli
