/*
 * Checks which happenings in a match raise an event, what the event names as group, other and
 * place, and how long it stays unread. The crowd cases arrange people and group sizes, run a
 * single contact by calling its trigger handler, and compare what was added to the list. The
 * standings case steps through whole rankings instead. All of them read one static list that
 * MarkRead empties and that also forgets events with the passing of frames, so the moment of
 * reading matters.
 */
#include "game/match/match_events.h"

#include <functional>
#include <optional>
#include <vector>

#include "support/crowd_scene.h"
#include "support/test_world.h"

namespace {

class MatchEventsTest : public CrowdScene {
 protected:
  void SetUp() override {
    BuildCrowd({.startingPeople = 0, .followersLimit = 0});
    manager().StartGame();
    Step();
    player().movementScript->SetEnabled(false);    // where events happen stays where the test looks
    StepSeconds(Kw_Leader::kGraceSeconds + 0.1f);  // leaders take people and can die
  }
  // Dereferences the row's leader unchecked, so the leader must still be alive. In the table below
  // the kills of leaders 1 and 2 are therefore the last cases that call Ai for them.
  Kw_Leader& Ai(int group) { return *row(group)->groupLeader->GetComponent<Kw_Leader>(); }
  /// Runs `contact` and returns the events it raised.
  std::vector<MatchEvent> Raised(const std::function<void()>& contact) {
    // Events already unread are skipped by count: with 2 before and 3 after, only the third is
    // returned. This needs room in the list, since a full one does not grow.
    const std::size_t before = MatchEvents::Unread().size();
    contact();
    const auto all = MatchEvents::Unread();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }
};

TEST_F(MatchEventsTest, EveryConversionAndKillRaisesOneEventOfItsKind) {
  struct Expected {
    MatchEventKind kind;
    int group, other;
  };
  // Works in two stages: arrange builds the situation and hands back the contact, so whatever
  // spawning and joining raise is already in the list before Raised takes its count.
  struct Case {
    const char* what;
    // Sets the scene up and returns the contact to run and where it happens.
    std::function<std::function<void()>(engine::Vector3& where)> arrange;
    std::optional<Expected> raised;
  };
  // Each new person stands 4 units beyond the last, across all cases, which keeps the people of
  // one case away from those of another.
  float x = 0;
  // Group -1 leaves the person neutral and ignores the count. Otherwise the count is written after
  // Join, so the group has exactly the size asked for, whatever joining did to it.
  const auto person = [&](int group, int count) -> Kw_Follower& {
    Kw_Follower& m = Spawn(x);
    x += 4;
    if (group >= 0) Join(m, group);
    if (group >= 0) row(group)->GroupCount = count;
    return m;
  };
  // People and group sizes carry over from case to case, so a case sets the sizes its outcome
  // depends on. Keep that up when adding or moving one.
  const Case cases[] = {
      {"the player's leader takes in a neutral person",
       [&](engine::Vector3& at) -> std::function<void()> {
         Kw_Follower& m = person(-1, 0);
         at = m.transform().position();
         return [this, p = &m] { player().OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Join, 0, -1}},
      {"the player's leader takes a member of a smaller group",
       [&](engine::Vector3& at) -> std::function<void()> {
         // 5 against 3: the larger group takes the member, and the event names the taker first and
         // the loser second.
         row(0)->GroupCount = 5;
         Kw_Follower& m = person(2, 3);
         at = m.transform().position();
         return [this, p = &m] { player().OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Takeover, 0, 2}},
      {"a member takes in a neutral person",
       [&](engine::Vector3& at) -> std::function<void()> {
         // The toucher is an ordinary member, not a leader, and the event is still credited to its
         // group, 1.
         Kw_Follower& s = person(1, 4);
         Kw_Follower& m = person(-1, 0);
         at = m.transform().position();
         return [this, a = &s, p = &m] { a->OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Join, 1, -1}},
      {"a member takes a member of a smaller group",
       [&](engine::Vector3& at) -> std::function<void()> {
         Kw_Follower& s = person(2, 6);
         Kw_Follower& m = person(3, 2);
         at = m.transform().position();
         return [this, a = &s, p = &m] { a->OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Takeover, 2, 3}},
      {"a computer leader takes in a neutral person",
       [&](engine::Vector3& at) -> std::function<void()> {
         Kw_Follower& m = person(-1, 0);
         at = m.transform().position();
         return [this, p = &m] { Ai(1).OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Join, 1, -1}},
      {"a computer leader takes a member of a smaller group",
       [&](engine::Vector3& at) -> std::function<void()> {
         row(1)->GroupCount = 6;
         Kw_Follower& m = person(3, 2);
         at = m.transform().position();
         return [this, p = &m] { Ai(1).OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Takeover, 1, 3}},
      {"the player's leader kills an empty leader",
       [&](engine::Vector3& at) -> std::function<void()> {
         // The handler runs on the victim, but the event puts the killer first: group 0 with 3
         // people against an empty group 1. The place is noted before the contact, while the
         // leader still stands.
         row(0)->GroupCount = 3;
         row(1)->GroupCount = 0;
         at = Ai(1).transform().position();
         return [this] { Ai(1).OnTriggerEnter(BodyOf(row(0)->groupLeader.Get()[0])); };
       },
       Expected{MatchEventKind::Kill, 0, 1}},
      {"a member of a larger group kills an empty leader",
       [&](engine::Vector3& at) -> std::function<void()> {
         Kw_Follower& m = person(3, 4);
         row(2)->GroupCount = 0;
         at = Ai(2).transform().position();
         return [this, p = &m] { Ai(2).OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Kill, 3, 2}},
      {"members of groups of equal size leave each other alone",
       [&](engine::Vector3&) -> std::function<void()> {
         // 3 against 3: neither group is larger, so nothing is raised, and the place is left unset
         // because it is not compared.
         Kw_Follower& s = person(2, 3);
         Kw_Follower& m = person(3, 3);
         return [this, a = &s, p = &m] { a->OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       std::nullopt},
      {"an empty player's leader is caught by a member of any group",
       [&](engine::Vector3& at) -> std::function<void()> {
         // One person is enough to catch a leader whose group is empty. The catcher's group comes
         // first and the player's, 0, second.
         row(0)->GroupCount = 0;
         Kw_Follower& m = person(3, 1);
         at = player().transform().position();
         return [this, p = &m] { player().OnTriggerEnter(BodyOf(p->gameObject())); };
       },
       Expected{MatchEventKind::Caught, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Vector3 where;
    const std::function<void()> contact = c.arrange(where);
    const std::vector<MatchEvent> raised = Raised(contact);
    if (!c.raised) {
      EXPECT_TRUE(raised.empty());
      continue;
    }
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].kind, c.raised->kind);
    EXPECT_EQ(raised[0].group, c.raised->group);
    EXPECT_EQ(raised[0].other, c.raised->other);
    EXPECT_LT(engine::Vector3::Distance(raised[0].where, where), 0.01f);
  }
}

TEST_F(MatchEventsTest, TheStandingsRaiseALeadOnlyWhenTheTopGroupChanges) {
  // Read frame by frame, as the feedback reads them.
  const auto collect = [&](float seconds) {
    std::vector<MatchEvent> out;
    // Adding a half rounds to the nearest whole frame, so a quotient a hair under a whole number
    // does not lose a frame.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
      Step();
      for (const MatchEvent& e : MatchEvents::Unread())
        if (e.kind == MatchEventKind::Lead) out.push_back(e);
      // Without this an event would still be unread in the next frame and be collected twice.
      MatchEvents::MarkRead();
    }
    return out;
  };
  for (int i = 0; i < static_cast<int>(manager().data.size()); ++i) row(i)->GroupCount = i == 2 ? 9 : 1;
  std::vector<MatchEvent> seen = collect(1.2f);
  // Asks only for at least one lead and checks the last, as an earlier ranking may have put
  // another group on top first.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().group, 2);
  EXPECT_TRUE(collect(1.2f).empty()) << "the same leader raises nothing at the next rankings";

  // 12 beats the 9 of group 2, so exactly one lead is due: the new top group first, the one it
  // displaced as other.
  row(0)->GroupCount = 12;
  seen = collect(1.2f);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].group, 0);
  EXPECT_EQ(seen[0].other, 2);
  EXPECT_LT(engine::Vector3::Distance(seen[0].where, player().transform().position()), 0.5f);
}

// An empty world: no contact raises anything behind the test's back.
class MatchEventsFrames : public TestWorld {};

TEST_F(MatchEventsFrames, UnreadEventsLastAFrameAndTheListHoldsItsCapacity) {
  // Looks for group 99, a number that no other event in this test uses.
  const auto holds = [] {
    for (const MatchEvent& e : MatchEvents::Unread())
      if (e.group == 99) return true;
    return false;
  };
  MatchEvents::Raise(MatchEventKind::Caught, 99, 0, {});
  ASSERT_TRUE(holds());
  Step();
  EXPECT_TRUE(holds()) << "a reader in the next frame still finds it";
  Step();
  EXPECT_FALSE(holds()) << "unread for a whole frame: forgotten";
  MatchEvents::Raise(MatchEventKind::Caught, 99, 0, {});
  MatchEvents::MarkRead();
  EXPECT_TRUE(MatchEvents::Unread().empty());

  // Starts from the list that MarkRead has just emptied: kCapacity events fit and the 5 beyond are
  // counted as dropped. One event left unread would take a place and make it 6.
  for (std::size_t i = 0; i < MatchEvents::kCapacity + 5; ++i) MatchEvents::Raise(MatchEventKind::Kill, 1, 2, {});
  EXPECT_EQ(MatchEvents::Unread().size(), MatchEvents::kCapacity);
  EXPECT_EQ(MatchEvents::dropped(), 5);
}

}  // namespace
