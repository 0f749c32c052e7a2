#include "job/conversion_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "extended/motion_findings.h"
#include "job/messages.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#endif

namespace kelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const char kEarlier[] = "earlier path file\r\n";

std::string U8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

std::vector<std::string> Shown(const JobResult& result) {
  std::vector<std::string> texts;
  for (const JobMessage& m : MessagesFor(result)) texts.push_back((m.detail ? "detail: " : "") + m.text);
  return texts;
}

class ConversionJob : public ::testing::Test {
 protected:
  JobResult Run(const std::filesystem::path& input, const std::filesystem::path& output) {
    JobRequest request;
    request.input = input;
    request.output = output;
    return RunConversionJob(request);
  }

  test::TempDir dir;
  std::filesystem::path apt = dir / "job.apt";
  std::filesystem::path out = dir / "vantrel.path";
};

TEST_F(ConversionJob, EmptyAptFileGivesHeaderOnly) {
  test::WriteBytes(apt, "");
  const JobResult r = Run(apt, out);
  ASSERT_EQ(r.status, JobStatus::kConverted);
  EXPECT_EQ(r.summary.toolNumber, 1);
  EXPECT_EQ(r.summary.points, 0u);
  const std::string text = test::ReadBytes(out);
  EXPECT_TRUE(text.ends_with("HeadNumber:0\r\nToolpathGroupName:\r\n!EndHeader!\r\n"));
  EXPECT_NE(text.find("\r\nToolNumber:1\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSpindleSpeed:0\r\n"), std::string::npos);
  EXPECT_THAT(MessagesFor(r), IsEmpty());
}

