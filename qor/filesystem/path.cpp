#include "qor/filesystem/path.h"

namespace qor::filesystem {

namespace {
constexpr wchar_t kSeparator = L'\\';
}  // namespace

Path& Path::RemoveTrailingSeparators() {
  while (!m_strPath.empty() && m_strPath.back() == kSeparator) m_strPath.pop_back();
  return *this;
}

Path& Path::Append(std::wstring_view component) {
  RemoveTrailingSeparators();
  m_strPath += kSeparator;
  m_strPath += component;
  return *this;
}

Path Path::Join(std::wstring_view component) const {
  Path joined(*this);
  joined.Append(component);
  return joined;
}

Path Path::AddExtension(std::wstring_view suffix) const {
  std::wstring text = m_strPath;
  text += suffix;
  return Path(std::move(text));
}

std::wstring Path::FileName() const {
  const auto separator = m_strPath.rfind(kSeparator);
  return separator == std::wstring::npos ? m_strPath : m_strPath.substr(separator + 1);
}

std::wstring Path::Stem() const {
  std::wstring name = FileName();
  const auto dot = name.rfind(L'.');
  // A leading dot names the file (".profile"); it does not start an extension.
  if (dot != std::wstring::npos && dot != 0) name.resize(dot);
  return name;
}

}  // namespace qor::filesystem
