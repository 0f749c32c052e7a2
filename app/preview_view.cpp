#include "app/preview_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qor/os/unique_handle.h"
#include "qor/win/gdi.h"

namespace {

using kelvo::extended::PreviewDrawing;
using kelvo::extended::Project;
using kelvo::extended::ViewPoint;

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kPanelBackground = RGB(247, 247, 247);
constexpr COLORREF kPanelBorder = RGB(187, 187, 187);
constexpr COLORREF kFeedColour = RGB(0x1f, 0x5f, 0xbf);
constexpr COLORREF kRapidColour = RGB(0xd6, 0x27, 0x28);
constexpr COLORREF kTickColour = RGB(0x2c, 0xa0, 0x2c);
constexpr int kGap = 4;         // between panels, pixels
constexpr int kPadding = 10;    // inside a panel
constexpr int kLabelHeight = 16;
constexpr double kWheelStep = 1.25;  // zoom per notch
// GDI takes coordinates far beyond any screen, but not every double: a
// point far off the panel is held at this distance (the panel clips it).
constexpr double kFarOff = 1e6;

// Restores a context's clipping and other state on every way out.
class SavedDC {
 public:
  explicit SavedDC(HDC dc) : m_hDC(dc), m_nSaved(::SaveDC(dc)) {}
  ~SavedDC() {
    if (m_nSaved) ::RestoreDC(m_hDC, m_nSaved);
  }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  HDC m_hDC;
  int m_nSaved;
};

}  // namespace

void CPreviewView::SetDrawing(std::optional<PreviewDrawing> drawing) {
  m_drawing = std::move(drawing);
  m_zoom = 1;
  m_panX = m_panY = 0;
  m_fits = {};
  if (!m_drawing) return;
  for (std::size_t k = 0; k < m_fits.size(); ++k) {
    std::optional<ViewPoint> lo, hi;
    const auto take = [&](kelvo::extended::Vec3 p) {
      const ViewPoint q = Project(kelvo::extended::kPreviewViews[k], p);
      if (!lo) lo = hi = q;
      lo = ViewPoint{std::min(lo->u, q.u), std::min(lo->v, q.v)};
      hi = ViewPoint{std::max(hi->u, q.u), std::max(hi->v, q.v)};
    };
    for (const auto& d : m_drawing->drawn) take(d.at);
    for (const auto& t : m_drawing->ticks) {
      take(t.from);
      take(t.to);
    }
    if (!lo) continue;
    m_fits[k] = {{(lo->u + hi->u) / 2, (lo->v + hi->v) / 2}, hi->u - lo->u, hi->v - lo->v};
  }
}

std::array<RECT, 4> CPreviewView::Panels(const RECT& area) {
  const int midX = (area.left + area.right) / 2, midY = (area.top + area.bottom) / 2;
  return {RECT{area.left, area.top, midX - kGap / 2, midY - kGap / 2},
          RECT{midX + kGap / 2, area.top, area.right, midY - kGap / 2},
          RECT{area.left, midY + kGap / 2, midX - kGap / 2, area.bottom},
          RECT{midX + kGap / 2, midY + kGap / 2, area.right, area.bottom}};
}

void CPreviewView::Paint(HDC dc, const RECT& area) const {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  const win::UniqueHdc buffer(::CreateCompatibleDC(dc));
  const qor::os::UniqueHbitmap bitmap(::CreateCompatibleBitmap(dc, width, height));
  if (!buffer || !bitmap) return;
  {
    const win::SelectedObject selected(buffer.get(), bitmap.get());
    const win::SelectedObject font(buffer.get(), ::GetCurrentObject(dc, OBJ_FONT));
    const RECT local{0, 0, width, height};
    win::FillSolidRect(buffer.get(), local, kBackground);
    const std::array<RECT, 4> panels = Panels(local);
    for (std::size_t k = 0; k < panels.size(); ++k) DrawPanel(buffer.get(), panels[k], k);
    ::BitBlt(dc, area.left, area.top, width, height, buffer.get(), 0, 0, SRCCOPY);
  }
}

