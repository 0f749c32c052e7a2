#pragma once
// Runs kelvo-convert in the test's process and captures what it prints.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/convert_cli.h"

namespace kelvo::cli {

struct Outcome {
  int code;
  std::string out, err;
};

inline std::string Drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

inline Outcome RunCliIn(Language language, const std::vector<std::string>& args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = RunConvert(args, out, err, language);
  return {code, Drain(out), Drain(err)};
}

// In English, whatever the test machine's language.
inline Outcome RunCli(const std::vector<std::string>& args) { return RunCliIn(Language::kEnglish, args); }

// A path as the UTF-8 argument a user would type.
inline std::string U8(const std::filesystem::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace kelvo::cli
