#include <windows.h>

#include "qor/os/mutex.h"

namespace qor::os {

bool Mutex::Exists(const std::wstring& name) {
  const HANDLE h = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
  if (h == nullptr) return false;
  ::CloseHandle(h);
  return true;
}

void Mutex::Create(const std::wstring& name) {
  Release();
  if (Exists(name)) return;
  m_hMutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
}

// The mutex is created unowned and never waited on, so there is no ownership
// to give up: closing the handle is all.
void Mutex::Release() {
  if (m_hMutex != nullptr) ::CloseHandle(static_cast<HANDLE>(m_hMutex));
  m_hMutex = nullptr;
}

}  // namespace qor::os
