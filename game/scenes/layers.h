// The physics layers of the game scene and the collision matrix that makes exactly the
// contacts the rules need happen.
#pragma once

namespace layers {

/// Buildings.
inline constexpr int kDefault = 0;
/// The ground, a plane that only ray casts meet: a layer of its own, which the see-through
/// ray leaves out so that a free view restores the building faded last.
inline constexpr int kGround = 2;
/// The player's leader (its character controller).
inline constexpr int kPlayer = 7;
/// The computer leaders' scanner volumes; also left out of the see-through ray.
inline constexpr int kScanner = 8;
/// Members of roster row i live on kFirstGroup + i (row 0, the player's, on 9).
inline constexpr int kFirstGroup = 9;
inline constexpr int kMaxGroups = 10;
/// The computer leaders' bodies.
inline constexpr int kLeader = 19;
/// People who belong to no group.
inline constexpr int kNeutral = 20;

/// Sets the project's collision matrix. Every contact that no rule acts on is switched off,
/// which is most of them in a crowd:
///  - neutral with neutral, and a group's members with each other: a contact changes nothing;
///  - people, leaders and scanners with buildings: people and leaders are moved by the
///    navigation mesh, which already keeps them off the buildings;
///  - scanners with anything but people: a scanner only looks for people;
///  - leaders with leaders: only the player's leader and people matter to a leader;
///  - the player's leader with its own members: its rules ignore its own group.
/// The player's leader keeps its contact with buildings: its character controller slides
/// along them.
void ConfigureCollisionMatrix();

}  // namespace layers
