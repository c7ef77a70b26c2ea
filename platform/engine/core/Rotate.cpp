/*
 * Accumulates its own angle from Start on and overwrites the transform's rotation with it in every
 * Update.
 */
#include "platform/engine/core/Rotate.h"

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"

namespace engine {

void Rotate::Start() { angle = transform().localEulerAngles; }

void Rotate::Update() {
  angle = angle + speed * Time::deltaTime();
  transform().localEulerAngles = angle;
}

}  // namespace engine
