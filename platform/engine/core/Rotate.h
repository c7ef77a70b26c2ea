#pragma once
// Spins its object at a fixed speed (degrees per second about x, y, z).

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"

namespace engine {

class Rotate : public Component {
 public:
  Vec3 speed{0, 100, 0};
  Vec3 angle{};

  void Start() override;
  void Update() override;
};

}  // namespace engine
