#pragma once
// DejaVu Sans (regular and bold) through SDL2_ttf, opened once per pixel
// size. Measures UTF-8 text and rasterises it white on transparent, so one
// bitmap serves every colour (the renderer tints it). Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct GlyphBitmap {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // R,G,B,A bytes, rows from the top
};

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Whether the font files were found and opened.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  float Width(std::string_view text, int pixelSize, bool bold);
  float LineHeight(int pixelSize, bool bold = false);
  GlyphBitmap Rasterize(std::string_view text, int pixelSize, bool bold);

  // The assets directory: TRUCO_ASSETS_DIR, else next to the program or
  // above it, else the source tree's.
  static std::string AssetsDirectory();

 private:
  TTF_Font* Font(int pixelSize, bool bold);

  bool ok_ = false;
  std::string error_;
  std::string regularPath_, boldPath_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace engine
