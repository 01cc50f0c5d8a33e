// The wall time each windowed frame took to compute and draw (the wait that holds the frame cap
// left out), summed up as the median and the 95th percentile: whether the frames fit the budget
// of the target frame rate on this machine.
#pragma once

#include <string>
#include <vector>

class FrameTimes {
 public:
  void Add(double seconds) { samples_.push_back(seconds); }
  int count() const { return static_cast<int>(samples_.size()); }
  /// The q-quantile (0..1) of the frames' times in seconds, the nearest rank; 0 with no frames.
  double Quantile(double q) const;
  /// One line: "frame times: N frames, median X ms, p95 Y ms, Z fps uncapped".
  std::string Summary() const;

 private:
  std::vector<double> samples_;
};
