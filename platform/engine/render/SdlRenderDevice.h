#pragma once
// The SDL2 side of the render seam, in two forms: the hardware renderer in a
// resizable window (vsync when the driver offers it), and the software
// renderer drawing onto an off-screen surface, which needs no display at all
// (headless runs, screenshots, tests). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/render/RenderDevice.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Truco";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  // Falls back to SDL's software renderer in the window when there is no GPU driver.
  bool allowSoftwareFallback = true;
  // Opens on the whole desktop (borderless, at the desktop's resolution).
  bool fullscreen = false;
};

class SdlRenderDevice final : public RenderDevice {
 public:
  // Null with `error` filled when no window can be opened.
  static std::unique_ptr<SdlRenderDevice> CreateWindowed(const WindowOptions& options, std::string* error = nullptr);
  static std::unique_ptr<SdlRenderDevice> CreateOffscreen(int width, int height, std::string* error = nullptr);
  ~SdlRenderDevice() override;

  OutputSize Output() const override;
  TextureId CreateTexture(int width, int height, const std::uint32_t* pixels) override;
  void DestroyTexture(TextureId texture) override;
  void Clear(Rgba8 color) override;
  void SetClip(const PixelRect* clip) override;
  void Copy(TextureId texture, const PixelRect& source, const FloatRect& dest, Rgba8 tint) override;
  void Triangles(TextureId texture, const RenderVertex* vertices, int count) override;
  void Present() override;
  bool ReadPixels(PixelImage& out) override;
  bool IsHeadless() const override { return window_ == nullptr; }
  bool IsSoftware() const override { return software_; }
  bool KeepsFrame() const override { return software_; }

  SDL_Window* window() const { return window_; }
  // The window over the whole desktop, or back to its own size; false when
  // there is no window or the system refused.
  bool SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  bool vsync() const { return vsync_; }
  const std::string& driverName() const { return driver_; }
  size_t TextureCount() const { return textures_.size(); }

 private:
  SdlRenderDevice() = default;
  // A translucent solid fill written straight into a software target's
  // pixels, exactly as SDL would blend it but several times faster (a
  // whole-screen dimmer behind every dialog). False when the target is not
  // one it can write (then SDL fills it).
  bool BlendFillSoftware(const FloatRect& dest, Rgba8 tint);
  // The same for a texture copied 1:1 with blending (a card, a portrait's
  // frame; tinted or faded too), where SDL blends a pixel at a time or falls
  // back to its slowest blitter.
  bool CopySoftware(SDL_Texture* texture, const PixelRect& source, const FloatRect& dest, Rgba8 tint);
  // Triangles of one colour (quads of turning elements, a clock's fan) filled
  // straight into a software target; SDL's own fill is several times slower.
  bool TrianglesSoftware(SDL_Texture* texture, const RenderVertex* vertices, int count);
  // Narrows [x0, x1) x [y0, y1) to the clip and the target.
  void ClipToTarget(const SDL_Surface& target, int& x0, int& y0, int& x1, int& y1) const;
  // The software target's pixels when they can be written directly.
  SDL_Surface* SoftwareTarget() const;

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // off-screen target
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  bool fullscreen_ = false;
  bool software_ = false;
  bool clipped_ = false;
  PixelRect clip_;
  std::string driver_;
  struct Texture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;  // every pixel opaque: copied without blending unless tinted translucent
  };
  std::unordered_map<TextureId, Texture> textures_;
  TextureId nextTexture_ = 1;
};

}  // namespace engine
