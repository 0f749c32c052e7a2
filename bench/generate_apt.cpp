// Writes a deterministic synthetic 5-axis APT file: the kind of output a CAM
// system gives for a long finishing job, with passes of feed moves between
// rapid retracts, feed changes, comments and tool changes. CR LF line ends.
//
//   generate-apt POINTS [SEED] > job.apt
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: generate-apt POINTS [SEED]\n");
    return 2;
  }
  const long long points = std::atoll(argv[1]);
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::FILE* out = stdout;

  std::fprintf(out, "$$ generated finishing job, seed %u\r\nPARTNO/SYNTHETIC BLADE %lld\r\nMACHIN/MILL,5\r\n", seed, points);
  std::fprintf(out, "UNITS/MM\r\nLOADTL/1,LENGTH,120.0\r\nSPINDL/18000,RPM,CLW\r\nFEDRAT/1500,MMPM\r\n");
  int tool = 1;
  long long written = 0, pass = 0;
  double phase = unit(rng) * 6.283185307179586;
  while (written < points) {
    ++pass;
    const long long passLength = 200 + static_cast<long long>(unit(rng) * 1800);
    const double y0 = -90.0 + std::fmod(static_cast<double>(pass) * 0.35, 180.0);
    std::fprintf(out, "$$ pass %lld\r\nRAPID\r\nGOTO/-110.000000,%.6f,60.000000,0.000000,0.000000,1.000000\r\n", pass, y0);
    ++written;
    std::fprintf(out, "FEDRAT/%d,MMPM\r\n", 800 + static_cast<int>(unit(rng) * 1200));
    for (long long n = 0; n < passLength && written < points; ++n, ++written) {
      const double t = static_cast<double>(n) / static_cast<double>(passLength);
      const double x = -110.0 + 220.0 * t;
      const double y = y0 + 2.5 * std::sin(t * 12.0 + phase);
      const double z = 20.0 * std::sin(t * 3.14159) + 0.8 * std::cos(y * 0.05) + unit(rng) * 1e-3;
      // Tool axis leaning with the surface slope, normalised as CAM systems write it.
      double i = -0.15 * std::cos(t * 3.14159) + 0.02 * unit(rng), j = 0.11 * std::sin(t * 9.0 + phase), k = 1.0;
      const double len = std::sqrt(i * i + j * j + k * k);
      i /= len; j /= len; k /= len;
      std::fprintf(out, "GOTO/%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\r\n", x, y, z, i, j, k);
      if (n > 0 && n % 400 == 0) std::fprintf(out, "FEDRAT/%d,MMPM\r\n", 600 + static_cast<int>(unit(rng) * 1400));
    }
    std::fprintf(out, "RAPID\r\nGOTO/110.000000,%.6f,60.000000,0.000000,0.000000,1.000000\r\n", y0);
    ++written;
    if (pass % 300 == 0) {
      tool = tool % 12 + 1;
      std::fprintf(out, "SPINDL/OFF\r\n$$ tool change\r\nLOADTL/%d\r\nSPINDL/%d,RPM,CLW\r\n", tool, 12000 + tool * 500);
    }
  }
  std::fprintf(out, "SPINDL/OFF\r\nFINI\r\n");
  return std::ferror(out) ? 1 : 0;
}
