#include "app/preview_dlg.h"

#include <commctrl.h>
#include <windowsx.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/texts.h"
#include "app/preview_resource.h"
#include "base/display_text.h"
#include "extended/outcome_text.h"
#include "extended/report.h"
#include "extended/text_format.h"
#include "job/messages.h"
#include "qor/win/application.h"
#include "qor/win/gdi.h"
#include "qor/win/resources.h"

namespace {

using kelvo::extended::ConversionReport;

// Posted by the reading's thread when it has ended.
constexpr UINT WM_PREVIEW_DONE = WM_APP + 2;
constexpr UINT_PTR IDT_PREVIEW_PROGRESS = 2;
constexpr UINT kProgressTick = 100;  // ms

std::wstring Text(UINT id) { return win::LoadLocalizedString(id); }

// A text of the string table with %1, %2, ... replaced by the values, in order.
std::wstring Filled(UINT id, std::initializer_list<std::wstring> values) { return Fill(Text(id), values); }

std::wstring Number(std::size_t n) { return std::to_wstring(n); }
// Millimetres as the report shows them, to the micrometre.
std::wstring Mm(double v) { return kelvo::WideFromUtf8(kelvo::extended::Fixed(v, 3)); }

}  // namespace

CPreviewDlg::CPreviewDlg(HWND hParent, std::filesystem::path aptFile, std::optional<std::int32_t> chosenTool)
    : CxDialog(IDD_PREVIEW, hParent), m_aptFile(std::move(aptFile)), m_chosenTool(chosenTool) {
  AddCommand(IDC_PREVIEW_EXTENDED, [this] { OnReadingSwitched(); });
  AddCommand(IDC_PREVIEW_STOP, [this] {
    if (m_pJob->Running()) m_pJob->RequestStop();
  });
  AddCommand(IDC_PREVIEW_TOOL, [this] { OnToolChosen(); }, CBN_SELCHANGE);
}

// Called when the window is created: the texts in the user's language, then
// the first reading: standard, unless the check finds what it would lose.
bool CPreviewDlg::OnInitDialog() {
  m_bSizeGrip = true;
  CxDialog::OnInitDialog();
  const HWND hWnd = GetSafeHwnd();
  ::SetWindowTextW(hWnd, Filled(IDS_PREVIEW_CAPTION, {m_aptFile.filename().wstring()}).c_str());
  SetDlgItemText(IDC_PREVIEW_EXTENDED, Text(IDS_PREVIEW_EXTENDED));
  SetDlgItemText(IDC_PREVIEW_TOOL_LABEL, Text(IDS_PREVIEW_TOOL));
  SetDlgItemText(IDC_PREVIEW_STOP, Text(IDS_PREVIEW_STOP));
  SetDlgItemText(IDCANCEL, Text(IDS_PREVIEW_CLOSE));
  m_view.SetLabels({Text(IDS_PREVIEW_VIEW_TOP), Text(IDS_PREVIEW_VIEW_ISOMETRIC), Text(IDS_PREVIEW_VIEW_FRONT),
                    Text(IDS_PREVIEW_VIEW_RIGHT)});
  ::SendDlgItemMessageW(hWnd, IDC_PREVIEW_PROGRESS, PBM_SETRANGE32, 0, 1000);
  ::EnableWindow(GetDlgItem(IDC_PREVIEW_TOOL), FALSE);
  m_pJob = std::make_unique<CBackgroundJob>(hWnd, WM_PREVIEW_DONE);
  // A tool chosen before is converted by the extended reading: show that one.
  if (m_chosenTool) Read(kelvo::Reading::kExtended, kelvo::MotionCheck::kOff);
  else Read(kelvo::Reading::kStandard, kelvo::MotionCheck::kAsk);
  ::SetFocus(GetDlgItem(IDCANCEL));
  return false;
}

