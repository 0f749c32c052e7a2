// kelvo-convert: command-line front end of the conversion.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/convert_cli.h"
#include "cli/standard_streams.h"

#ifdef _WIN32
#include "base/display_text.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(kelvo::Utf8FromWide(argv[i]));
  const kelvo::cli::Language language = kelvo::cli::UserLanguage();
  return kelvo::cli::FinishStandardStreams(kelvo::cli::RunConvert(args, stdout, stderr, language), stdout, stderr,
                                           language);
}
#else
#include <libintl.h>

#include <clocale>
#include <csignal>

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) is a failed write with its reason ("File
  // too large"), not a silent end: the temporary file goes, the output stays.
  std::signal(SIGXFSZ, SIG_IGN);
  const kelvo::cli::Language language = kelvo::cli::UserLanguage();
  // The system's reasons (strerror) in the language of our own texts, in
  // UTF-8 as all our text; only the messages' category, so that nothing else
  // (numbers, character classes) follows the locale.
  if (language == kelvo::cli::Language::kJapanese && std::setlocale(LC_MESSAGES, "")) {
    bind_textdomain_codeset("libc", "UTF-8");
  }
  return kelvo::cli::FinishStandardStreams(
      kelvo::cli::RunConvert(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr, language), stdout,
      stderr, language);
}
#endif
