#include "app/kelvo_dlg.h"

#include <filesystem>

#include "app/about_dlg.h"
#include "app/resource.h"
#include "staging/import_folder.h"
#include "job/conversion_job.h"
#include "job/messages.h"
#include "qor/mfc/cx_select_file_dialog.h"
#include "win/application.h"
#include "win/gdi.h"
#include "win/message_box.h"
#include "win/resources.h"

namespace {

constexpr const wchar_t* kAptFilter = L"APT Files (*.apt;*.aptsource)|*.apt;*.aptsource||";
constexpr const wchar_t* kStlFilter = L"STL Files (*.stl)|*.stl||";

// A text of the string table, in the language of the dialog.
void ShowMessageOf(UINT id) { win::ShowMessageBox(std::wstring_view(win::LoadLocalizedString(id))); }

// The application's wait cursor for the lifetime of a scope.
class WaitCursor {
 public:
  WaitCursor() { win::Application::Current()->BeginWaitCursor(); }
  ~WaitCursor() { win::Application::Current()->EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CKelvoDlg::CKelvoDlg()
    : CxDialog(IDD_KELVO_DIALOG),
      m_hIcon(::LoadIconW(win::Application::Current()->InstanceHandle(), MAKEINTRESOURCEW(IDI_KELVO))) {
  AddCommand(IDC_BROWSE_APT_FILE, [this] { OnBrowseAptFile(); });
  AddCommand(IDC_BROWSE_PART_STL, [this] { OnBrowsePartStl(); });
  AddCommand(IDC_BROWSE_TOOL_STL, [this] { OnBrowseToolStl(); });
  AddCommand(IDC_BROWSE_HOLDER_STL, [this] { OnBrowseHolderStl(); });
  AddCommand(IDC_TOP_MOST, [this] { OnTopMost(); });
}

void CKelvoDlg::DoDataExchange(win::DataExchange& dx) {
  dx.Text(IDC_APT_FILE, m_strAptFile);
  dx.Text(IDC_PART_STL, m_strPartStl);
  dx.Text(IDC_TOOL_STL, m_strToolStl);
  dx.Text(IDC_HOLDER_STL, m_strHolderStl);
}

LRESULT CKelvoDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    case WM_CONTEXTMENU:
      ShowKelvoContextMenu(GetSafeHwnd(), lParam);
      return 0;
    default:
      return CxDialog::WindowProc(msg, wParam, lParam);
  }
}

// Called when the window is created. Whatever was stored at the last close,
// the box starts checked and the window on top.
bool CKelvoDlg::OnInitDialog() {
  m_bSizeGrip = true;
  const HWND hWnd = GetSafeHwnd();
  // On top before the base creates its tooltip: Wine does not lift a window
  // that owns a topmost popup into the topmost band.
  ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  CxDialog::OnInitDialog();
  ::SendMessageW(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  ::SendMessageW(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  ::SendDlgItemMessageW(hWnd, IDC_TOP_MOST, BM_SETCHECK, BST_CHECKED, 0);
  return true;
}

// Called by OK and Enter. A failure keeps the dialog open for another try.
void CKelvoDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_strAptFile.empty()) {
    ShowMessageOf(IDS_APT_FILE_NOT_GIVEN);
    return;
  }
  if (ConvertAptFile() != 0) return;
  StagePartModel();
  StageToolModels();
  CxDialog::OnOK();
}

// Called by Cancel and Escape: the host must not pick up a path file the
// user walked away from, whichever run wrote it.
void CKelvoDlg::OnCancel() {
  kelvo::WithdrawPathFile(kelvo::ImportFolder::Host());
  CxDialog::OnCancel();
}

bool CKelvoDlg::DestroyWindow() {
  if (const HWND hWnd = GetSafeHwnd()) {
    const auto checked = ::SendDlgItemMessageW(hWnd, IDC_TOP_MOST, BM_GETCHECK, 0, 0);
    WriteDialogData(L"TopMost", static_cast<int>(checked));
  }
  return CxDialog::DestroyWindow();
}

// Minimised, the window shows its icon centred in the client area.
void CKelvoDlg::OnPaint() {
  const HWND hWnd = GetSafeHwnd();
  if (!::IsIconic(hWnd)) {
    CxDialog::OnPaint();
    return;
  }
  win::PaintDC dc(hWnd);
  ::SendMessageW(hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
  RECT client{};
  ::GetClientRect(hWnd, &client);
  const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(dc.get(), x, y, m_hIcon);
}

HCURSOR CKelvoDlg::OnQueryDragIcon() const { return static_cast<HCURSOR>(m_hIcon); }

void CKelvoDlg::OnBrowseAptFile() { BrowseInto(IDC_APT_FILE, kAptFilter); }
void CKelvoDlg::OnBrowsePartStl() { BrowseInto(IDC_PART_STL, kStlFilter); }
void CKelvoDlg::OnBrowseToolStl() { BrowseInto(IDC_TOOL_STL, kStlFilter); }
void CKelvoDlg::OnBrowseHolderStl() { BrowseInto(IDC_HOLDER_STL, kStlFilter); }

// The field takes the chosen path over at the next data exchange (OK).
void CKelvoDlg::BrowseInto(int targetId, const wchar_t* filter) {
  qor::mfc::CxSelectFileDialog dialog(true);
  dialog.m_strFilter = filter;
  if (dialog.DoModal() == IDOK) SetDlgItemText(targetId, dialog.m_strPathName);
}

void CKelvoDlg::OnTopMost() {
  const HWND hWnd = GetSafeHwnd();
  if (::SendDlgItemMessageW(hWnd, IDC_TOP_MOST, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  } else {
    ::SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

// Every failure is told in message boxes, in the job's order (the details
// for terminals are left out); the dialog stays open for another try.
int CKelvoDlg::ConvertAptFile() {
  kelvo::JobRequest request;
  request.input = std::filesystem::path(m_strAptFile);
  request.output = kelvo::ImportFolder::Host().PathFile();
  kelvo::JobResult result;
  {
    WaitCursor wait;
    result = kelvo::RunConversionJob(request);
  }
  if (!result.Converted()) {
    for (const kelvo::JobMessage& m : kelvo::MessagesFor(result)) {
      if (m.id == kelvo::JobText::kCannotOpenFile) ShowMessageOf(IDS_CANNOT_OPEN_FILE);
      if (m.id == kelvo::JobText::kPathGenerationFailed) ShowMessageOf(IDS_PATH_GENERATION_FAILED);
    }
    return 1;
  }
  m_nToolNumber = result.summary.toolNumber;
  return 0;
}

void CKelvoDlg::StagePartModel() { kelvo::StagePartModel(kelvo::ImportFolder::Host(), m_strPartStl); }

void CKelvoDlg::StageToolModels() {
  kelvo::StageToolModels(kelvo::ImportFolder::Host(), m_nToolNumber, m_strToolStl, m_strHolderStl);
}
