#pragma once
// What the event system hands to widgets: pointer positions in canvas units
// (1920x1080, origin bottom left, y up), and the keys the UI cares about.

#include "platform/engine/core/Math.h"

namespace engine {

class Object;

enum class Key {
  Unknown, Escape, Enter, Backspace, Delete, Tab, Left, Right, Up, Down, Home, End, Space,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // The top row's digits and the keypad's alike.
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

struct PointerEvent {
  int pointerId = 0;          // 0: mouse or the first finger
  Vec2 position;              // where the pointer is now
  Vec2 delta;                 // since the previous event of this pointer
  Vec2 pressPosition;         // where it went down
  Vec2 scrollDelta;           // wheel: +y away from the user
  Object* pressedObject = nullptr;
  bool dragging = false;
};

}  // namespace engine
