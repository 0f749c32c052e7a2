#pragma once
// What a run printed must reach its reader: a full disk or a closed pipe
// behind stdout or stderr is a failure of the run, not a silent loss.

#include <cstdio>

#include "cli/console.h"

namespace kelvo::cli {

// The exit status once `out` and `err` are flushed: `code` when every write
// reached them, else 1 with the reason on `err` where that can still go, in
// `language`.
int FinishStandardStreams(int code, std::FILE* out, std::FILE* err, Language language);

}  // namespace kelvo::cli
