#pragma once
// Draws the loaded screens through a RenderDevice. The 1920x1080 canvas is
// scaled to the output and letterboxed (never stretched). Each frame first
// builds a list of draw commands from the object tree (cheap: textures of
// sprites and text runs are cached), and when that list equals the previous
// frame's, nothing is drawn at all, so a still screen costs almost nothing;
// on a device that keeps its frame only the changed regions are redrawn.
// Still sprites drawn scaled or turned on a software device, or shrunk on
// any device, are drawn from bitmaps resampled at their drawn size.
// Frames that cost little also make, a bounded amount at a time, the text
// runs and bitmaps of hidden objects one SetActive away from showing (the
// panels of a screen), so the frame a panel opens finds them made.
// Reads the UI model, never changes it. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/core/Math.h"
#include "platform/engine/render/FontLibrary.h"
#include "platform/engine/render/QuadRasterizer.h"
#include "platform/engine/render/RenderDevice.h"
#include "platform/engine/render/TextLayout.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/UiTree.h"

namespace engine {

class Graphic;
class Image;
class Object;
class Text;

// Which sprite a quad shows and for which graphic (and which of its pieces):
// lets a software device draw a still, transformed sprite from a bitmap.
struct DrawSlot {
  const SpritePtr* sprite = nullptr;
  const void* owner = nullptr;
  int piece = 0;
  unsigned hardEdges = 0;  // HardEdge bits: sides shared with another piece
};

struct RenderStats {
  long framesDrawn = 0;
  long framesSkipped = 0;  // unchanged, nothing sent to the device
  long framesPartial = 0;  // only the changed regions redrawn
  double lastDirtyShare = 1;  // of the canvas, redrawn in the last drawn frame
  size_t commands = 0;     // of the last frame
  size_t spriteTextures = 0;
  size_t textTextures = 0;
  size_t transformedTextures = 0;  // pre-transformed bitmaps (software devices)
  long textRasterized = 0;  // text runs turned into bitmaps, ever
  long prepared = 0;        // text runs, layouts and bitmaps made ahead for hidden objects, ever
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
  // Off: every frame is drawn whole (for measuring the full cost).
  bool skipUnchangedFrames = true;
  // On devices that keep their frame, redraw only the regions that changed.
  bool partialRedraw = true;
  // Make what hidden objects will need while frames are cheap (see Prepare).
  bool prepareHidden = true;
  // Leave out what a large opaque picture drawn later covers (see Draw).
  bool skipCovered = true;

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
    bool opaque = false;
  };
  struct SpriteEntry {
    std::weak_ptr<const Sprite> sprite;
    TextureEntry texture;
  };
  // A sprite part under one linear transform (translation left out, so a
  // moving element keeps its bitmap).
  struct TransformKey {
    const Sprite* sprite = nullptr;
    std::int32_t q[13] = {};
    bool operator==(const TransformKey& o) const;
  };
  struct TransformKeyHash {
    size_t operator()(const TransformKey& k) const;
  };
  struct TransformedEntry {
    std::weak_ptr<const Sprite> sprite;
    TextureEntry texture;
    int x = 0, y = 0;  // bitmap origin relative to the translation
  };
  struct SlotHash {
    size_t operator()(const std::pair<const void*, int>& s) const {
      return std::hash<const void*>()(s.first) * 31 + size_t(s.second);
    }
  };
  struct PendingBitmap {
    TransformKey key;
    std::weak_ptr<const Sprite> sprite;
    TransformedBitmap bitmap;
    int rowsDone = 0;
    long lastAsked = 0;  // frame
  };
  struct TextEntry {
    TextBlock block;
    int pixelSize = 0;
    long lastUsed = 0;
  };

