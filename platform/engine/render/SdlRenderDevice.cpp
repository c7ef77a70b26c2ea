/*
 * Draws textures, fills and triangles through an SDL renderer, onto a window or an offscreen
 * surface. On a software renderer, tinted or translucent 1:1 copies, translucent fills and the
 * triangles the rasteriser handles are written straight into the target's pixels; a direct path
 * that returns false leaves the work to SDL. Both routes share one target, so the direct ones
 * flush SDL's queue before they write, which keeps the drawing order. The clip is held both in SDL
 * and in the device for the same reason. Textures live in a map by id until destroyed singly or
 * with the device.
 */
#include "platform/engine/render/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/engine/render/PixelBlend.h"
#include "platform/engine/render/TriangleRasterizer.h"

namespace engine {
namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + SDL_GetError();
}

}  // namespace

// Once the device exists, an early return drops the unique_ptr and the destructor frees whatever
// window or renderer was already made. SetError runs before that, while SDL_GetError still
// describes the call that failed.
std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateWindowed(const WindowOptions& options, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SetError(error, "SDL video");
    return nullptr;
  }
  // SDL gives a texture its scale filter when the texture is created, so this is set before there
  // are any; "1" is linear.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Touch arrives as finger events; mice as mouse events, never both.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
  device->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                         (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!device->window_) {
    SetError(error, "SDL window");
    return nullptr;
  }
  Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  device->renderer_ = SDL_CreateRenderer(device->window_, -1, flags);
  if (!device->renderer_ && options.allowSoftwareFallback)
    device->renderer_ = SDL_CreateRenderer(device->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!device->renderer_) {
    SetError(error, "SDL renderer");
    return nullptr;
  }
  // The renderer is asked what it really is, since the fallback requests no vsync and a driver may
  // not grant it. `software_` matters most: it decides how textures are created and whether the
  // direct pixel paths are tried.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(device->renderer_, &info) == 0) {
    device->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    device->driver_ = info.name ? info.name : "";
    device->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || device->driver_ == "software";
  }
  // SDL's draw blend mode starts as none, which would make translucent fills overwrite the target
  // instead of mixing with it.
  SDL_SetRenderDrawBlendMode(device->renderer_, SDL_BLENDMODE_BLEND);
  device->fullscreen_ = (SDL_GetWindowFlags(device->window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return device;
}

bool SdlRenderDevice::SetFullscreen(bool on) {
  // An offscreen device has no window, so it refuses. `fullscreen_` changes only after SDL has
  // accepted the switch.
  if (!window_) return false;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  fullscreen_ = on;
  return true;
}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateOffscreen(int width, int height, std::string* error) {
  std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
  device->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!device->surface_) {
    SetError(error, "SDL surface");
    return nullptr;
  }
  // The renderer draws into `surface_` without owning it. SoftwareTarget hands out the same
  // surface, so SDL's drawing and the direct writes meet in one buffer.
  device->renderer_ = SDL_CreateSoftwareRenderer(device->surface_);
  if (!device->renderer_) {
    SetError(error, "SDL software renderer");
    return nullptr;
  }
  device->driver_ = "software";
  device->software_ = true;
  SDL_SetRenderDrawBlendMode(device->renderer_, SDL_BLENDMODE_BLEND);
  return device;
}

// Goes from user to used: textures belong to the renderer, and the renderer draws into the surface
// or window. Destroying the renderer first would also free its textures and leave the map with
// dead pointers.
SdlRenderDevice::~SdlRenderDevice() {
  for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
}

OutputSize SdlRenderDevice::Output() const {
  OutputSize size;
  // Asked of the renderer, not the window: on a high-DPI display a window 800 units wide may have
  // 1600 pixels, and drawing positions are in pixels.
  SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
  return size;
}

