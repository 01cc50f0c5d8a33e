// Bakes the figure's clips (Idle, Walking, Running, then the one-shot Jump and Dive) into an
// animation bundle: every frame a 3x4 matrix per bone, posed procedurally from a few swinging
// joints.
//
//   throng_bake_animations <output path>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/mathf.h"
#include "engine/render/animation_bundle.h"
#include "engine/render/figure_rig.h"
#include "engine/render/matrix4x4.h"

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
namespace rig = engine::figure_rig;

Matrix4x4 Translate(Vector3 t) { return Matrix4x4::TRS(t, Quaternion::identity(), Vector3::one()); }

/// Turns by `deg` degrees about the x axis (the axis of every swinging joint) through `pivot`.
Matrix4x4 SwingAbout(Vector3 pivot, float deg) {
  return Translate(pivot) * Matrix4x4::TRS({}, Quaternion::Euler(deg, 0, 0), Vector3::one()) * Translate(-pivot);
}

struct Gait {
  const char* name;
  float period;  // seconds of one cycle
  int frames;
  float legSwing;  // degrees each way
  float armSwing;
  float armBias;  // arms held forward (running)
  float lean;     // torso forward
  float bob;      // metres up at each step
  float headNod;
};

void BakeClip(const Gait& g, engine::AnimationBundle& b) {
  engine::AnimationClipInfo clip;
  clip.name = g.name;
  clip.frameCount = g.frames;
  clip.framesPerSecond = g.frames / g.period;
  clip.loop = true;
  clip.firstRow = b.rows();
  for (int f = 0; f < g.frames; ++f) {
    const float phase = 2.0f * engine::mathf::kPi * static_cast<float>(f) / static_cast<float>(g.frames);
    const float s = std::sin(phase);
    const float bob = g.bob * std::fabs(std::sin(phase)) + (g.legSwing == 0 ? g.bob * s : 0.0f);
    const Matrix4x4 body = Translate({0, bob, 0});
    const Matrix4x4 torso = body * SwingAbout(rig::kPivot[rig::kTorso], g.lean);
    Matrix4x4 pose[rig::kBoneCount];
    pose[rig::kTorso] = torso;
    pose[rig::kHead] = torso * SwingAbout(rig::kPivot[rig::kHead], -g.lean * 0.6f + g.headNod * std::sin(phase * 2));
    pose[rig::kArmLeft] = torso * SwingAbout(rig::kPivot[rig::kArmLeft], -g.armBias + g.armSwing * s);
    pose[rig::kArmRight] = torso * SwingAbout(rig::kPivot[rig::kArmRight], -g.armBias - g.armSwing * s);
    pose[rig::kLegLeft] = body * SwingAbout(rig::kPivot[rig::kLegLeft], -g.legSwing * s);
    pose[rig::kLegRight] = body * SwingAbout(rig::kPivot[rig::kLegRight], g.legSwing * s);
    for (const Matrix4x4& m : pose)
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) b.matrices.push_back(m.at(row, col));
  }
  b.clips.push_back(clip);
}

/// A one-shot action: over `period` seconds the body rises `rise` metres and comes down
/// (a half sine), the torso pitches forward to `lean` degrees and back, the arms swing up to
/// `armRaise` and the legs tuck by `legTuck`.
struct Action {
  const char* name;
  float period;
  int frames;
  float rise;
  float lean;
  float armRaise;
  float legTuck;
};

void BakeAction(const Action& a, engine::AnimationBundle& b) {
  engine::AnimationClipInfo clip;
  clip.name = a.name;
  clip.frameCount = a.frames;
  clip.framesPerSecond = static_cast<float>(a.frames - 1) / a.period;
  clip.loop = false;
  clip.firstRow = b.rows();
  for (int f = 0; f < a.frames; ++f) {
    // 0 at the first and last frame, 1 halfway: the action starts and ends in the rest pose.
    const float arc = std::sin(engine::mathf::kPi * static_cast<float>(f) / static_cast<float>(a.frames - 1));
    const Matrix4x4 body = Translate({0, a.rise * arc, 0});
    const Matrix4x4 torso = body * SwingAbout(rig::kPivot[rig::kTorso], a.lean * arc);
    Matrix4x4 pose[rig::kBoneCount];
    pose[rig::kTorso] = torso;
    pose[rig::kHead] = torso * SwingAbout(rig::kPivot[rig::kHead], -a.lean * 0.5f * arc);
    pose[rig::kArmLeft] = torso * SwingAbout(rig::kPivot[rig::kArmLeft], -a.armRaise * arc);
    pose[rig::kArmRight] = torso * SwingAbout(rig::kPivot[rig::kArmRight], -a.armRaise * arc);
    pose[rig::kLegLeft] = body * SwingAbout(rig::kPivot[rig::kLegLeft], -a.legTuck * arc);
    pose[rig::kLegRight] = body * SwingAbout(rig::kPivot[rig::kLegRight], a.legTuck * 0.6f * arc);
    for (const Matrix4x4& m : pose)
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) b.matrices.push_back(m.at(row, col));
  }
  b.clips.push_back(clip);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: throng_bake_animations <output path>\n");
    return 2;
  }
  engine::AnimationBundle bundle;
  bundle.boneCount = rig::kBoneCount;
  // Clip order is the animation state order: Idle, Walking, Running.
  const Gait gaits[] = {
      {rig::kClipName[rig::kIdle], 2.4f, 48, 0.0f, 3.0f, 0.0f, 0.0f, 0.012f, 2.0f},
      {rig::kClipName[rig::kWalking], 1.0f, 30, 28.0f, 24.0f, 0.0f, 4.0f, 0.035f, 1.5f},
      {rig::kClipName[rig::kRunning], 0.6f, 18, 50.0f, 55.0f, 25.0f, 14.0f, 0.08f, 1.0f},
  };
  for (const Gait& g : gaits) BakeClip(g, bundle);
  // Then the sample character's actions, after the crowd's clips so their numbers stay put.
  const Action actions[] = {
      {rig::kClipName[rig::kJump], 0.8f, 24, 0.6f, 8.0f, 150.0f, 35.0f},
      {rig::kClipName[rig::kDive], 1.0f, 30, 0.25f, 70.0f, 170.0f, 10.0f},
  };
  for (const Action& a : actions) BakeAction(a, bundle);

  const std::filesystem::path out(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(out.parent_path(), ec);
  const auto bytes = engine::SerializeAnimationBundle(bundle);
  const std::filesystem::path tmp = out.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "bake_animations: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  std::filesystem::rename(tmp, out, ec);
  if (ec) {
    std::fprintf(stderr, "bake_animations: cannot move %s into place: %s\n", tmp.c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("baked %zu clips, %d frames, into %s\n", bundle.clips.size(), bundle.rows(), out.c_str());
  return 0;
}
