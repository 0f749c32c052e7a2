#pragma once
// The file layer's and staging's own reasons, which they still give as English
// text ("PATH: changed while it was being opened", "read failed: ..."), in the
// user's language. (The readings' outcomes and the job's details are ids,
// worded from their tables: extended/outcome_text.h, job/messages.h.)

#include <string>
#include <string_view>

#include "job/language.h"

namespace kelvo {

// `english` in `language`. A text of the form "PATH: reason" keeps its path
// and has its reason translated. What the table does not know (the system's
// own reasons, a path, a statement word) stays as it is.
std::string Localized(Language language, std::string_view english);

}  // namespace kelvo
