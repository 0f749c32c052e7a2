#pragma once
// The languages the front ends speak to their users.

namespace kelvo {

enum class Language { kEnglish, kJapanese };

}  // namespace kelvo
