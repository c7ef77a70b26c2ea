#pragma once
// Routes pointer, wheel, keyboard and text input to the screen's widgets.
// The frame loop feeds it real events between frames; tests and the screen
// harness call the same entry points, or the synthetic helpers (Click,
// ClickObject, Drag, TypeText, PressKey) which run a whole gesture at once.
//
// A pointer goes to the topmost element under it whose Graphic catches rays
// (masks clip hits as they clip drawing); the first handler on that element
// or above it takes the event. A button that is not interactable swallows
// the press, so what lies under it is never pressed by mistake. Escape is
// the back key: it drops the keyboard focus of an input field, or else calls
// the back listeners, newest first, until one takes it. Main thread only.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Singleton.h"
#include "platform/engine/ui/PointerEvent.h"

namespace engine {

class Button;
class Graphic;
class PointerHandler;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class EventSystem : public SingletonPersistanceAuto<EventSystem> {
 public:
  // Canvas units a press must travel before it becomes a drag.
  float dragThreshold = 10;

  // --- Fed by the frame loop (or a test) -----------------------------------
  // Pointer 0 is the mouse, fingers are 1 and up.
  void PointerDown(Vec2 canvasPoint, int pointerId = 0);
  void PointerMove(Vec2 canvasPoint, int pointerId = 0);
  void PointerUp(Vec2 canvasPoint, int pointerId = 0);
  void Scroll(Vec2 canvasPoint, Vec2 delta);
  void KeyDown(Key key);
  void KeyUp(Key key);
  void TextInput(std::string_view utf8);
  // The pointer left the window: hover ends.
  void PointerLeft();

  // --- Synthetic gestures ----------------------------------------------------
  // Down and up at one point; returns the object that took the click, or null.
  Object* Click(Vec2 canvasPoint);
  // Clicks the centre of the object's rect (it may still land on something on top).
  Object* ClickObject(Object* target);
  void Drag(Vec2 from, Vec2 to, int steps = 8);
  void TypeText(std::string_view utf8);
  void PressKey(Key key);

  // --- Queries ---------------------------------------------------------------
  // Topmost element under the point that catches rays, or null.
  Object* Raycast(Vec2 canvasPoint) const;
  PointerHandler* selected() const { return selected_.get(); }
  void SetSelected(PointerHandler* handler);
  // The look a button's graphic takes now.
  SelectionState StateOf(const Button& button) const;
  SelectionState StateOf(const PointerHandler& handler) const;
  Vec2 pointerPosition() const { return pointerPosition_; }

  // Back key listeners: return true when the back press was handled. A
  // higher priority is asked first (a dialog over a screen), then the
  // newest of a priority.
  static constexpr int kDialogPriority = 100;
  int AddBackListener(std::function<bool()> listener, int priority = 0);
  void RemoveBackListener(int id);

  // Per-frame key and button edges, for Input.
  bool KeyHeld(Key key) const { return held_.count(key) > 0; }
  bool KeyPressedThisFrame(Key key) const { return downThisFrame_.count(key) > 0; }
  bool KeyReleasedThisFrame(Key key) const { return upThisFrame_.count(key) > 0; }
  bool PointerHeld() const { return pointerHeld_; }
  bool PointerPressedThisFrame() const { return pointerDownThisFrame_; }
  bool PointerReleasedThisFrame() const { return pointerUpThisFrame_; }
  const std::string& textThisFrame() const { return textThisFrame_; }

 protected:
  void AwakeSingleton() override;
  void OnDestroy() override;

 private:
  struct PointerState {
    Vec2 position;
    Vec2 pressPosition;
    Ref<Object> pressTarget;       // handler object that took the press (button or handler)
    Ref<PointerHandler> dragCandidate;
    Ref<PointerHandler> dragging;
    bool down = false;
  };

  // The object on or above `hit` that handles clicks (a Button or a PointerHandler).
  static Object* ClickTarget(Object* hit);
  static PointerHandler* DragTarget(Object* hit);
  void UpdateHover(Vec2 point);
  void EndFrame();

  std::map<int, PointerState> pointers_;
  Ref<Object> hovered_;
  Ref<PointerHandler> selected_;
  Vec2 pointerPosition_;
  std::map<int, std::pair<int, std::function<bool()>>> backListeners_;  // id: priority, listener
  int nextBackListener_ = 1;
  std::set<Key> held_, downThisFrame_, upThisFrame_;
  bool pointerHeld_ = false, pointerDownThisFrame_ = false, pointerUpThisFrame_ = false;
  std::string textThisFrame_;
  int endFrameHook_ = 0;
};

}  // namespace engine