LRESULT CPreviewDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PREVIEW_DONE:
      OnReadingDone();
      return 0;
    case WM_TIMER:
      if (wParam != IDT_PREVIEW_PROGRESS) return CxDialog::WindowProc(msg, wParam, lParam);
      OnProgressTimer();
      return 0;
    case WM_DRAWITEM:
      if (wParam != IDC_PREVIEW_VIEW) return CxDialog::WindowProc(msg, wParam, lParam);
      OnDrawView(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SIZE: {
      const LRESULT result = CxDialog::WindowProc(msg, wParam, lParam);
      ::InvalidateRect(GetDlgItem(IDC_PREVIEW_VIEW), nullptr, FALSE);
      return result;
    }
    // The drawing is a static control, which lets the mouse through to us.
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const RECT area = ViewArea();
      if (!::PtInRect(&area, at)) return CxDialog::WindowProc(msg, wParam, lParam);
      m_dragFrom = at;
      ::SetCapture(GetSafeHwnd());
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_dragFrom) {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        m_view.Pan(at.x - m_dragFrom->x, at.y - m_dragFrom->y);
        m_dragFrom = at;
        ::InvalidateRect(GetDlgItem(IDC_PREVIEW_VIEW), nullptr, FALSE);
        return 0;
      }
      return CxDialog::WindowProc(msg, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (!m_dragFrom) return CxDialog::WindowProc(msg, wParam, lParam);
      m_dragFrom.reset();
      if (msg == WM_LBUTTONUP) ::ReleaseCapture();
      return 0;
    default:
      return CxDialog::WindowProc(msg, wParam, lParam);
  }
}

// The wheel goes to the control with the focus: over the drawing it zooms.
bool CPreviewDlg::PreTranslateMessage(MSG& msg) {
  if (msg.message == WM_MOUSEWHEEL) {
    POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ::ScreenToClient(GetSafeHwnd(), &at);
    const RECT area = ViewArea();
    if (::PtInRect(&area, at)) {
      RECT local{0, 0, area.right - area.left, area.bottom - area.top};
      const POINT inView{at.x - area.left, at.y - area.top};
      m_view.Zoom(GET_WHEEL_DELTA_WPARAM(msg.wParam) / static_cast<double>(WHEEL_DELTA), inView, local);
      ::InvalidateRect(GetDlgItem(IDC_PREVIEW_VIEW), nullptr, FALSE);
      return true;
    }
  }
  return CxDialog::PreTranslateMessage(msg);
}

