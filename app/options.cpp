/*
 * Turns the command line into an Options value or an error text, and holds the usage text.
 * ParseOptions walks the arguments once from left to right, checking the form and range of single
 * values as it stores them; rules between options wait until after the loop, so the order they
 * were given in does not matter. The helpers in the unnamed namespace convert text strictly and
 * report failure by their result, leaving the wording of the message to ParseOptions. On an error
 * the options are only partly filled, so a caller must look at the error first, as main does.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Reads the whole text as one number. from_chars skips no blanks, takes no leading '+' and fails
// on a value that does not fit T; the end check refuses leftovers, so "12" passes and "12x" does
// not, although out then already holds 12. Callers must not use out after false.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc{} || p != text.data() + text.size() || text.empty()) return false;
  // from_chars accepts "inf" and "nan" for floating types. A NaN would also slip through range
  // checks such as s <= 0 || s > 86400, since both comparisons are false for it.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// Finds a key by its exact, lower-case name; nullopt for any other text. A key added to the table
// also needs its name in the --press part of the usage text, which is written by hand.
std::optional<engine::KeyCode> ParseKey(std::string_view name) {
  using engine::KeyCode;
  struct Entry {
    std::string_view name;
    KeyCode key;
  };
  static constexpr Entry kKeys[] = {
      {"space", KeyCode::Space},
      {"up", KeyCode::UpArrow},
      {"down", KeyCode::DownArrow},
      {"left", KeyCode::LeftArrow},
      {"right", KeyCode::RightArrow},
      {"q", KeyCode::Q},
      {"e", KeyCode::E},
      {"escape", KeyCode::Escape},
      {"return", KeyCode::Return},
  };
  for (const Entry& e : kKeys)
    if (e.name == name) return e.key;
  return std::nullopt;
}

/// Splits "WHAT@SECONDS"; false when there is no '@' or nothing before it.
bool SplitAt(std::string_view arg, std::string_view& what, std::string_view& time) {
  const auto at = arg.rfind('@');
  if (at == std::string_view::npos || at == 0) return false;
  // Both results are views into the caller's text and live no longer than it does.
  what = arg.substr(0, at);
  time = arg.substr(at + 1);
  return true;
}

/// A time of the command line: a finite number of seconds, 0 or more.
bool ParseTime(std::string_view text, double& seconds) { return ParseNumber(text, seconds) && seconds >= 0; }

}  // namespace

// The text main prints for --help on stdout, and after a parse error on stderr. The ranges and
// defaults in it are plain text, so a limit changed in ParseOptions has to be changed here as
// well.
std::string Usage() {
  return "usage: throng [options]\n"
         "  --headless             run without a window, as fast as the machine allows\n"
         "  --autoplay             let the autopilot play the match through the drag pad\n"
         "  --player KIND          who plays with --autoplay or --batch: autopilot (the default),\n"
         "                         idle (taps PLAY, never steers) or random (a new heading about\n"
         "                         once a second)\n"
         "  --seed N               seed of the random generator (default 1)\n"
         "  --seconds S            stop after S seconds of game time (up to 86400)\n"
         "  --frames N             stop after N frames\n"
         "  --fps N                simulated frame rate when headless (default: the game's target, 30)\n"
         "  --scene NAME           scene to load first (default: the first registered)\n"
         "  --press KEY@SECONDS    press a key at a time (space, up, down, left, right, q, e,\n"
         "                         escape, return); repeatable; one due during the boot wait\n"
         "                         is pressed as the menu appears\n"
         "  --screenshot FILE@SEC  write a PNG of the window at a time; repeatable\n"
         "  --window WxH           window size in pixels (default 720x1280)\n"
         "  --frame-times          with a window: at the end, print the median and 95th percentile\n"
         "                         time a frame took to compute and draw (the frame cap's wait left out)\n"
         "  --leaders N            groups in the match, yours included (3 to 10; default 10)\n"
         "  --matches N            with --autoplay: N matches in one process, PLAY AGAIN\n"
         "                         pressed after each (1 to 100000; default 1)\n"
         "  --people N             people at the start of a match (10 to 100000; default 100);\n"
         "                         the cap is 5 x N and the city grows to keep the density\n"
         "  --batch N              play N autopiloted headless matches, seeds S, S+1, ... on\n"
         "                         worker processes, and print a balance table (1 to 100000)\n"
         "  --jobs N               with --batch: worker processes (1 to 256; default: the cores)\n"
         "  --match-timeout S      with --batch: wall seconds a match may take before its worker\n"
         "                         is killed and the match counted as failed (default 120)\n"
         "  --csv                  with --batch or --merge: print the rows (with --sweep, its\n"
         "                         lines) as CSV instead of the table\n"
         "  --report FILE.html     with --batch or --merge: also write the table as a page with\n"
         "                         charts\n"
         "  --sweep KEY=V1,V2,...  with --batch: play the same seeds under each value of a settings\n"
         "                         key (repeatable: every combination) and print a line for each\n"
         "  --slice K/N            with --batch: play the K-th of N equal parts of its seeds and\n"
         "                         print their rows for --merge instead of the table\n"
         "  --slice-failed WHY     with --slice: play nothing; every seed of the slice is a failed\n"
         "                         row saying WHY (a cluster's task that ended without its rows)\n"
         "  --merge FILE...        print the table (--json, --csv, --report) of the batch whose\n"
         "                         slices' rows the files hold, as the whole batch would print it\n"
         "  --log FILE             also write the log to FILE\n"
         "  --record FILE          also write a replay of the run to FILE (a window's matches are\n"
         "                         always kept: the last ten, in the data folder's replays/)\n"
         "  --replay FILE|last     play a replay, headless or in a window (keys 1, 2, 4: speed;\n"
         "                         p: pause); \"last\" is the newest kept one\n"
         "  --replay-anyway        play a replay of another version, other settings or cut short,\n"
         "                         saying where it first diverges\n"
         "  --json                 print the match result as one JSON object (with --batch:\n"
         "                         the rows, or the sweep's lines, as a JSON array instead)\n"
         "  --help                 print this text\n";
}

// Stops at the first bad argument. A single-valued option given twice keeps its last value, while
// --press, --screenshot, --sweep and the files of --merge add up. --help is only a flag here: the
// rest of the line is still parsed, and an error in it wins over the help in main.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // The options given but for the merge's own: a merge takes its batch from its files.
  std::string notForMerge;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Keeps the first such option, to name it in the error after the loop. Option values are not
    // looked at here, because value() and the --merge loop move i past them.
    if (notForMerge.empty() && a != "--merge" && a != "--json" && a != "--csv" && a != "--report") notForMerge = a;
    // Takes the next argument as the value, whatever it looks like, and moves i on to it. The
    // reference a stays bound to the option's own name, so messages built afterwards still name
    // the option.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frame-times") {
      o.frameTimes = true;
    } else if (a == "--probe-window") {
      // Not listed in the usage text. main answers it with the exit code alone: 0 when a window
      // can be opened, 1 when not.
      o.probeWindow = true;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      if (!ParseNumber(v, o.seed)) r.error = "--seed needs a non-negative whole number, got '" + v + "'";
    } else if (a == "--player") {
      if (!value(v)) return r;
      bool known = false;
      // The accepted spellings are those PlayerKindName returns, so names and parser cannot drift
      // apart. A new kind must be added to this list to be accepted.
      for (const PlayerKind kind : {PlayerKind::Autopilot, PlayerKind::Idle, PlayerKind::Random})
        if (v == PlayerKindName(kind)) {
          o.player = kind;
          known = true;
        }
      if (!known) r.error = "--player needs autopilot, idle or random, got '" + v + "'";
    } else if (a == "--seconds") {
      if (!value(v)) return r;
      double s = 0;
      if (!ParseNumber(v, s) || s <= 0 || s > kMostSeconds)
        r.error = "--seconds needs a number above 0 and up to " + std::to_string(kMostSeconds) + ", got '" + v + "'";
      // Stored even when refused, as in the branches below; that does no harm, because the error
      // check at the end of the loop body returns before the value is used.
      o.seconds = s;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      long n = 0;
      if (!ParseNumber(v, n) || n <= 0) r.error = "--frames needs a positive whole number, got '" + v + "'";
      o.frames = n;
    } else if (a == "--fps") {
      if (!value(v)) return r;
      int n = 0;
      if (!ParseNumber(v, n) || n <= 0 || n > 1000)
        r.error = "--fps needs a whole number from 1 to 1000, got '" + v + "'";
      o.fps = n;
    } else if (a == "--scene") {
      if (!value(v)) return r;
      o.scene = v;
    } else if (a == "--leaders") {
      if (!value(v)) return r;
      int n = 0;
      // The result panel lists three groups: fewer could never fill it.
      if (!ParseNumber(v, n) || n < 3 || n > 10)
        r.error = "--leaders needs a whole number from 3 to 10, got '" + v + "'";
      o.leaders = n;
    } else if (a == "--matches") {
      if (!value(v)) return r;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1 || n > 100000)
        r.error = "--matches needs a whole number from 1 to 100000, got '" + v + "'";
      o.matches = n;
    } else if (a == "--people") {
      if (!value(v)) return r;
      int n = 0;
      if (!ParseNumber(v, n) || n < 10 || n > kMostPeople)
        r.error = "--people needs a whole number from 10 to " + std::to_string(kMostPeople) + ", got '" + v + "'";
      o.people = n;
    } else if (a == "--batch") {
      if (!value(v)) return r;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1 || n > 100000)
        r.error = "--batch needs a whole number from 1 to 100000, got '" + v + "'";
      o.batch = n;
    } else if (a == "--jobs") {
      if (!value(v)) return r;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1 || n > 256)
        r.error = "--jobs needs a whole number from 1 to 256, got '" + v + "'";
      o.jobs = n;
    } else if (a == "--match-timeout") {
      if (!value(v)) return r;
      double s = 0;
      if (!ParseNumber(v, s) || s <= 0 || s > 86400)
        r.error = "--match-timeout needs a number of seconds above 0 and up to 86400, got '" + v + "'";
      o.matchTimeout = s;
    } else if (a == "--report") {
      if (!value(v)) return r;
      if (v.empty()) r.error = "--report needs a file name, got ''";
      o.reportFile = v;
    } else if (a == "--sweep") {
      if (!value(v)) return r;
      SweepAxis axis;
      // An empty string means the axis was read well. Assigning straight to r.error loses nothing:
      // the loop goes on only while it is empty.
      r.error = ParseSweepAxis(v, axis);
      for (const SweepAxis& seen : o.sweep)
        if (r.error.empty() && seen.key == axis.key) r.error = "--sweep names " + axis.key + " twice";
      if (r.error.empty()) o.sweep.push_back(std::move(axis));
      // The product runs over the axes taken so far, the new one included: three values of one key
      // and four of another make 12 combinations. Checking at every --sweep stops the product from
      // growing over many axes before it is compared with the limit.
      std::size_t combinations = 1;
      for (const SweepAxis& axis : o.sweep) combinations *= axis.values.size();
      if (r.error.empty() && combinations > Options::kMaxSweepCombinations)
        r.error = "--sweep asks for " + std::to_string(combinations) + " combinations; at most " +
                  std::to_string(Options::kMaxSweepCombinations);
    } else if (a == "--slice") {
      if (!value(v)) return r;
      const auto slash = v.find('/');
      int k = 0, n = 0;
      // The test for a missing slash comes first, so the substr calls only run with a real
      // position. "2/4" is the second of four parts; "0/4" and "5/4" fail on the range of k, and
      // "1/2/3" fails because "2/3" is no whole number.
      if (slash == std::string::npos || !ParseNumber(std::string_view(v).substr(0, slash), k) ||
          !ParseNumber(std::string_view(v).substr(slash + 1), n) || n < 1 || k < 1 || k > n)
        r.error = "--slice needs K/N, the K-th of N parts with K from 1 to N, got '" + v + "'";
      o.slice = {k, n};
    } else if (a == "--slice-failed") {
      if (!value(v)) return r;
      if (v.empty()) r.error = "--slice-failed needs a reason, got ''";
      o.sliceFailed = v;
    } else if (a == "--merge") {
      // Every argument up to the next option is a rows file.
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.mergeFiles.push_back(args[++i]);
      // The loop above stops before an argument that starts with "--" and leaves i on the last
      // file taken: "--merge a b --json" stores a and b, and --json is parsed next.
      if (o.mergeFiles.empty()) r.error = "--merge needs one or more rows files";
    } else if (a == "--log") {
      if (!value(v)) return r;
      if (v.empty()) r.error = "--log needs a file name, got ''";
      o.logFile = v;
    } else if (a == "--record" || a == "--replay") {
      // Both options share the checks, and a decides which field receives the name. The special
      // name "last" is stored like any other; main gives it its meaning for --replay.
      if (!value(v)) return r;
      if (v.empty()) r.error = a + " needs a file name, got ''";
      (a == "--record" ? o.recordFile : o.replayFile) = v;
    } else if (a == "--replay-anyway") {
      o.replayAnyway = true;
    } else if (a == "--press") {
      if (!value(v)) return r;
      std::string_view what, time;
      double at = 0;
      std::optional<engine::KeyCode> key;
      if (!SplitAt(v, what, time) || !(key = ParseKey(what))) {
        r.error = "--press needs KEY@SECONDS with a known key, got '" + v + "'";
      } else if (!ParseTime(time, at)) {
        r.error =
            "--press needs a time of 0 or more seconds after the '@', got '" + std::string(time) + "' in '" + v + "'";
      } else {
        o.presses.push_back({*key, at});
      }
    } else if (a == "--screenshot") {
      if (!value(v)) return r;
      std::string_view what, time;
      double at = 0;
      if (!SplitAt(v, what, time)) {
        r.error = "--screenshot needs FILE@SECONDS, got '" + v + "'";
      } else if (!ParseTime(time, at)) {
        r.error = "--screenshot needs a time of 0 or more seconds after the '@', got '" + std::string(time) + "' in '" +
                  v + "'";
      } else {
        // The name is copied because what points into v, which ends with this pass of the loop.
        // Whether there is a window to picture is checked after the loop, as --headless may still
        // follow.
        o.screenshots.push_back({std::string(what), at});
      }
    } else if (a == "--window") {
      if (!value(v)) return r;
      const auto x = v.find('x');
      int w = 0, h = 0;
      // The first 'x' splits, so "720x1280" gives 720 and 1280, while "720x1280x2" fails on
      // "1280x2". Width and height are set together or not at all.
      if (x == std::string::npos || !ParseNumber(std::string_view(v).substr(0, x), w) ||
          !ParseNumber(std::string_view(v).substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
        r.error = "--window needs WxH in pixels (64 to 8192), got '" + v + "'";
      } else {
        o.windowWidth = w;
        o.windowHeight = h;
      }
    } else {
      r.error = "unknown option '" + a + "'";
    }
    // The one exit for an error set by a branch above. It also guarantees that r.error is empty at
    // the start of each pass.
    if (!r.error.empty()) return r;
  }
  // A merge is judged by its own two rules and returns, so the checks below never see one. That is
  // why they can refuse --csv and --report when there is no batch.
  if (!o.mergeFiles.empty()) {
    if (!notForMerge.empty())
      r.error =
          "--merge reads its batch from its rows files: it takes only --json, --csv or --report, not " + notForMerge;
    else if (o.json && o.csv) r.error = "--json and --csv cannot both print the rows; choose one";
    return r;
  }
  // The first rule that matches gives the message. The test for a missing --batch must stay ahead
  // of the count: with batch at 0, any slice would be reported as having too many parts. With
  // --batch 4, 4/4 is accepted and 1/5 is refused. --slice-failed needs --batch too, by way of
  // --slice.
  if (!o.sliceFailed.empty() && o.slice.whole()) r.error = "--slice-failed needs --slice";
  else if (!o.slice.whole() && o.batch == 0) r.error = "--slice needs --batch";
  else if (!o.slice.whole() && o.slice.count > o.batch)
    r.error = "--slice " + std::to_string(o.slice.index) + "/" + std::to_string(o.slice.count) + " cuts the " +
              std::to_string(o.batch) + " matches of --batch into more parts than there are matches";
  else if (!o.slice.whole() && (o.json || o.csv || !o.reportFile.empty()))
    r.error = "--slice prints its rows for --merge, which prints the table: it takes no --json, --csv or --report";
  // Without this return the next chain could replace the message with a less fitting one.
  if (!r.error.empty()) return r;
  // 0 stands for "not given", since the parser refuses --batch 0 and --jobs 0. --match-timeout has
  // no such mark, so it is noticed by differing from the value in a fresh Options.
  if (o.batch == 0) {
    if (o.jobs > 0) r.error = "--jobs needs --batch";
    else if (o.csv) r.error = "--csv needs --batch or --merge";
    else if (!o.reportFile.empty()) r.error = "--report needs --batch or --merge";
    else if (!o.sweep.empty()) r.error = "--sweep needs --batch";
    else if (o.matchTimeout != Options{}.matchTimeout) r.error = "--match-timeout needs --batch";
  } else if (o.json && o.csv) {
    // Only a batch gets here: without one, --csv is already refused above whether or not --json is
    // there.
    r.error = "--json and --csv cannot both print the rows; choose one";
  } else if (o.matches > 1 || !o.presses.empty() || !o.screenshots.empty() || !o.logFile.empty() || o.frames ||
             o.seconds || o.frameTimes) {
    // Every match of a batch is a whole autopiloted headless match of its own.
    r.error =
        "--batch plays whole autopiloted matches: it takes no --matches, --press, --screenshot, --log, "
        "--frames, --seconds or --frame-times";
  }
  // The three checks that follow are separate ifs, not a chain, so when several match, the last
  // one's message is reported.
  if (!r.error.empty()) return r;
  if (o.batch > 0 && (!o.recordFile.empty() || !o.replayFile.empty()))
    r.error = "--batch keeps the replays of its failed matches by itself: it takes no --record or --replay";
  // A replay brings its own input and number of matches, so options that would supply these are
  // refused. --headless is not among them: a replay may run with or without a window.
  if (!o.replayFile.empty() && (o.autoplay || !o.presses.empty() || o.matches > 1 || !o.recordFile.empty()))
    r.error = "--replay plays the recorded input: it takes no --autoplay, --press, --matches or --record";
  if (o.replayAnyway && o.replayFile.empty()) r.error = "--replay-anyway needs --replay";
  if (!r.error.empty()) return r;
  if (o.player != PlayerKind::Autopilot && !o.autoplay && o.batch == 0)
    r.error = "--player needs --autoplay or --batch: only they play by themselves";
  // --batch needs no mention here, because a batch with more than one match per run was refused
  // above.
  if (o.matches > 1 && !o.autoplay) r.error = "--matches above 1 needs --autoplay to press PLAY AGAIN";
  // Pictures come from the window's frames: a headless run would run on and write nothing.
  if (o.headless && !o.screenshots.empty()) r.error = "--screenshot needs a window; a --headless run cannot take one";
  // Headless frames draw nothing: their times would say nothing about drawing.
  if (o.headless && o.frameTimes) r.error = "--frame-times needs a window; a --headless run draws nothing";
  // The last checks may have set r.error as well, so reaching this line does not mean success. Of
  // them too the last match wins: --headless with both --screenshot and --frame-times reports
  // --frame-times.
  return r;
}
