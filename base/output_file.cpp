// The portable half of the file layer: what every output goes through, built
// on the platform's OutputFile and InputFile.
#include <string>
#include <vector>

#include "base/file_io.h"

namespace kelvo {

// An output that could not be made: the reason, and nothing of it left behind.
bool OutputFile::Fail(FileProblem problem, std::error_code error, std::filesystem::path link) {
  error_ = {target_, problem, error, std::move(link)};
  Abandon();
  return false;
}

bool ReplaceFileContents(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& produce,
                         FileFailure* error) {
  OutputFile file;
  const auto fail = [&](const FileFailure& failure) {
    if (error) *error = failure;
    return false;
  };
  if (!file.Open(path)) return fail(file.Error());
  try {
    produce([&file](std::string_view bytes) { file.Write(bytes.data(), bytes.size()); });
  } catch (const FileError& e) {
    return fail(e.failure());  // the destructor drops the temporary file
  }
  if (!file.Commit()) return fail(file.Error());
  return true;
}

bool CopyInto(InputFile& from, OutputFile& to, FileFailure* error) {
  try {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (std::size_t n; (n = from.Read(buffer.data(), buffer.size())) > 0;) to.Write(buffer.data(), n);
    return true;
  } catch (const FileError& e) {
    if (error) *error = e.failure();
    to.Abandon();
    return false;
  }
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, std::uint64_t tag, std::size_t maxName) {
  using Char = std::filesystem::path::value_type;
  using String = std::filesystem::path::string_type;
  constexpr char kHex[] = "0123456789abcdef";
  String suffix{Char('.')};
  for (int shift = 44; shift >= 0; shift -= 4) suffix += Char(kHex[(tag >> shift) & 0xF]);
  for (char c : std::string_view(".tmp")) suffix += Char(c);
  String name = target.filename().native();
  const std::size_t room = maxName > suffix.size() + 1 ? maxName - suffix.size() - 1 : 0;
  if (name.size() > room) {
    std::size_t cut = room;
    if constexpr (sizeof(Char) == 1) {
      // Back to the start of a UTF-8 character.
      while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    } else {
      // Never between the two halves of a surrogate pair.
      const auto unit = cut > 0 ? static_cast<std::uint32_t>(name[cut - 1]) : 0;
      if (unit >= 0xD800 && unit <= 0xDBFF) --cut;
    }
    name.resize(cut);
  }
  return target.parent_path() / (Char('.') + name + suffix);
}

namespace {

bool IsStandardOutput(const std::filesystem::path& p) { return p == "-"; }

// Two names for one file: the same file on the disk, or, for names at which
// nothing is yet, the same name in the same folder (reached through a link
// or a bind mount too), or the same name once links, "." and ".." are resolved.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec1, ec2;
  const bool aExists = std::filesystem::exists(a, ec1), bExists = std::filesystem::exists(b, ec2);
  if (aExists || bExists) return SameFile(a, b);
  if (SameFolderEntry(a, b)) return true;
  const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec1), ec1);
  const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec2), ec2);
  return !ec1 && !ec2 && ca == cb;
}

}  // namespace

FileClash CheckDistinctFiles(const std::filesystem::path& input, const std::filesystem::path& output,
                             const std::filesystem::path& preview, bool reportOnStandardOutput) {
  const bool outputToStdout = IsStandardOutput(output), previewToStdout = IsStandardOutput(preview);
  if (outputToStdout + previewToStdout + reportOnStandardOutput > 1) {
    return FileClash::kSeveralOnStandardOutput;
  }
  if (SameRunFile(input, output)) return FileClash::kOutputIsInput;
  if (SameRunFile(input, preview)) return FileClash::kPreviewIsInput;
  if (SameRunFile(output, preview)) return FileClash::kPreviewIsOutput;
  return FileClash::kNone;
}

bool SameRunFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  return !a.empty() && !b.empty() && !IsStandardOutput(a) && !IsStandardOutput(b) && !IsDeviceOrPipe(a) &&
         !IsDeviceOrPipe(b) && SameName(a, b);
}

}  // namespace kelvo
