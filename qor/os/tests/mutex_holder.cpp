// mutex_holder <mutex name>, started by a test (tests/support/win/child_process.h):
// creates the mutex, reports ready, and once let go releases it and exits
// with 0 when it held a handle, 3 when the name existed already.
#include <windows.h>

#include "qor/os/mutex.h"
#include "tests/support/win/child_process.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  qor::os::Mutex mutex;
  mutex.Create(argv[1]);
  const int result = mutex.HoldsHandle() ? 0 : 3;
  if (!win::test::ReadyAndWaitForGo()) return 2;
  mutex.Release();
  return result;
}
