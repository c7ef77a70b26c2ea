/*
 * Shows one balloon and hides it when its time runs out. Both Send methods set their content and
 * go through Show; Update adds up the frame times and calls Hide, which also resets the timer.
 */
#include "game/screens/match/BalloonController.h"

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {
// text() returns a reference, so the case without a text component needs a string that outlives
// the call.
const std::string kEmpty;
}

void BalloonController::SendMesssageBalloon(const std::string& text, float ballonTimeAux) {
  sinalShown = 0;
  if (txtConversa) txtConversa->text = text;
  Show(ballonTimeAux);
}

void BalloonController::SendSinalBalloon(int id, float ballonTimeAux) {
  sinalShown = id;
  if (txtConversa) txtConversa->text.clear();
  Show(ballonTimeAux);
}

void BalloonController::Show(float seconds) {
  ballonTime = seconds;
  // Zero or negative seconds closes the balloon at once.
  if (seconds > 0) {
    gameObject()->SetActive(true);
  } else {
    Hide();
  }
}

bool BalloonController::IsShown() const { return gameObject()->activeSelf(); }

const std::string& BalloonController::text() const { return txtConversa ? txtConversa->text : kEmpty; }

void BalloonController::Hide() {
  gameObject()->SetActive(false);
  timer = 0;
  sinalShown = 0;
}

void BalloonController::Update() {
  timer += engine::Time::deltaTime();
  if (timer >= ballonTime) Hide();
}

}  // namespace truco
