#pragma once
// An on/off switch. A click flips it; inside a ToggleGroup turning one on
// turns the others off (and, unless the group allows it, the one that is on
// cannot be switched off by a click). The checkmark graphic shows while on.

#include <functional>
#include <vector>

#include "platform/engine/ui/PointerHandler.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public PointerHandler {
 public:
  Graphic* graphic = nullptr;  // the checkmark
  ToggleGroup* group = nullptr;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void AddListener(std::function<void(bool)> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }

  void OnPointerClick(const PointerEvent&) override;
  void Awake() override;

 private:
  void Apply(bool on, bool notify);

  bool isOn_ = false;
  std::vector<std::function<void(bool)>> listeners_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  // The toggles on the group's children that point at this group.
  std::vector<Toggle*> Toggles() const;
  Toggle* ActiveToggle() const;
};

}  // namespace engine
