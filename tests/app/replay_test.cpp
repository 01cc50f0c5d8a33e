// Replays: the file's format and what it refuses, matches recorded and played back to the same
// result, a recording stopped by a signal, a drifting replay caught, and the batch keeping the
// replays of its failed matches only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_replays.h"
#include "app/replay_file.h"
#include "app/replay_playback.h"
#include "app/replay_recorder.h"
#include "app/session.h"
#include "app/stop_signal.h"
#include "engine/core/file_write.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/ui/button.h"
#include "game/match/kw_game_manager.h"
#include "support/session_fixture.h"

namespace {

using Kind = engine::InputEvent::Kind;

// Paths lie straight in gtest's temporary folder, so two callers that pass the same name share one
// file; the tests here keep their names apart.
std::string TempFile(const std::string& name) { return (std::filesystem::path(testing::TempDir()) / name).string(); }

// Opened in binary so that the bytes arrive unchanged; a file that can't be opened reads as an
// empty string, not as an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A small replay of two frames, a key, a finger, a wide finger id and a checksum.
std::string TinyReplay() {
  // The calls below become eight ops, indexes 0 to 7: key, finger, frame, finger, button, frame,
  // checksum, frame. The tests that follow rely on that order and on where the chunks end, so a
  // change here moves their indexes and cut lengths.
  ReplayHeader h;
  h.seed = 7;
  h.leaders = 3;
  h.settingsText = "{\"network\": \"off\"}";
  h.prefsText = "best\t4\n";
  ReplayEncoder e(h);
  std::string bytes(e.Flush());
  e.Input({Kind::KeyDown, static_cast<int>(engine::KeyCode::Space), true, {}});
  e.Input({Kind::TouchDown, 0, true, {10.5f, 20.25f}});
  e.Frame(1.0f / 30, 360, 640);
  e.Input({Kind::TouchMove, 100000, true, {-3.0f, 4.0f}});
  e.Input({Kind::Button, 1, true, {}});
  // The same length and size as the frame before it, so the encoder meets a repeated frame as well
  // as a changed one.
  e.Frame(1.0f / 30, 360, 640);
  e.Check(0xDEADBEEF);
  // This flush closes a chunk after the second frame. The third frame then falls in the last
  // chunk, which lets a cut near the end of the file lose one frame and keep two.
  bytes += e.Flush();
  e.Frame(0.05f, 720, 1280);
  bytes += e.Finish();
  return bytes;
}

// Floats are compared exactly, without a tolerance: a frame length or finger position rounded on
// its way through the file would feed the replayed match other numbers than the recorded one had.
TEST(ReplayFile, WhatIsWrittenReadsBackOpForOp) {
  ReplayData r;
  std::string error;
  ASSERT_TRUE(ParseReplay(TinyReplay(), r, error)) << error;
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.frames, 3);
  EXPECT_EQ(r.header.seed, 7u);
  EXPECT_EQ(r.header.leaders, 3);
  EXPECT_EQ(r.header.prefsText, "best\t4\n");
  // Inputs and checksums count as ops but not as frames: three frames, four inputs and one
  // checksum make eight.
  ASSERT_EQ(r.ops.size(), 8u);
  EXPECT_EQ(r.ops[1].input.kind, Kind::TouchDown);
  EXPECT_EQ(r.ops[1].input.position.y, 20.25f);
  EXPECT_EQ(r.ops[2].kind, ReplayOp::Kind::Frame);
  EXPECT_EQ(r.ops[2].width, 360);
  EXPECT_EQ(r.ops[3].input.id, 100000) << "an id past one byte";
  EXPECT_TRUE(r.ops[4].input.down);
  EXPECT_EQ(r.ops[5].dt, 1.0f / 30) << "the frame that repeats the one before";
  EXPECT_EQ(r.ops[6].check, 0xDEADBEEFu);
  EXPECT_EQ(r.ops[7].dt, 0.05f);
  EXPECT_EQ(r.ops[7].height, 1280);
}

