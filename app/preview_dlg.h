#pragma once
// The preview window: what OK would import from the APT file, before
// anything is written. It reads the file as the conversion does (on a
// thread of its own, with progress and Cancel, holding only the points it
// draws), with the standard reading, or the extended one once the motion
// check finds something the standard reading would lose; a box switches
// between them. It draws the toolpath (CPreviewView) and sums it up:
// points, tools and the lines they start on, feed range, extents,
// estimated machining time, and what the reading passes over. With
// several tools the user may choose one: OK in the dialog then converts
// only that tool's motion. Nothing is written; Escape closes it.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/background_job.h"
#include "app/preview_view.h"
#include "job/conversion_job.h"
#include "qor/mfc/cx_dialog.h"

class CPreviewDlg : public qor::mfc::CxDialog {
 public:
  // `chosenTool`: the tool chosen at an earlier look at the same file.
  CPreviewDlg(HWND hParent, std::filesystem::path aptFile, std::optional<std::int32_t> chosenTool);

  // The tool to convert alone (extended reading); none: the usual conversion.
  std::optional<std::int32_t> ChosenTool() const { return m_chosenTool; }

 protected:
  bool OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(MSG& msg) override;

 private:
  // Starts reading the file; a reading still running is stopped first.
  void Read(kelvo::Reading reading, kelvo::MotionCheck check);
  void OnReadingDone();
  // The summary and the drawing of a reading that has ended (or why there are none).
  void ShowResult(kelvo::JobResult result);
  void OnProgressTimer();
  void OnReadingSwitched();
  void OnToolChosen();
  void SetReadingShown(bool reading);
  void ShowSummary(const kelvo::JobResult& result);
  void FillTools();
  RECT ViewArea() const;
  void OnDrawView(const DRAWITEMSTRUCT& item);

  struct PendingRead {
    kelvo::Reading reading;
    kelvo::MotionCheck check;
  };

  const std::filesystem::path m_aptFile;
  std::optional<std::int32_t> m_chosenTool;
  kelvo::Reading m_reading = kelvo::Reading::kStandard;
  // Every tool loaded, with its line, from the extended reading of the whole file.
  std::vector<kelvo::extended::ConversionReport::Tool> m_tools;
  std::unique_ptr<CBackgroundJob> m_pJob;
  std::optional<PendingRead> m_pending;  // to start once the running one has stopped
  CPreviewView m_view;
  std::optional<POINT> m_dragFrom;  // client coordinates of the last drag position
};
