#include "platform/engine/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

bool Screenshot::SavePng(const PixelImage& image, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    if (error) *error = "empty image";
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()),
                                                            image.width, image.height, 32, image.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok && error) *error = IMG_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

bool Screenshot::Capture(RenderDevice& device, const std::string& path, std::string* error) {
  PixelImage image;
  if (!device.ReadPixels(image)) {
    if (error) *error = "could not read the frame back";
    return false;
  }
  return SavePng(image, path, error);
}

}  // namespace engine
