#include "qor/mfc/cx_select_file_dialog.h"

#include "qor/mfc/file_filter.h"
#include "qor/util/ui_language.h"
#include "qor/win/application.h"

namespace qor::mfc {
namespace {

win::Window* MainWindow() {
  win::Application* app = win::Application::Current();
  return app ? app->MainWindow() : nullptr;
}

}  // namespace

CxSelectFileDialog::CxSelectFileDialog(bool open, const wchar_t* defExt, const wchar_t* fileName, win::Window* owner)
    : win::FileDialog(open, defExt ? defExt : L"", fileName ? fileName : L"", FILE_DIALOG_FLAGS, {}, nullptr),
      m_pOwner(owner),
      m_strDefExt(defExt ? defExt : L"") {}

INT_PTR CxSelectFileDialog::DoModal() {
  if (m_strFilter.empty())
    m_strFilter = util::IsJapaneseUILanguage() ? ALL_FILES_FILTER_JAPANESE : ALL_FILES_FILTER_ENGLISH;
  m_filterForm = FilterToRecordForm(m_strFilter);
  OPENFILENAMEW& ofn = GetOFN();
  ofn.lpstrFilter = m_filterForm.c_str();

  if (!m_pOwner) m_pOwner = MainWindow();
  ofn.hwndOwner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;

  if (!m_strInitialDir.empty()) {
    ofn.lpstrInitialDir = m_strInitialDir.c_str();
    ::SetCurrentDirectoryW(m_strInitialDir.c_str());
  }
  if (m_pMultiSelectBuffer) {
    ofn.Flags |= OFN_ALLOWMULTISELECT;
    ofn.lpstrFile = m_pMultiSelectBuffer.get();
    ofn.nMaxFile = static_cast<DWORD>(MULTISELECT_BUFFER_CHARS);
  }
  ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();

  const INT_PTR result = win::FileDialog::DoModal();
  if (result == IDOK) {
    if (m_pMultiSelectBuffer) {
      m_pathNames.clear();
      for (std::wstring& path : GetPathNames()) m_pathNames.emplace_back(std::move(path));
    } else {
      m_strPathName = GetPathName();
    }
  }

  win::Window* main = MainWindow();
  HWND mainWnd = main ? main->GetSafeHwnd() : nullptr;
  if (mainWnd) ::SetForegroundWindow(mainWnd);
  if (ofn.hwndOwner && ofn.hwndOwner != mainWnd) ::SetForegroundWindow(ofn.hwndOwner);
  return result;
}

}  // namespace qor::mfc
