// A whole autopiloted match against a real Parse server seeded with the shipped records
// (scripts/backend.sh run, as make test does, names it in THRONG_BACKEND_URL): the end of the
// match shows what the server's configuration record asks for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "engine/services/ads/ad_network.h"
#include "game/monetisation/mx_ad_manager.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

/// The game's settings for the length of a test: the backend is the server.
class ServerSettings {
 public:
  ServerSettings() {
    file_ = std::filesystem::temp_directory_path() / ("throng-server-settings-" + std::to_string(::getpid()) + ".json");
    // The server's address and keys are plain URL and key characters: no escaping needed.
    std::ofstream(file_) << "{\"backend\": \"parse\", \"backendServerUrl\": \"" << Env("THRONG_BACKEND_URL")
                         << "\", \"backendApplicationId\": \"" << Env("THRONG_BACKEND_APP_ID")
                         << "\", \"backendRestKey\": \"" << Env("THRONG_BACKEND_REST_KEY") << "\"}";
    ::setenv("THRONG_SETTINGS", file_.c_str(), 1);
    engine::Settings::Reload();
  }
  ~ServerSettings() {
    ::unsetenv("THRONG_SETTINGS");
    engine::Settings::Reload();
    std::filesystem::remove(file_);
  }

 private:
  std::filesystem::path file_;
};

TEST(BackendMatchTest, TheEndOfAMatchShowsTheAdsAndTheRatingOddsTheServerRecordGives) {
  // make test always names a server (scripts/backend.sh fails when none starts); a plain ctest
  // in a build folder has none, and skips rather than fails.
  if (Env("THRONG_BACKEND_URL").empty())
    GTEST_SKIP() << "no server: run through make test, or scripts/backend.sh run ctest -L backend";
  const ServerSettings server;
  ASSERT_EQ(engine::Settings::Get().backend, "parse");
  ASSERT_EQ(engine::Settings::Get().backendServerUrl, Env("THRONG_BACKEND_URL"));
  engine::Log::SetStderr(false);
  // The shipped record: "showAD" true, "feedbackProbability" 3 - one chance in three of the
  // rating prompt, drawn from the run's seed. Seeds are played until one end has offered it and
  // one has not (twenty ends all alike at these odds: about one run in three thousand); every
  // end shows both ads.
  bool offered = false, notOffered = false;
  for (std::uint64_t seed = 1; seed <= 20 && !(offered && notOffered); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = seed;
    Session s(o);
    ASSERT_EQ(s.RunHeadless(), 0) << s.error();
    const Mx_ADManager* ads = Mx_ADManager::_instance.Get();
    ASSERT_NE(ads, nullptr);
    EXPECT_FALSE(ads->mg.createdAt.empty()) << "the record came from the server, with its bookkeeping";
    EXPECT_EQ(ads->randomNumber, 3) << "the record's odds of the rating prompt";
    const MatchReport r = s.Report();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.interstitialsShown, 1);
    EXPECT_EQ(r.videosShown, 1);
    EXPECT_EQ(engine::AdNetwork::Get().counts().interstitialsShown, 1) << "shown on screen, not only asked for";
    EXPECT_EQ(engine::AdNetwork::Get().counts().videosShown, 1);
    (r.ratingOffered ? offered : notOffered) = true;
  }
  EXPECT_TRUE(offered) << "no end of twenty offered the rating prompt at odds of one in three";
  EXPECT_TRUE(notOffered) << "every end offered the rating prompt at odds of one in three";
  engine::Log::SetStderr(true);
}

}  // namespace
