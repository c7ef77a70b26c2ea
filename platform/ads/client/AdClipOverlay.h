#pragma once
// The advert on show: a full-screen clip of our own art (a card table with
// a turning card and the game's name), a countdown, a skip button while it
// runs and a close button that appears at its end. It only reports how it
// ended; it pays nothing. Its time is the engine's unscaled time, so a
// headless run watches it on the virtual clock. Main thread only.

#include <functional>

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
class Text;
class RectTransform;
}  // namespace engine

namespace ads {

class AdClipOverlay : public engine::Component {
 public:
  static constexpr const char* kName = "RewardedAdOverlay";

  // Opens the clip on a layer of its own; onclose(watched) once it closes.
  static AdClipOverlay* Open(double seconds, std::function<void(bool watched)> onclose);
  // The overlay on show, or null.
  static AdClipOverlay* Current();

  void Update() override;
  void Close(bool watched);
  double Remaining() const { return remaining_; }
  bool Ended() const { return remaining_ <= 0; }

 private:
  double remaining_ = 0;
  double total_ = 0;
  std::function<void(bool)> onclose_;
  engine::Text* countdown_ = nullptr;
  engine::Object* skip_ = nullptr;
  engine::Object* close_ = nullptr;
  engine::Object* card_ = nullptr;
  bool closed_ = false;
};

}  // namespace ads
