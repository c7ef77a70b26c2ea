/*
 * Checks the generated sounds and musics and the controller that plays them. A silent backend
 * records the names of what would be heard, and the tests read that record. The musics are made on
 * a helper thread, so a test that asks for one early either calls WaitForMusics or steps the
 * engine until it starts. Other cases cover a second controller, a stop before the music is ready,
 * and having no controller at all.
 */
#include "game/audio/SoundController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "game/audio/GameSoundBank.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/SilentAudioBackend.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"

namespace truco {
namespace {

class SoundControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<engine::SilentAudioBackend>();
    // The raw pointer is taken before the move hands the backend to Audio. It is meant for the
    // test body, before TearDown drops that Audio.
    backend = b.get();
    engine::Audio::SetCurrent(std::make_unique<engine::Audio>(std::move(b)));
  }
  void TearDown() override { engine::Audio::SetCurrent(nullptr); }

  engine::Engine engine;
  engine::SilentAudioBackend* backend = nullptr;
};

TEST_F(SoundControllerTest, EveryGameSoundIsItsOwnShortClip) {
  std::set<std::vector<std::uint8_t>> distinct;
  for (int s = 0; s < kGameSoundsCount; ++s) {
    auto clip = GameSoundBank::MakeSound(s);
    ASSERT_NE(clip, nullptr) << s;
    EXPECT_GT(clip->durationSeconds(), 0.03) << s;
    EXPECT_LT(clip->durationSeconds(), 1.5) << s;
    // Keyed by the raw bytes, so two sounds with equal data would leave the set smaller than the
    // number of sounds.
    distinct.insert(clip->bytes());
  }
  EXPECT_EQ(distinct.size(), size_t(kGameSoundsCount));
  EXPECT_EQ(GameSoundBank::MakeSound(kGameSoundsCount), nullptr);
  EXPECT_EQ(GameSoundBank::MakeSound(-1), nullptr);
  // Same bytes every run: nothing random leaks into the sounds.
  EXPECT_EQ(GameSoundBank::MakeSound(cardSliding)->bytes(), GameSoundBank::MakeSound(cardSliding)->bytes());
}

TEST_F(SoundControllerTest, MusicsLoopOnWholeBars) {
  for (int m : {mainMusic, inGameMusic}) {
    auto clip = GameSoundBank::MakeMusic(m);
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->durationSeconds(), GameSoundBank::MusicSeconds(m), 1e-3);
    EXPECT_GT(clip->durationSeconds(), 8);
    EXPECT_LT(clip->durationSeconds(), 25);
  }
  EXPECT_EQ(GameSoundBank::MakeMusic(2), nullptr);
  auto coins = GameSoundBank::MakeCoins();
  EXPECT_EQ(coins->name(), "coinSound");
  EXPECT_NEAR(coins->durationSeconds(), 1.2, 1e-3);
}

TEST_F(SoundControllerTest, PlaysSoundsAndMusicThroughItsPlayers) {
  auto* sc = engine::Object::Create("SoundController")->AddComponent<SoundController>();
  ASSERT_EQ(SoundController::instance(), sc);
  sc->PlaySound(clickNormal);
  SoundController::Play(pointWin);
  sc->PlaySound(GameSounds(42));  // outside the enumeration: nothing
  EXPECT_EQ(backend->effects(), (std::vector<std::string>{"clickNormal", "pointWin"}));

  // The musics are made on a helper thread: one asked for early starts as
  // soon as it is there.
  sc->PlayMusic(mainMusic);
  // No frame is stepped here, so the wait itself has to start the music that was asked for.
  sc->WaitForMusics();
  EXPECT_EQ(backend->music(), "menuAudio");
  sc->PlayMusic(GameMusic(5));
  EXPECT_EQ(backend->music(), "menuAudio") << "an unknown music changes nothing";
  sc->PlayMusic(inGameMusic);
  EXPECT_EQ(backend->music(), "inGameAudio") << "ready now, so it starts at once";
  sc->StopMusic();
  EXPECT_FALSE(backend->IsMusicPlaying());

  engine::Audio::Current().SetMasterVolume(0);
  sc->PlaySound(cardPlace);
  // The two are clickNormal and pointWin from above; the muted cardPlace never reaches the record.
  EXPECT_EQ(backend->effects().size(), 2u) << "volume 0 plays nothing";
}

TEST_F(SoundControllerTest, ASecondControllerGivesWayToTheFirst) {
  auto* first = engine::Object::Create("A")->AddComponent<SoundController>();
  engine::Object* other = engine::Object::Create("B");
  other->AddComponent<SoundController>();
  EXPECT_EQ(SoundController::instance(), first);
  // The later controller switches off its own object, and the static Play still goes through the
  // first. One recorded "denied" shows that the sound is not doubled.
  EXPECT_FALSE(other->activeSelf());
  engine.Step(0.016);
  SoundController::Play(denied);
  EXPECT_EQ(backend->effects(), std::vector<std::string>{"denied"});
}

TEST_F(SoundControllerTest, AMusicAskedForEarlyStartsOnAFrameOnceMade) {
  auto* sc = engine::Object::Create("SoundController")->AddComponent<SoundController>();
  sc->PlayMusic(mainMusic);
  // Frames go on while the helper thread works; bounded by real time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The deadline makes a music that never starts fail the check below instead of hanging the run.
  while (!backend->IsMusicPlaying() && std::chrono::steady_clock::now() < deadline) {
    engine.Step(0.016);
    std::this_thread::yield();
  }
  EXPECT_EQ(backend->music(), "menuAudio");
}

TEST_F(SoundControllerTest, AMusicStoppedBeforeItIsReadyNeverStarts) {
  auto* sc = engine::Object::Create("SoundController")->AddComponent<SoundController>();
  sc->PlayMusic(inGameMusic);
  // Stopping also withdraws a request still waiting for its clip. The wait and the frame that
  // follow are the two points where it could have started. The clip is made all the same, as the
  // last check shows.
  sc->StopMusic();
  sc->WaitForMusics();
  engine.Step(0.016);
  EXPECT_FALSE(backend->IsMusicPlaying());
  EXPECT_NE(sc->inGameAudio, nullptr);
}

TEST_F(SoundControllerTest, NoControllerMeansSilenceNotACrash) {
  // The static Play has to cope with there being no instance.
  SoundController::Play(clickNormal);
  EXPECT_TRUE(backend->effects().empty());
}

}  // namespace
}  // namespace truco
