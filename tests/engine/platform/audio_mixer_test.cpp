/*
 * Checks the mixer without a sound device, by pulling samples from Mix into plain buffers. Clips
 * of one constant value make each expected output simple arithmetic on gains, wherever a voice
 * happens to be in its clip. Start hands out an id, which the later calls use to ask about, change
 * or stop that voice; an id of 0 means nothing was started.
 */
#include "engine/platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioClipRef;
using engine::AudioMixer;

// At the default 100 Hz, mixed at the same rate and normal pitch, one clip frame lasts one output
// sample.
AudioClipRef Flat(float value, int frames, int rate = 100) {
  return std::make_shared<const AudioClip>("flat", rate, std::vector<float>(static_cast<std::size_t>(frames), value));
}

/// Mixes one sample at a time until the voice ends; the samples it took.
int FramesUntilEnd(AudioMixer& mixer, int id, int outRate) {
  float s = 0;
  int n = 0;
  // The cap turns a voice that never ends into a wrong count instead of a hang.
  while (mixer.Playing(id) && n < 100000) {
    mixer.Mix(&s, 1, outRate);
    ++n;
  }
  return n;
}

TEST(AudioMixer, PitchAndRateSetHowLongAVoicePlays) {
  struct Case {
    float pitch;
    int outRate;
    int frames;  // of output until the 100-sample clip (at 100 Hz) has played
  } cases[] = {
      {1.0f, 100, 100}, {2.0f, 100, 50}, {0.5f, 100, 200}, {1.0f, 200, 200}, {2.0f, 200, 100}, {100.0f, 100, 25},
  };  // the last asks for 100 times as fast and is held to four
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " at " << c.outRate << " Hz");
    AudioMixer mixer;
    const int id = mixer.Start(Flat(0.5f, 100), 1.0f, c.pitch);
    ASSERT_NE(id, 0);
    // The expected count is 100 * outRate / (100 * pitch), with pitch held to 4 at most: pitch 2
    // at 200 Hz gives 100, and pitch 100 at 100 Hz gives 25.
    EXPECT_EQ(FramesUntilEnd(mixer, id, c.outRate), c.frames);
    EXPECT_EQ(mixer.playingVoices(), 0);
  }
}

TEST(AudioMixer, GainMasterAndClampShapeTheSum) {
  AudioMixer mixer;
  const int a = mixer.Start(Flat(0.5f, 1000), 0.5f);
  float out[4];
  mixer.Mix(out, 4, 100);
  // A sample of 0.5 at a gain of 0.5.
  EXPECT_FLOAT_EQ(out[3], 0.25f);

  mixer.SetMasterGain(0);
  mixer.Mix(out, 4, 100);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_TRUE(mixer.Playing(a)) << "muting keeps the voice";
  mixer.SetMasterGain(1);

  mixer.SetGain(a, 1.0f);
  mixer.Start(Flat(0.8f, 1000), 1.0f);
  mixer.Mix(out, 4, 100);
  EXPECT_FLOAT_EQ(out[0], 1.0f) << "0.5 + 0.8 is clamped";

  mixer.Stop(a);
  mixer.Mix(out, 4, 100);
  EXPECT_FLOAT_EQ(out[0], 0.8f);
  EXPECT_FALSE(mixer.Playing(a));
}

TEST(AudioMixer, AFullMixerTakesTheOldestOneShotAndSparesLoops) {
  AudioMixer mixer;
  // Started first, so a mixer that simply took its oldest voice would take this one.
  const int loop = mixer.Start(Flat(0.1f, 10), 1.0f, 1.0f, /*loop=*/true);
  std::vector<int> shots;
  // Counts from 1 because the loop already holds one voice.
  for (int i = 1; i < AudioMixer::kVoices; ++i) shots.push_back(mixer.Start(Flat(0.1f, 1000), 1.0f));
  ASSERT_EQ(mixer.playingVoices(), AudioMixer::kVoices);

  const int extra = mixer.Start(Flat(0.1f, 1000), 1.0f);
  ASSERT_NE(extra, 0);
  EXPECT_FALSE(mixer.Playing(shots[0])) << "the oldest one-shot gave up its voice";
  EXPECT_TRUE(mixer.Playing(shots[1]));
  EXPECT_TRUE(mixer.Playing(loop));
  EXPECT_EQ(mixer.playingVoices(), AudioMixer::kVoices);

  float out[50];
  // 50 samples at the clip's own rate run through its 10 frames five times.
  mixer.Mix(out, 50, 100);
  EXPECT_TRUE(mixer.Playing(loop)) << "a loop plays past its length";

  AudioMixer loops;
  for (int i = 0; i < AudioMixer::kVoices; ++i) ASSERT_NE(loops.Start(Flat(0.1f, 10), 1.0f, 1.0f, true), 0);
  EXPECT_EQ(loops.Start(Flat(0.1f, 10), 1.0f), 0) << "no voice to take";
  EXPECT_EQ(loops.Start(nullptr, 1.0f), 0);
  EXPECT_EQ(loops.Start(Flat(0.1f, 0), 1.0f), 0);
}

}  // namespace
