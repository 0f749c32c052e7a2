#include "qor/win/gdi.h"

namespace win {

qor::os::UniqueHbitmap ScaledBitmap(HBITMAP source, int width, int height) {
  BITMAP size{};
  if (width <= 0 || height <= 0 || !::GetObjectW(source, sizeof size, &size)) return {};
  const ClientDC screen(nullptr);
  const UniqueHdc from(::CreateCompatibleDC(screen.get()));
  const UniqueHdc to(::CreateCompatibleDC(screen.get()));
  if (!from || !to) return {};
  // Without alpha: a static control shows such a bitmap as it is, without a copy of its own.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  qor::os::UniqueHbitmap scaled(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!scaled) return {};
  const SelectedObject sourceIn(from.get(), source);
  const SelectedObject scaledIn(to.get(), scaled.get());
  // Each pixel the average of those it covers, not every n-th one.
  ::SetStretchBltMode(to.get(), HALFTONE);
  ::SetBrushOrgEx(to.get(), 0, 0, nullptr);
  if (!::StretchBlt(to.get(), 0, 0, width, height, from.get(), 0, 0, size.bmWidth, size.bmHeight, SRCCOPY)) return {};
  return scaled;
}

}  // namespace win
