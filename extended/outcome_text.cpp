#include "extended/outcome_text.h"

namespace kelvo::extended {
namespace {

// In the order of HowId. "{0}" stands for the reason, worded in turn.
constexpr Wording<HowId> kHows[] = {
    {HowId::kPassedOver, "passed over", "読み飛ばし"},
    {HowId::kPlacesNothing, "passed over: places nothing", "読み飛ばし: 何も動かさない"},
    {HowId::kTooLong, "passed over: longer than {1} bytes", "読み飛ばし: {1} バイトを超える"},
    {HowId::kNotListed, "not listed: more than {1} kinds", "一覧に載せず: {1} 種類を超える"},
    {HowId::kContinuationPassedOver, "continuation lines passed over", "継続行を読み飛ばし"},
    {HowId::kNamesPointAsZero, "names a point: read as 0,0,0", "点の名前を指定: 0,0,0 として読み取り"},
    {HowId::kAnotherTool, "another tool: the path holds one", "別の工具: パスが持てる工具は 1 つ"},
    {HowId::kToolChangeNotRead, "tool change not read", "工具交換を読み取らず"},
    {HowId::kLineEndsNotSplit, "line ends not split: lines read as one", "改行を分けずに複数の行を 1 行として読み取り"},
    {HowId::kPerRevolutionAsPerMinute, "per revolution, read as per minute", "毎回転送りを毎分送りとして読み取り"},
    {HowId::kSurfaceSpeedAsRpm, "surface speed, read as rpm", "周速を回転数として読み取り"},
    {HowId::kTextAsNumbers, "text read as numbers", "数値でない文字を数値として読み取り"},
    {HowId::kNegativeFeed, "negative feed", "負の送り速度"},
    {HowId::kZeroFeed, "zero feed", "送り速度 0"},
    {HowId::kFrameNotApplied, "not applied: points left in its frame", "適用せず: 点はその座標系のまま"},
    {HowId::kNotAFrame, "not applied: not a frame of {1} values", "適用せず: 値 {1} 個の座標系ではない"},
    {HowId::kParallelAxes, "not applied: its axes are parallel", "適用せず: 軸が平行"},
    {HowId::kNoTableRotation, "not applied: the path file holds no table rotation",
     "適用せず: パスファイルはテーブルの回転を持たない"},
    {HowId::kReadAs, "read as {1}", "{1} として読み取り"},
    {HowId::kCoarse, "linearised coarser than the tolerance", "許容誤差より粗く直線化"},
    {HowId::kPerRevolutionNoSpindle,
     "not converted: feed per revolution with no spindle speed; the last feed per minute kept",
     "変換せず: 主軸回転数のない毎回転送り。直前の毎分送りのまま"},
    {HowId::kPerRevolutionSurfaceSpeed,
     "not converted: feed per revolution with only a surface speed; the last feed per minute kept",
     "変換せず: 周速だけの毎回転送り。直前の毎分送りのまま"},
    {HowId::kNoGotoAfter, "not used: no GOTO after it", "不使用: 後に GOTO がない"},
    {HowId::kNoPositionBefore, "not used: no position before it", "不使用: 前に位置がない"},
    {HowId::kOnItsAxis, "not used: start or end on its axis", "不使用: 始点か終点が軸上にある"},
    {HowId::kOverLimit, "not used: over the limit of {1} points from arcs and splines",
     "不使用: 円弧とスプラインの点の上限 {1} を超える"},
    {HowId::kHoleOfUnreadCycle, "kept as a plain move: a hole of the CYCLE on line {1}, not read",
     "通常の移動として保持: 読み取れなかった {1} 行目の CYCLE の穴"},
    {HowId::kNoCycleAfterOn, "kept as a plain move: no cycle given after the CYCLE/ON on line {1}",
     "通常の移動として保持: {1} 行目の CYCLE/ON の後にサイクルの指定がない"},
    {HowId::kDrilledInOneFeed, "drilled in one feed to depth and out: over the limit of {1} generated points",
     "1 回の送りで深さまで穴あけして戻る: 生成点の上限 {1} を超える"},
    {HowId::kTooManyNames, "not kept: more than {1} names", "保持せず: 名前が {1} 個を超える"},
    {HowId::kNameTooLong, "not kept: a name longer than {1} characters", "保持せず: {1} 文字より長い名前"},
    {HowId::kNotRead, "not read: {0}", "読み取れず: {0}"},
    {HowId::kNotFollowed, "not followed: {0}", "たどらず: {0}"},
    {HowId::kNotEvaluated, "not evaluated: {0}", "評価せず: {0}"},
};
static_assert(Complete(kHows, kHowIds, true), "every HowId worded in both languages, in the order of HowId");

// In the order of Why.
constexpr Wording<Why> kWhyTexts[] = {
    {Why::kNotFinite, "a value not finite or out of range", "有限でないか範囲外の値"},
    {Why::kNamesAPoint, "names a point instead of giving numbers", "数値ではなく点の名前を指定"},
    {Why::kNotANumber, "a value is not a number", "数値でない値"},
    {Why::kValueCount, "{1} values", "値が {1} 個"},
    {Why::kOutOfRange, "value out of range", "範囲外の値"},
    {Why::kUnknownWords, "unknown words", "不明な語"},
    {Why::kNoAxis, "no axis", "軸がない"},
    {Why::kNotOneOrThree, "neither 1 nor 3 values", "値が 1 個でも 3 個でもない"},
    {Why::kNoPosition, "no position before it", "前に位置がない"},
    {Why::kNoToolAxis, "no tool axis", "工具軸がない"},
    {Why::kNotThreeOrSix, "neither 3 nor 6 values", "値が 3 個でも 6 個でもない"},
    {Why::kOutsideNurbs, "outside NURBS", "NURBS の外"},
    {Why::kNoValue, "no value", "値がない"},
    {Why::kSurfaceSpeed, "surface speed", "周速"},
    {Why::kNoToolNumber, "no tool number", "工具番号がない"},
    {Why::kNotThree, "not 3 values", "値が 3 個でない"},
    {Why::kNoDirection, "no direction", "方向がない"},
    {Why::kUnknownUnits, "unknown units", "不明な単位"},
    {Why::kNotOnOrOff, "neither ON nor OFF", "ON でも OFF でもない"},
    {Why::kNoDirectionOfTravel, "no direction of travel before it", "前に進行方向がない"},
    {Why::kTravelAlongToolAxis, "the direction of travel is the tool axis", "進行方向が工具軸の方向"},
    {Why::kNeedsCutterSize, "{1} needs the cutter's size", "{1} には工具の寸法が必要"},
    {Why::kNamesNotKept, "a name not defined, or defined by a form not read",
     "定義されていないか、読み取れない形式で定義された名前"},
    {Why::kNotDefined, "{1} is not defined", "{1} は定義されていない"},
    {Why::kDefinedUnread, "{1} is defined on line {2} by a form not read",
     "{1} は {2} 行目で読み取れない形式により定義されている"},
    {Why::kNotLineOrCircle, "{1} is not a line or circle", "{1} は線でも円でもない"},
    {Why::kNotAPoint, "{1} is not a point", "{1} は点ではない"},
    {Why::kNoForm, "no form", "形式がない"},
    {Why::kUnknownForm, "unknown form {1}", "不明な形式 {1}"},
    {Why::kMoreThanDepthClearanceRetract, "more values than depth, clearance and retract",
     "深さ、クリアランス、逃げより多い値"},
    {Why::kUnknownWord, "unknown word {1}", "不明な語 {1}"},
    {Why::kWithoutValue, "{1} without a value", "値のない {1}"},
    {Why::kNoDepth, "no depth", "深さがない"},
    {Why::kNoPeck, "no peck", "ペックがない"},
    {Why::kPecksNotPecking, "pecks in a cycle that does not peck", "ペックしないサイクルのペック"},
    {Why::kNegativePeck, "negative peck", "負のペック"},
    {Why::kNoPitch, "no pitch", "ピッチがない"},
    {Why::kBackBoring, "back boring moves sideways in the hole", "バックボーリングは穴の中で横に動く"},
    {Why::kTooManyPecks, "more than {1} pecks", "{1} 回を超えるペック"},
    {Why::kNurbsWithArguments, "NURBS with arguments", "引数のある NURBS"},
    {Why::kControlNotThree, "CNTRL without 3 values", "値が 3 個でない CNTRL"},
    {Why::kSplineValueNotNumber, "{1} value not a number", "数値でない {1} の値"},
    {Why::kKnotCount, "{1} knots for {2} control points", "制御点 {2} 個に対してノットが {1} 個"},
    {Why::kKnotsFromZero, "knots do not start above zero", "ノットが 0 より大きい値から始まらない"},
    {Why::kKnotsFall, "knots fall", "ノットが減少する"},
    {Why::kKnotsRepeat, "knots repeat too often", "ノットの重複が多すぎる"},
    {Why::kTooManySplineValues, "more than {1} knots and control points", "ノットと制御点が {1} 個を超える"},
    {Why::kGeometryElsewhere, "names geometry defined elsewhere ({1})", "ほかで定義された形状を指定 ({1})"},
    {Why::kCurveOutOfRange, "{1} with a value out of range", "範囲外の値を持つ {1}"},
    {Why::kCurveNotNumber, "{1} with a value that is not a number", "数値でない値を持つ {1}"},
    {Why::kCurveValueCount, "{1} with {2} values", "値が {2} 個の {1}"},
    {Why::kLineOnePoint, "LINE through one point", "1 点を通る LINE"},
    {Why::kCircleNoAxis, "CIRCLE without an axis", "軸のない CIRCLE"},
    {Why::kCircleNoRadius, "CIRCLE without a radius", "半径のない CIRCLE"},
    {Why::kNotDriveForm, "not of the form (curve),ON,(curve)", "(曲線),ON,(曲線) の形式でない"},
    {Why::kNotInCirclePlane, "the tool is not in the circle's plane", "工具が円の平面上にない"},
    {Why::kNotOnCircle, "the tool is not on the circle", "工具が円上にない"},
    {Why::kNotOnDriveLine, "the tool is not on the drive line", "工具がドライブ線上にない"},
    {Why::kTravelLeavesCircle, "the direction of travel leaves the circle", "進行方向が円から外れる"},
    {Why::kTravelLeavesLine, "the direction of travel leaves the line", "進行方向が線から外れる"},
    {Why::kThroughCheckCentre, "the line runs through the check circle's centre: no plane",
     "線がチェック円の中心を通る: 平面が定まらない"},
    {Why::kNotTangent, "the drive is not tangent to the check curve where they meet",
     "ドライブが交わる点でチェック曲線に接していない"},
    {Why::kCircleMissesLine, "the circle does not meet the check line", "円がチェック線と交わらない"},
    {Why::kCircleMissesCircle, "the circle does not meet the check circle", "円がチェック円と交わらない"},
    {Why::kLineMissesLine, "the line does not meet the check line", "線がチェック線と交わらない"},
    {Why::kLineMissesCircle, "the line does not meet the check circle", "線がチェック円と交わらない"},
};
static_assert(Complete(kWhyTexts, kWhys, false), "every Why worded in both languages, in the order of Why");

// In the order of Sentence.
constexpr Wording<Sentence> kSentenceTexts[] = {
    {Sentence::kListSeparator, ", ", "、"},
    {Sentence::kOneLine, "line {1}", "{1} 行目"},
    {Sentence::kLines, "lines {1}", "{1} 行目"},
    {Sentence::kLinesAndMore, "lines {1}, ...", "{1} 行目ほか"},
    {Sentence::kFindingInchFeed, "FEDRAT/IPM on line {1}, but lengths read as millimetres (no UNITS/INCH)",
     "{1} 行目の FEDRAT/IPM はインチですが、長さはミリメートルとして読まれます (UNITS/INCH がありません)"},
    {Sentence::kFindingLineEnds, "line ends of CR alone not split: the lines they end read as one, {1}",
     "CR だけの改行で行が分かれず、複数の行が 1 行として読まれます: {1}"},
    {Sentence::kFindingOne, "{1} {2}: {3} statement, {4}", "{1} {2}: {3} 文、{4}"},
    {Sentence::kFindingMany, "{1} {2}: {3} statements, {4}", "{1} {2}: {3} 文、{4}"},
    {Sentence::kWarningOne, "line {1}: {2} {3}", "{1} 行目: {2} {3}"},
    {Sentence::kWarningMany, "line {1}: {2} {3} ({4} statements)", "{1} 行目: {2} {3} ({4} 文)"},
    {Sentence::kToolFromLine, "{1} from line {2}", "{1} ({2} 行目)"},
    {Sentence::kToolsAllUnderOne,
     "several tools: {1}; all their motion is converted under tool {2} (the path file names one tool)",
     "複数の工具: {1}。すべての動作を工具 {2} として変換します (パスファイルが示す工具は 1 つです)"},
    {Sentence::kToolsOnlyOne, "several tools: {1}; only the motion of tool {2} is converted",
     "複数の工具: {1}。工具 {2} の動作だけを変換します"},
    {Sentence::kToolNotLoaded, "tool {1} is not loaded in this file: no motion converted",
     "工具 {1} はこのファイルで読み込まれていません。動作は変換しません"},
    {Sentence::kToolNotLoadedAmong, "tool {1} is not loaded in this file (tools: {2}): no motion converted",
     "工具 {1} はこのファイルで読み込まれていません (工具: {2})。動作は変換しません"},
    {Sentence::kTextWord, "(text)", "(文以外の文字列)"},
    {Sentence::kNotListedWord, "(not listed)", "(一覧外)"},
};
static_assert(Complete(kSentenceTexts, kSentences, false), "every Sentence worded in both languages, in order");

std::size_t CountOf(std::string_view pattern) {
  std::size_t n = 0;
  for (unsigned args = Placeholders(pattern) >> 1; args != 0; args >>= 1) ++n;
  return n;
}

}  // namespace

std::string Worded(const Reason& reason, Language language) {
  return Fill(PatternOf(kWhyTexts[static_cast<std::size_t>(reason.why)], language), reason.args.data(),
              reason.args.size());
}

std::string Worded(const How& how, Language language) {
  const std::string_view pattern = PatternOf(kHows[static_cast<std::size_t>(how.id)], language);
  if (!TakesReason(how.id)) return Fill(pattern, how.args.data(), how.args.size());
  const std::string inner =
      Fill(PatternOf(kWhyTexts[static_cast<std::size_t>(how.why)], language), how.args.data(), how.args.size());
  return Fill(pattern, nullptr, 0, inner);
}

std::string Worded(Sentence sentence, Language language, std::initializer_list<std::string> args) {
  return Fill(PatternOf(kSentenceTexts[static_cast<std::size_t>(sentence)], language), args.begin(), args.size());
}

std::string WordOf(const PassedOverEntry& entry, Language language) {
  return entry.ownWord ? Worded(*entry.ownWord, language) : entry.word;
}

std::size_t ArgumentCount(Sentence sentence) {
  return CountOf(kSentenceTexts[static_cast<std::size_t>(sentence)].english);
}
std::size_t ArgumentCount(HowId id) { return CountOf(kHows[static_cast<std::size_t>(id)].english); }
std::size_t ArgumentCount(Why why) { return CountOf(kWhyTexts[static_cast<std::size_t>(why)].english); }
bool TakesReason(HowId id) { return (Placeholders(kHows[static_cast<std::size_t>(id)].english) & 1u) != 0; }

}  // namespace kelvo::extended
