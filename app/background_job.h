#pragma once
// One conversion job on a thread of its own, so that the dialog keeps
// answering while a large file is read. The thread tells the window that it
// has ended by a posted message; the window then takes the result. The
// window asks how far the reading is and may ask it to stop; both go
// through atomics, the job's only shared state.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "conversion/progress.h"
#include "job/conversion_job.h"

class CBackgroundJob : private kelvo::ConversionProgress {
 public:
  // `doneMessage` is posted to `hNotify` when a started job has ended.
  CBackgroundJob(HWND hNotify, UINT doneMessage) : m_hNotify(hNotify), m_nDoneMessage(doneMessage) {}
  // Stops a job still running and waits for its thread.
  ~CBackgroundJob();
  CBackgroundJob(const CBackgroundJob&) = delete;
  CBackgroundJob& operator=(const CBackgroundJob&) = delete;

  void Start(kelvo::JobRequest request);
  bool Running() const { return m_thread.joinable(); }
  // The reading stops at its next block; the job then ends as stopped.
  void RequestStop() { m_bStop = true; }
  // How far the reading is, 0 to 1000.
  int Permille() const;
  // Once the done message came: the job's result; the thread is gone.
  kelvo::JobResult TakeResult();

 private:
  void Advance(std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
  bool StopRequested() override { return m_bStop; }

  const HWND m_hNotify;
  const UINT m_nDoneMessage;
  std::atomic<std::uint64_t> m_nDone{0}, m_nTotal{0};
  std::atomic<bool> m_bStop{false};
  kelvo::JobResult m_result;  // written by the thread before it posts, read after the join
  std::thread m_thread;
};
