/*
 * Checks what the player is told during a match: gains, steals, kills, the lead and milestones, as
 * texts, sounds, bursts and shake. The two timing helpers are tested first with times passed in by
 * hand, with no engine running. The overlay is then tested in a real match, where tests write
 * group counts into the rows or call a touch directly, and step a frame because the feedback picks
 * up changes as frames run. Its sound and pop counters add up over a test, so later checks build
 * on earlier ones.
 */
#include "game/camera/kw_match_feedback.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "game/camera/join_streak.h"
#include "game/camera/sound_rate_limit.h"
#include "game/scenes/feedback_overlay.h"
#include "support/crowd_scene.h"

namespace {

TEST(JoinStreak, GainsCloseTogetherAddUpAndAGapStartsAgain) {
  JoinStreak streak;
  streak.window = 0.8f;
  struct Step {
    int n;
    float at;
    int total;
  } steps[] = {
      {1, 0.0f, 1},  {1, 0.3f, 2}, {3, 1.0f, 5},  // each within the window of the last
      {1, 1.85f, 1},                              // 0.85 s after the last: a new streak
      {0, 1.9f, 1},                               // nothing gained
      {2, 2.6f, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "at " << s.at);
    EXPECT_EQ(streak.Add(s.n, s.at), s.total);
    EXPECT_EQ(streak.Running(s.at), s.total);
  }
  EXPECT_EQ(streak.Running(3.5f), 0) << "ended";
  EXPECT_EQ(streak.total(), 3) << "its total stays for the text's fade";
  streak.Reset();
  EXPECT_EQ(streak.Add(1, 3.6f), 1);

  // The pitch rises a semitone for each join after the first, 2 to the power (n - 1) / 12: a
  // streak of 7 gives 2^(6/12), the square root of 2, and 13 a full octave. Beyond that it stays
  // at 2, and 0 sounds like 1.
  struct Pitch {
    int streak;
    float pitch;
  } pitches[] = {{0, 1.0f}, {1, 1.0f}, {2, std::pow(2.0f, 1 / 12.0f)}, {7, std::sqrt(2.0f)}, {13, 2.0f}, {50, 2.0f}};
  for (const Pitch& p : pitches) EXPECT_NEAR(JoinStreak::Pitch(p.streak), p.pitch, 1e-5f) << "streak " << p.streak;
}

TEST(SoundRateLimit, LetsASoundThroughAtMostSoOften) {
  SoundRateLimit limit;
  limit.perSecond = 4;
  // At 4 a second the gap is 0.25 s. Refused asks do not push the next sound back: after those at
  // 0.1 and 0.2, the one at 0.25 still plays.
  struct Ask {
    float at;
    bool plays;
  } asks[] = {{0.0f, true}, {0.1f, false}, {0.2f, false}, {0.25f, true}, {0.3f, false}, {0.5f, true}, {0.51f, false}};
  for (const Ask& a : asks) EXPECT_EQ(limit.Allow(a.at), a.plays) << "at " << a.at;

  // Asked every frame of a second at 30 frames per second, 8 a second play.
  SoundRateLimit pops;
  pops.perSecond = 8;
  int played = 0;
  // The gap of 0.125 s is 3.75 frames, and 30 / 3.75 = 8.
  for (int frame = 0; frame < 30; ++frame) played += pops.Allow(static_cast<float>(frame) / 30.0f);
  EXPECT_EQ(played, 8);
}

class MatchFeedbackTest : public CrowdScene {
 protected:
  void SetUp() override {
    // The match starts without people, so those who join are the ones a test spawns.
    BuildCrowd({.startingPeople = 0, .followersLimit = 0});
    feedback = &BuildFeedbackOverlay();
    engine::Object& lens = engine::CreateObject("Lens");
    lens.tag = "MainCamera";
    camera = &lens.AddComponent<engine::Camera>();
    lens.transform().SetPosition(player().transform().position() + engine::Vector3{0, 20, -30});
    lens.transform().SetRotation(engine::Quaternion::Euler(34, 0, 0));
    manager().StartGame();
    Step();
    player().movementScript->SetEnabled(false);  // the leader stands where the test puts people
  }
  /// A neutral person taken in by the player's leader, seen by the feedback in the next frame.
  void JoinOne(float x) {
    Kw_Follower& m = Spawn(x);
    // The touch is called directly, so the join does not depend on the physics finding an overlap.
    player().OnTriggerEnter(BodyOf(m.gameObject()));
    Step();
  }
  // A faded text can keep its words, so showing is judged by its alpha.
  bool Shown(const engine::Handle<engine::Text>& text) { return text && text->color.a > 0.01f; }

