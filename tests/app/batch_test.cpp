// The batch: rows in seed order whatever order the workers finish in, failed workers (a crash,
// a hang, an exception, no row) as failed rows, a stop signal that ends it with no worker
// left, and real matches that give the same rows on any number of jobs as one by one, and the
// same rows whether or not the batch baked their city before it forked its workers.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <stdexcept>
#include <thread>

#include "app/balance_table.h"
#include "app/batch.h"
#include "app/batch_match.h"
#include "app/lead_watch.h"
#include "app/session.h"
#include "app/stop_signal.h"
#include "engine/core/log.h"
#include "engine/nav/nav_bake_cache.h"
#include "game/match/kw_game_manager.h"

namespace {

BatchRow FakeRow(std::uint64_t seed) {
  BatchRow r;
  r.seed = seed;
  r.end = seed % 2 ? "time-out" : "killed";
  r.playerRank = static_cast<int>(seed % 3) + 1;
  r.seconds = static_cast<float>(seed);
  r.groups = {{"You", static_cast<int>(seed), 1, false}, {"Blaze", 3, 0, seed % 2 == 0}};
  return r;
}

/// No child of this process is left, running or unreaped.
bool NoChildrenLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(Batch, RowsComeInSeedOrderWhateverOrderTheWorkersFinish) {
  BatchDef def;
  def.matches = 6;
  def.firstSeed = 10;
  def.jobs = 6;
  // The first seeds take longest, so they finish last.
  const BatchResult r = RunBatch(def, [](std::uint64_t seed) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40 * (16 - static_cast<int>(seed))));
    return FakeRow(seed);
  });
  ASSERT_EQ(r.rows.size(), 6u);
  for (std::size_t i = 0; i < r.rows.size(); ++i) EXPECT_EQ(r.rows[i].Json(), FakeRow(10 + i).Json());
  EXPECT_EQ(r.stoppedBy, 0);
  EXPECT_TRUE(NoChildrenLeft());
}

TEST(Batch, AFailingWorkerIsAFailedRowAndTheOthersStillCount) {
  BatchDef def;
  def.matches = 6;
  def.firstSeed = 1;
  def.jobs = 3;
  def.matchTimeout = 1.0;
  const BatchResult r = RunBatch(def, [](std::uint64_t seed) -> BatchRow {
    switch (seed) {
      case 2: std::abort();
      case 3:
        for (;;) pause();
      case 4: throw std::runtime_error("no city");
      case 5: _exit(0);  // leaves without a row
      case 6: {
        BatchRow wrong = FakeRow(seed);
        wrong.seed = 99;  // a row, but of another seed
        return wrong;
      }
      default: return FakeRow(seed);
    }
  });
  ASSERT_EQ(r.rows.size(), 6u);
  struct Expect {
    const char* status;
    const char* detail;
  };
  const Expect expected[] = {{"ok", ""},
                             {"crashed", "signal 6"},
                             {"timed out", "1.0 s"},
                             {"failed", "no city"},
                             {"failed", "no result row"},
                             {"failed", "no result row"}};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("seed " + std::to_string(i + 1));
    EXPECT_EQ(r.rows[i].seed, i + 1);
    EXPECT_EQ(r.rows[i].status, expected[i].status);
    EXPECT_NE(r.rows[i].detail.find(expected[i].detail), std::string::npos) << r.rows[i].detail;
  }
  const BalanceTable t = BalanceTable::FromRows(r.rows);
  EXPECT_EQ(t.played, 1);
  EXPECT_EQ(t.failures.size(), 5u);
  EXPECT_TRUE(NoChildrenLeft());
}

TEST(Batch, AStopSignalEndsTheBatchAndEveryWorker) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t batch = fork();
  ASSERT_GE(batch, 0);
  if (batch == 0) {
    close(ready[0]);
    CatchStopSignals();
    BatchDef def;
    def.matches = 20;
    def.jobs = 3;
    def.matchTimeout = 600;
    // Seed 4 starts only once seed 1's row is in: then three workers hang, and it says so.
    const BatchResult r = RunBatch(def, [&](std::uint64_t seed) -> BatchRow {
      if (seed == 1) return FakeRow(seed);
      const char byte = 1;
      if (seed == 4 && write(ready[1], &byte, 1) != 1) _exit(90);
      for (;;) pause();
    });
    // Exit codes for the test: 0 when stopped with no worker left and the finished row kept.
    if (r.stoppedBy != SIGINT) _exit(1);
    if (!NoChildrenLeft()) _exit(2);
    if (r.rows.size() != 1 || !r.rows[0].ok()) _exit(3);
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "no worker started";
  kill(batch, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(batch, &status, 0), batch);
  close(ready[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "the signal killed the batch instead of stopping it";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not stopped by SIGINT, 2: a worker left, 3: rows lost";
}

/// Whether process `pid` has ended (gone, or a zombie no one has reaped yet).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(Batch, WorkersDieWithABatchThatIsKilledOutright) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t batch = fork();
  ASSERT_GE(batch, 0);
  if (batch == 0) {
    close(ready[0]);
    BatchDef def;
    def.matches = 2;
    def.jobs = 2;
    def.matchTimeout = 600;
    RunBatch(def, [&](std::uint64_t) -> BatchRow {
      const pid_t self = getpid();
      if (write(ready[1], &self, sizeof self) != sizeof self) _exit(90);
      for (;;) pause();
    });
    _exit(1);
  }
  close(ready[1]);
  pid_t workers[2] = {0, 0};
  for (pid_t& w : workers) ASSERT_EQ(read(ready[0], &w, sizeof w), static_cast<ssize_t>(sizeof w));
  close(ready[0]);
  kill(batch, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(batch, &status, 0), batch);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!Ended(workers[0]) || !Ended(workers[1])) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (const pid_t w : workers) {
    EXPECT_TRUE(Ended(w)) << "worker " << w << " outlived its batch";
    if (!Ended(w)) kill(w, SIGKILL);
  }
}

