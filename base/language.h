#pragma once
// The languages Kelvo speaks to its users.

namespace kelvo {

enum class Language { kEnglish, kJapanese };

}  // namespace kelvo
