#pragma once
// The system's reason for a failure, in words, in the user's interface
// language ("The system cannot find the file specified.").

#include <string>
#include <system_error>

namespace win {

// System error codes are worded by the system itself; a portable code
// (std::errc) by the system's wording of the matching Win32 error where
// there is one, else by the C++ library. Empty for no error.
std::wstring SystemErrorText(std::error_code error);

}  // namespace win
