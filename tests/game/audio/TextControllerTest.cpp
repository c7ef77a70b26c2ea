/*
 * Checks the spoken calls: that the voice sets on disk are complete, that a seat gets all its
 * lines from one speaker, and that a call's id selects the right line. Clips are named
 * speaker/line, and the tests split that name at the slash to check who speaks and what is said.
 * The silent backend records what is played. Seeded generators keep the speaker choices
 * repeatable.
 */
#include "game/audio/TextController.h"

#include <gtest/gtest.h>

#include "game/audio/SoundController.h"
#include "game/audio/VoiceLibrary.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/SilentAudioBackend.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Random.h"

namespace truco {
namespace {

class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<engine::SilentAudioBackend>();
    // Taken before the move, because Audio owns the backend from then on.
    backend = b.get();
    engine::Audio::SetCurrent(std::make_unique<engine::Audio>(std::move(b)));
  }
  void TearDown() override { engine::Audio::SetCurrent(nullptr); }

  engine::Engine engine;
  engine::SilentAudioBackend* backend = nullptr;
};

const char* const kLines[] = {"truco", "seis", "nove", "dez", "doze", "tofora", "desce", "segurar", "vamostrucar"};

TEST_F(VoiceTest, CommittedVoiceSetsHaveEveryLine) {
  auto folder = VoiceLibrary::Folder();
  auto masc = VoiceLibrary::Load(folder, "masc");
  auto fem = VoiceLibrary::Load(folder, "fem");
  EXPECT_GE(masc.size(), 3u);
  EXPECT_GE(fem.size(), 3u);
  // Exactly one clip per line in every set, so a missing recording and a doubled one both fail.
  for (const auto* sets : {&masc, &fem})
    for (const VoiceData& v : *sets)
      for (const auto* list : {&v.truco, &v.seis, &v.nove, &v.dez, &v.doze, &v.tofora, &v.desce, &v.segurar,
                               &v.vamostrucar})
        EXPECT_EQ(list->size(), 1u) << v.id;
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_TRUE(VoiceLibrary::Load(folder / "nowhere", "masc").empty());
}

TEST_F(VoiceTest, SeatsGetOneSpeakerOfTheirGender) {
  auto* tc = TextController::instance();
  ASSERT_FALSE(tc->masc.empty());
  ASSERT_FALSE(tc->fem.empty());
  engine::Random random(5);
  // Gender 2 gets a female speaker; 1 and 0 both get a male one. Eight trials per gender let the
  // random choice vary.
  for (int gender : {1, 2, 0}) {
    for (int trial = 0; trial < 8; ++trial) {
      PlayerInterface pi;
      pi.gender = gender;
      tc->AddSoundToPlayer(pi, random);
      ASSERT_EQ(pi.soundTruco.size(), 1u);
      const std::string& name = pi.soundTruco[0]->name();
      std::string speaker = name.substr(0, name.find('/'));
      // rfind with position 0 looks at the start alone, so this is a prefix test.
      EXPECT_EQ(speaker.rfind(gender == 2 ? "fem" : "masc", 0), 0u) << name;
      // Every line comes from the same speaker.
      for (const auto* list : {&pi.soundSeis, &pi.soundNove, &pi.soundDez, &pi.soundDoze, &pi.soundToFora,
                               &pi.soundDesce, &pi.soundSegurar, &pi.soundVamosTrucar}) {
        ASSERT_EQ(list->size(), 1u);
        // The slash is part of the comparison: for speaker masc1, a clip of masc10 gives "masc10"
        // and not "masc1/", so it fails.
        EXPECT_EQ((*list)[0]->name().substr(0, speaker.size() + 1), speaker + "/");
      }
    }
  }
  PlayerInterface twice;
  tc->AddSoundToPlayer(twice, random);
  tc->AddSoundToPlayer(twice, random);
  EXPECT_EQ(twice.soundDoze.size(), 2u) << "clips are appended, list by list";
}

TEST_F(VoiceTest, PlayVoiceSaysTheLineOfTheId) {
  TextController* tc = TextController::instance();
  engine::Object::Create("Sound")->AddComponent<SoundController>();
  PlayerInterface pi;
  pi.gender = 2;
  engine::Random random(1);
  tc->AddSoundToPlayer(pi, random);
  struct Case {
    int id;
    int modalidade;
    const char* line;  // null: nothing plays
  };
  // The id alone fixes the line except for 2, which says "nove" in modalidade 1 and 2 but "dez" in
  // 3. Ids 4, 9 and -1 say nothing.
  const Case cases[] = {{0, 1, "truco"},   {1, 1, "seis"},   {2, 1, "nove"},  {2, 2, "nove"},   {2, 3, "dez"},
                        {3, 3, "doze"},    {4, 1, nullptr},  {5, 1, "segurar"}, {6, 1, "tofora"}, {7, 3, "desce"},
                        {8, 1, "vamostrucar"}, {9, 1, nullptr}, {-1, 1, nullptr}};
  for (const Case& c : cases) {
    // Cleared per case, so the count of one below belongs to this call.
    backend->ClearEffects();
    pi.PlayVoice(c.id, c.modalidade, random);
    if (!c.line) {
      EXPECT_TRUE(backend->effects().empty()) << c.id;
      continue;
    }
    ASSERT_EQ(backend->effects().size(), 1u) << c.id;
    const std::string& played = backend->effects()[0];
    // Drops the speaker: "fem1/dez" becomes "dez".
    EXPECT_EQ(played.substr(played.find('/') + 1), c.line) << c.id << " modalidade " << c.modalidade;
  }
}

TEST_F(VoiceTest, AMuteSeatPlaysNothing) {
  engine::LogCapture log;
  PlayerInterface pi;
  pi.PlayVoice(0, 1);
  EXPECT_TRUE(backend->effects().empty());
  // The id is noted in spoken even though the seat has no clip to play.
  EXPECT_EQ(pi.spoken, std::vector<int>{0});
  EXPECT_FALSE(log.Contains("error"));
}

// Uses no fixture, as the text comes from a static function and needs neither engine nor audio.
// Values outside 0 to 3 give an empty text, and 2 reads "Dez" instead of "Nove" in modalidade 3.
TEST(TextController, CallNames) {
  struct Case {
    int value, modalidade;
    const char* text;
  };
  const Case cases[] = {{0, 1, "Truco"}, {1, 1, "Seis"}, {2, 1, "Nove"}, {2, 2, "Nove"}, {2, 3, "Dez"},
                        {3, 3, "Doze"},  {4, 1, ""},     {-1, 1, ""},    {0, 3, "Truco"}};
  for (const Case& c : cases) EXPECT_EQ(TextController::TrucoTextValue(c.value, c.modalidade), c.text) << c.value;
}

}  // namespace
}  // namespace truco
