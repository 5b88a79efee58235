// Indexing as a user feels it: the real program opened in an 80 x 25 pseudo-terminal on a
// packet without index files (the first open, which builds them), and again with them (the
// second open), each timed from its start to its first message on the terminal. The first less
// the second is the build; `wc -l` of the same packet is timed in the same run. Each figure is
// the median of <repeats>, with the lowest and highest; the ratio is the median of the runs'
// ratios, each run's build over its own wc.
//
//   bench_open_pty <nobrak2> <directory> <packet> <repeats>

#include <algorithm>
#include <cstdlib>

#include "pty.h"
#include "stats.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <nobrak2> <dir> <packet> <repeats>\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1], dir = argv[2], packet = argv[3];
  const int repeats = std::max(1, std::atoi(argv[4]));
  if (!bench::WriteConfig(dir, 0)) {
    std::fprintf(stderr, "cannot write %s/Nobrak2.cfg\n", dir.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::vector<double> first, second, builds, wcs, ratios;
  for (int i = 0; i < repeats; ++i) {
    for (const char* ext : {".idx", ".are", ".dat", ".mrk"})
      std::remove((dir + "/" + packet + ext).c_str());
    const double a = bench::TimeOpen(program, dir, packet);
    const double b = bench::TimeOpen(program, dir, packet);
    const double w = bench::TimeWc(dir + "/" + packet + ".td");
    if (a < 0 || b < 0 || w < 0) return 1;
    const double build = std::max(a - b, 0.0);
    first.push_back(a);
    second.push_back(b);
    builds.push_back(build);
    wcs.push_back(w);
    ratios.push_back(w > 0 ? build / w : 99.0);
  }
  bench::PrintStats(stdout, "first_s", bench::Summarize(first));
  bench::PrintStats(stdout, "second_s", bench::Summarize(second));
  bench::PrintStats(stdout, "ours_s", bench::Summarize(builds));
  bench::PrintStats(stdout, "theirs_s", bench::Summarize(wcs));
  bench::PrintStats(stdout, "ratio", bench::Summarize(ratios), "%.2f");
  return 0;
}
