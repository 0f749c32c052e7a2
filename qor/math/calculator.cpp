#include "qor/math/calculator.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "qor/math/archive.h"
#include "qor/math/leading_number.h"

namespace qor::math {

// What a node computes; an operator's code is its own character.
enum class NodeKind : std::uint16_t {
  Not = '!',
  Multiply = '*',
  Add = '+',
  Subtract = '-',
  Divide = '/',
  Less = '<',
  Greater = '>',
  Number = '@',
  Power = '^',
  Variable = '`',
  Absolute = '|',
  Sin = 150,
  Cos,
  Exp,
  Sqrt,
  Log,
  Tan,
  Ctg,
  Asin,
  Acos,
  Atan,
};

struct CalculatorNode {
  explicit CalculatorNode(NodeKind k) : kind(k) {}
  CalculatorNode(const CalculatorNode&) = delete;
  CalculatorNode& operator=(const CalculatorNode&) = delete;
  // Long operator chains make deep trees: release them without recursion.
  ~CalculatorNode() {
    std::vector<std::unique_ptr<CalculatorNode>> pending;
    auto adopt = [&pending](CalculatorNode& n) {
      if (n.left) pending.push_back(std::move(n.left));
      if (n.right) pending.push_back(std::move(n.right));
    };
    adopt(*this);
    while (!pending.empty()) {
      std::unique_ptr<CalculatorNode> n = std::move(pending.back());
      pending.pop_back();
      adopt(*n);
    }
  }