  void UpdateViewport();
  void BuildCommands();
  void Replay();
  // Whether the first command paints the whole canvas opaque (a background):
  // then nothing under it needs clearing.
  bool FirstCoversViewport() const;
  // Commands [0, end) inside the regions.
  void ReplayRegions(const std::vector<PixelRect>& regions, size_t end);
  void ReplayRange(size_t from, size_t to);
  // Draws command `k` within `clip`, leaving out what a later opaque copy hides.
  void Draw(size_t k, const PixelRect& clip);
  // This frame's large opaque copies (see Draw).
  void FindOccluders();
  // The regions whose pixels differ between the previous frame's commands and
  // these; empty when nothing changed. False when a full redraw is wiser.
  // When a wide layer appeared over an unchanged frame, `overlayFrom` is its
  // first command: then the regions are redrawn up to it and everything from
  // it on is drawn whole over the kept frame.
  bool DirtyRegions(std::vector<PixelRect>& regions, size_t& overlayFrom) const;
  bool SameCommand(const Command& a, const std::vector<RenderVertex>& av, const Command& b,
                   const std::vector<RenderVertex>& bv) const;
  PixelRect Bounds(const Command& c, const std::vector<RenderVertex>& v) const;
  void EmitObject(Object& o, const std::optional<CanvasRect>& clip);
  void EmitImage(const Image& image, Color tint, const Affine2& toPixels);
  void EmitText(const Text& text, const Affine2& toPixels);
  // A quad in the element's local frame, from (x0,y0) bottom left to (x1,y1) top right.
  using Slot = DrawSlot;
  void EmitQuad(const Affine2& m, Vec2 lo, Vec2 hi, float u0, float vTop, float u1, float vBottom,
                const TextureEntry* tex, Rgba8 tint, bool snap = false, Slot slot = {});
  bool EmitPretransformed(const Affine2& m, Vec2 lo, Vec2 hi, float u0, float vTop, float u1, float vBottom,
                          Rgba8 tint, const Slot& slot);
  void EmitRadial(const Affine2& m, Vec2 lo, Vec2 hi, const Image& image, const TextureEntry* tex, Rgba8 tint);
  // The sprite's entry; its texture is made only when `create` (software
  // devices draw still sprites from pre-transformed bitmaps and may never need it).
  const TextureEntry* SpriteTexture(const SpritePtr& sprite, bool create);
  // White, for tinting; or, with an outline, in its colours (outline > 0).
  const TextureEntry* RunTexture(const TextRun& run, int pixelSize, int outline = 0, Rgba8 fill = {},
                                 Rgba8 stroke = {});
  // Null only while preparing, when it may not be made yet.
  const TextEntry* LayoutFor(const Text& text, float widthUnits, float heightUnits);
  Color LookTint(const Graphic& graphic) const;
  // Whether a cache miss may be filled now: always for what is shown; for
  // what is prepared, while the pass has budget (and the pre-transformed
  // cache room) left.
  // `key` names the miss: a hidden element is prepared only once it asked
  // for the same in the pass before (it stands still; an animated one never is).
  // `units` is the work it is thought to take.
  bool MayMake(size_t key, size_t units, bool transformed);
  // A bitmap too large for one pass, made a band of rows per pass into
  // pending_; true once all its rows are there.
  bool PrepareInBands(const TransformKey& key, const SpritePtr& sprite, const SourcePixels& src, const Affine2& linear,
                      Vec2 lo, Vec2 hi, const UvRect& uv, unsigned hardEdges);
  // Charges `units` of work (bitmap pixels) to this frame or the pass.
  void Made(size_t units);
  // Hidden objects emitted into scratch commands, for their caches only;
  // bounded per frame in work units, so runs stay deterministic.
  void Prepare();
  void Purge();

  RenderDevice& device_;
  FontLibrary fonts_;
  OutputSize output_;
  float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
  Affine2 canvasToPixels_;
  PixelRect viewport_;
  PixelRect currentClip_;

  struct Occluder {
    size_t command = 0;
    PixelRect inner;  // whole pixels it surely paints
  };
  std::vector<Occluder> occluders_;
  std::vector<Command> commands_, previousCommands_;
  std::vector<RenderVertex> vertices_, previousVertices_;
  OutputSize previousOutput_;
  bool invalid_ = true;

  std::unordered_map<const Sprite*, SpriteEntry> sprites_;
  std::unordered_map<std::string, TextureEntry> runs_;
  std::unordered_map<std::string, TextEntry> layouts_;
  std::unordered_map<TransformKey, TransformedEntry, TransformKeyHash> transformed_;
  size_t transformedPixels_ = 0;
  size_t remadePixels_ = 0;  // this frame, for elements already shown
  // What each slot drew last frame and this one: a repeat means it stands still.
  std::unordered_map<std::pair<const void*, int>, TransformKey, SlotHash> slotsBefore_, slotsNow_;
  long frame_ = 0;
  bool preparing_ = false;
  size_t madeUnits_ = 0;     // this frame, for shown elements
  size_t preparedUnits_ = 0;  // this pass
  long nextPrepare_ = 0;     // frame
  long hiddenChangesSeen_ = 0;  // UiTree::hiddenChanges() at the last frame
  bool missesChanged_ = false;  // this pass asked for something the last did not
  std::unordered_set<size_t> hiddenMissesBefore_, hiddenMissesNow_;
  std::optional<PendingBitmap> pending_;
  std::unordered_map<TextureId, bool> opaque_;
  RenderStats stats_;
};

}  // namespace engine
