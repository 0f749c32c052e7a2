#include "app/kelvo_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <string_view>

#include "app/about_dlg.h"
#include "app/texts.h"
#include "app/preview_dlg.h"
#include "app/resource.h"
#include "base/display_text.h"
#include "job/messages.h"
#include "qor/mfc/cx_select_file_dialog.h"
#include "qor/win/application.h"
#include "qor/win/cmd_ui.h"
#include "qor/win/dpi.h"
#include "qor/win/gdi.h"
#include "qor/win/message_box.h"
#include "qor/win/resources.h"

namespace {

// The first entry is the one the host's users have always had.
constexpr const wchar_t* kAptFilter =
    L"APT Files (*.apt;*.aptsource)|*.apt;*.aptsource|"
    L"CL files (*.cls;*.clsf;*.ncl;*.ncl.*;*.as;*.pp;*.clt;*.nci;*.txt)|"
    L"*.cls;*.clsf;*.ncl;*.ncl.*;*.as;*.pp;*.clt;*.nci;*.txt|All files (*.*)|*.*||";
// Where the APT file dialog opens: the folder of the last APT file chosen, per user.
constexpr const wchar_t* kSettingsSection = L"Settings";
constexpr const wchar_t* kAptFolderEntry = L"AptFolder";
constexpr const wchar_t* kStlFilter = L"STL Files (*.stl)|*.stl|All files (*.*)|*.*||";

// Posted by the conversion's thread when it has ended.
constexpr UINT WM_CONVERSION_DONE = WM_APP + 1;
// Shows and moves the progress bar while the conversion runs.
constexpr UINT_PTR IDT_PROGRESS = 1;
constexpr UINT kProgressTick = 100;          // ms
constexpr ULONGLONG kProgressDelay = 500;    // ms of work before the bar shows
// A Cancel this soon after a stop was pressed for the stop (a second press
// while it took effect), not to withdraw the path file and close.
constexpr std::chrono::milliseconds kStopSettle{500};

// A text of the string table, in the language of the dialog.
std::wstring LoadText(UINT id) { return win::LoadLocalizedString(id); }

// A message, with the file it concerns and the system's reason as a
// second line when there are.
std::wstring WithSecondLine(std::wstring text, const std::wstring& second) {
  if (!second.empty()) text += L"\n" + second;
  return text;
}

// "...and N more" after the first kFindingsShown of count lines.
std::wstring MoreLines(std::size_t count) {
  return Fill(LoadText(IDS_MORE_FINDINGS), L"%u", std::to_wstring(count - kelvo::kFindingsShown));
}

// What the extended reading could not follow, and the tools it met, in one
// text, worded as kelvo-convert words them; empty when there is nothing to tell.
std::wstring ExtendedNotes(const kelvo::JobResult& result) {
  std::wstring lines;
  const std::size_t shown = std::min(result.warnings.size(), kelvo::kFindingsShown);
  for (std::size_t i = 0; i < shown; ++i) lines += L"\n" + kelvo::WideFromUtf8(kelvo::WarningText(result.warnings[i], JobLanguage()));
  if (result.warnings.size() > shown) lines += L"\n" + MoreLines(result.warnings.size());
  if (const std::string tools = kelvo::ToolsText(result.tools, JobLanguage()); !tools.empty()) lines += L"\n" + kelvo::WideFromUtf8(tools);
  return lines.empty() ? lines : LoadText(IDS_EXTENDED_NOTES) + L"\n" + lines;
}

// A path as Explorer's "Copy as path" gives it, in double quotes, is taken without them.
void Unquote(std::wstring& path) {
  const auto blank = [](wchar_t c) { return std::iswspace(c) != 0; };
  const auto first = std::find_if_not(path.begin(), path.end(), blank);
  const auto last = std::find_if_not(path.rbegin(), path.rend(), blank).base();
  if (last - first >= 2 && *first == L'"' && *(last - 1) == L'"') path = std::wstring(first + 1, last - 1);
}

bool IsStlFile(const std::filesystem::path& path) {
  std::wstring extension = path.extension().wstring();
  std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
  return extension == L".stl";
}

}  // namespace

