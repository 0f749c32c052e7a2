#pragma once
// The field rules of APT statement arguments, shared by the standard reader
// and the statement splitter of the extended reading.

#include <string_view>
#include <vector>

namespace kelvo {

// Replaces `fields` by the comma-separated fields of `text` (none for an empty
// text; an empty field between two commas and after a trailing one) and
// returns their number.
int SplitArguments(std::string_view text, std::vector<std::string_view>& fields);

// `text` without leading and trailing white space.
std::string_view Trim(std::string_view text);

}  // namespace kelvo
