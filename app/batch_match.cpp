#include "app/batch_match.h"

#include "app/session.h"

BatchRow PlayBatchMatch(const Options& options, std::uint64_t seed) {
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.seed = seed;
  o.leaders = options.leaders;
  o.people = options.people;
  o.fps = options.fps;
  o.windowWidth = options.windowWidth;
  o.windowHeight = options.windowHeight;
  Session session(o);
  const int rc = session.RunHeadless();
  if (rc != 0) return BatchRow::Failed(seed, "stopped", session.error());
  return BatchRow::FromScene(seed, session.Report().secondsPlayed);
}
