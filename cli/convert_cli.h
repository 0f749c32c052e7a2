#pragma once
// kelvo-convert: the conversion job for scripts and terminals.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/exit_status.h"

namespace kelvo::cli {

// Runs the command with its arguments (UTF-8, without the program name);
// messages go to `err`, help, version and report text to `out`, in
// `language` (WriteText). Returns the exit status (ExitStatus).
int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, Language language);

}  // namespace kelvo::cli
