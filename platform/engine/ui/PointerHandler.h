#pragma once
// Base of the widgets that take pointer and keyboard input. The event system
// sends pointer events to the handler on (or above) the topmost element
// under the pointer that catches rays; keyboard events go to the selected one.

#include <string_view>

#include "platform/engine/core/Component.h"
#include "platform/engine/ui/PointerEvent.h"

namespace engine {

class PointerHandler : public Component {
 public:
  bool interactable = true;
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}

  // Handlers that drag (scroll views, sliders) take over a press once the
  // pointer moves far enough; a button under them then gets no click.
  virtual bool WantsDrag() const { return false; }
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  // Returns whether the wheel was used (otherwise it goes to the parents).
  virtual bool OnScroll(const PointerEvent&) { return false; }

  // Keyboard focus, given by a click.
  virtual bool WantsKeyboard() const { return false; }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnTextInput(std::string_view) {}
  virtual void OnKeyDown(Key) {}
};

}  // namespace engine
