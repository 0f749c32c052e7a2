#include "app/background_job.h"

#include <exception>
#include <system_error>
#include <utility>

CBackgroundJob::~CBackgroundJob() {
  if (!m_thread.joinable()) return;
  m_bStop = true;
  m_thread.join();
}

void CBackgroundJob::Start(kelvo::JobRequest request) {
  m_nDone = 0;
  m_nTotal = 0;
  m_bStop = false;
  request.progress = this;
  auto run = [this, request = std::move(request)] {
    try {
      m_result = kelvo::RunConversionJob(request);
    } catch (const std::exception&) {  // nothing may leave a thread: the process would end
      m_result = {};
      m_result.status = kelvo::JobStatus::kReadFailed;
      m_result.problem = kelvo::FileProblem::kReadFailed;
      m_result.error = std::make_error_code(std::errc::io_error);
      m_result.errorPath = request.input;
    }
    ::PostMessageW(m_hNotify, m_nDoneMessage, 0, 0);
  };
  try {
    m_thread = std::thread(run);
  } catch (const std::system_error&) {
    // No thread to be had (the process is at its limit): the job still runs,
    // on the window's thread, which stops answering until it is done.
    run();
  }
}

int CBackgroundJob::Permille() const {
  const std::uint64_t total = m_nTotal, done = m_nDone;
  if (total == 0) return 0;
  return static_cast<int>(done >= total ? 1000 : done * 1000 / total);
}

kelvo::JobResult CBackgroundJob::TakeResult() {
  if (m_thread.joinable()) m_thread.join();
  return std::move(m_result);
}

void CBackgroundJob::Advance(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  m_nTotal = bytesTotal;
  m_nDone = bytesDone;
}