/// Short real matches: a small crowd at a coarser frame rate (the same seed plays the same at
/// any rate).
Options ShortMatches(int leaders) {
  Options o;
  o.leaders = leaders;
  o.people = 30;
  o.fps = 10;
  return o;
}

TEST(Batch, RealMatchesGiveTheSameRowsOnAnyJobsAsOneByOne) {
  engine::Log::SetStderr(false);
  const Options o = ShortMatches(3);
  BatchDef def;
  def.matches = 4;
  def.firstSeed = 5;
  def.jobs = 1;
  const BatchWorker worker = [&o](std::uint64_t seed) { return PlayBatchMatch(o, seed); };
  const BatchResult first = RunBatch(def, worker);
  def.jobs = 3;
  const BatchResult second = RunBatch(def, worker);
  ASSERT_EQ(first.rows.size(), 4u);
  ASSERT_EQ(second.rows.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("seed " + std::to_string(def.firstSeed + i));
    const BatchRow alone = PlayBatchMatch(o, def.firstSeed + i);
    ASSERT_TRUE(first.rows[i].ok()) << first.rows[i].detail;
    EXPECT_EQ(first.rows[i].groups.size(), 3u);
    EXPECT_NE(first.rows[i].end, "running");
    EXPECT_EQ(first.rows[i].Json(), second.rows[i].Json());
    EXPECT_EQ(first.rows[i].Json(), alone.Json());
  }
  EXPECT_EQ(BalanceTable::FromRows(first.rows).Text(), BalanceTable::FromRows(second.rows).Text());
  EXPECT_EQ(RowsCsv(first.rows), RowsCsv(second.rows));
  // The lead is watched through the match, not read at its end: some seed sees it change hands.
  int leadChanges = 0;
  for (const BatchRow& r : first.rows) leadChanges += r.leadChanges;
  EXPECT_GT(leadChanges, 0);
  // Not every seed plays the same match.
  bool differ = false;
  for (std::size_t i = 1; i < 4; ++i) {
    BatchRow other = first.rows[i];
    other.seed = first.rows[0].seed;
    differ = differ || other.Json() != first.rows[0].Json();
  }
  EXPECT_TRUE(differ);
  engine::Log::SetStderr(true);
}

TEST(Batch, APreparedBatchBakesItsCityOnceAndPlaysTheSame) {
  engine::Log::SetStderr(false);
  const Options o = ShortMatches(3);
  Options bigger = o;
  bigger.people = 60;  // a larger city
  engine::ClearNavBakeCache();
  const BatchRow alone = PlayBatchMatch(o, 5);
  const BatchRow biggerAlone = PlayBatchMatch(bigger, 5);
  engine::ClearNavBakeCache();

  EXPECT_TRUE(PrepareBatchMatches(o));
  const engine::NavBakeCacheStats prepared = engine::GetNavBakeCacheStats();
  EXPECT_EQ(prepared.misses, 1);
  EXPECT_EQ(prepared.entries, 1);
  const BatchRow again = PlayBatchMatch(o, 5);
  const engine::NavBakeCacheStats played = engine::GetNavBakeCacheStats();
  EXPECT_EQ(played.misses, prepared.misses) << "the match baked its city again";
  EXPECT_EQ(played.hits, prepared.hits + 1);
  ASSERT_TRUE(again.ok()) << again.detail;
  EXPECT_EQ(again.Json(), alone.Json());

  // A batch prepared for one crowd and played with another bakes the other's city.
  const BatchRow other = PlayBatchMatch(bigger, 5);
  EXPECT_EQ(engine::GetNavBakeCacheStats().misses, played.misses + 1);
  EXPECT_EQ(other.Json(), biggerAlone.Json());
  EXPECT_NE(other.Json(), again.Json());
  engine::ClearNavBakeCache();
  engine::Log::SetStderr(true);
}

TEST(Batch, AMatchThatStopsAtItsEndGivesTheRowOfTheWholeRun) {
  engine::Log::SetStderr(false);
  const Options o = ShortMatches(4);
  for (const std::uint64_t seed : {3u, 4u, 11u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Options whole = o;
    whole.headless = true;
    whole.autoplay = true;
    whole.seed = seed;
    BatchRow after;
    {
      Session s(whole);
      LeadWatch lead;
      // On through the end's ads and panels.
      ASSERT_EQ(s.RunHeadless([&] {
        if (Kw_GameManager::isGameStarted) lead.Observe(s.matchSeconds());
      }),
                0);
      after = BatchRow::FromScene(seed, s.Report().secondsPlayed, lead.changes());
    }
    EXPECT_EQ(PlayBatchMatch(o, seed).Json(), after.Json());
  }
  engine::Log::SetStderr(true);
}

}  // namespace
