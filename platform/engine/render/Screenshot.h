#pragma once
// Writes a frame read back from a render device as a PNG file.

#include <string>

#include "platform/engine/render/RenderDevice.h"

namespace engine {

class Screenshot {
 public:
  // False (with `error`) when the file cannot be written.
  static bool SavePng(const PixelImage& image, const std::string& path, std::string* error = nullptr);
  // Reads the device's current frame and saves it.
  static bool Capture(RenderDevice& device, const std::string& path, std::string* error = nullptr);
};

}  // namespace engine