void CPreviewView::DrawPanel(HDC dc, const RECT& panel, std::size_t view) const {
  const SavedDC saved(dc);
  win::FillSolidRect(dc, panel, kPanelBorder);
  const RECT inside{panel.left + 1, panel.top + 1, panel.right - 1, panel.bottom - 1};
  win::FillSolidRect(dc, inside, kPanelBackground);
  ::IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::TextOutW(dc, inside.left + 6, inside.top + 3, m_labels[view].c_str(), static_cast<int>(m_labels[view].size()));
  if (!m_drawing) return;

  // Centred in the panel below its caption, the same scale both ways.
  const Fit& fit = m_fits[view];
  const double w = std::max(1L, inside.right - inside.left - 2 * kPadding);
  const double h = std::max(1L, inside.bottom - inside.top - 2 * kPadding - kLabelHeight);
  double scale = std::min(fit.width > 0 ? w / fit.width : HUGE_VAL, fit.height > 0 ? h / fit.height : HUGE_VAL);
  if (!std::isfinite(scale)) scale = 1;
  scale *= m_zoom;
  const double cx = (inside.left + inside.right) / 2.0 + m_panX;
  const double cy = (inside.top + kLabelHeight + inside.bottom) / 2.0 + m_panY;
  const auto at = [&](kelvo::extended::Vec3 p) {
    const ViewPoint q = Project(kelvo::extended::kPreviewViews[view], p);
    const double x = std::clamp(cx + (q.u - fit.centre.u) * scale, -kFarOff, kFarOff);
    const double y = std::clamp(cy - (q.v - fit.centre.v) * scale, -kFarOff, kFarOff);
    return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
  };

  const qor::os::UniqueHpen tickPen(::CreatePen(PS_SOLID, 1, kTickColour));
  const qor::os::UniqueHpen feedPen(::CreatePen(PS_SOLID, 1, kFeedColour));
  const qor::os::UniqueHpen rapidPen(::CreatePen(PS_DOT, 1, kRapidColour));
  if (!tickPen || !feedPen || !rapidPen) return;
  {
    const win::SelectedObject pen(dc, tickPen.get());
    for (const auto& t : m_drawing->ticks) {
      const POINT line[2] = {at(t.from), at(t.to)};
      ::Polyline(dc, line, 2);
    }
  }
  // Each run of one move kind as one line: a move takes the kind of the point it ends at.
  const auto& drawn = m_drawing->drawn;
  std::vector<POINT> run;
  const auto flush = [&](bool feed) {
    if (run.size() < 2) return;
    const win::SelectedObject pen(dc, feed ? feedPen.get() : rapidPen.get());
    ::Polyline(dc, run.data(), static_cast<int>(run.size()));
  };
  for (std::size_t k = 1; k < drawn.size(); ++k) {
    const bool feed = drawn[k].feedMove != 0;
    if (k == 1 || feed != (drawn[k - 1].feedMove != 0)) {
      if (k > 1) flush(drawn[k - 1].feedMove != 0);
      run.assign(1, at(drawn[k - 1].at));
    }
    run.push_back(at(drawn[k].at));
  }
  if (drawn.size() > 1) flush(drawn.back().feedMove != 0);
}

void CPreviewView::Zoom(double notches, POINT cursor, const RECT& area) {
  const double factor = std::pow(kWheelStep, notches);
  const double zoom = std::clamp(m_zoom * factor, 0.1, 10000.0);
  const double applied = zoom / m_zoom;
  m_zoom = zoom;
  // The point under the cursor stays where it is, in whichever panel it is.
  for (const RECT& panel : Panels(area)) {
    if (!::PtInRect(&panel, cursor)) continue;
    const double cx = (panel.left + panel.right) / 2.0, cy = (panel.top + kLabelHeight + panel.bottom) / 2.0;
    m_panX = (cursor.x - cx) - (cursor.x - cx - m_panX) * applied;
    m_panY = (cursor.y - cy) - (cursor.y - cy - m_panY) * applied;
    return;
  }
  m_panX *= applied;
  m_panY *= applied;
}

void CPreviewView::Pan(int dx, int dy) {
  m_panX += dx;
  m_panY += dy;
}
