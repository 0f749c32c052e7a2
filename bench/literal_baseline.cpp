// The conversion written the straightforward way, word for word: a wide
// string per line, search-and-replace passes, the arguments split into wide
// strings, wcstod/wcstol, swprintf("%.6f") and wide text output. It is the
// yardstick for kelvo-convert's speed and must write the same bytes.
//
//   kelvo-convert-literal INPUT.apt OUTPUT.path
#include <cmath>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

struct Point {
  int feedMove;
  double x, y, z, a, b, c, feed;
};

struct Operation {
  int op_id = 1, ToolNumber = 1, op_num = 1, opType = 0;
  std::wstring ToolName, WCSName;
  int SpindleSpeed = 0, HeadNumber = 0;
  std::wstring ToolpathGroupName;
  std::vector<Point> points;
};

// Reads one line the way a buffered text-mode reader does: fgets chunks,
// widened character by character.
bool ReadLine(std::FILE* f, std::wstring& line, bool& sawEnd) {
  line.clear();
  if (sawEnd) return false;
  char buf[4096];
  bool any = false;
  while (std::fgets(buf, sizeof buf, f)) {
    std::size_t n = std::strlen(buf);
    if (const void* z = std::memchr(buf, 0x1A, n)) {  // Ctrl-Z ends the file
      n = static_cast<std::size_t>(static_cast<const char*>(z) - buf);
      sawEnd = true;
    }
    any = any || n > 0;
    const bool complete = !sawEnd && n > 0 && buf[n - 1] == '\n';
    for (std::size_t i = 0; i < (complete ? n - 1 : n); ++i) line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(buf[i])));
    if (complete) {
      if (!line.empty() && line.back() == L'\r') line.pop_back();
      return true;
    }
    if (sawEnd) break;
  }
  return any;
}