  Kw_MatchFeedback* feedback = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(MatchFeedbackTest, JoinsAddUpIntoOneRisingGainWithPopsAtMostSoOften) {
  float x = 0;
  const char* const texts[] = {"+1", "+2", "+3", "+4", "+5", "+6"};
  for (int i = 1; i <= 6; ++i) {
    JoinOne(x += 3);
    EXPECT_EQ(feedback->shownGain(), i);
    EXPECT_EQ(feedback->gainText->text, texts[i - 1]);
    EXPECT_TRUE(Shown(feedback->gainText));
    EXPECT_GT(row(0)->indicatorInstance->onScreenText->transform().localScale().x, 1.0f) << "the badge's count pops";
  }
  // A join every 2 frames (15 a second) against at most 8 pops a second: every other one.
  EXPECT_EQ(feedback->popsPlayed(), 3);
  EXPECT_FALSE(Shown(feedback->stealText)) << "no member was taken";

  StepSeconds(feedback->streakSeconds + 0.5f);
  EXPECT_EQ(feedback->shownGain(), 0);
  EXPECT_FALSE(Shown(feedback->gainText)) << "faded out";
  EXPECT_FLOAT_EQ(row(0)->indicatorInstance->onScreenText->transform().localScale().x, 1.0f);

  JoinOne(x += 3);
  EXPECT_EQ(feedback->gainText->text, "+1") << "a new streak";
  EXPECT_EQ(feedback->popsPlayed(), 4);
}

TEST_F(MatchFeedbackTest, TakeoversAndKillsGetTheirOwnTextsBurstsAndShake) {
  // Waits out the leaders' grace time before the touches that are meant to kill.
  StepSeconds(Kw_Leader::kGraceSeconds + 0.1f);
  Kw_Follower& m = Spawn(3);
  Join(m, 2);
  row(2)->GroupCount = 2;
  row(2)->groupColor = engine::Color{0.2f, 0.4f, 0.9f, 1};
  // The player's 5 against the other group's 2 makes the touch a takeover in the player's favour.
  row(0)->GroupCount = 5;
  player().OnTriggerEnter(BodyOf(m.gameObject()));
  Step();
  EXPECT_EQ(feedback->shownSteal(), 1);
  EXPECT_EQ(feedback->shownGain(), 0) << "a member taken is not a person joining";
  EXPECT_EQ(feedback->stealText->text, "STEAL +1");
  ASSERT_TRUE(Shown(feedback->stealText));
  // One channel is compared and not the whole colour, because the text's alpha changes as it
  // fades.
  EXPECT_FLOAT_EQ(feedback->stealText->color.b, row(2)->groupColor.b) << "in the colour of the group robbed";
  ASSERT_FALSE(feedback->stealBursts.empty());
  EXPECT_TRUE(feedback->stealBursts[0]->isPlaying());

  // A kill between computer groups says nothing; the player's own does.
  Kw_Follower& killer = Spawn(9);
  Join(killer, 3);
  row(3)->GroupCount = 4;
  row(2)->GroupCount = 0;
  // The touch goes to the leader who is to be caught: with a count of 0, and touched by a member
  // of a group of 4, it dies.
  row(2)->groupLeader->GetComponent<Kw_Leader>()->OnTriggerEnter(BodyOf(killer.gameObject()));
  Step();
  ASSERT_TRUE(row(2)->isDead);
  EXPECT_EQ(feedback->bannerText->text.find("KILL!"), std::string::npos);
  EXPECT_EQ(feedback->shakeOffset(), engine::Vector3{});

  row(1)->GroupCount = 0;
  // Nothing here moves the lens, so its position can be compared exactly; the shake goes into
  // drawOffset alone.
  const engine::Vector3 view = camera->transform().position();
  row(1)->groupLeader->GetComponent<Kw_Leader>()->OnTriggerEnter(BodyOf(player().gameObject()));
  Step();
  ASSERT_TRUE(row(1)->isDead);
  EXPECT_EQ(feedback->bannerText->text, "KILL! Group 1");
  EXPECT_TRUE(Shown(feedback->bannerText));
  EXPECT_TRUE(feedback->killBursts[0]->isPlaying());
  EXPECT_GT(camera->drawOffset.magnitude(), 0.0f) << "the drawn view shakes";
  EXPECT_EQ(camera->transform().position(), view) << "the camera the match sees through stays";

  StepSeconds(Kw_MatchFeedback::kShakeSeconds + 0.05f);
  EXPECT_EQ(camera->drawOffset, engine::Vector3{});
  StepSeconds(Kw_MatchFeedback::kBannerSeconds);
  EXPECT_FALSE(Shown(feedback->bannerText));

  // Earlier events have already made sounds, so the catch is measured as a difference.
  const int sounds = feedback->soundsPlayed();
  row(0)->GroupCount = 0;
  Kw_Follower& catcher = Spawn(12);
  Join(catcher, 3);
  player().OnTriggerEnter(BodyOf(catcher.gameObject()));
  Step();
  ASSERT_TRUE(row(0)->isDead);
  EXPECT_EQ(feedback->soundsPlayed(), sounds + 1) << "being caught has its sound";
}

TEST_F(MatchFeedbackTest, TheLeadFlashesTheCrownAndEachMilestoneShowsOnce) {
  // Banners seen frame by frame.
  std::vector<std::string> banners;
  float crownPeak = 0;
  const auto play = [&](float seconds) {
    // Adding 0.5 rounds to the nearest frame count; plain truncation could lose a frame when the
    // division comes out just under a whole number.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
      Step();
      // A banner stays up for many frames, so an entry is added when the text differs from the
      // last one noted.
      if (Shown(feedback->bannerText) && (banners.empty() || banners.back() != feedback->bannerText->text))
        banners.push_back(feedback->bannerText->text);
      crownPeak = std::max(crownPeak, row(0)->crownObj->transform().localScale().x);
    }
  };
  for (int i = 1; i < static_cast<int>(manager().data.size()); ++i) row(i)->GroupCount = 9;
  row(0)->GroupCount = 1;
  play(1.2f);
  EXPECT_TRUE(banners.empty()) << "a computer group leads: nothing to say";
  EXPECT_FLOAT_EQ(crownPeak, 1.0f);

  // Going from 1 to 30 against groups of 9 brings two messages at once, and they show one after
  // the other, the milestone first.
  row(0)->GroupCount = 30;  // past 25, and the largest
  play(2.0f);
  EXPECT_EQ(banners, (std::vector<std::string>{"25 STRONG!", "YOU LEAD!"}));
  EXPECT_GT(crownPeak, 1.2f) << "the crown flashes";
  play(Kw_MatchFeedback::kCrownFlashSeconds);
  EXPECT_FLOAT_EQ(row(0)->crownObj->transform().localScale().x, 1.0f) << "and settles";

  banners.clear();
  row(0)->GroupCount = 120;  // past 50 and 100 in one go: one banner, the larger
  play(0.5f);
  // Dropping to 90 and then passing 100 again must not bring the banner back.
  row(0)->GroupCount = 90;
  play(0.5f);
  row(0)->GroupCount = 130;
  play(2.0f);
  EXPECT_EQ(banners, (std::vector<std::string>{"100 STRONG!"}));
}

}  // namespace