CKelvoDlg::CKelvoDlg()
    : CxDialog(IDD_KELVO_DIALOG),
      m_hIcon(::LoadIconW(win::Application::Current()->InstanceHandle(), MAKEINTRESOURCEW(IDI_KELVO))) {
  AddCommand(IDC_BROWSE_APT_FILE, [this] { OnBrowseAptFile(); });
  AddCommand(IDC_BROWSE_PART_STL, [this] { OnBrowsePartStl(); });
  AddCommand(IDC_BROWSE_TOOL_STL, [this] { OnBrowseToolStl(); });
  AddCommand(IDC_BROWSE_HOLDER_STL, [this] { OnBrowseHolderStl(); });
  AddCommand(IDC_TOP_MOST, [this] { OnTopMost(); });
  // While the conversion runs, only Cancel is there to press.
  for (const UINT id : {IDOK, IDC_APT_FILE, IDC_BROWSE_APT_FILE, IDC_PART_STL, IDC_BROWSE_PART_STL}) {
    AddCommandUpdate(id, [this](win::CmdUI& ui) { ui.Enable(!m_bWorking); });
  }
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
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_CONTEXTMENU:
      ShowKelvoContextMenu(GetSafeHwnd(), lParam, [this] { OnPreview(); });
      return 0;
    case WM_DPICHANGED: {
      const LRESULT result = CxDialog::WindowProc(msg, wParam, lParam);
      ScalePictures();
      return result;
    }
    case WM_CONVERSION_DONE:
      OnConversionDone();
      return 0;
    case WM_TIMER:
      if (wParam == IDT_PROGRESS) {
        OnProgressTimer();
        return 0;
      }
      return CxDialog::WindowProc(msg, wParam, lParam);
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
  ScalePictures();
  ::SendMessageW(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  ::SendMessageW(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  ::SendDlgItemMessageW(hWnd, IDC_TOP_MOST, BM_SETCHECK, BST_CHECKED, 0);
  ::SendDlgItemMessageW(hWnd, IDC_PROGRESS, PBM_SETRANGE32, 0, 1000);
  ::DragAcceptFiles(hWnd, TRUE);
  m_pJob = std::make_unique<CBackgroundJob>(hWnd, WM_CONVERSION_DONE);
  // The user comes to name the APT file: the focus starts there.
  ::SetFocus(GetDlgItem(IDC_APT_FILE));
  return false;
}

// Called by OK and Enter. A failure keeps the dialog open for another try.
void CKelvoDlg::OnOK() {
  if (m_bWorking || !UpdateData(true)) return;
  Unquote(m_strAptFile);
  Unquote(m_strPartStl);
  if (m_strAptFile.empty()) {
    win::ShowMessageBox(std::wstring_view(LoadText(IDS_APT_FILE_NOT_GIVEN)));
    return;
  }
  // Staged after the conversion, such a model would be the new path file.
  if (const auto clash = kelvo::FindSourceClash(Sources(), kelvo::ImportFolder::Host().PathFile(), {}, nullptr)) {
    win::ShowMessageBox(std::wstring_view(WithSecondLine(LoadText(IDS_MODEL_IS_PATH_FILE), clash->source.wstring())));
    return;
  }
  // A tool chosen in the preview is the extended reading's: nothing to ask.
  if (m_chosenTool && m_chosenTool->aptFile == m_strAptFile) {
    ConvertAptFile(kelvo::Reading::kExtended, kelvo::MotionCheck::kOff);
    return;
  }
  ConvertAptFile(kelvo::Reading::kStandard, kelvo::MotionCheck::kAsk);
}

bool CKelvoDlg::PreTranslateMessage(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F5) {
    OnPreview();
    return true;
  }
  return CxDialog::PreTranslateMessage(msg);
}

// The fields stay as they are: the preview only reads the APT field's file.
void CKelvoDlg::OnPreview() {
  if (m_bWorking) return;
  std::wstring aptFile = GetDlgItemText(IDC_APT_FILE);
  Unquote(aptFile);
  if (aptFile.empty()) {
    win::ShowMessageBox(std::wstring_view(LoadText(IDS_APT_FILE_NOT_GIVEN)));
    return;
  }
  std::error_code ignored;
  std::filesystem::path input = std::filesystem::absolute(std::filesystem::path(aptFile), ignored);
  if (input.empty()) input = aptFile;
  const bool sameFile = m_chosenTool && m_chosenTool->aptFile == aptFile;
  CPreviewDlg preview(GetSafeHwnd(), input, sameFile ? std::optional(m_chosenTool->tool) : std::nullopt);
  preview.DoModal();
  if (const std::optional<std::int32_t> tool = preview.ChosenTool()) m_chosenTool = ChosenTool{aptFile, *tool};
  else m_chosenTool.reset();
}

// Called by Cancel and Escape. While converting, they stop the conversion
// and the dialog stays; pressed again while it stops or just after, they are
// dropped, so that the path file the stop kept is not withdrawn by a double
// press. Otherwise the host must not pick up a path file the user walked
// away from, whichever run wrote it.
void CKelvoDlg::OnCancel() {
  if (m_bWorking) {
    m_pJob->RequestStop();
    return;
  }
  if (m_tStopped && std::chrono::steady_clock::now() - *m_tStopped < kStopSettle) return;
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

void CKelvoDlg::ScalePictures() {
  const HINSTANCE instance = win::Application::Current()->InstanceHandle();
  const qor::os::UniqueHbitmap original(
      static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP size{};
  if (original && ::GetObjectW(original.get(), sizeof size, &size)) {
    if (qor::os::UniqueHbitmap scaled = win::ScaledBitmap(original.get(), win::ScaleForDpi(size.bmWidth, m_nDpi),
                                                          win::ScaleForDpi(size.bmHeight, m_nDpi))) {
      // The control takes the bitmap's size and hands back the one it showed:
      // ours, or the template's, which it loaded and nobody else deletes.
      const auto shown = reinterpret_cast<HBITMAP>(::SendDlgItemMessageW(
          GetSafeHwnd(), IDC_BANNER, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled.get())));
      if (shown && shown != m_hBanner.get()) ::DeleteObject(shown);
      m_hBanner = std::move(scaled);
    }
  }
  // The template's icon is the system's shared one: it is never destroyed.
  const int icon = win::SystemMetricForDpi(SM_CXICON, m_nDpi);
  if (qor::os::UniqueHicon sized{
          static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_KELVO), IMAGE_ICON, icon, icon, 0))}) {
    ::SendDlgItemMessageW(GetSafeHwnd(), IDC_KELVO_ICON, STM_SETICON, reinterpret_cast<WPARAM>(sized.get()), 0);
    m_hIconPicture = std::move(sized);
  }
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

