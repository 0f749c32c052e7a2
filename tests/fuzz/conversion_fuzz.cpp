// Fuzzes the whole conversion of an APT text: reading line by line and in
// small blocks side by side must give the same toolpath, and formatting it
// must stay within the line bound and write what the C library would.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "conversion/apt_reader.h"
#include "base/code_page.h"
#include "base/file_io.h"
#include "conversion/path_writer.h"
#include "conversion/text_reader.h"

namespace {

std::filesystem::path ScratchFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kelvo-fuzz-" + std::to_string(getpid()) + ".apt");
  return path;
}

kelvo::ToolpathOperation Read(unsigned threads, std::size_t blockBytes, const kelvo::LeadByteTable* table) {
  kelvo::InputFile file;
  if (!file.Open(ScratchFile())) std::abort();
  kelvo::TextReader reader(file, table);
  kelvo::ToolpathOperation op;
  StartOperation(op);
  kelvo::ReadAptFile(reader, op, threads, blockBytes);
  return op;
}

std::array<std::uint64_t, 8> Bits(const kelvo::ToolpathPoint& p) {
  std::array<std::uint64_t, 8> b{static_cast<std::uint64_t>(p.feedMove)};
  const double fields[] = {p.x, p.y, p.z, p.a, p.b, p.c, p.feed};
  std::memcpy(&b[1], fields, sizeof fields);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::FILE* f = std::fopen(ScratchFile().c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // The first byte picks a code page and a block size, so both paths get exercised.
  const bool cp932 = size > 0 && (data[0] & 1);
  kelvo::LeadByteTable table;
  for (int c = 0x81; c <= 0x9F; ++c) table.lead[c] = true;
  for (int c = 0xE0; c <= 0xFC; ++c) table.lead[c] = true;
  const kelvo::LeadByteTable* t = cp932 ? &table : nullptr;
  // Tiny blocks find boundary faults; most inputs take larger ones, since every
  // batch of blocks starts threads.
  const std::size_t blockBytes = size == 0 ? 1 : (data[0] & 6) == 0 ? 1 + data[0] % 32 : 64 + 8 * std::size_t{data[0]};

  const kelvo::ToolpathOperation lines = Read(1, blockBytes, t);
  const kelvo::ToolpathOperation blocks = Read(3, blockBytes, t);
  if (lines.ToolNumber != blocks.ToolNumber || lines.SpindleSpeed != blocks.SpindleSpeed ||
      lines.points.size() != blocks.points.size()) {
    std::abort();
  }
  for (std::size_t n = 0; n < lines.points.size(); ++n) {
    if (Bits(lines.points[n]) != Bits(blocks.points[n])) std::abort();
  }

  std::string text;
  kelvo::FormatPathFile(lines, [&text](std::string_view piece) { text.append(piece); }, 256, 2);
  char line[kelvo::kMaxPointLine];
  for (std::size_t n = 0; n < lines.points.size(); ++n) {
    const kelvo::ToolpathPoint& p = lines.points[n];
    const char* end = kelvo::FormatPointLine(p, line);
    if (static_cast<std::size_t>(end - line) > kelvo::kMaxPointLine) std::abort();
    char expected[8 * 400];
    std::snprintf(expected, sizeof expected, "%s%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\r\n", p.feedMove ? "L:" : "R:", p.x,
                  p.y, p.z, p.a, p.b, p.c, p.feed);
    if (std::string_view(line, static_cast<std::size_t>(end - line)) != expected) std::abort();
  }
  return 0;
}