// Returns 0, the id that drawing calls take as "no texture", for an empty size or when SDL cannot
// create one.
TextureId SdlRenderDevice::CreateTexture(int width, int height, const std::uint32_t* pixels) {
  if (width <= 0 || height <= 0) return 0;
  // The native order of the targets: blits then take their fast paths.
  // Software textures are streaming so their pixels can be read for the
  // modulated copies (SDL keeps them as plain surfaces either way).
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                           width, height);
  if (!texture) return 0;
  bool opaque = true;
  void* locked = nullptr;
  int pitch = 0;
  // The swap below works on whole words and assumes R is the lowest byte, hence the little-endian
  // test. A failed lock also lands in the conversion branch.
  if (software_ && SDL_BYTEORDER == SDL_LIL_ENDIAN && SDL_LockTexture(texture, nullptr, &locked, &pitch) == 0) {
    // Straight into the texture's own pixels, red and blue swapped, opacity
    // seen on the way: a large bitmap is otherwise copied and walked several
    // times (the frame a panel opens makes several).
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* src = pixels + size_t(y) * width;
      // Steps by the pitch SDL returned, in bytes, because a texture row may be longer than width
      // * 4.
      auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked) + size_t(y) * pitch);
      std::uint32_t alpha = 0xFF000000u;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = src[x];
        // Green and alpha stay put while the outer colours trade places: 0x80112233 becomes
        // 0x80332211.
        dst[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
        // ANDed over the row, the top byte stays 0xFF only if every alpha is 0xFF; a single 0xFE
        // clears a bit for good.
        alpha &= p;
      }
      opaque = opaque && (alpha & 0xFF000000u) == 0xFF000000u;
    }
    SDL_UnlockTexture(texture);
  } else {
    std::vector<std::uint32_t> converted(size_t(width) * height);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, pixels, width * 4, SDL_PIXELFORMAT_ARGB8888,
                      converted.data(), width * 4);
    SDL_UpdateTexture(texture, nullptr, converted.data(), width * 4);
    opaque = std::all_of(converted.begin(), converted.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
  }
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  TextureId id = nextTexture_++;
  // `opaque` is stored because Copy needs it on each draw to choose the blend mode and the path.
  textures_.emplace(id, Texture{texture, opaque});
  return id;
}

void SdlRenderDevice::DestroyTexture(TextureId texture) {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  SDL_DestroyTexture(it->second.texture);
  textures_.erase(it);
}

