#include "conversion/conversion_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "conversion/apt_reader.h"
#include "conversion/code_page.h"
#include "conversion/display_text.h"
#include "conversion/file_io.h"
#include "conversion/messages.h"
#include "conversion/path_writer.h"
#include "conversion/text_reader.h"
#include "conversion/toolpath.h"

namespace kelvo {

int ConvertAptFile(const std::filesystem::path& aptFile, const std::filesystem::path& pathFile, ConversionUi& ui,
                   ConversionSummary* summary, unsigned threads) {
  WaitCursorScope waitCursor(ui);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  ToolpathOperation op;
  {
    InputFile input;
    if (!input.Open(aptFile)) {
      const std::string why = LastSystemError();
      ui.ReportFileFailure(DisplayPath(aptFile) + ": " + why);
      ui.ShowMessage(kMsgCannotOpenFile);
      return kConversionFailed;
    }
    op.op_id = 1;
    op.op_num = 1;
    op.ToolNumber = 1;
    const std::optional<LeadByteTable> doubleByte = AnsiCodePageLeadBytes();
    TextReader reader(input, doubleByte ? &*doubleByte : nullptr);
    ReadAptFile(reader, op, threads);
  }
  if (std::string error; !WritePathFile(op, pathFile, threads, &error)) {
    ui.ReportFileFailure(error);
    return kConversionFailed;
  }
  if (summary) {
    summary->toolNumber = op.ToolNumber;
    summary->spindleSpeed = op.SpindleSpeed;
    summary->points = op.points.size();
    std::size_t rapid = 0;
    op.points.ForEachRun([&rapid](const ToolpathPoint* p, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) rapid += p[i].feedMove == 0;
    });
    summary->rapidPoints = rapid;
  }
  return kConversionSucceeded;
}

}  // namespace kelvo
