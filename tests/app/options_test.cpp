// The command line: what is accepted, and what is refused with a line that names the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/log.h"

namespace {

// Runs ParseOptions on plain argument lists, with no program name in them and no session started.
// The first test walks a table of command lines that must be refused and looks for fragments of
// text in each error. The second parses accepted lines and compares the fields they fill in. Both
// read the result the same way: an empty error string means the line was accepted, anything else
// is the complaint shown to the user.
struct Refused {
  // One element for each argument as a shell would pass it, so an option given an empty value
  // ({"--log", ""}) is a different case from one given no value at all ({"--seed"}).
  std::vector<std::string> args;
  /// Part of the error line: the value at fault, or what was expected of it.
  std::vector<std::string> says;
};

TEST(Options, RefusedCommandLinesNameTheirFault) {
  engine::Log::SetStderr(false);  // a refused sweep value's complaint from the settings reader
  // Fragments with single quotes prove that the error repeats the offending value: a bare 0 would
  // already match inside "1 to 100000", while '0' matches only the value itself. Numeric rows sit
  // just outside their range, such as 2 and 11 for 3 to 10. Some pairs appear in both orders, as
  // --headless with --screenshot, so a conflict must be found whichever comes first. The large
  // sweep multiplies 10 x 10 x 11 values into 1100 combinations, over the limit of 1000.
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
      {{"--people", "9"}, {"10 to 100000", "'9'"}},
      {{"--people", "100001"}, {"10 to 100000", "'100001'"}},
      {{"--people", "1e3"}, {"10 to 100000", "'1e3'"}},
      {{"--record", ""}, {"--record needs a file name"}},
      {{"--replay"}, {"needs a value"}},
      {{"--replay", "r.replay", "--autoplay"}, {"takes no --autoplay"}},
      {{"--replay", "r.replay", "--record", "s.replay"}, {"--record"}},
      {{"--replay-anyway"}, {"--replay-anyway needs --replay"}},
      {{"--batch", "2", "--record", "r.replay"}, {"--batch keeps the replays"}},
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
      {{"--autoplay", "--player", "bold"}, {"autopilot, idle or random", "'bold'"}},
      {{"--autoplay", "--player", "Idle"}, {"autopilot, idle or random", "'Idle'"}},
      {{"--headless", "--player", "idle"}, {"--player needs --autoplay or --batch"}},
      {{"--sweep", "adFillRate=0.5"}, {"--sweep needs --batch"}},
      {{"--batch", "2", "--sweep", "adFillRate"}, {"KEY=V1,V2", "'adFillRate'"}},
      {{"--batch", "2", "--sweep", "=1,2"}, {"KEY=V1,V2"}},
      {{"--batch", "2", "--sweep", "noSuchKey=1"}, {"'noSuchKey' is not a settings key"}},
      {{"--batch", "2", "--sweep", "adFillRate=0.5,2"}, {"adFillRate must be a number from 0 to 1", "'2'"}},
      {{"--batch", "2", "--sweep", "adFillRate=0.5,high"}, {"adFillRate must be a number", "'high'"}},
      {{"--batch", "2", "--sweep", "promoChannel=1.5"}, {"promoChannel must be a whole number", "'1.5'"}},
      {{"--batch", "2", "--sweep", "storeWebHost=a/b"}, {"storeWebHost must be a host name", "'a/b'"}},
      {{"--batch", "2", "--sweep", "adFillRate=0.5,,1"}, {"a value between each comma"}},
      {{"--batch", "2", "--sweep", "adFillRate=0.5,0.50"}, {"'0.50' twice"}},
      {{"--batch", "2", "--sweep", "adFillRate=1", "--sweep", "adFillRate=0"}, {"names adFillRate twice"}},
      {{"--batch", "2", "--sweep", "network=off"}, {"cannot set network"}},
      {{"--batch", "2", "--sweep", "adFailureMessage=\xff"}, {"UTF-8"}},
      {{"--batch", "2", "--sweep", "ad\xff=1"}, {"UTF-8"}},
      {{"--batch", "2", "--sweep", "adFillRate=0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9", "--sweep",
        "adLoadDelaySeconds=0,1,2,3,4,5,6,7,8,9", "--sweep", "adCountdownSeconds=0,1,2,3,4,5,6,7,8,9,10"},
       {"1100 combinations", "at most 1000"}},
      {{"--batch", "4", "--slice", "0/4"}, {"K from 1 to N", "'0/4'"}},
      {{"--batch", "4", "--slice", "5/4"}, {"K from 1 to N", "'5/4'"}},
      {{"--batch", "4", "--slice", "1/0"}, {"K from 1 to N", "'1/0'"}},
      {{"--batch", "4", "--slice", "1/"}, {"K/N", "'1/'"}},
      {{"--batch", "4", "--slice", "2"}, {"K/N", "'2'"}},
      {{"--batch", "4", "--slice", "1/4/2"}, {"K/N", "'1/4/2'"}},
      {{"--batch", "4", "--slice", "-1/4"}, {"K/N", "'-1/4'"}},
      {{"--slice", "1/2"}, {"--slice needs --batch"}},
      {{"--batch", "3", "--slice", "1/4"}, {"1/4", "3 matches", "more parts than there are matches"}},
      {{"--batch", "4", "--slice", "1/2", "--json"}, {"--slice prints its rows for --merge"}},
      {{"--batch", "4", "--slice", "1/2", "--report", "r.html"}, {"--slice prints its rows for --merge"}},
      {{"--batch", "4", "--slice-failed", "gone"}, {"--slice-failed needs --slice"}},
      {{"--batch", "4", "--slice", "1/2", "--slice-failed", ""}, {"needs a reason"}},
      {{"--merge"}, {"--merge needs one or more rows files"}},
      {{"--merge", "--json"}, {"--merge needs one or more rows files"}},
      {{"--merge", "a", "--seed", "3"}, {"takes only --json, --csv or --report", "--seed"}},
      {{"--batch", "4", "--merge", "a"}, {"takes only", "not --batch"}},
      {{"--merge", "a", "--json", "--csv"}, {"choose one"}},
  };
  for (const Refused& c : cases) {
    std::string line;
    // Brackets keep empty arguments and inner spaces visible in a failure: {"--log", ""} is traced
    // as "[--log] [] ".
    for (const std::string& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const ParseResult r = ParseOptions(c.args);
    ASSERT_FALSE(r.error.empty()) << "accepted";
    // Every fragment has to occur, in any order and with the same letter case; the wording around
    // them is free to change.
    for (const std::string& part : c.says) EXPECT_NE(r.error.find(part), std::string::npos) << r.error;
    // The first fragment doubles as a marker, so rows about a bad time must list "time" first, and
    // no row may leave its fragments empty. For "space@nan" the key is fine, and an error
    // mentioning it would send the user to the wrong half of the argument. The search is
    // case-sensitive, so a usage hint spelled KEY@SECONDS would not trip it.
    if (c.says[0] == "time") {
      EXPECT_EQ(r.error.find("key"), std::string::npos) << "a bad time is blamed on the key: " << r.error;
    }
  }
  // The switch outlives this test, so it is turned back on for the tests that run after it in the
  // same process.
  engine::Log::SetStderr(true);
}

TEST(Options, GoodCommandLinesAreRead) {
  {
    // Takes values on the edge of their ranges: 3 is the fewest leaders and 86400 the longest run.
    // --autoplay comes after --matches, which needs it, so that need can only be judged once the
    // whole line is read.
    const ParseResult r = ParseOptions({"--leaders", "3", "--press", "return@2.5", "--log", "x.log", "--seconds",
                                        "86400", "--matches", "4", "--autoplay"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.matches, 4);
    EXPECT_EQ(r.options.leaders, 3);
    // Stops here if the count is wrong, because the next lines index into the list.
    ASSERT_EQ(r.options.presses.size(), 1u);
    EXPECT_EQ(r.options.presses[0].key, engine::KeyCode::Return);
    EXPECT_EQ(r.options.presses[0].atSeconds, 2.5);
    EXPECT_EQ(r.options.logFile, "x.log");
    // The dereference relies on --seconds having been given above.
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
    const ParseResult r = ParseOptions({"--batch", "200", "--jobs", "8", "--people", "100000", "--seed", "7", "--csv",
                                        "--report", "b.html", "--match-timeout", "2.5", "--leaders", "3"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.batch, 200);
    EXPECT_EQ(r.options.jobs, 8);
    EXPECT_EQ(r.options.people, 100000);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_TRUE(r.options.csv);
    EXPECT_EQ(r.options.reportFile, "b.html");
    EXPECT_EQ(r.options.matchTimeout, 2.5);
    // No --player was given, so this is the default for a batch.
    EXPECT_EQ(r.options.player, PlayerKind::Autopilot);
    EXPECT_TRUE(r.options.sweep.empty());
  }
  {
    // Numbers stay numbers, anything else is a string, quoted or not.
    const ParseResult r = ParseOptions({"--batch", "4", "--sweep", "adFillRate=0,0.25,1", "--sweep",
                                        "adFailureMessage=No fill,\"7\"", "--sweep", "promoChannel=4"});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.options.sweep.size(), 3u);
    EXPECT_EQ(r.options.sweep[0].key, "adFillRate");
    EXPECT_EQ(r.options.sweep[0].values, (std::vector<std::string>{"0", "0.25", "1"}));
    // The comma separates two values. The bare text gains quotes, and "7", already quoted, keeps
    // the ones it has, so it stays a string instead of turning into the number 7.
    EXPECT_EQ(r.options.sweep[1].values, (std::vector<std::string>{"\"No fill\"", "\"7\""}));
    EXPECT_EQ(r.options.sweep[2].values, (std::vector<std::string>{"4"}));
  }
  {
    struct Player {
      std::vector<std::string> args;
      PlayerKind kind;
    };
    // --player is accepted with either --batch or --autoplay, and may stand before the option it
    // depends on.
    const Player players[] = {{{"--batch", "3", "--player", "random"}, PlayerKind::Random},
                              {{"--player", "idle", "--autoplay", "--headless"}, PlayerKind::Idle},
                              {{"--autoplay", "--player", "autopilot"}, PlayerKind::Autopilot}};
    for (const Player& p : players) {
      const ParseResult r = ParseOptions(p.args);
      ASSERT_EQ(r.error, "") << p.args[0];
      EXPECT_EQ(r.options.player, p.kind) << PlayerKindName(p.kind);
    }
  }
  {
    // One --merge takes file names until the next option, and a later --merge adds to the list
    // instead of replacing it.
    const ParseResult r = ParseOptions({"--merge", "rows.1", "rows.2", "--report", "r.html", "--merge", "rows.3"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.mergeFiles, (std::vector<std::string>{"rows.1", "rows.2", "rows.3"}));
    EXPECT_EQ(r.options.reportFile, "r.html");
    EXPECT_EQ(r.options.batch, 0);
  }
  {
    // The highest part allowed: parts count from 1, and ten parts of ten matches leave one match
    // for each. A split into more parts than matches is refused in the table above.
    const ParseResult r = ParseOptions({"--batch", "10", "--slice", "10/10", "--slice-failed", "task gone"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.slice.index, 10);
    EXPECT_EQ(r.options.slice.count, 10);
    EXPECT_EQ(r.options.sliceFailed, "task gone");
    // Without --slice the batch counts as undivided.
    EXPECT_TRUE(ParseOptions({"--batch", "10"}).options.slice.whole());
  }
  {
    // Defaults: the scene's own crowd, one job for each core.
    const ParseResult r = ParseOptions({"--people", "10"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.people, 10);
    // Zero means the option was not given. It cannot be confused with a typed value, since
    // --people starts at 10, and the same holds for --jobs, which starts at 1.
    EXPECT_EQ(ParseOptions({}).options.people, 0);
    EXPECT_EQ(ParseOptions({"--batch", "1"}).options.jobs, 0);
  }
}

}  // namespace
