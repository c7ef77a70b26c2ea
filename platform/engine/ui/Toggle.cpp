/*
 * Clicks and setters meet in Apply, which first switches off the rest of the group, then updates
 * the graphic, the state and finally the listeners.
 */
#include "platform/engine/ui/Toggle.h"

#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {

void Toggle::Awake() {
  if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
  // The others go off before this one goes on, so their listeners still see this toggle's old
  // state. Passing notify along keeps a silent change silent for the whole group.
  if (on && group)
    for (Toggle* other : group->Toggles())
      if (other != this && other->isOn()) other->Apply(false, notify);
  if (graphic) graphic->SetEnabled(on);
  if (on == isOn_) return;
  isOn_ = on;
  if (!notify) return;
  auto listeners = listeners_;
  for (auto& l : listeners)
    if (l) l(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  if (isOn_ && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  // Toggles below may belong to a nested group, hence the test.
  for (Toggle* t : gameObject()->GetComponentsInChildren<Toggle>(true))
    if (t->group == this) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : Toggles())
    if (t->isOn()) return t;
  return nullptr;
}

}  // namespace engine
