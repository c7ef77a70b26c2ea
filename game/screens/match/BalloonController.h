#pragma once
// One seat's talk balloon: a text or a signal picture shown for a while.
// A new message while shown keeps the running timer (it does not restart).

#include <string>

#include "platform/engine/core/Component.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace truco {

class BalloonController : public engine::Component {
 public:
  engine::Text* txtConversa = nullptr;
  engine::Image* imgSinal = nullptr;
  float timer = 0;
  float ballonTime = 0;
  int sinalShown = 0;  // index into the signal pictures

  void SendMesssageBalloon(const std::string& text, float ballonTimeAux);
  void SendSinalBalloon(int id, float ballonTimeAux);
  // The seat's balloon object (shown while talking).
  bool IsShown() const;
  const std::string& text() const;
  void Hide();

  void Update() override;

 private:
  void Show(float seconds);
};

}  // namespace truco
