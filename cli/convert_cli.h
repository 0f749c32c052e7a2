#pragma once
// kelvo-convert: the conversion run for scripts and terminals.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.h"

namespace kelvo::cli {

// Runs the command with its arguments (UTF-8, without the program name);
// messages go to `err`, help and version text to `out`, in `language`
// (WriteText). Returns the exit code: 0 converted, 1 conversion failed,
// 2 usage error.
int RunConvert(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, Language language);

}  // namespace kelvo::cli
