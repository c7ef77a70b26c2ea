#pragma once
// DejaVu Sans (regular and bold) through SDL2_ttf, opened once per pixel
// size. Measures UTF-8 text and rasterises it white on transparent, so one
// bitmap serves every colour (the renderer tints it). Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct SDL_Surface;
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
  // Coloured text on a stroked outline `outline` pixels wide, in one bitmap
  // `outline` pixels larger on every side than the plain one.
  GlyphBitmap RasterizeOutlined(std::string_view text, int pixelSize, bool bold, int outline,
                                const std::uint8_t fill[4], const std::uint8_t stroke[4]);

  // engine::AssetDirectory, when it holds the fonts; else empty.
  static std::string AssetsDirectory();

 private:
  TTF_Font* Font(int pixelSize, bool bold, int outline = 0);
  static GlyphBitmap ToBitmap(SDL_Surface* rendered);  // frees it

  bool ok_ = false;
  std::string error_;
  // The font files, read once: faces opened from memory read no file
  // while a frame draws new text.
  std::vector<unsigned char> regular_, bold_;
  std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
};

}  // namespace engine