void SdlRenderDevice::Clear(Rgba8 c) {
  // Clearing also ends the clip, in the device's copy as well as SDL's, so a caller that still
  // wants one must set it again afterwards.
  clipped_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

void SdlRenderDevice::SetClip(const PixelRect* clip) {
  // `clip_` keeps its old rectangle when clipping is off, so it may be read only while `clipped_`
  // is true.
  clipped_ = clip != nullptr;
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  clip_ = *clip;
  SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
  SDL_RenderSetClipRect(renderer_, &r);
}

// Gives the surface the direct paths may write to, or null to leave the drawing to SDL. The blend
// rows work on 0xAARRGGBB words, so only the two 32-bit formats with that colour order pass;
// RGB888 is the one whose top byte is unused.
SDL_Surface* SdlRenderDevice::SoftwareTarget() const {
  if (!software_) return nullptr;
  // The window surface is fetched on each call rather than kept, because SDL invalidates it when
  // the window is resized.
  SDL_Surface* target = surface_ ? surface_ : (window_ ? SDL_GetWindowSurface(window_) : nullptr);
  if (!target || !target->format || target->format->BytesPerPixel != 4) return nullptr;
  const Uint32 format = target->format->format;
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ? target : nullptr;
}

// Narrows the half-open box [x0, x1) by [y0, y1) to the clip and the target. With a clip at x 20,
// 30 wide, 10..60 becomes 20..50. A box wholly outside comes back with x0 >= x1 or y0 >= y1, which
// callers must test before using it.
void SdlRenderDevice::ClipToTarget(const SDL_Surface& target, int& x0, int& y0, int& x1, int& y1) const {
  if (clipped_) {
    x0 = std::max(x0, clip_.x);
    y0 = std::max(y0, clip_.y);
    x1 = std::min(x1, clip_.x + clip_.w);
    y1 = std::min(y1, clip_.y + clip_.h);
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, target.w);
  y1 = std::min(y1, target.h);
}

bool SdlRenderDevice::CopySoftware(SDL_Texture* texture, const PixelRect& source, const FloatRect& dest, Rgba8 tint) {
  // SDL copies 1:1 when the truncated size equals the source's; only that case is ours.
  const int w = int(dest.w), h = int(dest.h);
  // A `dest.w` of 32.7 still matches a source 32 wide, but 33.1 does not and goes to SDL.
  if (w != source.w || h != source.h || w <= 0 || h <= 0) return false;
  SDL_Surface* target = SoftwareTarget();
  int texW = 0, texH = 0;
  if (!target || SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) != 0) return false;
  // The row loops read texels without further checks, so a source reaching past the texture is
  // turned away here.
  if (source.x < 0 || source.y < 0 || source.x + w > texW || source.y + h > texH) return false;
  int x0 = int(dest.x), y0 = int(dest.y), x1 = x0 + w, y1 = y0 + h;
  // Remembers the corner before clipping, so the source shifts by as much as was cut. With dest.x
  // -5 and source.x 10, x0 becomes 0 and reading starts at texel 10 + 0 + 5 = 15.
  const int originX = x0, originY = y0;
  ClipToTarget(*target, x0, y0, x1, y1);
  void* texels = nullptr;
  int texPitch = 0;
  // SDL queues its draw calls; any still waiting would otherwise run later and paint over the
  // pixels written here.
  SDL_RenderFlush(renderer_);
  // Nothing visible counts as done: returning false would make SDL repeat the copy for no result.
  if (x0 >= x1 || y0 >= y1) return true;
  if (SDL_LockTexture(texture, nullptr, &texels, &texPitch) != 0) return false;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
    SDL_UnlockTexture(texture);
    return false;
  }
  const bool hasAlpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
  const bool modulated = tint.a < 255 || tint.r < 255 || tint.g < 255 || tint.b < 255;
  for (int y = y0; y < y1; ++y) {
    const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(texels) +
                                                      size_t(source.y + y - originY) * texPitch) +
                      (source.x + x0 - originX);
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + size_t(y) * target->pitch) + x0;
    // SDL rounds plain and modulated blits differently, so an untinted copy must take BlendRow
    // rather than the modulated row with a white tint.
    if (!modulated) {
      BlendRow(src, row, x1 - x0, hasAlpha);
      continue;
    }
    BlendModulatedRow(src, row, x1 - x0, tint, hasAlpha);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  SDL_UnlockTexture(texture);
  return true;
}

bool SdlRenderDevice::BlendFillSoftware(const FloatRect& dest, Rgba8 tint) {
  SDL_Surface* target = SoftwareTarget();
  if (!target) return false;
  const bool hasAlpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
  // SDL's own rounding of a filled rect: truncated, at least one pixel.
  int x0 = int(dest.x), y0 = int(dest.y);
  int x1 = x0 + std::max(int(dest.w), 1), y1 = y0 + std::max(int(dest.h), 1);
  ClipToTarget(*target, x0, y0, x1, y1);
  // Whatever SDL still holds back must land first.
  SDL_RenderFlush(renderer_);
  if (x0 >= x1 || y0 >= y1) return true;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + size_t(y) * target->pitch);
    BlendFillRow(row + x0, x1 - x0, tint, hasAlpha);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