  std::unique_ptr<CalculatorNode> left;   // the operand of functions, "|" and unary minus's factor
  std::unique_ptr<CalculatorNode> right;  // the operand of "!"
  NodeKind kind;
  double value = 0.0;  // of a number
  std::wstring name;   // of a variable
};

namespace {

using NodePtr = std::unique_ptr<CalculatorNode>;

constexpr double kRadiansPerDegree = 0.017453292519943295;

struct FunctionName {
  std::wstring_view name;
  NodeKind kind;
};
constexpr FunctionName kFunctions[] = {
    {L"SIN", NodeKind::Sin},   {L"COS", NodeKind::Cos},   {L"EXP", NodeKind::Exp},   {L"SQRT", NodeKind::Sqrt},
    {L"LOG", NodeKind::Log},   {L"TAN", NodeKind::Tan},   {L"CTG", NodeKind::Ctg},   {L"ASIN", NodeKind::Asin},
    {L"ACOS", NodeKind::Acos}, {L"ATAN", NodeKind::Atan},
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
wchar_t ToUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

const FunctionName* FindFunction(std::wstring_view name) {
  for (const FunctionName& f : kFunctions) {
    if (f.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = ToUpper(name[i]) == f.name[i];
    if (same) return &f;
  }
  return nullptr;
}

NodePtr MakeNode(NodeKind kind, NodePtr left, NodePtr right) {
  auto n = std::make_unique<CalculatorNode>(kind);
  n->left = std::move(left);
  n->right = std::move(right);
  return n;
}

// Recursive descent over one text. Operators are matched where the position
// stands: spaces are skipped only around primaries (see ParsePrimary).
// Every function returns no node when it fails; the position then tells
// where parsing stopped.
class Parser {
 public:
  Parser(std::wstring_view text, const CalculatorVariables* pVariables) : m_text(text), m_pVariables(pVariables) {}

  NodePtr ParseSum() {
    // <sum> = <product> {("+" | "-") <product>}
    return ParseBinary(&Parser::ParseProduct, L'+', L'-');
  }

  std::size_t Position() const { return m_nPos; }
  // The character at the position; a NUL at the end, so no token matches there.
  wchar_t Peek() const { return m_nPos < m_text.size() ? m_text[m_nPos] : L'\0'; }

 private:
  using Level = NodePtr (Parser::*)();

  // <product> = <power> {("*" | "/") <power>}
  NodePtr ParseProduct() { return ParseBinary(&Parser::ParsePower, L'*', L'/'); }
  // <power> = <comparison> {"^" <comparison>}
  NodePtr ParsePower() { return ParseBinary(&Parser::ParseComparison, L'^', L'^'); }
  // <comparison> = <negation> {("<" | ">") <negation>}
  NodePtr ParseComparison() { return ParseBinary(&Parser::ParseNegation, L'<', L'>'); }

  // One left-associative level: operands of the next tighter level joined by op1 or op2.
  NodePtr ParseBinary(Level operand, wchar_t op1, wchar_t op2) {
    NodePtr left = (this->*operand)();
    while (left && (Peek() == op1 || Peek() == op2)) {
      const auto kind = static_cast<NodeKind>(Peek());
      ++m_nPos;
      NodePtr right = (this->*operand)();
      if (!right) return nullptr;
      left = MakeNode(kind, std::move(left), std::move(right));
    }
    return left;
  }

  // <negation> = "!" <negation> | <primary>
  NodePtr ParseNegation() {
    if (Peek() != L'!') return ParsePrimary();
    ++m_nPos;
    NodePtr operand = Nested(&Parser::ParseNegation);
    return operand ? MakeNode(NodeKind::Not, nullptr, std::move(operand)) : nullptr;
  }

  // <primary> = {" "} ( "-" <sum> | "(" <sum> ")" | "|" <sum> "|" | <operand> {" "} )
  NodePtr ParsePrimary() {
    SkipSpaces();
    switch (Peek()) {
      case L'-': {
        // Negates the whole sum that follows: -2+3 is -(2+3).
        ++m_nPos;
        NodePtr sum = Nested(&Parser::ParseSum);
        if (!sum) return nullptr;
        auto minusOne = std::make_unique<CalculatorNode>(NodeKind::Number);
        minusOne->value = -1.0;
        return MakeNode(NodeKind::Multiply, std::move(minusOne), std::move(sum));
      }
      case L'(':
        return ParseEnclosed(L')', [](NodePtr sum) { return sum; });
      case L'|':
        return ParseEnclosed(L'|', [](NodePtr sum) { return MakeNode(NodeKind::Absolute, std::move(sum), nullptr); });
      default: {
        NodePtr operand = ParseOperand();
        if (operand) SkipSpaces();
        return operand;
      }
    }
  }

  // An opening character, a sum and the closing character; nothing may stand
  // between the sum and its closing.
  template <class Wrap>
  NodePtr ParseEnclosed(wchar_t closing, Wrap wrap) {
    ++m_nPos;
    NodePtr sum = Nested(&Parser::ParseSum);
    if (!sum || Peek() != closing) return nullptr;
    ++m_nPos;
    return wrap(std::move(sum));
  }

  // <operand> = <number> | <function> <primary> | <variable>
  // A number is a run of digits and points, read as far as it forms a
  // decimal number ("1.2.3" reads 1.2). A letter right after it makes the
  // whole run a name: "2x" and "1.5e3" are names.
  NodePtr ParseOperand() {
    const std::size_t start = m_nPos;
    while (IsDigit(Peek()) || (m_nPos > start && Peek() == L'.')) ++m_nPos;
    if (!IsLetter(Peek())) {
      if (m_nPos == start) return nullptr;
      auto number = std::make_unique<CalculatorNode>(NodeKind::Number);
      number->value = ParseLeadingNumber(m_text.substr(start, m_nPos - start));
      return number;
    }
    while (IsLetter(Peek()) || IsDigit(Peek())) ++m_nPos;
    const std::wstring_view name = m_text.substr(start, m_nPos - start);
    if (const FunctionName* function = FindFunction(name)) {
      NodePtr argument = Nested(&Parser::ParsePrimary);
      return argument ? MakeNode(function->kind, std::move(argument), nullptr) : nullptr;
    }
    if (!m_pVariables || m_pVariables->find(name) == m_pVariables->end()) return nullptr;
    auto variable = std::make_unique<CalculatorNode>(NodeKind::Variable);
    variable->name = name;
    return variable;
  }

  // Parses one more nested level, or fails where it would begin once
  // CALC_MAX_NESTING levels are open.
  NodePtr Nested(Level level) {
    if (m_nDepth == CALC_MAX_NESTING) return nullptr;
    ++m_nDepth;
    NodePtr n = (this->*level)();
    --m_nDepth;
    return n;
  }

  void SkipSpaces() {
    while (Peek() == L' ') ++m_nPos;
  }

  std::wstring_view m_text;
  const CalculatorVariables* m_pVariables;
  std::size_t m_nPos = 0;
  int m_nDepth = 0;
};

// Walks the tree with an explicit stack, since long operator chains make
// trees deeper than the call stack could follow. Left operands go first.
class Evaluator {
 public:
  explicit Evaluator(const CalculatorVariables* pVariables) : m_pVariables(pVariables) {}

  double Run(const CalculatorNode& root) {
    std::vector<std::pair<const CalculatorNode*, bool>> todo{{&root, false}};  // node, operands done
    std::vector<double> values;
    while (!todo.empty()) {
      const auto [node, operandsDone] = todo.back();
      todo.pop_back();
      if (!operandsDone) {
        todo.emplace_back(node, true);
        if (node->right) todo.emplace_back(node->right.get(), false);
        if (node->left) todo.emplace_back(node->left.get(), false);
        continue;
      }
      const double right = node->right ? Pop(values) : 0.0;
      const double left = node->left ? Pop(values) : 0.0;
      values.push_back(Compute(*node, left, right));
    }
    return values.back();
  }

  int ErrorCode() const { return m_nError; }

 private:
  static double Pop(std::vector<double>& values) {
    const double v = values.back();
    values.pop_back();
    return v;
  }

  double Fail(int code) {
    m_nError = code;
    return 0.0;
  }

  double Compute(const CalculatorNode& n, double left, double right) {
    switch (n.kind) {
      case NodeKind::Not: return right == 0.0 ? 1.0 : 0.0;
      case NodeKind::Multiply: return left * right;
      case NodeKind::Add: return left + right;
      case NodeKind::Subtract: return left - right;
      case NodeKind::Divide:
        if (right == 0.0) {
          m_nError = CALC_DIVISION_BY_ZERO;
          return left / -0.001;
        }
        return left / right;
      case NodeKind::Less: return left < right ? 1.0 : 0.0;
      case NodeKind::Greater: return left > right ? 1.0 : 0.0;
      case NodeKind::Number: return n.value;
      case NodeKind::Power: return std::pow(left, right);
      case NodeKind::Variable: {
        if (!m_pVariables) return Fail(CALC_UNKNOWN_VARIABLE);
        const auto it = m_pVariables->find(n.name);
        if (it == m_pVariables->end() || !it->second) return Fail(CALC_UNKNOWN_VARIABLE);
        return it->second->GetValue();
      }
      case NodeKind::Absolute: return std::fabs(left);
      case NodeKind::Sin: return std::sin(left * kRadiansPerDegree);
      case NodeKind::Cos: return std::cos(left * kRadiansPerDegree);
      case NodeKind::Exp: return std::exp(left);
      case NodeKind::Sqrt: return left < 0.0 ? Fail(CALC_DOMAIN_ERROR) : std::sqrt(left);
      case NodeKind::Log: return left <= 0.0 ? Fail(CALC_DOMAIN_ERROR) : std::log(left);
      case NodeKind::Tan: return std::tan(left * kRadiansPerDegree);
      case NodeKind::Ctg: return 1.0 / std::tan(left * kRadiansPerDegree);
      // The inverse functions take a ratio and give degrees, matching the forward ones.
      case NodeKind::Asin:
        return std::fabs(left) > 1.0 ? Fail(CALC_DOMAIN_ERROR) : std::asin(left) / kRadiansPerDegree;
      case NodeKind::Acos:
        return std::fabs(left) > 1.0 ? Fail(CALC_DOMAIN_ERROR) : std::acos(left) / kRadiansPerDegree;
      case NodeKind::Atan: return std::atan(left) / kRadiansPerDegree;
    }
    return 0.0;
  }

  const CalculatorVariables* m_pVariables;
  int m_nError = CALC_OK;
};

}  // namespace

Calculator::Calculator() = default;

Calculator::Calculator(const CalculatorVariables* pVariables) : m_pVariables(pVariables) {}

Calculator::~Calculator() = default;

int Calculator::SetExpression(std::wstring_view text) {
  m_strExpression.assign(text);
  m_strExpression.append(2, L'\0');
  return Parse();
}

int Calculator::Parse() {
  m_pTree.reset();
  Parser parser(m_strExpression, m_pVariables);
  NodePtr tree = parser.ParseSum();
  if (!tree || parser.Peek() != L'\0') return static_cast<int>(parser.Position());
  m_pTree = std::move(tree);
  return CALC_PARSED;
}

int Calculator::Evaluate(double& value) const {
  if (!m_pTree) return CALC_NO_EXPRESSION;
  Evaluator evaluator(m_pVariables);
  value = evaluator.Run(*m_pTree);
  return evaluator.ErrorCode();
}

bool Calculator::Serialize(Archive& archive) {
  if (archive.IsStoring()) {
    archive.WriteString(m_strExpression);
    return true;
  }
  std::optional<std::wstring> text = archive.ReadString();
  // An empty text is what a calculator stores before any expression was set.
  if (!text || !(text->empty() || text->ends_with(std::wstring_view(L"\0\0", 2)))) return false;
  m_strExpression = std::move(*text);
  Parse();
  return true;
}

}  // namespace qor::math
