// Counts how often the lead of a match changed hands: which living group was the largest, looked
// at after every frame. The first seconds are a grace time, while every group is still a handful
// and the lead means nothing; a tie keeps the lead where it was.
#pragma once

#include <vector>

class LeadWatch {
 public:
  /// Seconds of a match in which the lead may change without being counted.
  static constexpr double kGraceSeconds = 5;

  /// Looks at the scene's match manager, `matchSeconds` into the match.
  void Observe(double matchSeconds);
  /// The same with the groups given: each one's size, or -1 for a dead group.
  void Observe(double matchSeconds, const std::vector<int>& sizes);
  /// Changes of hands after the grace time.
  int changes() const { return changes_; }

 private:
  int holder_ = -1;  // roster row of the largest group, -1 before the first look
  int changes_ = 0;
  std::vector<int> sizes_;  // kept from one look to the next
};
