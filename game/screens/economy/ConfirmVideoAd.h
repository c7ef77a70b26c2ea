#pragma once
// The question before a rewarded video: "watch an advert for 25 coins?",
// asked by the shop's and the no-funds panel's video buttons. Confirming
// shows the advert (AdsManager); closing shows nothing. Main thread only.
// Paths: "ConfirmVideo/Panel/Confirm", "ConfirmVideo/Panel/Close".

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
}

namespace truco {

class ConfirmVideoAd : public engine::Component {
 public:
  static inline ConfirmVideoAd* instance = nullptr;
  // The dialog, hidden, under `canvas` (object "ConfirmVideo").
  static ConfirmVideoAd* Build(engine::Object* canvas);

  static void Show();
  void Hide();
  void OnConfirm();
  void OnClose();
  bool Showing() const;

  void OnDestroy() override;

  engine::Object* popup = nullptr;
  engine::Object* confirm = nullptr;
  engine::Object* close = nullptr;
};

}  // namespace truco
