#include <windows.h>

#include "qor/util/ui_language.h"

namespace qor::util {

bool IsJapaneseUILanguage() { return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE; }

}  // namespace qor::util
