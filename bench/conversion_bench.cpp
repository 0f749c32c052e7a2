// The inner pieces of the conversion, each on its own, so each can be tuned.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "conversion/apt_reader.h"
#include "base/number_text.h"
#include "conversion/path_writer.h"
#include "conversion/tool_angles.h"

namespace {

std::vector<double> Coordinates() {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> d(-300.0, 300.0);
  std::vector<double> v(4096);
  for (double& x : v) x = d(rng);
  return v;
}

std::vector<std::string> CoordinateTexts() {
  std::vector<std::string> texts;
  char buf[64];
  for (double v : Coordinates()) {
    std::snprintf(buf, sizeof buf, "%.6f", v);
    texts.emplace_back(buf);
  }
  return texts;
}

void ParseRealFromChars(benchmark::State& state) {
  const auto texts = CoordinateTexts();
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kelvo::ParseReal(texts[n++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseRealFromChars);

void ParseRealStrtod(benchmark::State& state) {
  const auto texts = CoordinateTexts();
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(texts[n++ & 4095].c_str(), nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseRealStrtod);

void FormatFixed6Own(benchmark::State& state) {
  const auto values = Coordinates();
  char buf[kelvo::kFixed6MaxChars];
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kelvo::FormatFixed6(values[n++ & 4095], buf));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatFixed6Own);

void FormatFixed6ToChars(benchmark::State& state) {
  const auto values = Coordinates();
  char buf[kelvo::kFixed6MaxChars];
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, values[n++ & 4095], std::chars_format::fixed, 6).ptr);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatFixed6ToChars);

void FormatFixed6Snprintf(benchmark::State& state) {
  const auto values = Coordinates();
  char buf[kelvo::kFixed6MaxChars];
  std::size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.6f", values[n++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatFixed6Snprintf);

void ToolAngles(benchmark::State& state) {
  const auto values = Coordinates();
  std::size_t n = 0;
  for (auto _ : state) {
    const double i = values[n & 4095] / 600.0, j = values[(n + 1) & 4095] / 600.0;
    ++n;
    benchmark::DoNotOptimize(kelvo::ComputeToolAngles(i, j, 0.9));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ToolAngles);

void GotoLine(benchmark::State& state) {
  kelvo::ToolpathOperation op;
  kelvo::AptReader reader(op);
  // A new tool axis on every line, as in 5-axis finishing.
  const std::string lines[] = {"GOTO/-109.878728,-90.000000,19.581332,-0.145311,-0.109191,0.983342",
                               "GOTO/-109.384346,-89.962517,19.722805,-0.139842,-0.110004,0.984044"};
  std::size_t n = 0;
  for (auto _ : state) {
    const std::string& line = lines[n++ & 1];
    reader.ProcessLine(line);
    if (op.points.size() >= kelvo::PointList::kBlockSize * 16) {
      state.PauseTiming();
      op.points = kelvo::PointList();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(lines[0].size() + 2));
}
BENCHMARK(GotoLine);

// The motion check's look at the same lines: whether each is a plain GOTO
// line, its numbers not made.
void CheckedGotoLine(benchmark::State& state) {
  kelvo::ToolpathOperation op;
  kelvo::AptReader reader(op);
  std::vector<std::string> lines;
  const auto v = Coordinates();
  char buf[160];
  for (std::size_t n = 0; n < 4096; ++n) {
    std::snprintf(buf, sizeof buf, "GOTO/%.6f,%.6f,%.6f,%.6f,%.6f,%.6f", v[n], v[(n + 1) & 4095], v[(n + 2) & 4095],
                  v[(n + 3) & 4095] / 300, v[(n + 4) & 4095] / 300, v[(n + 5) & 4095] / 300);
    lines.emplace_back(buf);
  }
  std::size_t n = 0;
  bool plain = false;
  for (auto _ : state) {
    reader.ProcessLine(lines[n++ & 4095], false, plain);
    benchmark::DoNotOptimize(plain);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CheckedGotoLine);

void PointLine(benchmark::State& state) {
  const kelvo::ToolpathPoint p{1, -109.878728, -90.0, 19.581332, -143.08, 10.54, 143.08, 23.3240};
  char buf[kelvo::kMaxPointLine];
  for (auto _ : state) benchmark::DoNotOptimize(kelvo::FormatPointLine(p, buf));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointLine);

}  // namespace
