#pragma once
// Draws the loaded screens through a RenderDevice. The 1920x1080 canvas is
// scaled to the output and letterboxed (never stretched). Each frame first
// builds a list of draw commands from the object tree (cheap: textures of
// sprites and text runs are cached), and when that list equals the previous
// frame's, nothing is drawn at all, so a still screen costs almost nothing.
// Reads the UI model, never changes it. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/Math.h"
#include "platform/engine/render/FontLibrary.h"
#include "platform/engine/render/RenderDevice.h"
#include "platform/engine/render/TextLayout.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/UiTree.h"

namespace engine {

class Graphic;
class Image;
class Object;
class Text;

struct RenderStats {
  long framesDrawn = 0;
  long framesSkipped = 0;  // unchanged, nothing sent to the device
  size_t commands = 0;     // of the last frame
  size_t spriteTextures = 0;
  size_t textTextures = 0;
  long textRasterized = 0;  // text runs turned into bitmaps, ever
};

class UiRenderer {
 public:
  explicit UiRenderer(RenderDevice& device);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Draws a frame; false when it was unchanged and skipped. The caller presents.
  bool Render();
  // The next Render draws even if nothing changed (window exposed, say).
  void Invalidate() { invalid_ = true; }

  Rgba8 letterboxColor{0, 0, 0, 255};
  bool skipUnchangedFrames = true;

  Vec2 ScreenToCanvas(Vec2 pixel) const;
  Vec2 CanvasToScreen(Vec2 canvas) const;
  float scale() const { return scale_; }

  const RenderStats& stats() const { return stats_; }
  FontLibrary& fonts() { return fonts_; }
  RenderDevice& device() { return device_; }

 private:
  struct Command {
    enum Kind : std::uint8_t { kCopy, kTriangles } kind = kCopy;
    TextureId texture = 0;
    PixelRect source;
    FloatRect dest;
    Rgba8 tint;
    int firstVertex = 0, vertexCount = 0;
    PixelRect clip;
    bool operator==(const Command&) const = default;
  };
  struct TextureEntry {
    TextureId id = 0;
    int width = 0, height = 0;
    long lastUsed = 0;
  };
  struct SpriteEntry {
    std::weak_ptr<const Sprite> sprite;
    TextureEntry texture;
  };
  struct TextEntry {
    TextBlock block;
    int pixelSize = 0;
    long lastUsed = 0;
  };

  void UpdateViewport();
  void BuildCommands();
  void Replay();
  void EmitObject(Object& o, const std::optional<CanvasRect>& clip);
  void EmitImage(const Image& image, Color tint, const Affine2& toPixels);
  void EmitText(const Text& text, const Affine2& toPixels);
  // A quad in the element's local frame, from (x0,y0) bottom left to (x1,y1) top right.
  void EmitQuad(const Affine2& m, Vec2 lo, Vec2 hi, float u0, float vTop, float u1, float vBottom,
                const TextureEntry* tex, Rgba8 tint, bool snap = false);
  void EmitRadial(const Affine2& m, Vec2 lo, Vec2 hi, const Image& image, const TextureEntry* tex, Rgba8 tint);
  const TextureEntry* SpriteTexture(const SpritePtr& sprite);
  const TextureEntry* RunTexture(const TextRun& run, int pixelSize);
  const TextEntry& LayoutFor(const Text& text, float widthUnits, float heightUnits);
  Color LookTint(const Graphic& graphic) const;
  void Purge();

  RenderDevice& device_;
  FontLibrary fonts_;
  OutputSize output_;
  float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
  Affine2 canvasToPixels_;
  PixelRect viewport_;
  PixelRect currentClip_;

  std::vector<Command> commands_, previousCommands_;
  std::vector<RenderVertex> vertices_, previousVertices_;
  OutputSize previousOutput_;
  bool invalid_ = true;

  std::unordered_map<const Sprite*, SpriteEntry> sprites_;
  std::unordered_map<std::string, TextureEntry> runs_;
  std::unordered_map<std::string, TextEntry> layouts_;
  long frame_ = 0;
  RenderStats stats_;
};

}  // namespace engine
