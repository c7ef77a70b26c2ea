/*
 * Runs lists of trick winners through DecideHand and HandEndNoticeFor, and checks the message and
 * sound that come out for the local team, the rivals or a tie.
 */
#include "game/screens/match/HandEndNotice.h"

#include <gtest/gtest.h>

#include <vector>

namespace truco {
namespace {

TEST(HandEndNotice, WordsAndSoundFollowTheDecision) {
  struct Case {
    std::vector<int> tricks;
    std::string_view message;
    bool hasSound;
    GameSounds sound;
  };
  const Case cases[] = {
      {{1, 2, 0}, "Você venceu a mão!", true, pointWin},
      {{2, 1, 0}, "Time rival venceu a mão!", true, pointEmpate},
      {{1, 1}, "Seu time venceu a mão!", true, pointWin},
      {{0, 2}, "Time rival venceu a mão!", true, pointLose},
      {{0, 0, 0}, "Empate, ninguém ganhou.", false, pointWin},
  };
  for (const Case& c : cases) {
    const HandEndNotice n = HandEndNoticeFor(DecideHand(c.tricks));
    SCOPED_TRACE(::testing::PrintToString(c.tricks));
    EXPECT_EQ(n.message, c.message);
    EXPECT_EQ(n.hasSound, c.hasSound);
    // The silent tie still fills in pointWin, so the sound is compared only where one is expected.
    if (c.hasSound) {
      EXPECT_EQ(n.sound, c.sound);
    }
  }
}

}  // namespace
}  // namespace truco
