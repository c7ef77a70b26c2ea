/*
 * Turns UTF-8 text into widths and RGBA bitmaps with SDL_ttf. The constructor loads the font
 * bytes, and measuring and drawing then go through Font, which opens a face on first use and keeps
 * it in a shared map. Rendered surfaces pass through ToBitmap, which copies them out and frees
 * them. Outlined text is two such renders, glyphs and stroke, merged pixel by pixel. The open
 * faces read from the loaded bytes, so those must stay unchanged while any face lives.
 */
#include "platform/engine/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/core/AssetDirectory.h"

namespace engine {
namespace {

constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 512;

std::vector<unsigned char> ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which callers take as missing.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HasFonts(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing.
  return std::filesystem::exists(dir / "fonts" / "DejaVuSans.ttf", ec);
}

}  // namespace

std::string FontLibrary::AssetsDirectory() {
  const auto dir = engine::AssetDirectory::Path();
  return HasFonts(dir) ? dir.string() : std::string();
}

FontLibrary::FontLibrary() {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error_ = std::string("SDL_ttf: ") + TTF_GetError();
    return;
  }
  std::string dir = AssetsDirectory();
  if (dir.empty()) {
    error_ = "fonts not found (set TRUCO_ASSETS_DIR)";
    return;
  }
  regular_ = ReadFile(dir + "/fonts/DejaVuSans.ttf");
  bold_ = ReadFile(dir + "/fonts/DejaVuSans-Bold.ttf");
  if (regular_.empty()) {
    error_ = "cannot read " + dir + "/fonts/DejaVuSans.ttf";
    return;
  }
  // Opening one real face proves the bytes are a usable font; it stays cached for later calls at
  // size 32.
  ok_ = Font(32, false) != nullptr;
}

FontLibrary::~FontLibrary() {
  // Faces close here, before the members holding their bytes are destroyed. Failed opens are
  // stored as null, hence the check.
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Font(int pixelSize, bool bold, int outline) {
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  // The key uses the clamped size, so requests for 600 and 512 share one face. The outline is part
  // of it because SDL_ttf keeps the outline as state on the face.
  auto key = std::make_tuple(pixelSize, bold, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  auto open = [pixelSize](const std::vector<unsigned char>& data) -> TTF_Font* {
    if (data.empty()) return nullptr;
    // SDL does not copy the bytes. The 1 hands the stream to the font, which closes it with
    // itself.
    return TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), int(data.size())), 1, pixelSize);
  };
  TTF_Font* font = open(bold ? bold_ : regular_);
  // Without a usable bold file, bold text falls back to the regular face.
  if (!font && bold) font = open(regular_);
  if (font) {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(font, outline);
  } else {
    error_ = std::string("SDL_ttf: ") + TTF_GetError();
  }
  // A null is cached too, so a size that failed is not tried again on each draw.
  fonts_[key] = font;
  return font;
}

float FontLibrary::Width(std::string_view text, int pixelSize, bool bold) {
  TTF_Font* font = Font(pixelSize, bold);
  if (!font || text.empty()) return 0;
  // A string_view need not end in a zero byte, which SDL_ttf needs.
  std::string s(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return float(w);
}

float FontLibrary::LineHeight(int pixelSize, bool bold) {
  TTF_Font* font = Font(pixelSize, bold);
  return font ? float(TTF_FontLineSkip(font)) : float(pixelSize);
}

GlyphBitmap FontLibrary::Rasterize(std::string_view text, int pixelSize, bool bold) {
  TTF_Font* font = Font(pixelSize, bold);
  if (!font || text.empty()) return {};
  std::string s(text);
  return ToBitmap(TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255}));
}

GlyphBitmap FontLibrary::RasterizeOutlined(std::string_view text, int pixelSize, bool bold, int outline,
                                           const std::uint8_t fill[4], const std::uint8_t stroke[4]) {
  GlyphBitmap inner = Rasterize(text, pixelSize, bold);
  TTF_Font* font = Font(pixelSize, bold, outline);
  if (inner.width == 0 || !font) return inner;
  std::string s(text);
  GlyphBitmap out = ToBitmap(TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255}));
  if (out.width == 0) return inner;
  // Stroke colour under the glyphs, then the fill over it ("over", straight
  // alpha). A pixel depends only on its two coverages, so each pair met is
  // worked out once; 256 stands for a pixel beyond the glyphs' bitmap.
  auto composite = [&](int strokeCover, int fillCover) {
    float sa = float(strokeCover) / 255.f * stroke[3] / 255.f;
    float r = stroke[0] / 255.f, g = stroke[1] / 255.f, b = stroke[2] / 255.f, a = sa;
    if (fillCover < 256) {
      float fa = float(fillCover) / 255.f * fill[3] / 255.f;
      float na = fa + a * (1 - fa);
      // Dividing by na returns to straight alpha; a fully clear pixel would divide by zero.
      if (na > 0) {
        r = (fill[0] / 255.f * fa + r * a * (1 - fa)) / na;
        g = (fill[1] / 255.f * fa + g * a * (1 - fa)) / na;
        b = (fill[2] / 255.f * fa + b * a * (1 - fa)) / na;
      }
      a = na;
    }
    std::uint8_t px[4] = {std::uint8_t(std::lround(r * 255)), std::uint8_t(std::lround(g * 255)),
                          std::uint8_t(std::lround(b * 255)), std::uint8_t(std::lround(a * 255))};
    std::uint32_t v;
    std::memcpy(&v, px, 4);
    return v;
  };
  std::vector<std::uint32_t> made(256 * 257);
  std::vector<char> known(256 * 257, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t& o = out.pixels[size_t(y) * out.width + x];
      // Coverage is the alpha byte, read before the same pixel is overwritten below.
      const int strokeCover = reinterpret_cast<const std::uint8_t*>(&o)[3];
      int fillCover = 256;
      // The stroked bitmap starts `outline` pixels further left and up, so with an outline of 2
      // its pixel (2, 2) lies over glyph pixel (0, 0).
      const int ix = x - outline, iy = y - outline;
      if (ix >= 0 && iy >= 0 && ix < inner.width && iy < inner.height)
        fillCover = reinterpret_cast<const std::uint8_t*>(&inner.pixels[size_t(iy) * inner.width + ix])[3];
      // 257 fill values per stroke value keep keys unique; the largest, 255 * 257 + 256 = 65791,
      // is the last table slot.
      const size_t key = size_t(strokeCover) * 257 + size_t(fillCover);
      if (!known[key]) {
        made[key] = composite(strokeCover, fillCover);
        known[key] = 1;
      }
      o = made[key];
    }
  return out;
}

GlyphBitmap FontLibrary::ToBitmap(SDL_Surface* rendered) {
  GlyphBitmap out;
  if (!rendered) return out;
  // RGBA32 means R, G, B, A in byte order on any machine, as GlyphBitmap promises.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (!rgba) return out;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(size_t(out.width) * out.height);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may exceed width * 4.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[size_t(y) * out.width], static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                size_t(out.width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace engine
