// Writes a deterministic synthetic 5-axis APT file: the kind of output a CAM
// system gives for a long finishing job, with passes of feed moves between
// rapid retracts, feed changes, comments and tool changes. CR LF line ends.
//
//   generate-apt [--varied] POINTS [SEED] > job.apt
//
// --varied mixes the passes of a whole job, as several CAM systems write
// them: 5-axis finishing (the tool axis changes at every point), 3+2 passes
// on a fixed tilted axis, 3-axis pockets (three values, four decimals, the
// axis kept), drilling-like plunges with a repeated 0,0,1 axis and whole
// numbers, a spaced form ("GOTO / x, y, z"), with feeds, comments, PPRINT,
// coolant and cutter compensation lines between them (no arcs or cycles).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

struct Generator {
  std::FILE* out;
  std::mt19937_64 rng;
  std::uniform_real_distribution<double> unit{0.0, 1.0};
  long long points, written = 0, pass = 0;
  int tool = 1;
  double phase;

  Generator(std::FILE* o, unsigned seed, long long n) : out(o), rng(seed), points(n) { phase = unit(rng) * 6.283185307179586; }

  double Random() { return unit(rng); }
  bool More() const { return written < points; }

  void Feed(int base, int spread) { std::fprintf(out, "FEDRAT/%d,MMPM\r\n", base + static_cast<int>(Random() * spread)); }

  void Retract(double x, double y) {
    std::fprintf(out, "RAPID\r\nGOTO/%.6f,%.6f,60.000000,0.000000,0.000000,1.000000\r\n", x, y);
    ++written;
  }

  void ChangeTool() {
    tool = tool % 12 + 1;
    std::fprintf(out, "SPINDL/OFF\r\n$$ tool change\r\nLOADTL/%d\r\nSPINDL/%d,RPM,CLW\r\n", tool, 12000 + tool * 500);
  }

  // A pass of feed moves whose tool axis leans with the surface slope,
  // normalised as CAM systems write it.
  void FivePass(double y0) {
    const long long length = 200 + static_cast<long long>(Random() * 1800);
    std::fprintf(out, "$$ pass %lld\r\n", pass);
    Retract(-110.0, y0);
    Feed(800, 1200);
    for (long long n = 0; n < length && More(); ++n, ++written) {
      const double t = static_cast<double>(n) / static_cast<double>(length);
      const double x = -110.0 + 220.0 * t;
      const double y = y0 + 2.5 * std::sin(t * 12.0 + phase);
      const double z = 20.0 * std::sin(t * 3.14159) + 0.8 * std::cos(y * 0.05) + Random() * 1e-3;
      double i = -0.15 * std::cos(t * 3.14159) + 0.02 * Random(), j = 0.11 * std::sin(t * 9.0 + phase), k = 1.0;
      const double len = std::sqrt(i * i + j * j + k * k);
      i /= len; j /= len; k /= len;
      std::fprintf(out, "GOTO/%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\r\n", x, y, z, i, j, k);
      if (n > 0 && n % 400 == 0) Feed(600, 1400);
    }
    Retract(110.0, y0);
  }

  // A 3+2 pass: the axis tilted once for the whole pass, written on every point.
  void TiltedPass(double y0) {
    const long long length = 100 + static_cast<long long>(Random() * 900);
    const double tilt = 0.2 + Random() * 0.6, turn = Random() * 6.283185307179586;
    const double i = std::sin(tilt) * std::cos(turn), j = std::sin(tilt) * std::sin(turn), k = std::cos(tilt);
    std::fprintf(out, "$$ 3+2 pass %lld\r\nPPRINT/INDEX TABLE\r\nCOOLNT/MIST\r\n", pass);
    Retract(-80.0, y0);
    Feed(1000, 2000);
    for (long long n = 0; n < length && More(); ++n, ++written) {
      const double t = static_cast<double>(n) / static_cast<double>(length);
      std::fprintf(out, "GOTO/%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\r\n", -80.0 + 160.0 * t, y0 + 4.0 * std::sin(t * 20.0),
                   5.0 + 3.0 * std::cos(t * 7.0 + phase), i, j, k);
      if (n > 0 && n % 150 == 0) Feed(900, 1500);
    }
    std::fprintf(out, "COOLNT/OFF\r\n");
    Retract(80.0, y0);
  }

  // A 3-axis pocket: three values with four decimals, the axis kept from before;
  // every other pocket in the spaced form some systems write.
  void PocketPass(double y0) {
    const long long length = 300 + static_cast<long long>(Random() * 2000);
    const bool spaced = pass % 2 == 0;
    std::fprintf(out, "$$ pocket %lld\r\nCUTCOM/LEFT\r\n", pass);
    Retract(-60.0, y0);
    std::fprintf(out, "GOTO/-60.0000,%.4f,5.0000,0.000000,0.000000,1.000000\r\n", y0);
    ++written;
    Feed(1500, 2500);
    const double depth = -2.0 - Random() * 8.0;
    for (long long n = 0; n < length && More(); ++n, ++written) {
      const double t = static_cast<double>(n) / static_cast<double>(length);
      const double x = -60.0 + 120.0 * std::fabs(std::sin(t * 25.0)), y = y0 + 30.0 * t;
      std::fprintf(out, spaced ? "GOTO / %.4f, %.4f, %.4f\r\n" : "GOTO/%.4f,%.4f,%.4f\r\n", x, y, depth);
      if (n > 0 && n % 90 == 0) Feed(1200, 2000);
    }
    std::fprintf(out, "CUTCOM/OFF\r\n");
    Retract(60.0, y0 + 30.0);
  }

  // Plunges on a grid, whole millimetres, the axis along Z written out.
  void PlungePass(double y0) {
    const int holes = 20 + static_cast<int>(Random() * 80);
    std::fprintf(out, "$$ plunge %lld\r\n", pass);
    Feed(200, 300);
    for (int h = 0; h < holes && More(); ++h) {
      const int x = -100 + 10 * (h % 20), y = static_cast<int>(y0) + 10 * (h / 20);
      std::fprintf(out, "RAPID\r\nGOTO/%d,%d,10,0,0,1\r\nGOTO/%d,%d,-%d,0,0,1\r\nGOTO/%d,%d,10,0,0,1\r\n", x, y, x, y,
                   5 + h % 7, x, y);
      written += 3;
    }
  }

  void Run(bool varied, unsigned seed) {
    std::fprintf(out, "$$ generated finishing job, seed %u\r\nPARTNO/SYNTHETIC BLADE %lld\r\nMACHIN/MILL,5\r\n", seed, points);
    std::fprintf(out, "UNITS/MM\r\nLOADTL/1,LENGTH,120.0\r\nSPINDL/18000,RPM,CLW\r\nFEDRAT/1500,MMPM\r\n");
    while (More()) {
      ++pass;
      const double y0 = -90.0 + std::fmod(static_cast<double>(pass) * 0.35, 180.0);
      switch (varied ? pass % 5 : 0) {
        case 0: FivePass(y0); break;
        case 1: TiltedPass(y0); break;
        case 2: PocketPass(y0); break;
        case 3: FivePass(y0); break;
        default: PlungePass(y0); break;
      }
      if (pass % 300 == 0) ChangeTool();
    }
    std::fprintf(out, "SPINDL/OFF\r\nFINI\r\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool varied = argc > 1 && std::strcmp(argv[1], "--varied") == 0;
  if (varied) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: generate-apt [--varied] POINTS [SEED]\n");
    return 2;
  }
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  Generator generator(stdout, seed, std::atoll(argv[1]));
  generator.Run(varied, seed);
  return std::ferror(stdout) ? 1 : 0;
}