TEST(ReplayFile, EveryCutAndEveryChangedByteIsRefused) {
  const std::string good = TinyReplay();
  // The loop starts at the empty file and stops one byte short of the whole one, which is the only
  // length that parses.
  for (std::size_t n = 0; n < good.size(); ++n) {
    ReplayData r;
    std::string error;
    EXPECT_FALSE(ParseReplay(good.substr(0, n), r, error)) << "cut to " << n << " bytes";
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(error.empty());
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    // XOR with a value other than zero changes whatever byte stands there, so no position is
    // tested with its old value by chance.
    bad[at] = static_cast<char>(bad[at] ^ 0x21);
    ReplayData r;
    std::string error;
    EXPECT_FALSE(ParseReplay(bad, r, error)) << "byte " << at << " changed";
  }
}

TEST(ReplayFile, RefusalsSayWhy) {
  const std::string good = TinyReplay();
  std::string otherFormat = good;
  // Byte 8 carries the format number. The refusal has to name that number, so the parser must
  // judge the format before it reports the bytes as damaged.
  otherFormat[8] = 9;
  // Each case pairs a file with a part of the message expected for it. The oversized one is filled
  // with a single letter and is no replay either, yet must be refused for its size, so the size is
  // judged before the content.
  const struct {
    std::string bytes;
    std::string says;
  } cases[] = {
      {"", "is not a replay"},
      {"{\"seed\": 1}", "is not a replay"},
      {otherFormat, "is of replay format 9, not 1"},
      {good + "x", "bytes after its end"},
      {std::string(kMaxReplayBytes + 1, 'T'), "is larger than"},
      {good.substr(0, good.size() - 9), "is cut short after frame 3"},   // no end mark
      {good.substr(0, good.size() - 12), "is cut short after frame 2"},  // into the last chunk
  };
  for (const auto& c : cases) {
    ReplayData r;
    std::string error;
    EXPECT_FALSE(ParseReplay(c.bytes, r, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// ParseReplay returns false here and still fills its result. Callers may use the frames and ops
// read before the cut, but must look at the return value to know that the replay is incomplete.
TEST(ReplayFile, ACutReplayKeepsTheWholeFramesOfItsWrittenChunks) {
  const std::string good = TinyReplay();
  ReplayData r;
  std::string error;
  // Into the last chunk (its frame and checksum): the two frames before it remain.
  ASSERT_FALSE(ParseReplay(good.substr(0, good.size() - 12), r, error));
  EXPECT_EQ(r.frames, 2);
  ASSERT_FALSE(r.ops.empty());
  EXPECT_NE(r.ops.back().kind, ReplayOp::Kind::Input) << "input of a frame never played is dropped";
}

// Record plays a match live while its input goes to a file, and Replay feeds that file to a new
// session. Both hand back the report as JSON, so comparing two strings compares the whole result.
class ReplayMatch : public SessionFixture {
 protected:
  /// A small autopiloted match recorded into `path`; its JSON result.
  static std::string Record(const Options& o, const std::string& path) {
    // Taken before the session is built, so nothing that the match changes or saves can find its
    // way into the header.
    const ReplayHeader header = CurrentReplayHeader(o.seed, o.leaders, o.people, o.matches, o.scene);
    Session s(o);
    std::string why;
    std::unique_ptr<ReplayRecorder> r = ReplayRecorder::Open(path, header, why);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_NE(r, nullptr) << why;
    s.StartRecording(std::move(r));
    s.RunHeadless();
    // The recording is closed here, before the caller opens the file to play it back.
    EXPECT_TRUE(s.StopRecording());
    return s.Report().Json();
  }

  // divergedAt stays -1 when the replay agreed with its recording to the end; otherwise it is the
  // frame at which they were found to differ.
  struct Played {
    std::string json;
    long divergedAt = -1;
  };
  /// Plays the replay at `path` headless (its header changed by `tamper`) under its own data folder.
  static Played Replay(const std::string& path, void (*tamper)(ReplayData&) = nullptr) {
    ReplayData replay;
    std::string refusal, notice;
    bool differ = false;
    EXPECT_TRUE(LoadReplay(path, false, replay, refusal, notice, differ)) << refusal;
    // The change is made to the loaded data and not to the file, since a file with a changed byte
    // would be refused before it could play.
    if (tamper) tamper(replay);
    Options base;
    base.headless = true;
    // Declared before the session and so destroyed after it: the data folder stays in place for as
    // long as the session may read or save there.
    const ReplayDataFolder folder(replay.header, false);
    EXPECT_EQ(folder.error(), "");
    const Options o = ReplayOptions(replay, base);
    Session s(o);
    s.PlayBack(replay, path);
    s.RunHeadless();
    return {s.Report().Json(), s.divergedAtFrame()};
  }

  static Options Small(std::uint64_t seed) {
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = seed;
    o.leaders = 3;
    o.people = 10;
    return o;
  }
};

TEST_F(ReplayMatch, TwentySeededMatchesPlayBackToTheirResult) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string path = TempFile("seed-" + std::to_string(seed) + ".replay");
    const std::string recorded = Record(Small(seed), path);
    const Played played = Replay(path);
    EXPECT_EQ(played.json, recorded);
    EXPECT_EQ(played.divergedAt, -1);
  }
}

TEST_F(ReplayMatch, AReplayThatDriftsSaysWhere) {
  const std::string path = TempFile("drift.replay");
  const std::string recorded = Record(Small(5), path);
  // The recording was made with seed 5 and is played with seed 6, while the checksums in it remain
  // those of seed 5. The replay therefore has to disagree with one of them.
  const Played played = Replay(path, [](ReplayData& r) { r.header.seed += 1; });
  EXPECT_GT(played.divergedAt, 0) << "another seed plays another match";
  // State is compared only at the recorded checksums, so a drift is noticed at a check, some
  // frames after it began; the limit allows three intervals.
  EXPECT_LE(played.divergedAt, 3 * ReplayRecorder::kCheckEvery) << "found within a few checks";
}

TEST_F(ReplayMatch, AReplayOfOtherSettingsIsRefusedUnlessAskedToPlayAnyway) {
  const std::string path = TempFile("settings.replay");
  Record(Small(2), path);
  const std::string bytes = ReadAll(path);
  ReplayData r;
  std::string error;
  ASSERT_TRUE(ParseReplay(bytes, r, error)) << error;
  ReplayHeader h = r.header;
  // One trailing space leaves the JSON meaning the same, and still counts as other settings.
  h.settingsText += " ";
  // The replay is encoded again from its header because a byte patched in place would fail the
  // parser's own checks. Copying the frames alone is enough, as this file is loaded but not
  // played.
  ReplayEncoder e(h);
  std::string other(e.Flush());
  for (const ReplayOp& op : r.ops)
    if (op.kind == ReplayOp::Kind::Frame) e.Frame(op.dt, op.width, op.height);
  other += e.Finish();
  const std::string otherPath = TempFile("other-settings.replay");
  ASSERT_TRUE(engine::WriteFileAtomically(otherPath, other).ok);
  std::string refusal, notice;
  bool differ = false;
  // The second argument decides what happens when the settings differ: false refuses the replay
  // with a reason, true loads it, sets differ and gives a notice instead.
  EXPECT_FALSE(LoadReplay(otherPath, false, r, refusal, notice, differ));
  EXPECT_NE(refusal.find("other settings"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find(otherPath), std::string::npos) << "the line names the file";
  EXPECT_TRUE(LoadReplay(otherPath, true, r, refusal, notice, differ));
  EXPECT_TRUE(differ);
  EXPECT_NE(notice.find("playing it all the same"), std::string::npos);
}

TEST_F(ReplayMatch, ARecordingStoppedBySigintPlaysBackToItsLastFrame) {
  const std::string path = TempFile("sigint.replay");
  const std::string result = TempFile("sigint.json");
  // The child writes one byte here once it has played 100 frames. The parent waits for it, so the
  // signal can't arrive before there is something recorded.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    // Installed before the child reports that it is ready; a SIGINT with its default action would
    // kill the process and leave no end in the file.
    CatchStopSignals();
    Options o = Small(3);
    o.seconds = 1e6;
    const ReplayHeader header = CurrentReplayHeader(o.seed, o.leaders, o.people, o.matches, o.scene);
    Session s(o);
    std::string why;
    std::unique_ptr<ReplayRecorder> r = ReplayRecorder::Open(path, header, why);
    // The child leaves through _exit so that it doesn't run the exit handlers it inherited from
    // the test program. The codes 90 to 92 each mark one failed step and can't be mistaken for the
    // expected 130.
    if (!r) _exit(91);
    s.StartRecording(std::move(r));
    long frames = 0;
    const int rc = s.RunHeadless([&] {
      // Mid-chunk, so that the end is more than what the last checksum wrote.
      if (++frames == 100) {
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(90);
      }
    });
    if (!s.StopRecording()) _exit(92);
    // The stream is a temporary and closes at the end of this statement. A named one would lose
    // its buffer, because _exit runs no destructors.
    std::ofstream(result) << s.Report().Json();
    _exit(rc);
  }
  // The parent gives up its own write end, or the read below would wait forever if the child died
  // without writing; with it closed, read returns 0.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never played its frames";
  close(ready[0]);
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // SIGINT is 2, so the expected code is 130.
  ASSERT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  const Played played = Replay(path);
  EXPECT_EQ(played.json, ReadAll(result));
  EXPECT_EQ(played.divergedAt, -1);
}

TEST(BatchReplays, OnlyTheFailedRowsReplaysAreKept) {
  const std::filesystem::path data = TempFile("batch-data");
  std::filesystem::create_directories(data / "batch-replays");
  // Seed 2 has no row in the batch at all, and the names of seeds 3 and 30 begin alike, so the
  // digits have to be read as a whole number.
  for (const char* name : {"seed-1-100.replay", "seed-2-101.replay", "seed-3-102.replay", "seed-30-103.replay"})
    std::ofstream(data / "batch-replays" / name) << "x";
  std::vector<BatchRow> rows(3);
  // Its status is left at the default, which counts as a match that did not fail.
  rows[0].seed = 1;
  rows[1].seed = 3;
  rows[1].status = "crashed";
  rows[2].seed = 30;
  rows[2].status = "timed out";
  const std::string report = TempFile("balance.html");
  std::string error;
  const std::string kept = KeepFailedReplays(data.string(), rows, report, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(kept, report + ".replays");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(kept)) names.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"seed-3-102.replay", "seed-30-103.replay"}));
  rows[1].status = rows[2].status = "ok";
  EXPECT_EQ(KeepFailedReplays(data.string(), rows, report, error), "") << "no failure, no folder";
}