void SdlRenderDevice::Copy(TextureId texture, const PixelRect& source, const FloatRect& dest, Rgba8 tint) {
  SDL_FRect dst{dest.x, dest.y, dest.w, dest.h};
  if (texture == 0) {
    // Only a partly transparent fill needs the direct path; solid and fully clear ones go to SDL.
    if (tint.a > 0 && tint.a < 255 && BlendFillSoftware(dest, tint)) return;
    SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
    SDL_RenderFillRectF(renderer_, &dst);
    return;
  }
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  SDL_Texture* tex = it->second.texture;
  const bool modulated = tint.a < 255 || tint.r < 255 || tint.g < 255 || tint.b < 255;
  // Opaque pictures SDL copies row by row already; blended ones it does a
  // pixel at a time.
  if (software_ && (modulated || !it->second.opaque) && CopySoftware(tex, source, dest, tint)) return;
  // Colour, alpha and blend mode stay on the SDL texture between draws, so all three are set each
  // time; otherwise the last tint would carry over.
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  // An opaque picture skips blending only at full alpha; with tint.a at 128 it has to mix with
  // what lies beneath.
  SDL_SetTextureBlendMode(tex, it->second.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_Rect src{source.x, source.y, source.w, source.h};
  SDL_RenderCopyF(renderer_, tex, &src, &dst);
}

bool SdlRenderDevice::TrianglesSoftware(SDL_Texture* texture, const RenderVertex* vertices, int count) {
  // Asked before anything is locked, so a refusal has nothing to undo.
  if (!TriangleRasterizer::Handles(vertices, count)) return false;
  SDL_Surface* target = SoftwareTarget();
  if (!target) return false;
  PixelTarget out;
  out.width = target->w;
  out.height = target->h;
  out.pitch = target->pitch;
  out.hasAlpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
  out.clip = clipped_ ? clip_ : PixelRect{0, 0, target->w, target->h};
  // Without a texture this keeps its default fields, and the colour comes from the vertices alone.
  TexelSource in;
  void* texels = nullptr;
  if (texture) {
    if (SDL_QueryTexture(texture, nullptr, nullptr, &in.width, &in.height) != 0) return false;
    if (SDL_LockTexture(texture, nullptr, &texels, &in.pitch) != 0) return false;
    in.pixels = static_cast<const std::uint32_t*>(texels);
  }
  SDL_RenderFlush(renderer_);
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
    if (texture) SDL_UnlockTexture(texture);
    return false;
  }
  // Read only after the lock, since SDL promises a valid pixel pointer for such surfaces only
  // while they are locked.
  out.pixels = static_cast<std::uint32_t*>(target->pixels);
  TriangleRasterizer::Draw(out, in, vertices, count);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (texture) SDL_UnlockTexture(texture);
  return true;
}

void SdlRenderDevice::Triangles(TextureId texture, const RenderVertex* vertices, int count) {
  SDL_Texture* tex = nullptr;
  if (texture != 0) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    tex = it->second.texture;
  }
  if (software_ && TrianglesSoftware(tex, vertices, count)) return;
  if (tex) {
    // Copy may have left its tint on this texture; here the vertex colours do the tinting, so the
    // modulation is reset to neutral. Blending is on even for opaque pictures, as a vertex may be
    // translucent.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  static_assert(sizeof(SDL_Vertex) == sizeof(float) * 4 + 4);
  std::vector<SDL_Vertex> v(count);
  for (int i = 0; i < count; ++i) {
    const RenderVertex& s = vertices[i];
    v[i].position = {s.x, s.y};
    v[i].color = {s.color.r, s.color.g, s.color.b, s.color.a};
    v[i].tex_coord = {s.u, s.v};
  }
  // With no index list, SDL takes the vertices in order, three to a triangle.
  SDL_RenderGeometry(renderer_, tex, v.data(), count, nullptr, 0);
}

void SdlRenderDevice::Present() { SDL_RenderPresent(renderer_); }

bool SdlRenderDevice::ReadPixels(PixelImage& out) {
  OutputSize size = Output();
  out.width = size.width;
  out.height = size.height;
  // Sized and zeroed before the read, so `out` has its full dimensions even on failure; only the
  // return value tells whether it holds a frame.
  out.rgba.assign(size_t(size.width) * size.height * 4, 0);
  // Byte order R,G,B,A whatever the machine's endianness.
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), size.width * 4) == 0;
}

}  // namespace engine
