/*
 * Answers polling questions from state the EventSystem gathers, keeping none of its own. Without
 * an EventSystem, keys and buttons read as not pressed and the text as empty.
 */
#include "platform/engine/ui/Input.h"

#include "platform/engine/ui/EventSystem.h"

namespace engine {
namespace {

// Null when there is no instance; the queries below test for that before they use it.
const EventSystem* Events() { return EventSystem::HasInstance() ? EventSystem::instance() : nullptr; }

}  // namespace

bool Input::GetKey(Key key) { return Events() && Events()->KeyHeld(key); }
bool Input::GetKeyDown(Key key) { return Events() && Events()->KeyPressedThisFrame(key); }
bool Input::GetKeyUp(Key key) { return Events() && Events()->KeyReleasedThisFrame(key); }
// Any button other than 0 reads as false.
bool Input::GetMouseButton(int button) { return button == 0 && Events() && Events()->PointerHeld(); }
bool Input::GetMouseButtonDown(int button) { return button == 0 && Events() && Events()->PointerPressedThisFrame(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Events() && Events()->PointerReleasedThisFrame(); }
Vec2 Input::mousePosition() { return Events() ? Events()->pointerPosition() : Vec2{}; }
std::string Input::inputString() { return Events() ? Events()->textThisFrame() : std::string(); }

}  // namespace engine