TEST_F(ConversionJob, MissingAptFileGivesBothMessagesAndKeepsPathFile) {
  test::WriteBytes(out, kEarlier);
  const JobResult r = Run(dir / "missing.apt", out);
  EXPECT_EQ(r.status, JobStatus::kCannotOpenInput);
  EXPECT_EQ(r.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(r.errorPath, dir / "missing.apt");
  EXPECT_THAT(Shown(r), ElementsAre("detail: " + U8(dir / "missing.apt") + ": " + SystemReason(r.error),
                                    kMsgCannotOpenFile.english, kMsgPathGenerationFailed.english));
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
}

TEST_F(ConversionJob, FolderAsInputCannotBeOpened) {
  test::WriteBytes(out, kEarlier);
  const JobResult r = Run(dir.path(), out);
  EXPECT_EQ(r.status, JobStatus::kCannotOpenInput);
  EXPECT_EQ(r.error, std::errc::is_a_directory);
  EXPECT_THAT(Shown(r), ElementsAre("detail: " + U8(dir.path()) + ": " + SystemReason(r.error), kMsgCannotOpenFile.english,
                                    kMsgPathGenerationFailed.english));
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
}

TEST_F(ConversionJob, MissingImportFolderNamesThePathAndCreatesNothing) {
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  const JobResult r = Run(apt, dir / "Imports" / "vantrel.path");
  EXPECT_EQ(r.status, JobStatus::kCannotWriteOutput);
  EXPECT_EQ(r.errorPath, dir / "Imports" / "vantrel.path");
  EXPECT_THAT(Shown(r), ElementsAre(StartsWith("detail: " + U8(dir / "Imports" / "vantrel.path") + ": "),
                                    kMsgPathGenerationFailed.english));
  EXPECT_FALSE(std::filesystem::exists(dir / "Imports"));
}

// Asked first, the job writes nothing while the standard reading would
// change the motion; listing, it writes today's bytes and names the findings.
// A clean file is written either way, byte for byte as without the check.
TEST_F(ConversionJob, MotionCheckAsksBeforeWritingOrListsAfter) {
  const std::string arcs = "LOADTL/2\nGOTO/1,0,0\nCIRCLE/0,0,0,0,0,1,1\nGOTO/0,1,0\n";
  const std::string clean = "PARTNO/X\nLOADTL/2\nCOOLNT/ON\nGOTO/1,0,0\nGOTO/0,1,0\n";
  for (const std::string& text : {arcs, clean}) {
    test::WriteBytes(apt, text);
    const JobResult plain = Run(apt, out);
    ASSERT_TRUE(plain.Converted());
    const std::string todays = test::ReadBytes(out);
    test::WriteBytes(out, kEarlier);

    JobRequest request;
    request.input = apt;
    request.output = out;
    request.motionCheck = MotionCheck::kAsk;
    const JobResult asked = RunConversionJob(request);
    request.motionCheck = MotionCheck::kList;
    if (text == arcs) {
      EXPECT_EQ(asked.status, JobStatus::kMotionFindings);
      ASSERT_EQ(asked.findings.size(), 1u);
      EXPECT_EQ(FindingText(asked.findings[0]), "CIRCLE passed over: 1 statement, line 3");
      EXPECT_THAT(MessagesFor(asked), IsEmpty());
      EXPECT_EQ(test::ReadBytes(out), kEarlier);
      const JobResult listed = RunConversionJob(request);
      EXPECT_EQ(listed.status, JobStatus::kConverted);
      EXPECT_EQ(listed.findings, asked.findings);
    } else {
      EXPECT_EQ(asked.status, JobStatus::kConverted);
      EXPECT_THAT(asked.findings, IsEmpty());
    }
    EXPECT_EQ(test::ReadBytes(out), todays);
  }
}

// Asked first, a reading without a motion point writes nothing, whichever
// way it goes (standard with or without its check, extended, from a copy); asked
// again without it, the header alone is written.
TEST_F(ConversionJob, NoMotionIsHeldBackWhenAskedFirst) {
  test::WriteBytes(apt, "$$ comments only\nPARTNO/X\n");
  const struct {
    const char* name;
    Reading reading;
    MotionCheck check;
    bool held;  // the input is the output itself: copied aside and read from the copy
  } cases[] = {
      {"StandardChecked", Reading::kStandard, MotionCheck::kAsk, false},
      {"StandardUnchecked", Reading::kStandard, MotionCheck::kOff, false},
      {"Extended", Reading::kExtended, MotionCheck::kOff, false},
      {"Held", Reading::kStandard, MotionCheck::kOff, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path output = c.held ? dir / "held.apt" : out;
    if (c.held) test::WriteBytes(output, "$$ comments only\n");
    else test::WriteBytes(output, kEarlier);
    const std::string before = test::ReadBytes(output);
    JobRequest request;
    request.input = c.held ? output : apt;
    request.output = output;
    request.reading = c.reading;
    request.motionCheck = c.check;
    request.askBeforeNoMotion = true;
    const JobResult asked = RunConversionJob(request);
    EXPECT_EQ(asked.status, JobStatus::kNoMotion);
    EXPECT_THAT(MessagesFor(asked), IsEmpty());
    EXPECT_EQ(test::ReadBytes(output), before);
    request.askBeforeNoMotion = false;
    const JobResult written = RunConversionJob(request);
    EXPECT_EQ(written.status, JobStatus::kConverted);
    EXPECT_TRUE(test::ReadBytes(output).ends_with("!EndHeader!\r\n"));
  }
}

TEST_F(ConversionJob, SecondRunReplacesTheWholeFile) {
  test::WriteBytes(apt, "LOADTL/5\r\nGOTO/1,2,3\r\nGOTO/4,5,6\r\n");
  ASSERT_EQ(Run(apt, out).summary.toolNumber, 5);
  const std::string first = test::ReadBytes(out);
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  ASSERT_EQ(Run(apt, out).summary.toolNumber, 1);
  const std::string second = test::ReadBytes(out);
  EXPECT_LT(second.size(), first.size());
  EXPECT_TRUE(second.ends_with("!EndHeader!\r\nL:1.000000,2.000000,3.000000,0.000000,0.000000,0.000000,200.000000\r\n"));
}

TEST_F(ConversionJob, AptFileMayBeThePathFileItself) {
  for (const ReportFormat report : {ReportFormat::kNone, ReportFormat::kText}) {
    test::WriteBytes(out, "GOTO/1,2,3\nGOTO/4,5,6\n");
    JobRequest request;
    request.input = request.output = out;
    request.report = report;
    const JobResult r = RunConversionJob(request);
    ASSERT_EQ(r.status, JobStatus::kConverted);
    EXPECT_EQ(r.summary.points, 2u);
    EXPECT_TRUE(test::ReadBytes(out).starts_with("!StartHeader!\r\n"));
  }
}

// Every reading the job offers writes what the plain standard reading
// writes, when the file holds nothing only one of them understands.
TEST_F(ConversionJob, ReportAndPreviewComeFromTheSameReading) {
  test::WriteBytes(apt, "UNITS/INCH\nLOADTL/3\nRAPID\nGOTO/1,2,3,0.5,0.5,0.70710678\nFEDRAT/250,MMPM\nGOTO/2,3,4\n"
                        "CIRCLE/0,0,0,0,0,1\n");
  ASSERT_EQ(Run(apt, out).status, JobStatus::kConverted);
  const std::string plain = test::ReadBytes(out);
  JobRequest request;
  request.input = apt;
  request.output = dir / "reported.path";
  request.report = ReportFormat::kText;
  request.preview = true;
  const JobResult r = RunConversionJob(request);
  ASSERT_EQ(r.status, JobStatus::kConverted);
  EXPECT_EQ(test::ReadBytes(dir / "reported.path"), plain);
  EXPECT_NE(r.report.find("Points    2 (1 feed, 1 rapid)\n"), std::string::npos) << r.report;
  EXPECT_NE(r.report.find("  CIRCLE     passed over"), std::string::npos) << r.report;
  EXPECT_NE(r.preview.find("2 points (1 feed, 1 rapid)"), std::string::npos);
  EXPECT_EQ(r.summary.toolNumber, 3);
  EXPECT_EQ(r.summary.rapidPoints, 1u);
}

// A look before converting (the dialog's preview) reads the file as the
// conversion would, with the same report, and writes nothing at all.
TEST_F(ConversionJob, LookWithoutWritingReportsAndDrawsWhatTheConversionWould) {
  test::WriteBytes(apt, "LOADTL/3\nRAPID\nGOTO/0,0,10\nFEDRAT/600,MMPM\nGOTO/30,40,10\nLOADTL/4\nGOTO/30,40,0\n"
                        "CIRCLE/0,0,0,0,0,1,50\nGOTO/-30,40,0\n");
  for (const Reading reading : {Reading::kStandard, Reading::kExtended}) {
    SCOPED_TRACE(reading == Reading::kStandard ? "standard" : "extended");
    JobRequest request;
    request.input = apt;
    request.output = out;
    request.reading = reading;
    request.report = ReportFormat::kText;
    const JobResult converted = RunConversionJob(request);
    test::WriteBytes(out, kEarlier);
    request.writePath = false;
    request.drawing = true;
    const JobResult looked = RunConversionJob(request);
    ASSERT_EQ(looked.status, JobStatus::kConverted);
    EXPECT_EQ(test::ReadBytes(out), kEarlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a file was left beside";
    EXPECT_EQ(looked.report, converted.report);
    ASSERT_TRUE(looked.reportData && looked.drawing);
    EXPECT_EQ(looked.drawing->points, looked.reportData->points);
    EXPECT_EQ(looked.drawing->rapidPoints, 1u);
    EXPECT_GE(looked.drawing->drawn.size(), 4u);
    EXPECT_GT(looked.reportData->seconds, 5.0);
  }
}

TEST_F(ConversionJob, ExtendedReadingNamesMotionItCannotFollow) {
  test::WriteBytes(apt, "GOTO/1,2,3\nCYCLE/MILL,5\nGOTO/4,5,6\nCYCLE/OFF\nCIRCLE/0,0,0,0,0,1\n");
  JobRequest request;
  request.input = apt;
  request.output = out;
  request.reading = Reading::kExtended;
  const JobResult r = RunConversionJob(request);
  ASSERT_EQ(r.status, JobStatus::kConverted);
  EXPECT_EQ(r.summary.points, 2u);  // the hole of the unread cycle kept
  std::vector<std::string> warnings;
  for (const MotionWarning& w : r.warnings) warnings.push_back(WarningText(w));
  EXPECT_THAT(warnings, ElementsAre("line 2: CYCLE not read: unknown form MILL",
                                    "line 3: GOTO kept as a plain move: a hole of the CYCLE on line 2, not read",
                                    "line 5: CIRCLE not used: no GOTO after it"));
}

// The extended reading of a file streams from the file; of a file that is
// also the output, from a nameless copy. Both write, warn, report and draw alike, on
// files whose statements run across the blocks the streaming reads, with
// every kind of line end, and on real CAM output.
TEST_F(ConversionJob, ExtendedReadingStreamsWhatItWouldHold) {
  std::string text = "\xEF\xBB\xBFUNITS/MM\r\nLOADTL/2\rSPINDL/1200\nFROM/0,0,5\n";
  for (int n = 0; text.size() < 3u << 20; ++n) {  // past a few blocks
    const std::string x = std::to_string(n % 97);
    text += "GOTO/" + x + ",1,$\n  2\n$$ comment $\n still comment\rFEDRAT/" + std::to_string(100 + n % 7) +
            ",MMPM\r\nCIRCLE/0,0,2,0,0,1,5\nGOTO/5,0,2\nNURBS/ $\n";
  }
  text += "LOADTL/7\nGOTO/1,2,$";  // continued up to the end
  test::WriteBytes(apt, text);
  std::vector<std::filesystem::path> files = {apt};
  for (const auto& folder : {test::DataDir(), test::CorpusDir()}) {
    if (folder.empty()) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".md") files.push_back(entry.path());
    }
  }
  const auto afterFirstLine = [](const std::string& report) { return report.substr(report.find('\n')); };
  std::filesystem::create_directory(dir / "held");
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    JobRequest request;
    request.reading = Reading::kExtended;
    request.report = ReportFormat::kText;
    request.preview = true;
    request.input = file;
    request.output = dir / "streamed.path";
    const JobResult streamed = RunConversionJob(request);
    request.input = request.output = dir / "held" / file.filename();  // the same name, for the preview's title
    std::filesystem::copy_file(file, request.input, std::filesystem::copy_options::overwrite_existing);
    const JobResult held = RunConversionJob(request);
    ASSERT_EQ(streamed.status, JobStatus::kConverted);
    ASSERT_EQ(held.status, JobStatus::kConverted);
    EXPECT_TRUE(test::ReadBytes(dir / "streamed.path") == test::ReadBytes(request.output));
    EXPECT_EQ(streamed.summary.points, held.summary.points);
    EXPECT_EQ(streamed.summary.rapidPoints, held.summary.rapidPoints);
    ASSERT_EQ(streamed.warnings.size(), held.warnings.size());
    for (std::size_t i = 0; i < held.warnings.size(); ++i) EXPECT_EQ(WarningText(streamed.warnings[i]), WarningText(held.warnings[i]));
    EXPECT_EQ(streamed.tools.kind, held.tools.kind);
    EXPECT_EQ(afterFirstLine(streamed.report), afterFirstLine(held.report));
    EXPECT_TRUE(streamed.preview == held.preview);
  }
}

