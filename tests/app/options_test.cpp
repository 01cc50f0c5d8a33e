// The command line: what is accepted, and what is refused with a line that names the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

struct Refused {
  std::vector<std::string> args;
  /// Part of the error line: the value at fault, or what was expected of it.
  std::vector<std::string> says;
};

TEST(Options, RefusedCommandLinesNameTheirFault) {
  const Refused cases[] = {
      {{"--leaders", "2"}, {"3 to 10", "'2'"}},
      {{"--leaders", "11"}, {"3 to 10", "'11'"}},
      {{"--leaders", "0"}, {"3 to 10"}},
      {{"--log", ""}, {"--log needs a file name"}},
      {{"--press", "space@-1"}, {"time", "'-1'"}},
      {{"--press", "space@nan"}, {"time", "'nan'"}},
      {{"--press", "up@inf"}, {"time", "'inf'"}},
      {{"--press", "space@"}, {"time", "''"}},
      {{"--press", "jump@1"}, {"known key", "'jump@1'"}},
      {{"--press", "space"}, {"KEY@SECONDS"}},
      {{"--screenshot", "a.png@-inf"}, {"time", "'-inf'"}},
      {{"--screenshot", "a.png@1e999"}, {"time"}},
      {{"--headless", "--screenshot", "a.png@1"}, {"needs a window", "--headless"}},
      {{"--screenshot", "a.png@1", "--headless"}, {"needs a window"}},
      {{"--seconds", "0"}, {"above 0", "'0'"}},
      {{"--matches", "0"}, {"1 to 100000", "'0'"}},
      {{"--matches", "3"}, {"needs --autoplay"}},
      {{"--no-such-option"}, {"'--no-such-option'"}},
      {{"--seed"}, {"needs a value"}},
      {{"--people", "9"}, {"10 to 7000", "'9'"}},
      {{"--people", "7001"}, {"10 to 7000", "'7001'"}},
      {{"--people", "1e3"}, {"10 to 7000", "'1e3'"}},
      {{"--seconds", "86400.5"}, {"up to 86400", "'86400.5'"}},
      {{"--seconds", "1e20"}, {"up to 86400", "'1e20'"}},
      {{"--batch", "0"}, {"1 to 100000", "'0'"}},
      {{"--batch", "4", "--jobs", "0"}, {"1 to 256", "'0'"}},
      {{"--batch", "4", "--jobs", "257"}, {"1 to 256"}},
      {{"--batch", "4", "--match-timeout", "0"}, {"--match-timeout", "'0'"}},
      {{"--batch", "4", "--match-timeout", "nan"}, {"--match-timeout", "'nan'"}},
      {{"--jobs", "2"}, {"--jobs needs --batch"}},
      {{"--csv"}, {"--csv needs --batch"}},
      {{"--report", "r.html"}, {"--report needs --batch"}},
      {{"--match-timeout", "5"}, {"--match-timeout needs --batch"}},
      {{"--batch", "2", "--report", ""}, {"--report needs a file name"}},
      {{"--batch", "2", "--json", "--csv"}, {"choose one"}},
      {{"--batch", "2", "--log", "x.log"}, {"--batch plays whole"}},
      {{"--batch", "2", "--seconds", "5"}, {"--batch plays whole"}},
      {{"--batch", "2", "--autoplay", "--matches", "2"}, {"--batch plays whole"}},
      {{"--batch", "2", "--frame-times"}, {"--batch plays whole", "--frame-times"}},
      {{"--headless", "--frame-times"}, {"--frame-times needs a window"}},
  };
  for (const Refused& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const ParseResult r = ParseOptions(c.args);
    ASSERT_FALSE(r.error.empty()) << "accepted";
    for (const std::string& part : c.says) EXPECT_NE(r.error.find(part), std::string::npos) << r.error;
    if (c.says[0] == "time") {
      EXPECT_EQ(r.error.find("key"), std::string::npos) << "a bad time is blamed on the key: " << r.error;
    }
  }
}

TEST(Options, GoodCommandLinesAreRead) {
  {
    const ParseResult r = ParseOptions({"--leaders", "3", "--press", "return@2.5", "--log", "x.log", "--seconds",
                                        "86400", "--matches", "4", "--autoplay"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.matches, 4);
    EXPECT_EQ(r.options.leaders, 3);
    ASSERT_EQ(r.options.presses.size(), 1u);
    EXPECT_EQ(r.options.presses[0].key, engine::KeyCode::Return);
    EXPECT_EQ(r.options.presses[0].atSeconds, 2.5);
    EXPECT_EQ(r.options.logFile, "x.log");
    EXPECT_EQ(*r.options.seconds, 86400);
    EXPECT_FALSE(r.options.frameTimes);
    EXPECT_TRUE(ParseOptions({"--frame-times", "--autoplay"}).options.frameTimes);
  }
  {
    // Two pictures at one time, a file name that holds an '@' itself.
    const ParseResult r = ParseOptions({"--screenshot", "a@b.png@3", "--screenshot", "c.png@3", "--leaders", "10"});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.options.screenshots.size(), 2u);
    EXPECT_EQ(r.options.screenshots[0].path, "a@b.png");
    EXPECT_EQ(r.options.screenshots[1].atSeconds, 3.0);
  }
  {
    const ParseResult r = ParseOptions({"--batch", "200", "--jobs", "8", "--people", "7000", "--seed", "7", "--csv",
                                        "--report", "b.html", "--match-timeout", "2.5", "--leaders", "3"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.batch, 200);
    EXPECT_EQ(r.options.jobs, 8);
    EXPECT_EQ(r.options.people, 7000);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_TRUE(r.options.csv);
    EXPECT_EQ(r.options.reportFile, "b.html");
    EXPECT_EQ(r.options.matchTimeout, 2.5);
  }
  {
    // Defaults: the scene's own crowd, one job for each core.
    const ParseResult r = ParseOptions({"--people", "10"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.people, 10);
    EXPECT_EQ(ParseOptions({}).options.people, 0);
    EXPECT_EQ(ParseOptions({"--batch", "1"}).options.jobs, 0);
  }
}

}  // namespace
