#pragma once
// A named mutex used as a marker that some program is running. It is only
// created and tested for; nobody waits on it. Names are used unchanged (the
// caller's session namespace).

#include <string>

namespace qor::os {

class Mutex {
 public:
  Mutex() = default;
  ~Mutex() { Release(); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // True when a mutex of that name can be opened now.
  static bool Exists(const std::wstring& name);

  // Creates the mutex unless one of that name exists already. Afterwards the
  // object holds the new handle, or none (it existed, or creation failed).
  // Check and creation are not one step: two processes starting together
  // may both create, and then share the same mutex.
  void Create(const std::wstring& name);

  // Closes the handle, if any; the name disappears once no process holds it.
  void Release();

  bool HoldsHandle() const { return m_hMutex != nullptr; }

 private:
  void* m_hMutex = nullptr;
};

}  // namespace qor::os