TEST(KeptReplays, TheNewestTenAreKeptOldestRemovedFirst) {
  const std::string folder = TempFile("kept");
  std::vector<std::string> made;
  for (int i = 0; i < 12; ++i) {
    // Asking for a name also makes room for it. Twelve files are made with a limit of ten, so the
    // first two, made[0] and made[1], have to go.
    const std::string path = NextKeptReplay(folder, 10);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(engine::WriteFileAtomically(path, "x").ok);
    made.push_back(path);
    usleep(2000);  // the names tell the millisecond apart
  }
  const std::vector<std::string> kept = KeptReplays(folder);
  // Compared without sorting: the list must come back oldest first.
  EXPECT_EQ(kept, std::vector<std::string>(made.begin() + 2, made.end()));
}

TEST_F(ReplayMatch, WatchReplayOnTheResultPanelPlaysTheMatchAgainAndLeavesItWhereItWas) {
  const std::string path = TempFile("watch.replay");
  const Options o = Small(6);
  const ReplayHeader header = CurrentReplayHeader(o.seed, o.leaders, o.people, o.matches, o.scene);
  Session s(o);
  std::string why;
  std::unique_ptr<ReplayRecorder> r = ReplayRecorder::Open(path, header, why);
  ASSERT_NE(r, nullptr) << why;
  s.StartRecording(std::move(r));
  const auto shown = []() -> engine::Button* {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
      if (b->gameObject().name == "Watch Replay" && b->isActiveAndEnabled()) return b;
    return nullptr;
  };
  engine::Button* watch = nullptr;
  // At most 120 seconds of game time. The match having ended isn't enough; the headless policy
  // must agree to stop too, which leaves time for the autopilot to deal with the panels over the
  // result.
  for (int i = 0; i < 30 * 120 && !(Kw_GameManager::isGameEnded && s.ShouldStop(StopPolicy::Headless)); ++i)
    s.Step(1.0f / 30);
  ASSERT_TRUE(Kw_GameManager::isGameEnded);
  watch = shown();
  ASSERT_NE(watch, nullptr) << "a recorded match's result panel offers its replay";
  // Kept from before the replay, so that the report afterwards can be compared with it: watching
  // must not alter the result.
  const std::string ended = s.Report().Json();
  const engine::Vector3 p = watch->transform().position();
  engine::Input::TouchDown(0, {p.x, p.y});
  s.Step(1.0f / 30);
  engine::Input::TouchUp(0, {p.x, p.y});
  s.Step(1.0f / 30);
  ASSERT_TRUE(s.watching());
  EXPECT_FALSE(Kw_GameManager::isGameEnded) << "the replay starts from the run's first frame";
  engine::Input::TouchDown(0, {10, 10});  // the player's finger reaches nothing while it plays
  // The replay gets up to 200 seconds, more than the 120 allowed to the live match, so a replay as
  // long as its match can finish.
  for (int i = 0; i < 30 * 200 && s.watching(); ++i) s.Step(1.0f / 30);
  engine::Input::TouchUp(0, {10, 10});
  EXPECT_FALSE(s.watching());
  EXPECT_EQ(s.divergedAtFrame(), -1);
  EXPECT_EQ(s.Report().Json(), ended);
  EXPECT_NE(shown(), nullptr) << "back on the result panel it was pressed on";
}

