#include "cli/catalogue.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace kelvo::cli {
namespace {

struct Entry {
  Msg msg;
  std::string_view english;
  std::string_view japanese;
};

#ifdef _WIN32
constexpr std::string_view kDefaultFolderEnglish =
    "the host's import folder, C:\\Users\\Public\\Documents\\VANTREL Data\\Imports";
constexpr std::string_view kDefaultFolderJapanese =
    "ホストのインポートフォルダー C:\\Users\\Public\\Documents\\VANTREL Data\\Imports";
#else
constexpr std::string_view kDefaultFolderEnglish =
    "the current directory (the host's import folder exists only on Windows)";
constexpr std::string_view kDefaultFolderJapanese =
    "カレントディレクトリ (ホストのインポートフォルダーは Windows にだけあります)";
#endif

// In the order of Msg.
constexpr Entry kEntries[] = {
    {Msg::kSummary, "{1}: {2} points ({3} rapid), tool {4}, spindle {5}, {6} s",
     "{1}: {2} 点 (早送り {3} 点)、工具 {4}、主軸 {5}、{6} 秒"},
    {Msg::kWithdrawn, "{1}: withdrawn", "{1}: 削除しました"},
    {Msg::kCopiedFrom, "{1}: copied from {2}", "{1}: {2} からコピーしました"},
    {Msg::kCannotRemove, "{1}: cannot be removed: {2}", "{1}: 削除できません: {2}"},
    {Msg::kCannotCopy, "{1}: cannot copy {2} there: {3}", "{1}: {2} をコピーできません: {3}"},
    {Msg::kTargetWithdrawn, "{1} was withdrawn", "{1} は削除しました"},
    {Msg::kTargetAsItWas, "{1} was left as it was", "{1} は元のままです"},
    {Msg::kTargetAbsent, "{1} is not there", "{1} はありません"},
    {Msg::kPathFileWritten, "{1} was written, but not every model was staged",
     "{1} は書き込みましたが、配置できなかったモデルがあります"},
    {Msg::kMotionFindings, "warning: the standard reading changes the motion of {1}:",
     "警告: 標準の読み取りでは {1} の動きが変わります:"},
    {Msg::kMoreFindings, "  \u2026and {1} more", "  \u2026ほか {1} 件"},
    {Msg::kFindingsHint, "use --dialect extended to read these statements, or --report for the details",
     "これらの文を読むには --dialect extended を、詳しくは --report を使ってください"},
    {Msg::kNoMotion, "warning: no motion read from {1} (not an APT file?): {2} holds only its header",
     "警告: {1} から動きを読み取れませんでした (APT ファイルではない?): {2} はヘッダーだけです"},
    {Msg::kNeedsName, "needs a name", "名前が必要です"},
    {Msg::kNeedsNameNotOption, "needs a name, not the option {1}", "オプション {1} ではなく名前が必要です"},
    {Msg::kNeedsFileName, "option {1} needs a file name", "オプション {1} にはファイル名が必要です"},
    {Msg::kNeedsNumber, "option {1} needs a number", "オプション {1} には数値が必要です"},
    {Msg::kNeedsFolder, "option {1} needs a folder", "オプション {1} にはフォルダーが必要です"},
    {Msg::kBadThreadCount, "bad thread count {1} (1 to 256)", "スレッド数 {1} が正しくありません (1 から 256)"},
    {Msg::kUnknownOption, "unknown option {1}", "不明なオプション {1}"},
    {Msg::kMoreThanOneInput, "more than one input file", "入力ファイルが複数あります"},
    {Msg::kNoInput, "no input file", "入力ファイルがありません"},
    {Msg::kNeedsStage, "option {1} needs --stage", "オプション {1} には --stage が必要です"},
    {Msg::kStageWithOutput, "--stage writes vantrel.path into the import folder; use --import-folder",
     "--stage はインポートフォルダーの vantrel.path に書き込みます。--import-folder を使ってください"},
    {Msg::kUnknownReportFormat, "unknown report format {1} (text or json)",
     "不明なレポート形式 {1} (text または json)"},
    {Msg::kDialectNeedsValue, "option --dialect needs default or extended",
     "オプション --dialect には default または extended が必要です"},
    {Msg::kUnknownDialect, "unknown dialect {1}", "不明な方言 {1}"},
    {Msg::kChordTolNeedsLength, "option --chord-tol needs a length in millimetres",
     "オプション --chord-tol にはミリメートル単位の長さが必要です"},
    {Msg::kBadChordTol, "bad chord tolerance {1} (0.0001 to 10 mm)",
     "弦の許容誤差 {1} が正しくありません (0.0001 から 10 mm)"},
    {Msg::kChordTolNeedsExtended, "--chord-tol needs --dialect extended",
     "--chord-tol には --dialect extended が必要です"},
    {Msg::kNeedsToolNumber, "option --only-tool needs a tool number", "オプション --only-tool には工具番号が必要です"},
    {Msg::kBadToolNumber, "bad tool number {1}", "工具番号 {1} が正しくありません"},
    {Msg::kOnlyToolNeedsExtended, "--only-tool needs --dialect extended", "--only-tool には --dialect extended が必要です"},
    {Msg::kTryHelp, "Try 'kelvo-convert --help'.", "使い方は 'kelvo-convert --help' で表示します。"},
    {Msg::kHelpUsage, "Usage:", "使い方:"},
    {Msg::kHelpIntro,
     "Converts an APT cutter-location source file into the VANTREL path import file.\n"
     "The output is replaced all at once: a failed run leaves an earlier file as it was.",
     "APT の CL データファイルを VANTREL のパスインポートファイルに変換します。\n"
     "出力は一度に置き換わります。失敗した実行は以前のファイルをそのまま残します。"},
    {Msg::kHelpPositionals, "Positionals", "引数"},
    {Msg::kHelpGeneral, "Options", "オプション"},
    {Msg::kHelpConversion, "Conversion", "変換"},
    {Msg::kHelpStaging, "Staging", "モデルの配置"},
    {Msg::kHelpExtras, "Report, extended reading and preview", "レポート、拡張読み取り、プレビュー"},
    {Msg::kHelpInput, "the APT file (*.apt, *.aptsource); - reads standard input",
     "APT ファイル (*.apt、*.aptsource)。- は標準入力から読む"},
    {Msg::kHelpOutput, "where to write the path file, - for standard output\n(default: vantrel.path in\n{1})",
     "パスファイルの書き込み先。- は標準出力\n(既定: vantrel.path、場所は\n{1})"},
    {Msg::kHelpDefaultFolder, kDefaultFolderEnglish, kDefaultFolderJapanese},
    {Msg::kHelpStage,
     "do what the dialog's OK does: convert into vantrel.path of\n"
     "the import folder, then withdraw part.stl and TOOLS\\T_<n>.stl,\n"
     "TOOLS\\H_<n>.stl (n = the converted tool number) and copy the\n"
     "models named below to those names",
     "ダイアログの OK と同じ処理: インポートフォルダーの\n"
     "vantrel.path に変換し、part.stl、TOOLS\\T_<n>.stl、\n"
     "TOOLS\\H_<n>.stl (n は変換した工具番号) を削除して、\n"
     "以下で指定したモデルをその名前でコピーします"},
    {Msg::kHelpPart, "STL model of the work part, staged as part.stl", "ワークの STL モデル。part.stl として置きます"},
    {Msg::kHelpTool, "STL model of the tool, staged as TOOLS\\T_<n>.stl",
     "工具の STL モデル。TOOLS\\T_<n>.stl として置きます"},
    {Msg::kHelpHolder, "STL model of the holder, staged as TOOLS\\H_<n>.stl",
     "ホルダーの STL モデル。TOOLS\\H_<n>.stl として置きます"},
    {Msg::kHelpImportFolder,
     "the import folder for --stage (default: the one above);\n"
     "it and its TOOLS folder are never created",
     "--stage のインポートフォルダー (既定: 上記のフォルダー)。\n"
     "このフォルダーとその TOOLS フォルダーは作成しません"},
    {Msg::kHelpThreads, "threads to convert with (default: one per core); the output\nis the same for every number",
     "変換に使うスレッドの数 (既定: コアごとに 1 つ)。出力は\nどの数でも同じです"},
    {Msg::kHelpReport,
     "after converting, print on stdout what the reading passed\n"
     "over that carries motion or machine state, with the points,\n"
     "tool, spindle, units and extents: a table, or JSON for tools",
     "変換の後、読み飛ばした文のうち動作や機械の状態を\n"
     "持つものを、点の数、工具、主軸、単位、範囲とともに\n"
     "標準出力に表示します: 表、またはツール向けの JSON"},
    {Msg::kHelpDialect,
     "which reader: the default one, or the one for CL\n"
     "files as CAM systems write them ($ continuations, CIRCLE,\n"
     "NURBS, GODLTA, FROM, GOFWD, CYCLE, UNIT/MM, LOAD/TOOL, MULTAX,\n"
     "feed per revolution, inch files known only by FEDRAT/IPM);\n"
     "the path file's format is the same",
     "読み取り方: 既定のもの、または CAM システムが書く\n"
     "CL ファイル向けのもの ($ による継続行、CIRCLE、NURBS、\n"
     "GODLTA、FROM、GOFWD、CYCLE、UNIT/MM、LOAD/TOOL、MULTAX、\n"
     "回転当たり送り、FEDRAT/IPM でだけインチとわかるファイル)。\n"
     "パスファイルの形式は同じです"},
    {Msg::kHelpChordTol,
     "how far points on arcs and splines may stray from them with\n"
     "--dialect extended (default 0.01)",
     "--dialect extended で円弧とスプラインの点が\n"
     "そこから離れてよい距離 (既定 0.01)"},
    {Msg::kHelpOnlyTool,
     "with --dialect extended: convert only the motion made with\n"
     "tool N loaded, and name tool N in the path file",
     "--dialect extended で、工具 N を読み込んでいる間の動作\n"
     "だけを変換し、パスファイルに工具 N を書きます"},
    {Msg::kHelpPreview,
     "also draw the toolpath: views from the top, the front, the\n"
     "right and an isometric one",
     "ツールパスも描きます: 上面、正面、右側面と等角の図"},
    {Msg::kHelpQuiet, "print nothing on success", "成功したときは何も表示しません"},
    {Msg::kHelpHelp, "show this help", "このヘルプを表示します"},
    {Msg::kHelpVersion, "show the version", "バージョンを表示します"},
    {Msg::kHelpExitStatus, "Exit status:", "終了ステータス:"},
    {Msg::kExitConverted, "converted (and staged)", "変換した (と配置した)"},
    {Msg::kExitConversionFailed, "conversion failed; the path file is as it was",
     "変換に失敗した。パスファイルは元のまま"},
    {Msg::kExitUsageError, "usage error", "使い方の誤り"},
    {Msg::kExitStagingFailed, "converted, but a model could not be staged or withdrawn",
     "変換したが、モデルを配置または削除できなかった"},
    {Msg::kExitPreviewFailed, "converted, but the preview could not be written",
     "変換したが、プレビューを書き込めなかった"},
    {Msg::kExitInterrupted, "stopped by Ctrl+C; the path file is as it was",
     "Ctrl+C で中止した。パスファイルは元のまま"},
    {Msg::kProgressLeft, "{1} left", "残り {1}"},
    {Msg::kProgressRead, "{1} MB read", "{1} MB 読み込み済み"},
    {Msg::kHelpMaxPoints,
     "how many points arcs, splines and hole cycles may add to one file with\n"
     "--dialect extended (default {1}); an arc or spline beyond it is not used,\n"
     "a hole is drilled in one feed, and each is named on stderr",
     "--dialect extended で円弧、スプライン、穴あけサイクルが1つのファイルに加えてよい点の数\n"
     "(既定 {1})。超えた円弧やスプラインは使わず、穴は1回の送りであけ、標準エラーに示します"},
    {Msg::kBadMaxPoints, "bad point limit {1} (1 to 1000000000)", "点の上限 {1} が不正です (1 から 1000000000)"},
    {Msg::kMaxPointsNeedsExtended, "--max-points needs --dialect extended",
     "--max-points には --dialect extended が必要です"},
    {Msg::kHelpFrame,
     "world: points and tool axes with MSYS, CSYS and TRANS applied (--dialect extended);\n"
     "cl (default): as the file writes them",
     "world: MSYS、CSYS、TRANS を適用した点と工具軸 (--dialect extended)。\n"
     "cl (既定): ファイルに書かれたまま"},
    {Msg::kUnknownFrame, "unknown frame {1} (world or cl)", "不明な座標系 {1} (world または cl)"},
    {Msg::kFrameNeedsExtended, "--frame world needs --dialect extended", "--frame world には --dialect extended が必要です"},
    {Msg::kSeveralOnStandardOutput,
     "only one of the path file, the preview and the report can go to standard output (-)",
     "標準出力 (-) に出せるのは、パスファイル、プレビュー、レポートのうち 1 つだけです"},
    {Msg::kOutputIsInput, "the output {1} is the input file itself", "出力 {1} は入力ファイルそのものです"},
    {Msg::kPreviewIsInput, "the preview {1} is the input file itself", "プレビュー {1} は入力ファイルそのものです"},
    {Msg::kPreviewIsOutput, "the preview {1} is the output file itself", "プレビュー {1} は出力ファイルそのものです"},
    {Msg::kModelIsPathFile, "the model {1} is the path file this run writes",
     "モデル {1} はこの実行で書き込むパスファイルそのものです"},
    {Msg::kModelIsPreview, "the model {1} is the preview this run writes",
     "モデル {1} はこの実行で書き込むプレビューそのものです"},
    {Msg::kModelIsReport, "the model {1} is where standard output, the report, goes",
     "モデル {1} はレポートを書き込む標準出力の先そのものです"},
    {Msg::kStandardOutputIsRunFile, "standard output goes to {1}, a file this run reads or writes",
     "標準出力の行き先 {1} は、この実行が読み書きするファイルです"},
    {Msg::kStandardOutputFailed, "standard output: {1}", "標準出力: {1}"},
    {Msg::kWriteFailed, "a write failed", "書き込みに失敗しました"},
};

constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    if (static_cast<std::size_t>(kEntries[i].msg) != i) return false;
  }
  return static_cast<std::size_t>(Msg::kWriteFailed) + 1 == std::size(kEntries);
}
static_assert(InEnumOrder(), "one entry per message, in the order of Msg");

}  // namespace

std::string Text(Language language, Msg msg, std::initializer_list<std::string_view> args) {
  const Entry& entry = kEntries[static_cast<std::size_t>(msg)];
  const std::string_view pattern = language == Language::kJapanese ? entry.japanese : entry.english;
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < args.size()) {
        text += *(args.begin() + n);
        i += 2;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

}  // namespace kelvo::cli
