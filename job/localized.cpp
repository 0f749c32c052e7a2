#include "job/localized.h"

#include <cstddef>
#include <vector>

namespace kelvo {
namespace {

// One wording of the core and its Japanese. "{1}" and "{2}" stand for a
// number, a word or a path, taken over as they are; "{#}" for a number
// only; "{*}" for a wording of its own, translated in turn ("not read: {*}"
// holds "no depth").
struct Phrase {
  std::string_view english;
  std::string_view japanese;
};

// Longer, more particular wordings before the general ones they would also match.
constexpr Phrase kPhrases[] = {
    // What a reading made of a statement.
    {"passed over", "読み飛ばし"},
    {"passed over: places nothing", "読み飛ばし: 何も動かさない"},
    {"passed over: longer than {#} bytes", "読み飛ばし: {#} バイトを超える"},
    {"not listed: more than {#} kinds", "一覧に載せず: {#} 種類を超える"},
    {"continuation lines passed over", "継続行を読み飛ばし"},
    {"names a point: read as 0,0,0", "点の名前を指定: 0,0,0 として読み取り"},
    {"another tool: the path holds one", "別の工具: パスが持てる工具は 1 つ"},
    {"tool change not read", "工具交換を読み取らず"},
    {"line ends not split: lines read as one", "改行を分けずに複数の行を 1 行として読み取り"},
    {"per revolution, read as per minute", "毎回転送りを毎分送りとして読み取り"},
    {"surface speed, read as rpm", "周速を回転数として読み取り"},
    {"text read as numbers", "数値でない文字を数値として読み取り"},
    {"negative feed", "負の送り速度"},
    {"zero feed", "送り速度 0"},
    {"not applied: points left in its frame", "適用せず: 点はその座標系のまま"},
    {"read as {1}", "{1} として読み取り"},
    {"linearised coarser than the tolerance", "許容誤差より粗く直線化"},
    {"not converted: feed per revolution with no spindle speed; the last feed per minute kept",
     "変換せず: 主軸回転数のない毎回転送り。直前の毎分送りのまま"},
    {"not converted: feed per revolution with only a surface speed; the last feed per minute kept",
     "変換せず: 周速だけの毎回転送り。直前の毎分送りのまま"},
    {"not used: no GOTO after it", "不使用: 後に GOTO がない"},
    {"not used: no position before it", "不使用: 前に位置がない"},
    {"not used: start or end on its axis", "不使用: 始点か終点が軸上にある"},
    {"not used: over the limit of {1} points from arcs and splines", "不使用: 円弧とスプラインの点の上限 {1} を超える"},
    {"kept as a plain move: a hole of the CYCLE on line {1}, not read",
     "通常の移動として保持: 読み取れなかった {1} 行目の CYCLE の穴"},
    {"kept as a plain move: no cycle given after the CYCLE/ON on line {1}",
     "通常の移動として保持: {1} 行目の CYCLE/ON の後にサイクルの指定がない"},
    {"drilled in one feed to depth and out: over the limit of {1} generated points",
     "1 回の送りで深さまで穴あけして戻る: 生成点の上限 {1} を超える"},
    {"not kept: more than {1} names", "保持せず: 名前が {1} 個を超える"},
    {"not kept: a name longer than {1} characters", "保持せず: {1} 文字より長い名前"},
    {"not read: {#} values", "読み取れず: 値が {#} 個"},
    {"not read: {*}", "読み取れず: {*}"},
    {"not followed: {*}", "たどらず: {*}"},
    {"not evaluated: {*}", "評価せず: {*}"},
    {"a value not finite or out of range", "有限でないか範囲外の値"},
    {"names a point instead of giving numbers", "数値ではなく点の名前を指定"},
    {"a value is not a number", "数値でない値"},
    {"value out of range", "範囲外の値"},
    {"unknown words", "不明な語"},
    {"unknown units", "不明な単位"},
    {"no axis", "軸がない"},
    {"no tool axis", "工具軸がない"},
    {"no direction", "方向がない"},
    {"no position before it", "前に位置がない"},
    {"no value", "値がない"},
    {"no tool number", "工具番号がない"},
    {"surface speed", "周速"},
    {"outside NURBS", "NURBS の外"},
    {"neither 1 nor 3 values", "値が 1 個でも 3 個でもない"},
    {"neither 3 nor 6 values", "値が 3 個でも 6 個でもない"},
    {"not 3 values", "値が 3 個でない"},
    {"neither ON nor OFF", "ON でも OFF でもない"},
    {"ON without a cycle before it", "前にサイクルのない ON"},
    // Named geometry.
    {"a name not defined, or defined by a form not read", "定義されていないか、読み取れない形式で定義された名前"},
    {"{1} is defined on line {2} by a form not read", "{1} は {2} 行目で読み取れない形式により定義されている"},
    {"{1} is not defined", "{1} は定義されていない"},
    {"{1} is not a line or circle", "{1} は線でも円でもない"},
    {"{1} is not a point", "{1} は点ではない"},
    // Canned cycles.
    {"no form", "形式がない"},
    {"unknown form {1}", "不明な形式 {1}"},
    {"more values than depth, clearance and retract", "深さ、クリアランス、逃げより多い値"},
    {"unknown word {1}", "不明な語 {1}"},
    {"{1} without a value", "値のない {1}"},
    {"no depth", "深さがない"},
    {"no peck", "ペックがない"},
    {"pecks in a cycle that does not peck", "ペックしないサイクルのペック"},
    {"negative peck", "負のペック"},
    {"no pitch", "ピッチがない"},
    {"back boring moves sideways in the hole", "バックボーリングは穴の中で横に動く"},
    {"more than {1} pecks", "{1} 回を超えるペック"},
    // Splines.
    {"NURBS with arguments", "引数のある NURBS"},
    {"CNTRL without 3 values", "値が 3 個でない CNTRL"},
    {"{1} value not a number", "数値でない {1} の値"},
    {"{1} knots for {2} control points", "制御点 {2} 個に対してノットが {1} 個"},
    {"knots do not start above zero", "ノットが 0 より大きい値から始まらない"},
    {"knots fall", "ノットが減少する"},
    {"knots repeat too often", "ノットの重複が多すぎる"},
    {"more than {#} knots and control points", "ノットと制御点が {#} 個を超える"},
    // Drives along a curve to a check curve.
    {"names geometry defined elsewhere ({1})", "ほかで定義された形状を指定 ({1})"},
    {"{1} with a value out of range", "範囲外の値を持つ {1}"},
    {"{1} with a value that is not a number", "数値でない値を持つ {1}"},
    {"{1} with {2} values", "値が {2} 個の {1}"},
    {"LINE through one point", "1 点を通る LINE"},
    {"CIRCLE without an axis", "軸のない CIRCLE"},
    {"CIRCLE without a radius", "半径のない CIRCLE"},
    {"{1} needs the cutter's size", "{1} には工具の寸法が必要"},
    {"not of the form (curve),ON,(curve)", "(curve),ON,(curve) の形式でない"},
    {"the tool is not in the circle's plane", "工具が円の平面上にない"},
    {"the tool is not on the circle", "工具が円上にない"},
    {"the tool is not on the drive line", "工具がドライブ線上にない"},
    {"the direction of travel leaves the circle", "進行方向が円から外れる"},
    {"the direction of travel leaves the line", "進行方向が線から外れる"},
    {"the line runs through the check circle's centre: no plane", "線がチェック円の中心を通る: 平面が定まらない"},
    {"the drive is not tangent to the check curve where they meet", "ドライブが交わる点でチェック曲線に接していない"},
    // The file layer and the job.
    {"read failed: {1}", "読み込みに失敗しました: {1}"},
    {"read failed", "読み込みに失敗しました"},
    {"cannot be opened", "開けません"},
    {"is a folder", "フォルダーです"},
    {"there is no standard output", "標準出力がありません"},
    {"changed while it was being opened", "開いている間に変更されました"},
    {"changed while it was read", "読み込みの間に変更されました"},
    {"is a block device", "ブロックデバイスです"},
    {"not a regular file, a device or a FIFO", "通常のファイル、デバイス、FIFO のいずれでもありません"},
    {"cannot create a temporary file beside it: {1}", "同じフォルダーに一時ファイルを作成できません: {1}"},
    {"cannot find a free temporary name beside it", "同じフォルダーに空いている一時ファイル名がありません"},
    {"cannot name the new file: {1}", "新しいファイルに名前を付けられません: {1}"},
    {"is the staged model itself; left as it is", "配置済みのモデルそのものです。そのままにします"},
    {"stopped: {1} left as it was", "中止しました: {1} は元のままです"},
};

// The parts of `text` that stand for the blanks of `pattern`, in order;
// none when it does not fit. Each blank takes at least one character and
// reaches to the first place the text after it fits.
bool Fit(std::string_view pattern, std::string_view text, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t blank = pattern.find('{');
  if (blank == std::string_view::npos) return pattern == text;
  if (!text.starts_with(pattern.substr(0, blank))) return false;
  std::size_t at = blank;  // in text
  while (blank != std::string_view::npos) {
    const std::size_t literalStart = blank + 3;
    const std::size_t next = pattern.find('{', literalStart);
    const std::string_view literal = pattern.substr(literalStart, next == std::string_view::npos ? next : next - literalStart);
    if (next == std::string_view::npos) {
      if (text.size() < at + 1 + literal.size() || !text.ends_with(literal)) return false;
      parts.push_back(text.substr(at, text.size() - literal.size() - at));
      return true;
    }
    const std::size_t end = text.find(literal, at + 1);
    if (end == std::string_view::npos) return false;
    parts.push_back(text.substr(at, end - at));
    at = end + literal.size();
    blank = next;
  }
  return false;
}

std::string Japanese(std::string_view english);

// The Japanese of a phrase that fits one in the table, or nothing.
bool TranslatePhrase(std::string_view english, std::string& out) {
  std::vector<std::string_view> parts;
  for (const Phrase& p : kPhrases) {
    if (!Fit(p.english, english, parts)) continue;
    // The blanks of the English in order, by name.
    std::vector<std::string_view> names;
    for (std::size_t b = p.english.find('{'); b != std::string_view::npos; b = p.english.find('{', b + 3)) {
      names.push_back(p.english.substr(b, 3));
    }
    const auto notNumber = [](std::string_view s) { return s.find_first_not_of("0123456789") != s.npos; };
    bool fits = true;
    for (std::size_t n = 0; n < names.size(); ++n) fits = fits && !(names[n] == "{#}" && notNumber(parts[n]));
    if (!fits) continue;
    out.clear();
    const std::string_view ja = p.japanese;
    for (std::size_t i = 0; i < ja.size(); ++i) {
      bool filled = false;
      if (ja[i] == '{' && i + 2 < ja.size()) {
        for (std::size_t n = 0; n < names.size(); ++n) {
          if (ja.substr(i, 3) != names[n]) continue;
          out += names[n] == "{*}" ? Japanese(parts[n]) : std::string(parts[n]);
          i += 2;
          filled = true;
          break;
        }
      }
      if (!filled) out += ja[i];
    }
    return true;
  }
  return false;
}

std::string Japanese(std::string_view english) {
  std::string out;
  if (TranslatePhrase(english, out)) return out;
  // "PATH: reason": the path stays, the reason is translated.
  for (std::size_t colon = english.find(": "); colon != std::string_view::npos; colon = english.find(": ", colon + 1)) {
    if (TranslatePhrase(english.substr(colon + 2), out)) return std::string(english.substr(0, colon + 2)) + out;
  }
  return std::string(english);
}

}  // namespace

std::string Localized(Language language, std::string_view english) {
  return language == Language::kJapanese ? Japanese(english) : std::string(english);
}

}  // namespace kelvo
