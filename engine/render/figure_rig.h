// The bones of the low-poly character figure. The figure mesh and the animation baker both
// read this table, so a baked bundle always matches the mesh it moves.
#pragma once

#include "engine/core/vector.h"

namespace engine::figure_rig {

enum Bone : int { kTorso, kHead, kArmLeft, kArmRight, kLegLeft, kLegRight, kBoneCount };

/// Where each bone turns, in the figure's rest pose (metres, +z forward, feet at y = 0).
inline constexpr Vector3 kPivot[kBoneCount] = {
    {0.0f, 0.92f, 0.0f},    // torso turns about the hips
    {0.0f, 1.45f, 0.0f},    // neck
    {-0.29f, 1.40f, 0.0f},  // left shoulder
    {0.29f, 1.40f, 0.0f},   // right shoulder
    {-0.11f, 0.90f, 0.0f},  // left hip
    {0.11f, 0.90f, 0.0f},   // right hip
};
/// The bone each bone hangs from; the torso hangs from nothing.
inline constexpr int kParent[kBoneCount] = {-1, kTorso, kTorso, kTorso, -1, -1};

/// Clip order in a bundle: the animation state numbers 0, 1, 2, then the one-shot actions of
/// the sample character (appended, so the crowd's numbers never move).
enum Clip : int { kIdle, kWalking, kRunning, kJump, kDive, kClipCount };
inline constexpr const char* kClipName[kClipCount] = {"Idle", "Walking", "Running", "Jump", "Dive"};

}  // namespace engine::figure_rig