TEST_F(ConversionJob, PreviewThatCannotBeSavedLeavesThePathFile) {
  test::WriteBytes(apt, "GOTO/1,2,3\n");
  JobRequest request;
  request.input = apt;
  request.output = out;
  request.previewFile = dir / "no" / "job.svg";
  const JobResult r = RunConversionJob(request);
  EXPECT_EQ(r.status, JobStatus::kPreviewNotWritten);
  EXPECT_TRUE(r.Converted());
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_THAT(Shown(r), ElementsAre(StartsWith("detail: cannot write the preview: " + U8(dir / "no" / "job.svg") + ": ")));
}

// Counts the calls and asks to stop once `stopAfter` bytes are read.
class StoppingProgress : public ConversionProgress {
 public:
  explicit StoppingProgress(std::uint64_t stopAfter) : stopAfter_(stopAfter) {}
  void Advance(std::uint64_t done, std::uint64_t total) override {
    EXPECT_GE(done, last_);
    last_ = done;
    total_ = total;
    ++advances_;
  }
  bool StopRequested() override { return last_ >= stopAfter_; }

  std::uint64_t last_ = 0, total_ = 0;
  int advances_ = 0;

 private:
  std::uint64_t stopAfter_;
};

std::string ManyPoints(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += "GOTO/" + std::to_string(n) + ".5,2.5,3.5,0,0,1\n";
  return text;
}

