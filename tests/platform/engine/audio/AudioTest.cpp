/*
 * Runs clips through the audio layer and checks what comes out at the far end. A synthesized tone
 * becomes a clip, goes through Audio or an AudioSource, and reaches a backend; the silent backend
 * records clip names and music volume, which the tests read back without a sound device. The
 * current Audio is shared by the whole process, so the tests that set it reset it to nullptr when
 * they end. The last two tests cover clip files on disk and the SDL backend called directly, with
 * no Audio in between.
 */
#include "platform/engine/audio/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/SdlAudioBackend.h"
#include "platform/engine/audio/SilentAudioBackend.h"
#include "platform/engine/audio/Synth.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"

namespace engine {
namespace {

// The tone is given the same length as the buffer, so the clip lasts `seconds` and the file test
// can work out its size in bytes.
AudioClipPtr Beep(const char* name, double seconds = 0.05) {
  Synth s(seconds);
  s.Tone({.duration = seconds, .freq = 880});
  return s.ToClip(name);
}

// Makes a silent Audio the current one for the life of a test. Both raw pointers are taken before
// ownership moves on, the backend into the Audio and the Audio into the global slot. They stay
// valid until the destructor clears that slot, so a test using this must not replace the current
// Audio itself.
struct SilentAudio {
  SilentAudioBackend* backend;
  Audio* audio;
  SilentAudio() {
    auto b = std::make_unique<SilentAudioBackend>();
    backend = b.get();
    auto a = std::make_unique<Audio>(std::move(b));
    audio = a.get();
    Audio::SetCurrent(std::move(a));
  }
  ~SilentAudio() { Audio::SetCurrent(nullptr); }
};

TEST(SilentAudio, AcceptsEveryCallWithoutADevice) {
  SilentAudio s;
  Audio& a = *s.audio;
  AudioClipPtr clip = Beep("beep");
  EXPECT_FALSE(a.PlayEffect(nullptr));
  EXPECT_FALSE(a.PlayMusic(nullptr));
  EXPECT_TRUE(a.PlayEffect(clip));
  EXPECT_TRUE(a.PlayEffect(clip, 0.5f));  // overlapping effects are fine
  EXPECT_TRUE(a.PlayMusic(clip));
  EXPECT_TRUE(a.IsMusicPlaying());
  a.StopEffects();
  a.StopMusic();
  // The second stop finds nothing playing and must be accepted as well.
  a.StopMusic();
  EXPECT_FALSE(a.IsMusicPlaying());
  // Out-of-range and non-finite volumes must still leave a value from 0 to 1. NaN compares false
  // with every number, so a clamp built from plain comparisons can let it through; the lines after
  // the loop pin NaN to 0 and 7 to 1.
  for (float v : {-1.f, 0.f, 0.3f, 1.f, 7.f, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity()}) {
    a.SetMasterVolume(v);
    EXPECT_GE(a.masterVolume(), 0.f);
    EXPECT_LE(a.masterVolume(), 1.f);
  }
  a.SetMasterVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(a.masterVolume(), 0.f);
  a.SetMasterVolume(7);
  EXPECT_EQ(a.masterVolume(), 1.f);
  // The two accepted effects are recorded in play order; the refused null clip and the music leave
  // no entry here.
  EXPECT_EQ(s.backend->effects(), (std::vector<std::string>{"beep", "beep"}));
}

TEST(SilentAudio, VolumeZeroAndSoundOffSilenceEffectsAndMusic) {
  SilentAudio s;
  Audio& a = *s.audio;
  AudioClipPtr clip = Beep("beep");
  AudioClipPtr song = Beep("song", 0.2);
  a.SetMasterVolume(0.8f);
  ASSERT_TRUE(a.PlayMusic(song));
  EXPECT_FLOAT_EQ(s.backend->musicVolume(), 0.8f);

  a.SetMasterVolume(0);
  EXPECT_FALSE(a.PlayEffect(clip));
  EXPECT_EQ(s.backend->musicVolume(), 0.f);
  EXPECT_TRUE(a.IsMusicPlaying()) << "the music keeps its place at volume 0";
  a.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(s.backend->musicVolume(), 0.5f);

  a.SetSoundOn(false);
  EXPECT_FALSE(a.PlayEffect(clip));
  EXPECT_EQ(s.backend->musicVolume(), 0.f);
  a.SetMasterVolume(1);  // moving the slider while off changes nothing audible
  EXPECT_EQ(s.backend->musicVolume(), 0.f);
  EXPECT_FALSE(a.PlayEffect(clip));
  a.SetSoundOn(true);
  // The volume set while the sound was off was stored, so turning it on brings the music back at 1
  // and not at the earlier 0.5.
  EXPECT_FLOAT_EQ(s.backend->musicVolume(), 1.f);
  EXPECT_TRUE(a.PlayEffect(clip, 0.25f));
  // Four effects were asked for up to here, and the three refused at volume 0 or with the sound
  // off must not reach the backend.
  EXPECT_EQ(s.backend->effects(), std::vector<std::string>{"beep"});
  EXPECT_FALSE(a.PlayEffect(clip, 0)) << "a clip volume of 0 is silence too";
}

TEST(Audio, HeadlessOpenIsSilentAndKeepsSettings) {
  Audio::SetCurrent(nullptr);
  // With no Audio set, Current() must still supply an object that takes settings, and Open must
  // carry them over to the Audio it returns.
  Audio::Current().SetMasterVolume(0.25f);
  Audio::Current().SetSoundOn(false);
  Audio& a = Audio::Open({.headless = true});
  EXPECT_EQ(a.backend().Name(), "silent");
  EXPECT_FLOAT_EQ(a.masterVolume(), 0.25f);
  EXPECT_FALSE(a.soundOn());
  Audio::SetCurrent(nullptr);
}

TEST(AudioSource, EffectsOverlapAndMusicFollowsItsObject) {
  SilentAudio s;
  Engine engine;
  Object* o = Object::Create("Sound");
  auto* fx = o->AddComponent<AudioSource>();
  auto* music = o->AddComponent<AudioSource>();
  // The output is chosen per source, so two sources on one object can feed different channels:
  // "song" turns up as the backend's music and not among its effects.
  music->output = AudioOutput::Music;
  music->clip = Beep("song");
  fx->PlayOneShot(Beep("a"));
  fx->PlayOneShot(Beep("b"), 0.5f);
  music->Play();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(s.backend->music(), "song");
  EXPECT_EQ(s.backend->effects(), (std::vector<std::string>{"a", "b"}));
  o->SetActive(false);  // a hidden music player falls silent
  EXPECT_FALSE(s.audio->IsMusicPlaying());
}

TEST(AudioClip, FilesMustBeAudio) {
  auto dir = std::filesystem::path(std::getenv("TRUCO_TEST_TMP") ? std::getenv("TRUCO_TEST_TMP") : "/tmp") / "audio";
  std::filesystem::create_directories(dir);
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before FromFile reads it.
    std::ofstream(dir / "notes.ogg") << "this is not a sound file";
  }
  EXPECT_EQ(AudioClip::FromFile(dir / "notes.ogg"), nullptr);
  EXPECT_EQ(AudioClip::FromFile(dir / "missing.wav"), nullptr);
  AudioClipPtr beep = Beep("beep", 0.5);
  {
    // Binary mode keeps sample bytes that look like line ends from being translated on platforms
    // that do so, and the block closes the file before it is read back.
    std::ofstream out(dir / "beep.wav", std::ios::binary);
    out.write(reinterpret_cast<const char*>(beep->bytes().data()), std::streamsize(beep->bytes().size()));
  }
  AudioClipPtr back = AudioClip::FromFile(dir / "beep.wav");
  ASSERT_NE(back, nullptr);
  // The clip is named after the file without its extension.
  EXPECT_EQ(back->name(), "beep");
  EXPECT_EQ(back->bytes(), beep->bytes());
  EXPECT_NEAR(beep->durationSeconds(), 0.5, 1e-3);
  // A 44-byte WAV header, then 2 bytes for each sample of a single channel. For 0.5 s the samples
  // take 2 * 0.5 * kSampleRate bytes, which equals kSampleRate.
  EXPECT_EQ(beep->bytes().size(), 44u + 2u * size_t(0.5 * AudioClip::kSampleRate));
}

// SDL's dummy driver stands in for a device: the real backend must decode and
// play generated WAV and committed Ogg clips, and a machine where even that
// fails must get no backend rather than a crash.
TEST(SdlAudio, PlaysOnTheDummyDeviceOrDeclinesCleanly) {
  // Must come before Open, because SDL reads the driver choice when its audio starts. The last
  // argument replaces a value already in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto backend = SdlAudioBackend::Open();
  if (!backend) GTEST_SKIP() << "no SDL audio driver at all";
  AudioClipPtr beep = Beep("beep");
  EXPECT_TRUE(backend->PlayEffect(beep, 1));
  EXPECT_TRUE(backend->PlayEffect(beep, 0.5f));
  EXPECT_FALSE(backend->PlayEffect(beep, 0));
  EXPECT_TRUE(backend->PlayMusic(Beep("song", 0.3), 0.5f, true));
  EXPECT_TRUE(backend->IsMusicPlaying());
  backend->StopMusic();
  EXPECT_FALSE(backend->IsMusicPlaying());
  // 64 equal bytes carry no sound file header, so decoding fails, and that must come back as
  // false.
  auto garbage = std::make_shared<AudioClip>("garbage", std::vector<std::uint8_t>(64, 7), 0.0);
  EXPECT_FALSE(backend->PlayEffect(garbage, 1));
  if (const char* src = std::getenv("TRUCO_SOURCE_DIR")) {
    auto voice = AudioClip::FromFile(std::filesystem::path(src) / "assets/voices/masc01/truco.ogg");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(backend->PlayEffect(voice, 1)) << "Ogg voices decode";
  }
}

}  // namespace
}  // namespace engine
