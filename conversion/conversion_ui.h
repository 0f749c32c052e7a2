#pragma once
// How a conversion reaches the user: the dialog shows message boxes and a
// wait cursor, the command line prints to stderr.

#include <string_view>

namespace kelvo {

class ConversionUi {
 public:
  virtual ~ConversionUi() = default;
  // Shows one message (UTF-8) and returns once the user has seen it.
  virtual void ShowMessage(std::string_view text) = 0;
  // A file that could not be written: "PATH: the system's reason" (UTF-8).
  // The dialog keeps to its own message; the command line prints this too.
  virtual void ReportFileFailure(std::string_view /*text*/) {}
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
};

// Shows the wait cursor for its lifetime, on every way out of a scope.
class WaitCursorScope {
 public:
  explicit WaitCursorScope(ConversionUi& ui) : ui_(ui) { ui_.BeginWaitCursor(); }
  ~WaitCursorScope() { ui_.EndWaitCursor(); }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  ConversionUi& ui_;
};

}  // namespace kelvo
