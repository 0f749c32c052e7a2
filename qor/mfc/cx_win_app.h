#pragma once
// The library's application class. On start-up it sets the C runtime locale
// to the ANSI code page, marks the running instance with the mutex
// "h<stem>Instance", computes the data folder and removes a stale <stem>.log
// from it; on exit it gives the mutex up.

#include "qor/filesystem/path.h"
#include "qor/os/mutex.h"
#include "qor/util/version.h"
#include "qor/win/application.h"

namespace qor::mfc {

class CxWinApp : public win::Application {
 public:
  CxWinApp() = default;
  ~CxWinApp() override = default;

  // A derived application calls this first in its own InitInstance.
  bool InitInstance() override;
  int ExitInstance() override;

  // The version resource of the running executable.
  util::Version GetVersion() const;
  util::VersionStrings GetVersionStrings() const;
  // Common Documents \ registry key \ ProductName \ FileDescription; a missing
  // part leaves only its separator, which the next part absorbs.
  filesystem::Path GetDataFolder() const;
  // Removes <data folder>\<stem>.log when it exists.
  void RemoveLogFile() const;

 protected:
  os::Mutex m_mutex;
  filesystem::Path m_dataFolder;  // empty until InitInstance
};

}  // namespace qor::mfc
