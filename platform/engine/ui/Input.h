#pragma once
// Polling view of this frame's input, for components that ask in Update
// ("was Escape pressed this frame?"). Edges last until the end of the frame.

#include <string>

#include "platform/engine/core/Math.h"
#include "platform/engine/ui/PointerEvent.h"

namespace engine {

class Input {
 public:
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  // Button 0 only: the primary pointer (mouse or first finger).
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Canvas units.
  static Vec2 mousePosition();
  static std::string inputString();
};

}  // namespace engine
