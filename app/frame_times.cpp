/*
 * Answers quantile queries over the collected frame times and formats them, in milliseconds, as
 * one line.
 */
#include "app/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double FrameTimes::Quantile(double q) const {
  if (samples_.empty()) return 0;
  // nth_element reorders what it works on, so it gets a copy.
  std::vector<double> sorted = samples_;
  const double clamped = std::clamp(q, 0.0, 1.0);
  // Nearest rank: the smallest time that at least q of the frames do not exceed.
  const auto rank = static_cast<std::size_t>(std::ceil(clamped * static_cast<double>(sorted.size())));
  // Five frames at q 0.5 give rank 3, index 2; q 0 gives rank 0, which must not wrap below zero.
  const std::size_t index = rank == 0 ? 0 : rank - 1;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
  return sorted[index];
}

std::string FrameTimes::Summary() const {
  const double median = Quantile(0.5);
  char line[160];
  std::snprintf(line, sizeof line, "frame times: %d frames, median %.1f ms, p95 %.1f ms, %.1f fps uncapped", count(),
                median * 1000.0, Quantile(0.95) * 1000.0, median > 0 ? 1.0 / median : 0.0);
  return line;
}
