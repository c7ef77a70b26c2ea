#include "game/screens/match/HandEndNotice.h"

namespace truco {

HandEndNotice HandEndNoticeFor(const HandDecision& d) {
  // The first-trick rule reads as a personal win, and as a near tie when lost.
  if (d.byFirstTrick) {
    return d.winner == 1 ? HandEndNotice{"Você venceu a mão!", true, pointWin}
                         : HandEndNotice{"Time rival venceu a mão!", true, pointEmpate};
  }
  switch (d.winner) {
    case 1: return {"Seu time venceu a mão!", true, pointWin};
    case 2: return {"Time rival venceu a mão!", true, pointLose};
    default: return {"Empate, ninguém ganhou.", false, pointWin};
  }
}

}  // namespace truco