// Under a display (Xvfb in CI): a match played in a window, its frames of measured length and the
// autopilot's finger recorded, gives the same JSON replayed headless and in a window.
class ReplayWindow : public ReplayMatch {};

TEST_F(ReplayWindow, AWindowedMatchReplaysToTheSameJsonHeadlessAndInAWindow) {
  // Both conditions are needed: a display must be named in the environment, and a window must
  // really open on it.
  if (!std::getenv("DISPLAY") || !engine::Window::CanOpen()) GTEST_SKIP() << "no display";
  Options o = Small(4);
  o.headless = false;
  o.seconds = 8;
  o.windowWidth = 360;
  o.windowHeight = 640;
  const std::string path = TempFile("window.replay");
  std::string recorded;
  {
    // The recording session lives in a block of its own, so it and its window are gone before the
    // first replay starts.
    const ReplayHeader header = CurrentReplayHeader(o.seed, o.leaders, o.people, o.matches, o.scene);
    Session s(o);
    std::string why;
    std::unique_ptr<ReplayRecorder> r = ReplayRecorder::Open(path, header, why);
    ASSERT_NE(r, nullptr) << why;
    s.StartRecording(std::move(r));
    ASSERT_EQ(s.RunWindowed(), 0) << s.error();
    ASSERT_TRUE(s.StopRecording());
    recorded = s.Report().Json();
  }
  // Without this check, two reports that both lack the match's result would compare as equal and
  // pass.
  EXPECT_NE(recorded.find("\"groupsAlive\""), std::string::npos);
  EXPECT_EQ(Replay(path).json, recorded) << "headless";
  ReplayData replay;
  std::string refusal, notice;
  bool differ = false;
  ASSERT_TRUE(LoadReplay(path, false, replay, refusal, notice, differ)) << refusal;
  const ReplayDataFolder folder(replay.header, false);
  Options base;
  const Options w = ReplayOptions(replay, base);
  // The base options don't set a size, so the 360 comes from the recording.
  EXPECT_EQ(w.windowWidth, 360);
  Session s(w);
  s.PlayBack(replay, path);
  ASSERT_EQ(s.RunWindowed(), 0) << s.error();
  EXPECT_EQ(s.Report().Json(), recorded) << "in a window";
  EXPECT_EQ(s.divergedAtFrame(), -1);
}

}  // namespace