RECT CPreviewDlg::ViewArea() const {
  RECT area{};
  const HWND hView = GetDlgItem(IDC_PREVIEW_VIEW);
  ::GetWindowRect(hView, &area);
  ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

void CPreviewDlg::OnDrawView(const DRAWITEMSTRUCT& item) { m_view.Paint(item.hDC, item.rcItem); }

void CPreviewDlg::Read(kelvo::Reading reading, kelvo::MotionCheck check) {
  if (m_pJob->Running()) {
    m_pending = PendingRead{reading, check};
    m_pJob->RequestStop();
    return;
  }
  m_reading = reading;
  ::SendDlgItemMessageW(GetSafeHwnd(), IDC_PREVIEW_EXTENDED, BM_SETCHECK,
                        reading == kelvo::Reading::kExtended ? BST_CHECKED : BST_UNCHECKED, 0);
  kelvo::JobRequest request;
  request.input = m_aptFile;
  request.writePath = false;
  request.reading = reading;
  request.motionCheck = check;
  request.report = kelvo::ReportFormat::kText;
  request.drawing = true;
  if (reading == kelvo::Reading::kExtended) request.onlyTool = m_chosenTool;
  SetReadingShown(true);
  m_pJob->Start(std::move(request));
}

// The bar shows from before the summary says "Reading..." until after the
// summary is in place: while it is hidden, the summary is the file's.
void CPreviewDlg::SetReadingShown(bool reading) {
  const HWND hWnd = GetSafeHwnd();
  ::ShowWindow(GetDlgItem(IDC_PREVIEW_PROGRESS), reading ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(GetDlgItem(IDC_PREVIEW_STOP), reading ? SW_SHOWNA : SW_HIDE);
  if (reading) {
    SetDlgItemText(IDC_PREVIEW_SUMMARY, Text(IDS_PREVIEW_READING_NOW));
    ::SendDlgItemMessageW(hWnd, IDC_PREVIEW_PROGRESS, PBM_SETPOS, 0, 0);
    ::SetTimer(hWnd, IDT_PREVIEW_PROGRESS, kProgressTick, nullptr);
  } else {
    ::KillTimer(hWnd, IDT_PREVIEW_PROGRESS);
  }
}

void CPreviewDlg::OnProgressTimer() {
  ::SendDlgItemMessageW(GetSafeHwnd(), IDC_PREVIEW_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(m_pJob->Permille()), 0);
}

void CPreviewDlg::OnReadingDone() {
  kelvo::JobResult result = m_pJob->TakeResult();
  // The bar stays while another reading follows: it shows until the last has ended.
  if (m_pending) {
    const PendingRead next = *m_pending;
    m_pending.reset();
    Read(next.reading, next.check);
    return;
  }
  if (result.status == kelvo::JobStatus::kMotionFindings) {
    // The user would be asked before converting: show what the extended reading makes of it.
    Read(kelvo::Reading::kExtended, kelvo::MotionCheck::kOff);
    return;
  }
  ShowResult(std::move(result));
  // Only now: whoever watches the bar finds the summary in place once it goes.
  SetReadingShown(false);
}

void CPreviewDlg::ShowResult(kelvo::JobResult result) {
  if (result.status == kelvo::JobStatus::kStopped) {
    SetDlgItemText(IDC_PREVIEW_SUMMARY, Text(IDS_PREVIEW_STOPPED));
    return;
  }
  if (!result.Converted()) {
    std::wstring text;
    for (const kelvo::JobMessage& m : kelvo::MessagesFor(result, JobLanguage())) text += kelvo::WideFromUtf8(m.text) + L"\r\n";
    SetDlgItemText(IDC_PREVIEW_SUMMARY, text);
    m_view.SetDrawing(std::nullopt);
    ::InvalidateRect(GetDlgItem(IDC_PREVIEW_VIEW), nullptr, FALSE);
    return;
  }
  // The whole file's tools, once: a reading of one tool lists only that one's points.
  if (m_reading == kelvo::Reading::kExtended && (!m_chosenTool || m_tools.empty())) m_tools = result.reportData->tools;
  FillTools();
  ShowSummary(result);
  m_view.SetDrawing(std::move(result.drawing));
  ::InvalidateRect(GetDlgItem(IDC_PREVIEW_VIEW), nullptr, FALSE);
}

void CPreviewDlg::OnReadingSwitched() {
  const bool extended =
      ::SendDlgItemMessageW(GetSafeHwnd(), IDC_PREVIEW_EXTENDED, BM_GETCHECK, 0, 0) == BST_CHECKED;
  // A tool alone is the extended reading's: the standard one converts every tool.
  if (!extended) m_chosenTool.reset();
  Read(extended ? kelvo::Reading::kExtended : kelvo::Reading::kStandard, kelvo::MotionCheck::kList);
}

void CPreviewDlg::OnToolChosen() {
  const auto index = ::SendDlgItemMessageW(GetSafeHwnd(), IDC_PREVIEW_TOOL, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return;
  const std::optional<std::int32_t> tool =
      index == 0 ? std::nullopt : std::optional<std::int32_t>(m_tools[static_cast<std::size_t>(index) - 1].number);
  if (tool == m_chosenTool) return;
  m_chosenTool = tool;
  Read(kelvo::Reading::kExtended, kelvo::MotionCheck::kOff);
}

// The list offers every tool the file loads, once each, when there are
// several; the first entry converts them all, as usual.
void CPreviewDlg::FillTools() {
  const HWND hCombo = GetDlgItem(IDC_PREVIEW_TOOL);
  ::SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
  std::vector<ConversionReport::Tool> distinct;
  for (const ConversionReport::Tool& t : m_tools) {
    bool seen = false;
    for (const ConversionReport::Tool& d : distinct) seen = seen || d.number == t.number;
    if (!seen) distinct.push_back(t);
  }
  m_tools = distinct;
  const bool several = m_reading == kelvo::Reading::kExtended && m_tools.size() > 1;
  ::EnableWindow(hCombo, several);
  if (!several) return;
  ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(IDS_PREVIEW_ALL_TOOLS).c_str()));
  int selected = 0;
  for (std::size_t i = 0; i < m_tools.size(); ++i) {
    const std::wstring item = L"T" + std::to_wstring(m_tools[i].number);
    ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    if (m_chosenTool == m_tools[i].number) selected = static_cast<int>(i) + 1;
  }
  ::SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void CPreviewDlg::ShowSummary(const kelvo::JobResult& result) {
  const ConversionReport& r = *result.reportData;
  const kelvo::Language language = JobLanguage();
  std::wstring s;
  const auto line = [&s](const std::wstring& text) { s += text + L"\r\n"; };
  line(Filled(IDS_PREVIEW_READING, {Text(m_reading == kelvo::Reading::kExtended ? IDS_PREVIEW_READING_EXTENDED
                                                                                 : IDS_PREVIEW_READING_STANDARD)}));
  line(Filled(IDS_PREVIEW_POINTS, {Number(r.points), Number(r.points - r.rapidPoints), Number(r.rapidPoints)}));
  line(Text(IDS_PREVIEW_TOOLS));
  if (r.tools.empty()) {
    line(L"  T" + std::to_wstring(r.tool));
  } else {
    for (const ConversionReport::Tool& t : r.tools) {
      line(Filled(IDS_PREVIEW_TOOL_LOAD, {std::to_wstring(t.number), Number(t.line), Number(t.points)}));
    }
  }
  if (r.feeds) {
    line(Filled(IDS_PREVIEW_FEED, {kelvo::WideFromUtf8(kelvo::extended::Fixed(r.feeds->min * 60, 1)),
                                   kelvo::WideFromUtf8(kelvo::extended::Fixed(r.feeds->max * 60, 1))}));
  }
  line(Filled(IDS_PREVIEW_TIME, {Mm(r.seconds), kelvo::WideFromUtf8(kelvo::extended::ClockText(r.seconds))}));
  line(Text(IDS_PREVIEW_EXTENTS));
  if (r.extents) {
    line(L"  X " + Mm(r.extents->min.x) + L" .. " + Mm(r.extents->max.x));
    line(L"  Y " + Mm(r.extents->min.y) + L" .. " + Mm(r.extents->max.y));
    line(L"  Z " + Mm(r.extents->min.z) + L" .. " + Mm(r.extents->max.z));
  }
  line(Text(IDS_PREVIEW_PASSED_OVER));
  if (r.passedOver.empty()) line(Text(IDS_PREVIEW_NOTHING));
  for (const kelvo::extended::PassedOverEntry& e : r.passedOver) {
    line(Filled(IDS_PREVIEW_LINES, {kelvo::WideFromUtf8(kelvo::extended::WordOf(e, language)),
                                    kelvo::WideFromUtf8(kelvo::extended::Worded(e.how, language)),
                                    Number(e.count), Number(e.lines.empty() ? 0 : e.lines.front())}));
  }
  if (result.drawing) line(Filled(IDS_PREVIEW_LEGEND, {Number(result.drawing->tickEvery)}));
  SetDlgItemText(IDC_PREVIEW_SUMMARY, s);
}
