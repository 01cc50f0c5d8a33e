// The second ads service: a show gets an ad at the fill rate (or fails at the next poll), the
// viewer skips at the skip rate, the results follow the seed, and one ad shows at a time.
#include <cstdint>
#include <string>

#include "engine/core/random.h"
#include "engine/services/video_ads.h"
#include "support/test_world.h"

using engine::VideoAds;

namespace {

class VideoAdsTest : public TestWorld {
 protected:
  VideoAdsTest() { engine.AddModule(videoAds); }
  /// The results of `shows` shows, one letter each: F(ailed), S(kipped), W(atched).
  std::string Results(engine::VideoAdsDef def, int shows, std::uint64_t seed = 7) {
    engine::Random::InitState(seed);
    VideoAds::Configure(def);
    std::string out;
    for (int i = 0; i < shows; ++i) {
      EXPECT_TRUE(VideoAds::Show({}, [&out](VideoAds::ShowResult r) {
        out += r == VideoAds::ShowResult::Failed ? 'F' : r == VideoAds::ShowResult::Skipped ? 'S' : 'W';
      }));
      StepSeconds(static_cast<float>(VideoAds::adSeconds) + 0.1f);
    }
    return out;
  }
  engine::VideoAdsModule videoAds;
};

TEST_F(VideoAdsTest, ShowsFailSkipAndFinishAtTheirRatesAsTheSeedDraws) {
  EXPECT_FALSE(VideoAds::IsReady()) << "not started";
  VideoAds::Initialize("12345", false);
  EXPECT_TRUE(VideoAds::IsReady()) << "out of test mode too";
  EXPECT_EQ(Results({1, 0}, 5), "WWWWW");
  EXPECT_EQ(Results({0, 0}, 5), "FFFFF");
  EXPECT_EQ(Results({1, 1}, 5), "SSSSS");
  const std::string mixed = Results({0.5, 0.5}, 60, 3);
  EXPECT_EQ(Results({0.5, 0.5}, 60, 3), mixed) << "the same seed, the same results";
  EXPECT_NE(Results({0.5, 0.5}, 60, 4), mixed);
  for (const char r : {'F', 'S', 'W'}) EXPECT_NE(mixed.find(r), std::string::npos) << r << " in " << mixed;
}

TEST_F(VideoAdsTest, AResultComesFromAPollOneAdAtATime) {
  VideoAds::Initialize("12345", true);
  int results = 0;
  const auto count = [&results](VideoAds::ShowResult) { ++results; };
  VideoAds::Configure({0, 0});
  ASSERT_TRUE(VideoAds::Show({}, count));
  EXPECT_EQ(results, 0) << "an unfilled show fails at the next poll, never inside the show";
  VideoAds::Poll(0.001);
  EXPECT_EQ(results, 1);
  struct Case {
    double skip, seconds;
  };
  for (const Case c : {Case{1, VideoAds::adSeconds / 2}, Case{0, VideoAds::adSeconds}}) {
    results = 0;
    VideoAds::Configure({1, c.skip});
    ASSERT_TRUE(VideoAds::Show({}, count));
    EXPECT_FALSE(VideoAds::Show()) << "one at a time";
    VideoAds::Poll(c.seconds - 0.05);
    EXPECT_EQ(results, 0) << c.seconds;
    EXPECT_TRUE(VideoAds::isShowing());
    VideoAds::Poll(0.1);
    EXPECT_EQ(results, 1) << c.seconds;
    EXPECT_FALSE(VideoAds::isShowing());
  }
}

}  // namespace
