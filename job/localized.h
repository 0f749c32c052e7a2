#pragma once
// The words the portable core writes in English, in the user's language:
// what a reading made of a statement ("not used: no GOTO after it", "passed
// over", "names a point: read as 0,0,0"; the report's vocabulary, which the
// report itself keeps in English) and the file layer's reasons ("read
// failed: ...", "changed while it was being opened"). The core keeps one
// wording, which files and tools rely on; the front ends show it through here.

#include <string>
#include <string_view>

#include "job/language.h"

namespace kelvo {

// `english` in `language`. A text of the form "PATH: reason" keeps its path
// and has its reason translated. What the table does not know (the system's
// own reasons, a path, a statement word) stays as it is.
std::string Localized(Language language, std::string_view english);

}  // namespace kelvo