// The report of a file comes from the streamed reading (two passes, nothing
// held); with a preview a third pass draws the points. Both say the same, over
// several blocks, with units, rapids, points beyond the drawable range,
// passed-over statements and a second tool.
TEST_F(ConversionJob, ReportIsTheSameStreamedOrHeld) {
  std::string text = "UNITS/INCH\nLOADTL/4\nSPINDL/900\nGOTO/1e300,0,0\nCIRCLE/0,0,0,0,0,1,1\n";
  text += ManyPoints(100000);
  text += "RAPID\nGOTO/-7,8,9\nLOADTL/5\nCYCLE/DRILL\nGOTO/P1\n";
  test::WriteBytes(apt, text);
  for (const ReportFormat format : {ReportFormat::kText, ReportFormat::kJson}) {
    for (const unsigned threads : {1u, 3u}) {
      JobRequest request;
      request.input = apt;
      request.output = out;
      request.report = format;
      request.threads = threads;
      const JobResult streamed = RunConversionJob(request);
      request.preview = true;
      const JobResult held = RunConversionJob(request);
      ASSERT_EQ(streamed.status, JobStatus::kConverted);
      ASSERT_EQ(held.status, JobStatus::kConverted);
      EXPECT_EQ(streamed.report, held.report);
      EXPECT_NE(streamed.report.find("CYCLE"), std::string::npos) << streamed.report;
    }
  }
}

