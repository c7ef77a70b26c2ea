#pragma once
// The narrow seam between the UI renderer and the platform: textures made from
// straight RGBA8 pixels, tinted copies of texture rectangles, tinted textured
// triangles, an axis-aligned clip, and reading the frame back. Positions are
// output pixels, origin top left, y down. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

using TextureId = std::uint32_t;  // 0: none (plain colour)

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct FloatRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FloatRect&) const = default;
};

// Straight RGBA 0..255.
struct Rgba8 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba8&) const = default;
};

struct RenderVertex {
  float x = 0, y = 0;  // output pixels
  Rgba8 color;
  float u = 0, v = 0;  // texture coordinates 0..1
  bool operator==(const RenderVertex&) const = default;
};

struct OutputSize {
  int width = 0, height = 0;
  bool operator==(const OutputSize&) const = default;
};

// A frame read back: RGBA8 bytes, rows from the top.
struct PixelImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  Rgba8 At(int x, int y) const {
    const std::uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  virtual OutputSize Output() const = 0;
  // `pixels` in memory order R,G,B,A per pixel (the Sprite layout), rows from the top.
  virtual TextureId CreateTexture(int width, int height, const std::uint32_t* pixels) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;

  virtual void Clear(Rgba8 color) = 0;
  // Null turns clipping off.
  virtual void SetClip(const PixelRect* clip) = 0;
  // `source` in texture pixels; no texture fills `dest` with the colour.
  virtual void Copy(TextureId texture, const PixelRect& source, const FloatRect& dest, Rgba8 tint) = 0;
  // A triangle list.
  virtual void Triangles(TextureId texture, const RenderVertex* vertices, int count) = 0;
  virtual void Present() = 0;

  virtual bool ReadPixels(PixelImage& out) = 0;
  virtual bool IsHeadless() const = 0;
  // Software rasterisers scale and rotate slowly: the UI renderer then hands
  // them pre-transformed bitmaps of still elements.
  virtual bool IsSoftware() const = 0;
  // Whether what was drawn stays in place until drawn over (a surface does,
  // a GPU back buffer does not): then only the changed parts are redrawn.
  virtual bool KeepsFrame() const = 0;
};

}  // namespace engine