// Opens in the folder of the APT file chosen last, and remembers this one's.
void CKelvoDlg::OnBrowseAptFile() {
  win::Application* app = win::Application::Current();
  const std::wstring chosen =
      BrowseInto(IDC_APT_FILE, kAptFilter, app->GetProfileString(kSettingsSection, kAptFolderEntry));
  if (chosen.empty()) return;
  app->WriteProfileString(kSettingsSection, kAptFolderEntry, std::filesystem::path(chosen).parent_path().wstring());
}
void CKelvoDlg::OnBrowsePartStl() { BrowseInto(IDC_PART_STL, kStlFilter); }
void CKelvoDlg::OnBrowseToolStl() { BrowseInto(IDC_TOOL_STL, kStlFilter); }
void CKelvoDlg::OnBrowseHolderStl() { BrowseInto(IDC_HOLDER_STL, kStlFilter); }

// The field takes the chosen path over at the next data exchange (OK).
std::wstring CKelvoDlg::BrowseInto(int targetId, const wchar_t* filter, const std::wstring& folder) {
  qor::mfc::CxSelectFileDialog dialog(true);
  dialog.m_strFilter = filter;
  dialog.m_strInitialDir = folder;
  if (dialog.DoModal() != IDOK) return {};
  SetDlgItemText(targetId, dialog.m_strPathName);
  return dialog.m_strPathName;
}

