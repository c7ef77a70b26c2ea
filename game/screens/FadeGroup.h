#pragma once
// A transparency group: one opacity for everything drawn on and below its
// object. Each graphic keeps its own alpha as the base, multiplied by the
// group's; a graphic whose alpha someone else changes takes that as its new
// base, and graphics made later join at the next frame.

#include <unordered_map>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"

namespace engine {
class Graphic;
}

namespace truco {

class FadeGroup : public engine::Component {
 public:
  float alpha() const { return alpha_; }
  // Applied to every graphic below at once.
  void SetAlpha(float alpha);

  // At full opacity nothing needs doing: a graphic changed meanwhile is
  // recognised as a new base on the next fade.
  void LateUpdate() override {
    if (alpha_ != 1) Apply();
  }
  void OnDestroy() override;

 private:
  struct Entry {
    engine::Ref<engine::Graphic> graphic;
    float base = 1;
    float applied = 1;
  };
  void Apply();

  float alpha_ = 1;
  std::unordered_map<engine::Graphic*, Entry> entries_;
};

}  // namespace truco