// With the motion check the file is read twice; the bar still only moves
// forward, to the end once.
TEST_F(ConversionJob, ProgressReachesTheWholeFile) {
  test::WriteBytes(apt, ManyPoints(200000));  // several blocks
  for (const auto& [reading, report, check] : {std::tuple{Reading::kStandard, ReportFormat::kNone, MotionCheck::kOff},
                                               std::tuple{Reading::kStandard, ReportFormat::kNone, MotionCheck::kList},
                                               std::tuple{Reading::kStandard, ReportFormat::kJson, MotionCheck::kOff},
                                               std::tuple{Reading::kExtended, ReportFormat::kNone, MotionCheck::kOff}}) {
    StoppingProgress progress(UINT64_MAX);
    JobRequest request;
    request.input = apt;
    request.output = out;
    request.reading = reading;
    request.progress = &progress;
    request.report = report;
    request.motionCheck = check;
    ASSERT_EQ(RunConversionJob(request).status, JobStatus::kConverted);
    EXPECT_GT(progress.advances_, 2);
    EXPECT_EQ(progress.last_, std::filesystem::file_size(apt));
    EXPECT_EQ(progress.total_, std::filesystem::file_size(apt));
  }
}

TEST_F(ConversionJob, StopLeavesTheEarlierPathFile) {
  test::WriteBytes(apt, ManyPoints(200000));
  test::WriteBytes(out, kEarlier);
  for (const auto& [reading, check] : {std::pair{Reading::kStandard, MotionCheck::kOff},
                                       std::pair{Reading::kStandard, MotionCheck::kAsk},
                                       std::pair{Reading::kExtended, MotionCheck::kOff}}) {
    for (const unsigned threads : {1u, 4u}) {
      StoppingProgress progress(1);  // after the first block
      JobRequest request;
      request.input = apt;
      request.output = out;
      request.reading = reading;
      request.threads = threads;
      request.progress = &progress;
      request.motionCheck = check;
      const JobResult r = RunConversionJob(request);
      EXPECT_EQ(r.status, JobStatus::kStopped);
      EXPECT_FALSE(r.Converted());
      EXPECT_LT(progress.last_, std::filesystem::file_size(apt));
      EXPECT_EQ(test::ReadBytes(out), kEarlier);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a temporary file is left";
    }
  }
}

#ifndef _WIN32
// Changes the input when it is first told of progress: the file changes
// while the job reads it.
class ChangingProgress : public ConversionProgress {
 public:
  explicit ChangingProgress(std::function<void()> change) : change_(std::move(change)) {}
  void Advance(std::uint64_t, std::uint64_t) override {
    if (changed_) return;
    changed_ = true;
    change_();
  }
  bool StopRequested() override { return false; }

 private:
  std::function<void()> change_;
  bool changed_ = false;
};

