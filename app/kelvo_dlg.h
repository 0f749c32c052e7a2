#pragma once
// The import dialog, the tool's only window: the user names the APT file and
// the part's STL model, then OK converts into the host's import folder,
// stages the models and closes, and Cancel withdraws the path file and
// closes. The tool and holder rows and the "always on top" box are hidden.
//
// The conversion runs on a thread of its own: the window keeps answering,
// shows a progress bar when the work takes a while, and Cancel or Escape
// stop it with the import folder as it was. Before anything is written, the
// user is asked when the standard reading would change the file's motion.

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/background_job.h"
#include "job/conversion_job.h"
#include "staging/import_folder.h"
#include "qor/mfc/cx_dialog.h"
#include "qor/os/unique_handle.h"

class CKelvoDlg : public qor::mfc::CxDialog {
 public:
  CKelvoDlg();
  ~CKelvoDlg() override = default;

  // Stores the "always on top" box as "TopMost", then destroys the window.
  bool DestroyWindow() override;

  HICON m_hIcon;                   // icon 128; shared, never destroyed
  std::int32_t m_nToolNumber = 0;  // tool of the last successful conversion
  std::wstring m_strAptFile;
  std::wstring m_strPartStl;
  std::wstring m_strToolStl;    // hidden row
  std::wstring m_strHolderStl;  // hidden row

 protected:
  void DoDataExchange(win::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  void OnPaint();
  HCURSOR OnQueryDragIcon() const;
  void OnBrowseAptFile();
  void OnBrowsePartStl();
  void OnBrowseToolStl();
  void OnBrowseHolderStl();
  void OnTopMost();
  void OnDropFiles(HDROP hDrop);
  bool PreTranslateMessage(MSG& msg) override;
  // Opens the preview of the file in the APT field (F5, the context menu).
  void OnPreview();

  // Starts converting m_strAptFile into the import folder's vantrel.path;
  // OnConversionDone follows when it has ended. Unless told to write it,
  // a path file without motion is asked about first.
  void ConvertAptFile(kelvo::Reading reading, kelvo::MotionCheck check, bool writeWithoutMotion = false);
  // The job has ended: ask about findings, report a failure (the dialog
  // stays open), or stage the models and close.
  void OnConversionDone();
  // Stages the part, tool and holder models (every source read before any
  // target changes) and tells in one message about those that failed.
  void StageModels();

 private:
  // The pictures at the window's DPI: the banner's bitmap scaled smoothly
  // from its 96-DPI original, the icon in the size the system uses there.
  void ScalePictures();
  // Shows the progress bar once the work has taken a while.
  void OnProgressTimer();
  void SetWorking(bool working);
  kelvo::ModelSources Sources() const;

  // Lets the user pick a file, starting in `folder` when given; the chosen
  // path replaces control targetId's text and is returned (empty: none chosen).
  std::wstring BrowseInto(int targetId, const wchar_t* filter, const std::wstring& folder = {});

  qor::os::UniqueHbitmap m_hBanner;  // shown by the banner control, which never deletes it
  qor::os::UniqueHicon m_hIconPicture;  // shown by the icon control, likewise
  std::unique_ptr<CBackgroundJob> m_pJob;
  bool m_bWorking = false;
  // A tool the user chose in the preview: OK converts only its motion, as long
  // as the APT field names the file previewed.
  struct ChosenTool {
    std::wstring aptFile;
    std::int32_t tool;
  };
  std::optional<ChosenTool> m_chosenTool;
  kelvo::Reading m_eReading = kelvo::Reading::kStandard;  // of the conversion running or last run
  ULONGLONG m_nWorkStart = 0;  // GetTickCount64 when the work began
  std::optional<std::chrono::steady_clock::time_point> m_tStopped;  // when a conversion last ended stopped
};
