#pragma once
// A pressable element. Presses from the pointer and from tests go through
// Press(), which does nothing while the button is not interactable or hidden.

#include <functional>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace engine {

class Graphic;

class Button : public Component {
 public:
  bool interactable = true;
  // The graphic tinted by the button's look; the Graphic on the same object by default.
  Graphic* targetGraphic = nullptr;
  Color normalColor = Color::White();
  Color highlightedColor = Color{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor = Color{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor = Color{0.78f, 0.78f, 0.78f, 0.5f};

  void AddListener(std::function<void()> handler) { onClick_.push_back(std::move(handler)); }
  void RemoveAllListeners() { onClick_.clear(); }
  size_t ListenerCount() const { return onClick_.size(); }

  // Whether the press was taken.
  bool Press();
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

 private:
  std::vector<std::function<void()>> onClick_;
};

}  // namespace engine