// The passes over a file must read the same file: a path file, report or
// preview made of two versions of it is no result, however the other
// version came (appended, rewritten at the same size with its time put
// back, renamed over it with the same size and time).
TEST_F(ConversionJob, InputThatChangesBetweenPassesFailsTheRun) {
  const std::string text = ManyPoints(200000);
  const auto keepTime = [this](const std::function<void()>& change) {
    struct stat before {};
    ASSERT_EQ(::stat(apt.c_str(), &before), 0);
    change();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, apt.c_str(), times, 0), 0);
  };
  std::string other = text;
  other[other.rfind("GOTO/") + 5] = '7';  // the same size, another last point
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"appended", [&] {
         std::FILE* f = std::fopen(apt.c_str(), "ab");
         ASSERT_NE(f, nullptr);
         std::fputs("GOTO/9,9,9\n", f);
         std::fclose(f);
       }},
      {"rewritten in place, time put back", [&] {
         keepTime([&] {
           std::FILE* f = std::fopen(apt.c_str(), "r+b");
           ASSERT_NE(f, nullptr);
           std::fwrite(other.data(), 1, other.size(), f);
           std::fclose(f);
         });
       }},
      {"renamed over, time put back", [&] {
         keepTime([&] {
           test::WriteBytes(dir / "other.apt", other);
           std::filesystem::rename(dir / "other.apt", apt);
         });
       }},
  };
  for (const auto& c : cases) {
    for (const Reading reading : {Reading::kStandard, Reading::kExtended}) {
      SCOPED_TRACE(std::string(c.name) + (reading == Reading::kStandard ? ", standard" : ", extended"));
      test::WriteBytes(apt, text);
      test::WriteBytes(out, kEarlier);
      ChangingProgress progress(c.change);
      JobRequest request;
      request.input = apt;
      request.output = out;
      request.reading = reading;
      request.report = ReportFormat::kText;
      request.progress = &progress;
      const JobResult r = RunConversionJob(request);
      EXPECT_EQ(r.status, JobStatus::kReadFailed);
      EXPECT_EQ(r.error, MakeErrorCode(FileProblem::kChangedWhileRead));
      EXPECT_EQ(test::ReadBytes(out), kEarlier);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a temporary file is left";
    }
  }
}

// A full disk half way: the OS refuses the write beyond the size limit.
TEST_F(ConversionJob, WriteFailureKeepsEarlierFileAndLeavesNoTemporary) {
  test::WriteBytes(apt, ManyPoints(20000));
  test::WriteBytes(out, kEarlier);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const JobResult r = Run(apt, out);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.status, JobStatus::kCannotWriteOutput);
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
  EXPECT_THAT(test::FileNames(dir.path()), ElementsAre("job.apt", "vantrel.path"));
  EXPECT_THAT(Shown(r), ElementsAre("detail: " + U8(out) + ": " + SystemReason(std::make_error_code(std::errc::file_too_large)),
                                    kMsgPathGenerationFailed.english));
}

#ifdef __linux__
// Opens, but the first read fails (EIO): the system's reason reaches the user
// as a detail, the product's message follows, and nothing escapes as an exception.
TEST_F(ConversionJob, ReadFailureIsAStatusWithTheSystemsReason) {
  test::WriteBytes(out, kEarlier);
  for (const ReportFormat report : {ReportFormat::kNone, ReportFormat::kText}) {
    JobRequest request;
    request.input = "/proc/self/mem";
    request.output = out;
    request.report = report;
    const JobResult r = RunConversionJob(request);
    EXPECT_EQ(r.status, JobStatus::kReadFailed);
    EXPECT_EQ(r.error, std::errc::io_error);
    EXPECT_THAT(Shown(r), ElementsAre("detail: /proc/self/mem: read failed: " + SystemReason(r.error),
                                      kMsgPathGenerationFailed.english));
    EXPECT_EQ(test::ReadBytes(out), kEarlier);
  }
}
#endif

