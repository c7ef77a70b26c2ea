#pragma once
// A picture as plain data: straight-alpha RGBA8 pixels, row by row from the
// top. Renderers cache their own textures per sprite; nothing here needs SDL.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SpriteBorder {
  int left = 0, bottom = 0, right = 0, top = 0;  // 9-slice margins in pixels
  bool empty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Sprite {
 public:
  Sprite(std::string name, int width, int height)
      : name_(std::move(name)), width_(width), height_(height), pixels_(size_t(width) * height, 0) {}

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<std::uint32_t>& pixels() { return pixels_; }  // 0xAABBGGRR (bytes R,G,B,A in memory)
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  std::uint32_t Pixel(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  SpriteBorder border;

 private:
  std::string name_;
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