void Replace(std::wstring& s, const std::wstring& from, const std::wstring& to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::wstring::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

std::wstring Trim(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::iswspace(s[b])) ++b;
  while (e > b && std::iswspace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

int SplitArguments(std::wstring text, std::vector<std::wstring>& out) {
  out.clear();
  if (text.empty()) return 0;
  text += L",";
  std::size_t comma;
  while ((comma = text.find(L',')) != std::wstring::npos) {
    out.push_back(text.substr(0, comma));
    text = text.substr(comma + 1);
  }
  return static_cast<int>(out.size());
}

int ToInt(const std::wstring& s) {
  const long v = std::wcstol(s.c_str(), nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
double ToReal(const std::wstring& s) { return std::wcstod(s.c_str(), nullptr); }

void Angles(double i, double j, double k, double& a, double& b, double& c) {
  if (k >= 1.0 || std::fabs(k - 1.0) < 1e-6) {
    a = 0; c = 0;
    b = std::fabs(k - 1.0) < 1e-6 ? 0 : 180;
    return;
  }
  const double r = std::sqrt(i * i + j * j);
  a = r < 1e-6 ? 0 : std::acos(i / r) * 57.29577951308232;
  if (j < 0 && std::fabs(j) >= 1e-6) a = a * -1;
  if (std::fabs(k) < 1e-6) {
    b = 90;
  } else {
    b = std::atan(r / std::fabs(k)) * 57.29577951308232;
    if (k < 0) b = 180 - b;
  }
  c = a * -1;
}

bool Has(const std::wstring& s, const wchar_t* w) { return s.find(w) != std::wstring::npos; }

void ReadApt(std::FILE* f, Operation& op) {
  bool metric = true, rapid = false;
  double scale = 1.0, feed = 200.0, axis[3] = {0, 0, 1};
  std::vector<std::wstring> args;
  std::wstring line;
  bool sawEnd = false;
  while (ReadLine(f, line, sawEnd)) {
    Replace(line, L"\t", L" ");
    Replace(line, L"  ", L" ");
    std::size_t lead = 0;
    while (lead < line.size() && std::iswspace(line[lead])) ++lead;
    line = line.substr(lead);
    if (line.compare(0, 2, L"$$") == 0) continue;
    if (line.compare(0, 4, L"GOTO") == 0 && Has(line, L"PT")) line = line.substr(0, line.find(L"PT"));
    args.clear();
    const std::size_t slash = line.find(L'/');
    if (slash != std::wstring::npos) {
      SplitArguments(line.substr(slash + 1), args);
      for (auto& a : args) a = Trim(a);
    }
    if (Has(line, L"UNITS") && Has(line, L"INCH")) { metric = false; scale = 25.4; }
    if (Has(line, L"LOADTL")) {
      if (args.empty()) continue;
      op.ToolNumber = ToInt(args[0]);
    }
    if (Has(line, L"SPINDL")) {
      if (Has(line, L"ON") || Has(line, L"OFF") || args.empty()) continue;
      int speed = 0;
      for (const auto& a : args) { speed = ToInt(a); if (speed > 0) break; }
      op.SpindleSpeed = speed;
    }
    if (Has(line, L"FEDRAT")) {
      if (args.empty()) continue;
      double v = 0;
      for (const auto& a : args) { v = ToReal(a); if (std::fabs(v) >= 1e-6) break; }
      const double factor = Has(line, L"IPM") ? 0.42333 : Has(line, L"MMPM") ? 0.01666 : metric ? 0.01666 : 0.42333;
      feed = v * factor;
    }
    if (Has(line, L"RAPID")) rapid = true;
    if (Has(line, L"GOTO")) {
      if (args.empty()) continue;
      for (int n = 0; n < 6; ++n) args.push_back(L"0");
      Point p;
      p.feedMove = rapid ? 0 : 1;
      rapid = false;
      p.x = ToReal(args[0]) * scale;
      p.y = ToReal(args[1]) * scale;
      p.z = ToReal(args[2]) * scale;
      double i = ToReal(args[3]), j = ToReal(args[4]), k = ToReal(args[5]);
      if (i == 0.0 && j == 0.0 && k == 0.0) { i = axis[0]; j = axis[1]; k = axis[2]; }
      axis[0] = i; axis[1] = j; axis[2] = k;
      Angles(i, j, k, p.a, p.b, p.c);
      p.feed = feed;
      op.points.push_back(p);
    }
  }
}

void WriteLine(std::FILE* f, const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size() + 2);
  for (wchar_t ch : text) bytes.push_back(static_cast<char>(ch));
  bytes += "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), f);
}

std::wstring Format(const wchar_t* fmt, ...) {
  wchar_t buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vswprintf(buf, 2048, fmt, ap);
  va_end(ap);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvo-convert-literal INPUT.apt OUTPUT.path\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 1;
  Operation op;
  ReadApt(in, op);
  std::fclose(in);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  WriteLine(out, L"!StartHeader!");
  WriteLine(out, Format(L"op_id:%d", op.op_id));
  WriteLine(out, Format(L"ToolNumber:%d", op.ToolNumber));
  WriteLine(out, Format(L"op_num:%d", op.op_num));
  WriteLine(out, Format(L"opType:%d", op.opType));
  WriteLine(out, Format(L"ToolName:%ls", op.ToolName.c_str()));
  WriteLine(out, Format(L"WCSName:%ls", op.WCSName.c_str()));
  WriteLine(out, Format(L"SpindleSpeed:%d", op.SpindleSpeed));
  WriteLine(out, Format(L"HeadNumber:%d", op.HeadNumber));
  WriteLine(out, Format(L"ToolpathGroupName:%ls", op.ToolpathGroupName.c_str()));
  WriteLine(out, L"!EndHeader!");
  for (const Point& p : op.points) {
    std::wstring text = Format(L"%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f", p.x, p.y, p.z, p.a, p.b, p.c, p.feed);
    text.insert(0, p.feedMove ? L"L:" : L"R:");
    WriteLine(out, text);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
