// Median and spread of repeated timings: a loaded machine makes single runs noisy, and the
// median of several, each beside its anchor in the same run, is what the figures report.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

struct Stats {
  double median = -1, low = -1, high = -1;
};

inline Stats Summarize(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.low = v.front();
  s.high = v.back();
  return s;
}

// name_s=median, name_low=..., name_high=... as key=value lines.
inline void PrintStats(FILE* out, const char* name, const Stats& s, const char* fmt = "%.4f") {
  std::fprintf(out, "%s=", name);
  std::fprintf(out, fmt, s.median);
  std::fprintf(out, "\n%s_low=", name);
  std::fprintf(out, fmt, s.low);
  std::fprintf(out, "\n%s_high=", name);
  std::fprintf(out, fmt, s.high);
  std::fprintf(out, "\n");
}

}  // namespace bench