void CKelvoDlg::OnTopMost() {
  const HWND hWnd = GetSafeHwnd();
  if (::SendDlgItemMessageW(hWnd, IDC_TOP_MOST, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  } else {
    ::SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

void CKelvoDlg::ConvertAptFile(kelvo::Reading reading, kelvo::MotionCheck check, bool writeWithoutMotion) {
  kelvo::JobRequest request;
  // In full: the messages name the file by its full path.
  std::error_code ignored;
  request.input = std::filesystem::absolute(std::filesystem::path(m_strAptFile), ignored);
  if (request.input.empty()) request.input = std::filesystem::path(m_strAptFile);
  request.output = kelvo::ImportFolder::Host().PathFile();
  request.reading = reading;
  request.motionCheck = check;
  request.askBeforeNoMotion = !writeWithoutMotion;
  m_eReading = reading;
  if (reading == kelvo::Reading::kExtended && m_chosenTool && m_chosenTool->aptFile == m_strAptFile) {
    request.onlyTool = m_chosenTool->tool;
  }
  SetWorking(true);
  m_pJob->Start(std::move(request));
}

void CKelvoDlg::SetWorking(bool working) {
  const HWND hWnd = GetSafeHwnd();
  m_bWorking = working;
  if (working) {
    m_nWorkStart = ::GetTickCount64();
    ::SendDlgItemMessageW(hWnd, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    ::SetTimer(hWnd, IDT_PROGRESS, kProgressTick, nullptr);
    win::Application::Current()->BeginWaitCursor();
  } else {
    ::KillTimer(hWnd, IDT_PROGRESS);
    ::ShowWindow(GetDlgItem(IDC_PROGRESS), SW_HIDE);
    win::Application::Current()->EndWaitCursor();
  }
  UpdateDialogControls(*this, false);
  // The focus must not stay on a disabled control: Escape would reach nobody.
  ::SendMessageW(hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(working ? IDCANCEL : IDC_APT_FILE)), TRUE);
}

void CKelvoDlg::OnProgressTimer() {
  if (::GetTickCount64() - m_nWorkStart < kProgressDelay) return;
  const HWND hProgress = GetDlgItem(IDC_PROGRESS);
  ::SendMessageW(hProgress, PBM_SETPOS, static_cast<WPARAM>(m_pJob->Permille()), 0);
  if (!::IsWindowVisible(hProgress)) ::ShowWindow(hProgress, SW_SHOWNA);
}

void CKelvoDlg::OnConversionDone() {
  const kelvo::JobResult result = m_pJob->TakeResult();
  SetWorking(false);
  switch (result.status) {
    case kelvo::JobStatus::kMotionFindings: {
      std::wstring text = LoadText(IDS_MOTION_FINDINGS) + L"\n";
      const std::size_t shown = std::min(result.findings.size(), kelvo::kFindingsShown);
      for (std::size_t i = 0; i < shown; ++i) text += L"\n" + kelvo::WideFromUtf8(kelvo::FindingText(result.findings[i], JobLanguage()));
      if (result.findings.size() > shown) text += L"\n" + MoreLines(result.findings.size());
      text += L"\n\n" + LoadText(IDS_MOTION_CHOICES);
      switch (win::AskMessageBox(text, MB_YESNOCANCEL)) {
        case IDYES: ConvertAptFile(kelvo::Reading::kExtended, kelvo::MotionCheck::kOff); break;
        case IDNO: ConvertAptFile(kelvo::Reading::kStandard, kelvo::MotionCheck::kOff); break;
        default: break;  // back to the dialog, nothing written
      }
      return;
    }
    case kelvo::JobStatus::kNoMotion: {
      // An STL or G-code file named by mistake would replace the host's path with an empty one.
      const std::wstring text = WithSecondLine(LoadText(IDS_NO_MOTION), result.errorPath.wstring()) + L"\n\n" +
                                LoadText(IDS_NO_MOTION_CHOICES);
      if (win::AskMessageBox(text, MB_YESNOCANCEL) == IDYES) ConvertAptFile(m_eReading, kelvo::MotionCheck::kOff, true);
      return;  // No and Cancel: back to the dialog, nothing written
    }
    case kelvo::JobStatus::kStopped:
      m_tStopped = std::chrono::steady_clock::now();
      return;  // the user asked for it: the import folder is as it was
    default:
      break;
  }
  if (!result.Converted()) {
    // A detail ("PATH: reason") goes under the message that follows it.
    std::wstring second;
    for (const kelvo::JobMessage& m : kelvo::MessagesFor(result, JobLanguage())) {
      switch (m.id) {
        case kelvo::JobText::kFileFailure:
          second = kelvo::WideFromUtf8(m.text);
          break;
        case kelvo::JobText::kOutOfMemory:
          second = LoadText(IDS_OUT_OF_MEMORY);
          break;
        case kelvo::JobText::kCannotOpenFile:
        case kelvo::JobText::kPathGenerationFailed:
          win::ShowMessageBox(std::wstring_view(WithSecondLine(kelvo::WideFromUtf8(m.text), second)));
          second.clear();
          break;
        default:
          break;
      }
    }
    return;
  }
  m_nToolNumber = result.summary.toolNumber;
  // The path file is written; the user learns what to check in it before the dialog closes.
  if (const std::wstring notes = ExtendedNotes(result); !notes.empty()) win::ShowMessageBox(std::wstring_view(notes));
  StageModels();
  CxDialog::OnOK();
}

// Called when files are dropped on the dialog: an STL model goes into the
// part field, anything else is taken for the APT file.
void CKelvoDlg::OnDropFiles(HDROP hDrop) {
  const UINT count = ::DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && !m_bWorking; ++i) {
    std::wstring path(::DragQueryFileW(hDrop, i, nullptr, 0) + 1, L'\0');
    path.resize(::DragQueryFileW(hDrop, i, path.data(), static_cast<UINT>(path.size())));
    SetDlgItemText(IsStlFile(path) ? IDC_PART_STL : IDC_APT_FILE, path);
  }
  ::DragFinish(hDrop);
}

kelvo::ModelSources CKelvoDlg::Sources() const { return {m_strPartStl, m_strToolStl, m_strHolderStl}; }

// The path file is written, so the dialog still closes after this; but a
// model the host will not find must not pass for staged. Each failure is
// told with its reason and what is at its name now.
void CKelvoDlg::StageModels() {
  const kelvo::ImportFolder host = kelvo::ImportFolder::Host();
  std::wstring lines;
  for (const kelvo::StagedModel& model : kelvo::StageModels(host, m_nToolNumber, Sources())) {
    if (model.done) continue;
    const UINT what = model.state == kelvo::TargetState::kWithdrawn ? IDS_TARGET_WITHDRAWN
                      : model.state == kelvo::TargetState::kAsItWas ? IDS_TARGET_AS_IT_WAS
                                                                    : IDS_TARGET_ABSENT;
    lines += L"\n" + kelvo::WideFromUtf8(kelvo::Worded(model.failure, JobLanguage()));
    lines += L"\n" + Fill(LoadText(what), L"%1", model.target.lexically_relative(host.Folder()).wstring());
  }
  if (lines.empty()) return;
  const std::wstring written = Fill(LoadText(IDS_PATH_FILE_WRITTEN), L"%1", host.PathFile().filename().wstring());
  win::ShowMessageBox(std::wstring_view(LoadText(IDS_STAGING_FAILED) + lines + L"\n" + written));
}
