#include "qor/mfc/file_filter.h"

#include <algorithm>

namespace qor::mfc {

std::wstring FilterToRecordForm(std::wstring_view filter) {
  std::wstring form(filter);
  std::replace(form.begin(), form.end(), L'|', L'\0');
  if (form.empty() || form.back() != L'\0') form += L'\0';
  if (form.size() < 2 || form[form.size() - 2] != L'\0') form += L'\0';
  return form;
}

}  // namespace qor::mfc
