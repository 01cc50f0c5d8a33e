#include "app/batch_match.h"

#include "app/batch_replays.h"
#include "app/lead_watch.h"
#include "app/replay_recorder.h"
#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "game/match/kw_game_manager.h"
#include "game/scenes/city.h"
#include "game/scenes/game_scene.h"

#include <cstdio>

namespace {

Options MatchOptions(const Options& options, std::uint64_t seed) {
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.player = options.player;
  o.seed = seed;
  o.leaders = options.leaders;
  o.people = options.people;
  o.fps = options.fps;
  o.windowWidth = options.windowWidth;
  o.windowHeight = options.windowHeight;
  return o;
}

}  // namespace

BatchRow PlayBatchMatch(const Options& options, std::uint64_t seed) {
  const Options o = MatchOptions(options, seed);
  const ReplayHeader header = CurrentReplayHeader(o.seed, o.leaders, o.people, o.matches, o.scene);
  Session session(o);
  // Kept only if the match fails: a crash or a timeout leaves it behind for the batch to keep.
  const std::string replay = BatchReplayPath(seed);
  std::string why;
  if (!replay.empty())
    if (std::unique_ptr<ReplayRecorder> r = ReplayRecorder::Open(replay, header, why))
      session.StartRecording(std::move(r));
  LeadWatch lead;
  // The row is the match's result: the ads and panels after its end change nothing in it.
  const int rc = session.RunHeadless(
      [&] {
        if (Kw_GameManager::isGameStarted) lead.Observe(session.matchSeconds());
      },
      StopPolicy::MatchEnd);
  if (rc != 0) return BatchRow::Failed(seed, "stopped", session.error());
  session.StopRecording();
  if (!replay.empty()) std::remove(replay.c_str());
  return BatchRow::FromScene(seed, session.Report().secondsPlayed, lead.changes());
}

bool PrepareBatchMatches(const Options& options) {
  // The city every match builds (its seed is the scene's, not the match's), built as the game
  // scene builds it: inside a scene load, in an engine of its own that goes when it is done.
  const CityDef city = GameCityDef(SessionScene(MatchOptions(options, 0)));
  engine::Engine engine;
  engine::PhysicsWorld physics;
  engine::Navigation navigation;
  engine.AddModule(physics);
  engine.AddModule(navigation);
  engine.RegisterScene("Batch city", [&city] { BuildCity(city); });
  engine.LoadScene("Batch city");
  return engine::NavMesh::isBaked();
}
