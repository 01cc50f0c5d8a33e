// What happened in the match during the current frame that a player should notice: people
// joining a group, members taken from a rival, leaders killed, the player's leader caught, a
// new group at the top of the standings. The contact rules and the standings raise them; the
// feedback (sounds, texts, bursts) reads them. Nothing in the match reads them back, so
// raising one changes no outcome.
//
// A fixed list that the reader empties once a frame, after reading it: a frame never allocates,
// and events nobody reads are forgotten a frame after they were raised.
#pragma once

#include <cstddef>
#include <span>

#include "engine/core/vector.h"

enum class MatchEventKind : unsigned char {
  Join,      ///< a neutral person joined `group`
  Takeover,  ///< `group` took a member from `other`
  Kill,      ///< `group` killed the leader of `other`
  Caught,    ///< a member of `group` caught the player's leader (`other` is 0)
  Lead,      ///< `group` went to the top of the standings, over `other` (-1 at the first ranking)
};

struct MatchEvent {
  MatchEventKind kind = MatchEventKind::Join;
  /// groupId of the group that gained, killed, caught or leads.
  int group = -1;
  /// groupId of the group that lost, or -1.
  int other = -1;
  /// Where it happened: the person, the killed leader, the caught leader.
  engine::Vector3 where;
};

class MatchEvents {
 public:
  /// Events kept between two reads. [Limit: later ones are counted in dropped()]
  static constexpr std::size_t kCapacity = 256;

  static void Raise(MatchEventKind kind, int group, int other, engine::Vector3 where);
  /// The events raised since the last MarkRead, in the order they were raised; none older than
  /// the previous frame. Valid until the next Raise or MarkRead.
  static std::span<const MatchEvent> Unread();
  /// Empties the list: the reader has dealt with every event in it.
  static void MarkRead();
  /// Events beyond kCapacity since the last MarkRead.
  static int dropped();
};
