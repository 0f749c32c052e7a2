#pragma once
// One owner template for every kind of operating-system handle, with a
// one-line alias per kind. Move-only: a copy would close the handle twice.

#include <windows.h>

#include <utility>

namespace qor::os {

template <class T, class Deleter, Deleter Close, T Invalid = T{}>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Invalid)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, Invalid));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  T get() const { return h_; }
  explicit operator bool() const { return h_ != Invalid; }
  // Address for APIs that hand out a new handle; the current one is closed first.
  T* put() {
    reset();
    return &h_;
  }
  T release() { return std::exchange(h_, Invalid); }
  void reset(T h = Invalid) {
    if (h_ != Invalid) Close(h_);
    h_ = h;
  }

 private:
  T h_ = Invalid;
};

namespace detail {
inline void CloseKernelHandle(HANDLE h) { ::CloseHandle(h); }
inline void CloseRegKey(HKEY h) { ::RegCloseKey(h); }
template <class T>
void DeleteGdiObject(T h) {
  ::DeleteObject(h);
}
inline void FreeLocal(LPWSTR* p) { ::LocalFree(p); }
inline void DestroyMenuHandle(HMENU h) { ::DestroyMenu(h); }
inline void DestroyIconHandle(HICON h) { ::DestroyIcon(h); }
}  // namespace detail

using UniqueHandleKernel = UniqueHandle<HANDLE, decltype(&detail::CloseKernelHandle), &detail::CloseKernelHandle>;
using UniqueHkey = UniqueHandle<HKEY, decltype(&detail::CloseRegKey), &detail::CloseRegKey>;
// The argument array of CommandLineToArgvW.
using UniqueArgv = UniqueHandle<LPWSTR*, decltype(&detail::FreeLocal), &detail::FreeLocal>;
using UniqueHbrush = UniqueHandle<HBRUSH, decltype(&detail::DeleteGdiObject<HBRUSH>), &detail::DeleteGdiObject<HBRUSH>>;
using UniqueHbitmap = UniqueHandle<HBITMAP, decltype(&detail::DeleteGdiObject<HBITMAP>), &detail::DeleteGdiObject<HBITMAP>>;
using UniqueHmenu = UniqueHandle<HMENU, decltype(&detail::DestroyMenuHandle), &detail::DestroyMenuHandle>;
// An icon of LoadImageW without LR_SHARED, or of CreateIconIndirect.
using UniqueHicon = UniqueHandle<HICON, decltype(&detail::DestroyIconHandle), &detail::DestroyIconHandle>;
using UniqueHfont = UniqueHandle<HFONT, decltype(&detail::DeleteGdiObject<HFONT>), &detail::DeleteGdiObject<HFONT>>;
using UniqueHpen = UniqueHandle<HPEN, decltype(&detail::DeleteGdiObject<HPEN>), &detail::DeleteGdiObject<HPEN>>;

}  // namespace qor::os
