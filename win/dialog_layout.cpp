#include "win/dialog_layout.h"

#include "win/resources.h"

namespace win {
namespace {

constexpr const wchar_t* kLayoutResourceType = L"DLGLAYOUT";
constexpr std::uint16_t kLayoutVersion = 0;
constexpr size_t kWordsPerRule = 5;

std::uint16_t WordAt(std::span<const std::uint8_t> bytes, size_t index) {
  return static_cast<std::uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

}  // namespace

std::optional<std::vector<LayoutRule>> ParseDialogLayout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
  const size_t words = bytes.size() / 2;
  if (WordAt(bytes, 0) != kLayoutVersion || (words - 1) % kWordsPerRule != 0) return std::nullopt;
  std::vector<LayoutRule> rules;
  for (size_t w = 1; w < words; w += kWordsPerRule) {
    int percent[4];
    for (size_t i = 0; i < 4; ++i) {
      percent[i] = WordAt(bytes, w + 1 + i);
      if (percent[i] > 100) return std::nullopt;
    }
    rules.push_back({WordAt(bytes, w), percent[0], percent[1], percent[2], percent[3]});
  }
  return rules;
}

RECT LayoutRect(const RECT& base, const LayoutRule& rule, int dx, int dy) {
  const int moveX = dx * rule.moveX / 100;
  const int moveY = dy * rule.moveY / 100;
  return RECT{base.left + moveX, base.top + moveY, base.right + moveX + dx * rule.sizeX / 100,
              base.bottom + moveY + dy * rule.sizeY / 100};
}

bool DialogLayout::Load(HINSTANCE module, const wchar_t* templateName) {
  m_rules.clear();
  m_controls.clear();
  m_bCaptured = false;
  HRSRC found = FindLocalizedResource(module, templateName, kLayoutResourceType);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return false;
  auto rules = ParseDialogLayout({static_cast<const std::uint8_t*>(data), ::SizeofResource(module, found)});
  if (!rules) return false;
  m_rules = std::move(*rules);
  return true;
}

void DialogLayout::Capture(HWND dialog) {
  m_controls.clear();
  RECT client{};
  ::GetClientRect(dialog, &client);
  m_baseClient = {client.right, client.bottom};
  for (const LayoutRule& rule : m_rules) {
    HWND control = ::GetDlgItem(dialog, static_cast<int>(rule.id));
    if (!control) continue;  // a rule for a control the template lacks
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    m_controls.push_back({rule, r});
  }
  m_bCaptured = true;
}

void DialogLayout::Apply(HWND dialog) const {
  if (!m_bCaptured || m_controls.empty() || ::IsIconic(dialog)) return;
  RECT client{};
  ::GetClientRect(dialog, &client);
  const int dx = client.right - m_baseClient.cx;
  const int dy = client.bottom - m_baseClient.cy;
  HDWP positions = ::BeginDeferWindowPos(static_cast<int>(m_controls.size()));
  for (const Control& control : m_controls) {
    HWND hWnd = ::GetDlgItem(dialog, static_cast<int>(control.rule.id));
    if (!hWnd || !positions) continue;
    const RECT r = LayoutRect(control.base, control.rule, dx, dy);
    positions = ::DeferWindowPos(positions, hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (positions) ::EndDeferWindowPos(positions);
}

}  // namespace win
