/*
 * Copies the sprite's pixel size into sizeDelta; without a sprite nothing changes.
 */
#include "platform/engine/ui/Image.h"

#include "platform/engine/core/Object.h"

namespace engine {

void Image::SetNativeSize() {
  if (sprite) transform().sizeDelta = {float(sprite->width()), float(sprite->height())};
}

}  // namespace engine
