/*
 * Turns a frame's RGBA8 bytes into a PNG file through SDL_image. Capture pulls the frame from a
 * device and hands it to SavePng, which wraps the bytes in an SDL surface, makes the target folder
 * and encodes. Each failure returns false and fills `error` if the caller passed one.
 */
#include "platform/engine/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

namespace engine {

bool Screenshot::SavePng(const PixelImage& image, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    if (error) *error = "empty image";
    return false;
  }
  // The surface borrows the image's bytes rather than copying them, so freeing it leaves `image`
  // untouched.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()),
                                                            image.width, image.height, 32, image.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // A screenshot into a folder not made yet makes it, as a person expects.
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // With an error_code, a folder that cannot be made is reported instead of thrown, so the surface
  // still gets freed.
  std::error_code dirError;
  if (!parent.empty()) std::filesystem::create_directories(parent, dirError);
  if (dirError) {
    SDL_FreeSurface(surface);
    if (error) *error = "cannot make " + parent.string() + ": " + dirError.message();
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