// A pipe gives its bytes once: it is copied aside and read in passes like a
// file, to the same path file, report, findings and preview, in either
// reading (the standard one checked, whose scan is a pass of its own).
TEST_F(ConversionJob, PipeAsInputReadsLikeTheSameFile) {
  const std::string text = "LOADTL/2\nGOTO/1,2,3\nRAPID\nGOTO/4,5,6\nCIRCLE/1\nLOAD/TOOL,7\nSPINDL/900\n";
  std::filesystem::create_directories(dir / "file");
  std::filesystem::create_directories(dir / "pipe");
  const std::filesystem::path file = dir / "file" / "job.apt", fifo = dir / "pipe" / "job.apt";
  test::WriteBytes(file, text);
  for (const Reading reading : {Reading::kStandard, Reading::kExtended}) {
    SCOPED_TRACE(static_cast<int>(reading));
    JobRequest request;
    request.output = out;
    request.reading = reading;
    request.report = ReportFormat::kJson;
    request.preview = true;
    if (reading == Reading::kStandard) request.motionCheck = MotionCheck::kList;
    request.input = file;
    const JobResult fromFile = RunConversionJob(request);
    const std::string bytes = test::ReadBytes(out);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { test::WriteBytes(fifo, text); });
    request.input = fifo;
    JobResult fromPipe = RunConversionJob(request);
    writer.join();
    std::filesystem::remove(fifo);
    ASSERT_EQ(fromPipe.status, JobStatus::kConverted);
    EXPECT_EQ(test::ReadBytes(out), bytes);
    EXPECT_EQ(fromPipe.summary.points, fromFile.summary.points);
    EXPECT_EQ(fromPipe.findings.size(), fromFile.findings.size());
    EXPECT_EQ(fromPipe.preview, fromFile.preview);
    const std::size_t at = fromPipe.report.find(U8(fifo));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(fromPipe.report.replace(at, U8(fifo).size(), U8(file)), fromFile.report);
  }
}
#else
struct ExclusiveHandle {
  explicit ExclusiveHandle(const std::filesystem::path& p)
      : h(CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~ExclusiveHandle() { if (h != INVALID_HANDLE_VALUE) CloseHandle(h); }
  HANDLE h;
};

TEST_F(ConversionJob, PathFileHeldOpenWithoutSharingIsLeftUntouched) {
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  test::WriteBytes(out, kEarlier);
  {
    ExclusiveHandle held(out);
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    const JobResult r = Run(apt, out);
    EXPECT_EQ(r.status, JobStatus::kCannotWriteOutput);
    EXPECT_THAT(Shown(r), ElementsAre(StartsWith("detail: " + U8(out) + ": "), kMsgPathGenerationFailed.english));
  }
  EXPECT_EQ(test::ReadBytes(out), kEarlier);
  EXPECT_THAT(test::FileNames(dir.path()), ElementsAre("job.apt", "vantrel.path"));
}

TEST_F(ConversionJob, AptFileHeldOpenCannotBeOpened) {
  test::WriteBytes(apt, "GOTO/1,2,3\r\n");
  ExclusiveHandle held(apt);
  ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
  const JobResult r = Run(apt, out);
  EXPECT_EQ(r.status, JobStatus::kCannotOpenInput);
  EXPECT_THAT(Shown(r), ElementsAre("detail: " + U8(apt) + ": " + SystemReason(r.error), kMsgCannotOpenFile.english,
                                    kMsgPathGenerationFailed.english));
  EXPECT_FALSE(std::filesystem::exists(out));
}
#endif

#ifdef _WIN32
// Under a Japanese system code page (LANG=ja_JP.UTF-8 under Wine) the real
// conversion masks the second bytes of characters, in every reading.
TEST(DoubleByteCodePage, ProcessCodePage932) {
  if (GetACP() != 932) GTEST_SKIP() << "system code page is " << GetACP();
  test::TempDir dir;
  test::WriteBytes(dir / "in.apt", "$$ \x8D\x48\x8B\xEF\r\n\x83GOTO/1,2,3\r\nGOTO/4,5,6\r\n");
  for (const ReportFormat report : {ReportFormat::kNone, ReportFormat::kText}) {
    JobRequest request;
    request.input = dir / "in.apt";
    request.output = dir / "out.path";
    request.report = report;
    const JobResult r = RunConversionJob(request);
    ASSERT_EQ(r.status, JobStatus::kConverted);
    EXPECT_EQ(r.summary.points, 1u);
  }
}
#endif

TEST(ConversionCorpus, EveryRealWorldFileConverts) {
  const auto corpus = test::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << test::kNoCorpus;
  test::TempDir dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().filename() == "README.md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    JobRequest request;
    request.input = entry.path();
    request.output = dir / "vantrel.path";
    const JobResult r = RunConversionJob(request);
    EXPECT_EQ(r.status, JobStatus::kConverted);
    EXPECT_GT(r.summary.points, 0u);
    ++files;
  }
  EXPECT_GE(files, 10);
}

}  // namespace
}  // namespace kelvo
