// The command line: the input is split at NUL bytes into arguments. Any arguments parse without
// fault, and a command line that is accepted holds only values in the documented ranges and
// options that go together.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (size > 0) args.push_back(arg);
  const ParseResult r = ParseOptions(args);
  if (!r.error.empty()) return 0;
  const Options& o = r.options;
  auto bad = [](bool b) {
    if (b) std::abort();
  };
  bad(o.windowWidth < 64 || o.windowWidth > 8192 || o.windowHeight < 64 || o.windowHeight > 8192);
  bad(o.seconds && !(std::isfinite(*o.seconds) && *o.seconds > 0));
  bad(o.frames && *o.frames <= 0);
  bad(o.fps && (*o.fps < 1 || *o.fps > 1000));
  bad(o.leaders != 0 && (o.leaders < 2 || o.leaders > 10));
  bad(o.people != 0 && (o.people < 10 || o.people > 20000));
  bad(o.batch < 0 || o.batch > 100000 || o.jobs < 0 || o.jobs > 256);
  bad(!(std::isfinite(o.matchTimeout) && o.matchTimeout > 0));
  bad(o.batch == 0 && o.mergeFiles.empty() && (o.jobs != 0 || o.csv || !o.reportFile.empty()));
  // A slice is a part of a batch, and a merge takes its batch from its files.
  bad(!o.slice.whole() && (o.batch == 0 || o.slice.index < 1 || o.slice.index > o.slice.count ||
                           o.slice.count > o.batch || o.json || o.csv || !o.reportFile.empty()));
  bad(!o.sliceFailed.empty() && o.slice.whole());
  bad(!o.mergeFiles.empty() && (o.batch != 0 || o.seed != 1 || o.headless || o.autoplay || !o.sweep.empty()));
  for (const KeyPress& p : o.presses) bad(!(std::isfinite(p.atSeconds) && p.atSeconds >= 0));
  for (const Screenshot& s : o.screenshots) bad(!(std::isfinite(s.atSeconds) && s.atSeconds >= 0) || s.path.empty());
  return 0;
}
