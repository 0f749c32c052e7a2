#pragma once
// GDI with owners: device contexts, selections, brushes and bitmaps are
// released on every way out of a scope.

#include <windows.h>

#include "qor/os/unique_handle.h"

namespace win {

namespace detail {
inline void DeleteDeviceContext(HDC h) { ::DeleteDC(h); }
}  // namespace detail

// A device context made with CreateCompatibleDC.
using UniqueHdc = qor::os::UniqueHandle<HDC, decltype(&detail::DeleteDeviceContext), &detail::DeleteDeviceContext>;

// The context of one WM_PAINT: BeginPaint to EndPaint.
class PaintDC {
 public:
  explicit PaintDC(HWND hWnd) : m_hWnd(hWnd), m_hDC(::BeginPaint(hWnd, &m_ps)) {}
  ~PaintDC() { ::EndPaint(m_hWnd, &m_ps); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  HDC get() const { return m_hDC; }

 private:
  HWND m_hWnd;
  PAINTSTRUCT m_ps{};
  HDC m_hDC;
};

// A window's client area: GetDC to ReleaseDC.
class ClientDC {
 public:
  explicit ClientDC(HWND hWnd) : m_hWnd(hWnd), m_hDC(::GetDC(hWnd)) {}
  ~ClientDC() {
    if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  }
  ClientDC(const ClientDC&) = delete;
  ClientDC& operator=(const ClientDC&) = delete;
  HDC get() const { return m_hDC; }

 private:
  HWND m_hWnd;
  HDC m_hDC;
};

// Selects an object into a context and puts the previous one back, so the
// object can be deleted afterwards.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : m_hDC(dc), m_hPrevious(::SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (m_hPrevious && m_hPrevious != HGDI_ERROR) ::SelectObject(m_hDC, m_hPrevious);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC m_hDC;
  HGDIOBJ m_hPrevious;
};

// A copy of source at width x height, smoothed (HALFTONE); null on failure.
qor::os::UniqueHbitmap ScaledBitmap(HBITMAP source, int width, int height);

inline qor::os::UniqueHbrush MakeSolidBrush(COLORREF color) { return qor::os::UniqueHbrush(::CreateSolidBrush(color)); }

// Fills rect with color without a brush (the background colour of an opaque text).
inline void FillSolidRect(HDC dc, const RECT& rect, COLORREF color) {
  const COLORREF previous = ::SetBkColor(dc, color);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(dc, previous);
}

}  // namespace win
