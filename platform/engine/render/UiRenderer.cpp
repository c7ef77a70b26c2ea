#include "platform/engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/RectTransform.h"
#include "platform/engine/render/QuadRasterizer.h"
#include "platform/engine/render/TextFit.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextTranslation.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {
namespace {

constexpr long kPurgeEvery = 120;      // frames
constexpr long kKeepUnused = 600;      // frames a cached texture may go unused
constexpr float kPi = 3.14159265358979f;
// Pre-transformed bitmaps kept at most (pixels); beyond, the oldest go. A
// 3x3 table in play holds about 6 M (portraits, frames, cards at rest), and
// what is made ahead for hidden panels needs room beside it.
constexpr size_t kMaxTransformedPixels = size_t(12) << 20;
// Bitmaps remade for elements already shown, per frame (pixels).
constexpr size_t kRemakePixelsPerFrame = 300000;
// Work made ahead for hidden objects per cheap frame, in bitmap pixels made
// (1 to 2 ms on the software renderer). A text run's pixel costs several
// of a resampled bitmap's (glyphs drawn, outlines), a layout a fixed sum.
constexpr size_t kPrepareUnitsPerFrame = 40000;
constexpr size_t kTextUnitsPerPixel = 6;
constexpr size_t kLayoutUnits = 20000;
// A text run or texture larger than the budget is made alone, up to about
// 4 ms of work; a larger resampled bitmap is made a band of rows per frame.
constexpr size_t kPrepareMaxUnits = 400000;
// With nothing left to make, hidden objects are looked at again this often
// (or at once when told they changed): well within kPurgeEvery, so what was
// made stays cached.
constexpr long kPrepareIdleFrames = 30;
// A frame that redrew less than this share of the canvas leaves time over
// (a deal's flying cards redraw about a fifth: the team's cards for a
// special hand's panel are made then).
constexpr double kCheapFrameShare = 0.25;

std::uint8_t ToByte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
Rgba8 ToRgba8(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool AxisAligned(const Affine2& m) {
  return std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && m.a > 0 && m.d < 0;
}

std::string RunKey(const std::string& text, int pixelSize, bool bold) {
  return std::to_string(pixelSize) + (bold ? "b|" : "r|") + text;
}

double Area(const PixelRect& r) { return double(r.w) * r.h; }

}  // namespace

bool UiRenderer::TransformKey::operator==(const TransformKey& o) const {
  return sprite == o.sprite && std::equal(std::begin(q), std::end(q), std::begin(o.q));
}

size_t UiRenderer::TransformKeyHash::operator()(const TransformKey& k) const {
  size_t h = std::hash<const void*>()(k.sprite);
  for (std::int32_t v : k.q) h = h * 1000003u ^ std::hash<std::int32_t>()(v);
  return h;
}

UiRenderer::UiRenderer(RenderDevice& device) : device_(device) {}

UiRenderer::~UiRenderer() {
  for (auto& [key, entry] : transformed_) device_.DestroyTexture(entry.texture.id);
  for (auto& [sprite, entry] : sprites_) device_.DestroyTexture(entry.texture.id);
  for (auto& [key, entry] : runs_) device_.DestroyTexture(entry.id);
}

void UiRenderer::UpdateViewport() {
  output_ = device_.Output();
  float w = float(std::max(1, output_.width)), h = float(std::max(1, output_.height));
  scale_ = std::min(w / kCanvasWidth, h / kCanvasHeight);
  offsetX_ = std::floor((w - kCanvasWidth * scale_) / 2);
  offsetY_ = std::floor((h - kCanvasHeight * scale_) / 2);
  // Canvas y points up, output pixels down.
  canvasToPixels_ = {scale_, 0, 0, -scale_, offsetX_, offsetY_ + kCanvasHeight * scale_};
  viewport_ = {int(offsetX_), int(offsetY_), int(std::lround(kCanvasWidth * scale_)),
               int(std::lround(kCanvasHeight * scale_))};
}

Vec2 UiRenderer::ScreenToCanvas(Vec2 pixel) const { return canvasToPixels_.Inverse().Apply(pixel); }
Vec2 UiRenderer::CanvasToScreen(Vec2 canvas) const { return canvasToPixels_.Apply(canvas); }

bool UiRenderer::Render() {
  ++frame_;
  if (UiTree::hiddenChanges() != hiddenChangesSeen_) {
    hiddenChangesSeen_ = UiTree::hiddenChanges();
    nextPrepare_ = std::min(nextPrepare_, frame_);
  }
  UpdateViewport();
  BuildCommands();
  stats_.commands = commands_.size();
  bool comparable = !invalid_ && skipUnchangedFrames && output_ == previousOutput_;
  bool same = comparable && commands_ == previousCommands_ && vertices_ == previousVertices_;
  std::vector<PixelRect> regions;
  size_t overlayFrom = commands_.size();
  bool partial = comparable && !same && partialRedraw && device_.KeepsFrame() && DirtyRegions(regions, overlayFrom);
  if (frame_ % kPurgeEvery == 0) Purge();
  stats_.spriteTextures = sprites_.size();
  stats_.textTextures = runs_.size();
  stats_.transformedTextures = transformed_.size();
  if (same || (partial && regions.empty() && overlayFrom == commands_.size())) {
    ++stats_.framesSkipped;
    if (prepareHidden && madeUnits_ == 0 && frame_ >= nextPrepare_) Prepare();
    return false;
  }
  FindOccluders();
  if (partial) {
    ReplayRegions(regions, overlayFrom);
    ReplayRange(overlayFrom, commands_.size());
    ++stats_.framesPartial;
    double area = 0;
    for (auto& r : regions) area += double(r.w) * r.h;
    for (size_t k = overlayFrom; k < commands_.size(); ++k) area += Area(Bounds(commands_[k], vertices_));
    stats_.lastDirtyShare = area / std::max(1.0, double(viewport_.w) * viewport_.h);
  } else {
    Replay();
    stats_.lastDirtyShare = 1;
  }
  invalid_ = false;
  previousOutput_ = output_;
  std::swap(commands_, previousCommands_);
  std::swap(vertices_, previousVertices_);
  ++stats_.framesDrawn;
  if (prepareHidden && partial && stats_.lastDirtyShare < kCheapFrameShare && madeUnits_ == 0 &&
      frame_ >= nextPrepare_)
    Prepare();
  return true;
}

void UiRenderer::BuildCommands() {
  commands_.clear();
  vertices_.clear();
  std::swap(slotsBefore_, slotsNow_);
  slotsNow_.clear();
  remadePixels_ = 0;
  madeUnits_ = 0;
  UiTree::Walk([this](Object& o, const std::optional<CanvasRect>& clip) { EmitObject(o, clip); });
}

bool UiRenderer::FirstCoversViewport() const {
  if (commands_.empty()) return false;
  const Command& c = commands_.front();
  if (c.kind != Command::kCopy || c.tint.a != 255 || !(c.clip == viewport_)) return false;
  if (c.texture != 0) {
    auto it = opaque_.find(c.texture);
    if (it == opaque_.end() || !it->second) return false;
  }
  return c.dest.x <= float(viewport_.x) && c.dest.y <= float(viewport_.y) &&
         c.dest.x + c.dest.w >= float(viewport_.x + viewport_.w) && c.dest.y + c.dest.h >= float(viewport_.y + viewport_.h);
}

void UiRenderer::Replay() {
  if (!FirstCoversViewport()) {
    device_.Clear(letterboxColor);
  } else {
    // Only the bars beside or above and below the canvas.
    PixelRect bars[2] = {{0, 0, viewport_.x, output_.height}, {viewport_.x + viewport_.w, 0, output_.width, output_.height}};
    if (viewport_.y > 0 || viewport_.h < output_.height) {
      bars[0] = {0, 0, output_.width, viewport_.y};
      bars[1] = {0, viewport_.y + viewport_.h, output_.width, output_.height};
    }
    device_.SetClip(nullptr);
    for (auto& b : bars)
      if (b.w > 0 && b.h > 0) device_.Copy(0, {}, {float(b.x), float(b.y), float(b.w), float(b.h)}, letterboxColor);
  }
  ReplayRange(0, commands_.size());
}

bool UiRenderer::SameCommand(const Command& a, const std::vector<RenderVertex>& av, const Command& b,
                             const std::vector<RenderVertex>& bv) const {
  if (a.kind != b.kind || a.texture != b.texture || !(a.clip == b.clip)) return false;
  if (a.kind == Command::kCopy) return a.source == b.source && a.dest == b.dest && a.tint == b.tint;
  return a.vertexCount == b.vertexCount &&
         std::equal(av.begin() + a.firstVertex, av.begin() + a.firstVertex + a.vertexCount, bv.begin() + b.firstVertex);
}

PixelRect UiRenderer::Bounds(const Command& c, const std::vector<RenderVertex>& v) const {
  float x0, y0, x1, y1;
  if (c.kind == Command::kCopy) {
    x0 = c.dest.x;
    y0 = c.dest.y;
    x1 = c.dest.x + c.dest.w;
    y1 = c.dest.y + c.dest.h;
  } else {
    x0 = y0 = 1e9f;
    x1 = y1 = -1e9f;
    for (int i = c.firstVertex; i < c.firstVertex + c.vertexCount; ++i) {
      x0 = std::min(x0, v[i].x);
      y0 = std::min(y0, v[i].y);
      x1 = std::max(x1, v[i].x);
      y1 = std::max(y1, v[i].y);
    }
  }
  // A pixel of margin: rasterisers round edges their own way.
  int ix0 = std::max(int(std::floor(x0)) - 1, c.clip.x), iy0 = std::max(int(std::floor(y0)) - 1, c.clip.y);
  int ix1 = std::min(int(std::ceil(x1)) + 1, c.clip.x + c.clip.w), iy1 = std::min(int(std::ceil(y1)) + 1, c.clip.y + c.clip.h);
  if (ix1 <= ix0 || iy1 <= iy0) return {};
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

namespace {

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Adds `r` to `regions`, merging whatever overlaps it; past `maxRegions`,
// the two whose union wastes least become one.
void AddRegion(std::vector<PixelRect>& regions, PixelRect r, size_t maxRegions) {
  for (;;) {
    bool merged = true;
    while (merged) {
      merged = false;
      for (size_t i = 0; i < regions.size(); ++i)
        if (Overlap(regions[i], r)) {
          r = Union(regions[i], r);
          regions.erase(regions.begin() + long(i));
          merged = true;
          break;
        }
    }
    if (regions.size() < maxRegions) break;
    size_t best = 0;
    double waste = 1e300;
    for (size_t i = 0; i < regions.size(); ++i) {
      double w = Area(Union(regions[i], r)) - Area(regions[i]) - Area(r);
      if (w < waste) waste = w, best = i;
    }
    r = Union(regions[best], r);
    regions.erase(regions.begin() + long(best));
  }
  regions.push_back(r);
}

}  // namespace

bool UiRenderer::DirtyRegions(std::vector<PixelRect>& regions, size_t& overlayFrom) const {
  constexpr size_t kMaxRegions = 8;
  // Comparisons spent resynchronising the two lists before giving up (a
  // new screen shares nothing with the old one).
  constexpr long kMaxComparisons = 40000;
  constexpr size_t kLookAhead = 160;
  const auto& before = previousCommands_;
  const auto& now = commands_;
  const size_t n = before.size(), m = now.size();
  overlayFrom = m;
  // Equal commands paired in order; a command left without a partner was
  // removed, added or changed, and its bounds are dirty. Any such pairing
  // is exact: a pixel outside every dirty bound is drawn by the same
  // commands in the same order in both frames.
  std::vector<long> partnerOf(m, -1);
  std::vector<char> oldPaired(n, 0);
  long comparisons = 0;
  auto same = [&](size_t i, size_t j) {
    ++comparisons;
    return SameCommand(before[i], previousVertices_, now[j], vertices_);
  };
  size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (same(i, j)) {
      partnerOf[j] = long(i);
      oldPaired[i] = 1;
      ++i, ++j;
      continue;
    }
    // The nearest place where the lists agree again: a few commands removed
    // (skip in the old list) or added (skip in the new one), or both.
    bool found = false;
    for (size_t d = 1; d <= kLookAhead && !found; ++d)
      for (size_t skipOld = 0; skipOld <= d; ++skipOld) {
        const size_t skipNew = d - skipOld;
        if (i + skipOld < n && j + skipNew < m && same(i + skipOld, j + skipNew)) {
          i += skipOld, j += skipNew;
          found = true;
          break;
        }
      }
    if (comparisons > kMaxComparisons) return false;
    if (!found) ++i, ++j;
  }

  auto regionsArea = [&](const std::vector<PixelRect>& rs) {
    double a = 0;
    for (auto& r : rs) a += Area(r);
    return a;
  };
  // The bounds of every old command left unpaired and of the new ones
  // before `newEnd` left unpaired.
  auto addUnpaired = [&](std::vector<PixelRect>& into, size_t newEnd) {
    for (size_t k = 0; k < n; ++k)
      if (!oldPaired[k])
        if (PixelRect r = Bounds(before[k], previousVertices_); r.w > 0) AddRegion(into, r, kMaxRegions);
    for (size_t k = 0; k < newEnd; ++k)
      if (partnerOf[k] < 0)
        if (PixelRect r = Bounds(now[k], vertices_); r.w > 0) AddRegion(into, r, kMaxRegions);
  };
  addUnpaired(regions, m);
  const double screen = double(viewport_.w) * viewport_.h;
  // Past about half the screen, one full pass is cheaper than several partial ones.
  if (regionsArea(regions) < 0.5 * screen) return true;

  // A layer put over a kept frame (a dimmer and the dialog on it): what is
  // under it did not change, so only the new layer and what lies above it
  // need drawing, over the frame as it is, once the few changes under it
  // are redrawn without it.
  size_t widest = m;
  double widestArea = 0;
  for (size_t k = 0; k < m; ++k)
    if (partnerOf[k] < 0)
      if (double a = Area(Bounds(now[k], vertices_)); a > widestArea) widestArea = a, widest = k;
  if (widest == m || widestArea < 0.25 * screen) return false;
  size_t from = widest, to = widest + 1;
  while (from > 0 && partnerOf[from - 1] < 0) --from;
  while (to < m && partnerOf[to] < 0) ++to;
  // Everything under the layer that changed, and the old places of what is
  // drawn above it (drawn there again over the layer).
  std::vector<PixelRect> under;
  addUnpaired(under, from);
  for (size_t k = to; k < m; ++k)
    if (partnerOf[k] >= 0)
      if (PixelRect r = Bounds(before[size_t(partnerOf[k])], previousVertices_); r.w > 0)
        AddRegion(under, r, kMaxRegions);
  if (regionsArea(under) >= 0.5 * screen) return false;
  regions = std::move(under);
  overlayFrom = from;
  return true;
}

void UiRenderer::ReplayRegions(const std::vector<PixelRect>& regions, size_t end) {
  bool covered = FirstCoversViewport();
  for (const PixelRect& region : regions) {
    device_.SetClip(&region);
    if (!covered)
      device_.Copy(0, {}, {float(region.x), float(region.y), float(region.w), float(region.h)}, letterboxColor);
    for (size_t k = 0; k < end; ++k) {
      const Command& c = commands_[k];
      if (!Overlap(Bounds(c, vertices_), region)) continue;
      PixelRect clip = Intersect(c.clip, region);
      if (clip.w <= 0) continue;
      Draw(k, clip);
    }
  }
  device_.SetClip(nullptr);
}

void UiRenderer::FindOccluders() {
  occluders_.clear();
  if (!skipCovered) return;
  const double least = double(viewport_.w) * viewport_.h / 16;
  for (size_t k = 0; k < commands_.size(); ++k) {
    const Command& c = commands_[k];
    if (c.kind != Command::kCopy || c.texture == 0 || c.tint.a != 255) continue;
    auto it = opaque_.find(c.texture);
    if (it == opaque_.end() || !it->second) continue;
    // The whole pixels it surely paints, a pixel in from each side for the device's rounding.
    const int x0 = int(std::ceil(c.dest.x)) + 1, y0 = int(std::ceil(c.dest.y)) + 1;
    const int x1 = int(std::floor(c.dest.x + c.dest.w)) - 1, y1 = int(std::floor(c.dest.y + c.dest.h)) - 1;
    const PixelRect inner = Intersect({x0, y0, x1 - x0, y1 - y0}, c.clip);
    if (inner.w <= 0 || inner.h <= 0 || Area(inner) < least) continue;
    occluders_.push_back({k, inner});
  }
  // The largest few are enough: a dialog's middle, a panel's.
  constexpr size_t kMaxOccluders = 4;
  std::sort(occluders_.begin(), occluders_.end(),
            [](const Occluder& a, const Occluder& b) { return Area(a.inner) > Area(b.inner); });
  if (occluders_.size() > kMaxOccluders) occluders_.resize(kMaxOccluders);
}

void UiRenderer::Draw(size_t k, const PixelRect& clip) {
  const Command& c = commands_[k];
  const PixelRect bounds = Bounds(c, vertices_);
  // Under an opaque copy drawn later, a pixel ends as that copy paints it:
  // what lies wholly under one is not drawn, and what lies partly under one
  // only around it where that is exact.
  const Occluder* partial = nullptr;
  for (const Occluder& o : occluders_) {
    if (o.command <= k) continue;
    const PixelRect hidden = Intersect(bounds, o.inner);
    if (hidden == bounds) return;
    if (hidden.w > 0 && !partial) partial = &o;
  }
  // Only around it: a fill, or a picture copied 1:1 (the pieces' clips leave
  // its pixels as they are; a resampled one might sample otherwise).
  const bool oneToOne = c.kind == Command::kCopy && int(c.dest.w) == c.source.w && int(c.dest.h) == c.source.h;
  if (partial && (c.texture == 0 || oneToOne) && c.kind == Command::kCopy) {
    const PixelRect& in = partial->inner;
    const PixelRect pieces[4] = {{bounds.x, bounds.y, bounds.w, in.y - bounds.y},
                                 {bounds.x, in.y + in.h, bounds.w, bounds.y + bounds.h - in.y - in.h},
                                 {bounds.x, in.y, in.x - bounds.x, in.h},
                                 {in.x + in.w, in.y, bounds.x + bounds.w - in.x - in.w, in.h}};
    for (const PixelRect& piece : pieces) {
      if (piece.w <= 0 || piece.h <= 0) continue;
      const PixelRect pieceClip = Intersect(clip, piece);
      if (pieceClip.w <= 0) continue;
      device_.SetClip(&pieceClip);
      device_.Copy(c.texture, c.source, c.dest, c.tint);
    }
    return;
  }
  device_.SetClip(&clip);
  if (c.kind == Command::kCopy) device_.Copy(c.texture, c.source, c.dest, c.tint);
  else device_.Triangles(c.texture, vertices_.data() + c.firstVertex, c.vertexCount);
}

void UiRenderer::ReplayRange(size_t from, size_t to) {
  for (size_t k = from; k < to; ++k) Draw(k, commands_[k].clip);
  device_.SetClip(nullptr);
}

void UiRenderer::EmitObject(Object& o, const std::optional<CanvasRect>& clip) {
  const auto& components = o.components();
  if (components.empty()) return;
  // Pixel clip: the canvas viewport, narrowed by the masks above.
  PixelRect pc = viewport_;
  if (clip) {
    Vec2 a = CanvasToScreen(clip->min), b = CanvasToScreen(clip->max);
    int x0 = int(std::floor(std::min(a.x, b.x))), x1 = int(std::ceil(std::max(a.x, b.x)));
    int y0 = int(std::floor(std::min(a.y, b.y))), y1 = int(std::ceil(std::max(a.y, b.y)));
    x0 = std::max(x0, viewport_.x);
    y0 = std::max(y0, viewport_.y);
    x1 = std::min(x1, viewport_.x + viewport_.w);
    y1 = std::min(y1, viewport_.y + viewport_.h);
    if (x1 <= x0 || y1 <= y0) return;
    pc = {x0, y0, x1 - x0, y1 - y0};
  }
  currentClip_ = pc;
  Mask* mask = o.GetComponent<Mask>();
  bool hideOwnGraphic = mask && mask->enabled() && !mask->showMaskGraphic;
  Affine2 m;
  bool haveMatrix = false;
  for (auto& c : components) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->enabled() || g->IsDestroyed() || hideOwnGraphic) continue;
    if (!haveMatrix) {
      m = canvasToPixels_ * o.rectTransform().LocalToWorld();
      haveMatrix = true;
    }
    if (auto* image = dynamic_cast<Image*>(g)) EmitImage(*image, LookTint(*image), m);
    else if (auto* text = dynamic_cast<Text*>(g)) EmitText(*text, m);
  }
}

Color UiRenderer::LookTint(const Graphic& graphic) const {
  const Object* o = graphic.gameObject();
  const Button* button = nullptr;
  if (Button* b = o->GetComponent<Button>(); b && (b->targetGraphic == &graphic ||
                                                  (!b->targetGraphic && o->GetComponent<Graphic>() == &graphic)))
    button = b;
  else if (o->parent())
    if (Button* pb = o->parent()->GetComponent<Button>(); pb && pb->targetGraphic == &graphic) button = pb;
  if (!button) {
    // Toggles, sliders and fields take the usual looks on their own graphic.
    PointerHandler* h = o->GetComponent<PointerHandler>();
    bool widget = dynamic_cast<Toggle*>(h) || dynamic_cast<Slider*>(h) || dynamic_cast<InputField*>(h);
    if (!widget || o->GetComponent<Graphic>() != &graphic) return Color::White();
    SelectionState state = !h->IsInteractable()          ? SelectionState::Disabled
                           : EventSystem::HasInstance() ? EventSystem::instance()->StateOf(*h)
                                                        : SelectionState::Normal;
    switch (state) {
      case SelectionState::Normal: return Color::White();
      case SelectionState::Highlighted: return Color{0.96f, 0.96f, 0.96f, 1};
      case SelectionState::Pressed: return Color{0.78f, 0.78f, 0.78f, 1};
      case SelectionState::Disabled: return Color{0.78f, 0.78f, 0.78f, 0.5f};
    }
    return Color::White();
  }
  SelectionState state = !button->IsInteractable() ? SelectionState::Disabled
                         : EventSystem::HasInstance() ? EventSystem::instance()->StateOf(*button)
                                                      : SelectionState::Normal;
  switch (state) {
    case SelectionState::Normal: return button->normalColor;
    case SelectionState::Highlighted: return button->highlightedColor;
    case SelectionState::Pressed: return button->pressedColor;
    case SelectionState::Disabled: return button->disabledColor;
  }
  return Color::White();
}

const UiRenderer::TextureEntry* UiRenderer::SpriteTexture(const SpritePtr& sprite, bool create) {
  if (!sprite || sprite->width() <= 0 || sprite->height() <= 0) return nullptr;
  auto it = sprites_.find(sprite.get());
  if (it != sprites_.end() && it->second.sprite.lock() != sprite) {
    // Same address, another sprite: the old one is gone.
    opaque_.erase(it->second.texture.id);
    device_.DestroyTexture(it->second.texture.id);
    sprites_.erase(it);
    it = sprites_.end();
  }
  if (it == sprites_.end()) {
    SpriteEntry entry;
    entry.sprite = sprite;
    entry.texture.width = sprite->width();
    entry.texture.height = sprite->height();
    it = sprites_.emplace(sprite.get(), entry).first;
  }
  TextureEntry& t = it->second.texture;
  if (create && t.id == 0 &&
      MayMake(std::hash<const void*>()(sprite.get()), size_t(sprite->width()) * sprite->height(), false)) {
    Made(size_t(sprite->width()) * sprite->height());
    t.id = device_.CreateTexture(sprite->width(), sprite->height(), sprite->pixels().data());
    const auto& px = sprite->pixels();
    opaque_[t.id] = std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
  }
  t.lastUsed = frame_;
  return &t;
}

void UiRenderer::EmitQuad(const Affine2& m, Vec2 lo, Vec2 hi, float u0, float vTop, float u1, float vBottom,
                          const TextureEntry* tex, Rgba8 tint, bool snap, Slot slot) {
  if (tint.a == 0 || hi.x <= lo.x || hi.y <= lo.y) return;
  bool oneToOne = false;
  if (tex && AxisAligned(m)) {
    float w = (hi.x - lo.x) * m.a, h = (hi.y - lo.y) * -m.d;
    oneToOne = std::abs(w - (u1 - u0) * tex->width) < 0.01f && std::abs(h - (vBottom - vTop) * tex->height) < 0.01f;
  }
  // Software devices scale and turn slowly; GPUs shrink without filtering
  // enough (cards at a fifth of their size shimmer). Both get bitmaps made
  // at the drawn size, which also spares the full-size texture.
  bool shrinks = false;
  if (tex) {
    float perX = std::abs(u1 - u0) * float(tex->width) / ((hi.x - lo.x) * std::hypot(m.a, m.b));
    float perY = std::abs(vBottom - vTop) * float(tex->height) / ((hi.y - lo.y) * std::hypot(m.c, m.d));
    shrinks = std::max(perX, perY) > 1.3f;
  }
  if (tex && !oneToOne && slot.sprite && (device_.IsSoftware() || shrinks) &&
      (EmitPretransformed(m, lo, hi, u0, vTop, u1, vBottom, tint, slot) || preparing_))
    return;
  if (tex && tex->id == 0) {
    tex = slot.sprite ? SpriteTexture(*slot.sprite, true) : nullptr;
    if (!tex || tex->id == 0) return;
  }
  if (AxisAligned(m)) {
    Vec2 a = m.Apply({lo.x, hi.y}), b = m.Apply({hi.x, lo.y});  // top left, bottom right in pixels
    Command c;
    c.kind = Command::kCopy;
    c.clip = currentClip_;
    c.tint = tint;
    c.dest = {a.x, a.y, b.x - a.x, b.y - a.y};
    if (snap) {
      c.dest.x = std::round(c.dest.x);
      c.dest.y = std::round(c.dest.y);
    }
    if (tex) {
      c.texture = tex->id;
      int sx0 = int(std::lround(u0 * tex->width)), sx1 = int(std::lround(u1 * tex->width));
      int sy0 = int(std::lround(vTop * tex->height)), sy1 = int(std::lround(vBottom * tex->height));
      if (sx1 <= sx0 || sy1 <= sy0) return;
      c.source = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    }
    commands_.push_back(c);
    return;
  }
  Vec2 p[4] = {m.Apply({lo.x, hi.y}), m.Apply(hi), m.Apply({hi.x, lo.y}), m.Apply(lo)};
  float uv[4][2] = {{u0, vTop}, {u1, vTop}, {u1, vBottom}, {u0, vBottom}};
  Command c;
  c.kind = Command::kTriangles;
  c.texture = tex ? tex->id : 0;
  c.clip = currentClip_;
  c.firstVertex = int(vertices_.size());
  for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back({p[i].x, p[i].y, tint, uv[i][0], uv[i][1]});
  c.vertexCount = 6;
  commands_.push_back(c);
}

bool UiRenderer::EmitPretransformed(const Affine2& m, Vec2 lo, Vec2 hi, float u0, float vTop, float u1,
                                    float vBottom, Rgba8 tint, const Slot& slot) {
  const SpritePtr& sprite = *slot.sprite;
  TransformKey key;
  key.sprite = sprite.get();
  auto q = [](float v, float k) { return std::int32_t(std::lround(v * k)); };
  float parts[12] = {m.a, m.b, m.c, m.d, lo.x, lo.y, hi.x, hi.y, u0, vTop, u1, vBottom};
  float scales[12] = {4096, 4096, 4096, 4096, 16, 16, 16, 16, 65536, 65536, 65536, 65536};
  for (int i = 0; i < 12; ++i) key.q[i] = q(parts[i], scales[i]);
  key.q[12] = std::int32_t(slot.hardEdges);
  auto slotId = std::make_pair(slot.owner, slot.piece);
  if (!preparing_) slotsNow_[slotId] = key;

  auto it = transformed_.find(key);
  if (it != transformed_.end() && it->second.sprite.lock() != sprite) {
    device_.DestroyTexture(it->second.texture.id);
    transformedPixels_ -= size_t(it->second.texture.width) * it->second.texture.height;
    transformed_.erase(it);
    it = transformed_.end();
  }
  if (it == transformed_.end()) {
    Affine2 linear = m;
    linear.tx = linear.ty = 0;
    SourcePixels src{sprite->width(), sprite->height(), sprite->pixels().data()};
    const UvRect uv{u0, vTop, u1, vBottom};
    if (preparing_) {
      Vec2 corners[4] = {m.ApplyVector(lo), m.ApplyVector(hi), m.ApplyVector({lo.x, hi.y}), m.ApplyVector({hi.x, lo.y})};
      float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
      for (Vec2 c : corners) x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
      size_t units = size_t((x1 - x0 + 2) * (y1 - y0 + 2));
      if (units > kPrepareUnitsPerFrame ? !PrepareInBands(key, sprite, src, linear, lo, hi, uv, slot.hardEdges)
                                        : !MayMake(TransformKeyHash()(key), units, true))
        return false;
    }
    // Not for an element being scaled or turned (its transform differs from
    // the last frame's): that one is drawn directly instead of filling the cache.
    auto before = preparing_ ? slotsBefore_.end() : slotsBefore_.find(slotId);
    if (before != slotsBefore_.end() && !(before->second == key)) return false;
    // Remaking bitmaps of elements already on screen (after a resize, say)
    // is spread over frames; the rest draw directly meanwhile. A screen that
    // just appeared gets all of its bitmaps at once.
    bool remake = before != slotsBefore_.end();
    if (remake && remadePixels_ > kRemakePixelsPerFrame) return false;
    TransformedBitmap bitmap;
    if (pending_ && pending_->key == key && pending_->sprite.lock() == sprite) {
      // Begun ahead: only the rows still missing.
      QuadRasterizer::FillRows(src, linear, lo, hi, uv, slot.hardEdges, pending_->rowsDone, pending_->bitmap.height,
                               pending_->bitmap);
      bitmap = std::move(pending_->bitmap);
      pending_.reset();
    } else {
      bitmap = QuadRasterizer::Rasterize(src, linear, lo, hi, uv, slot.hardEdges);
    }
    if (bitmap.width <= 0) return false;
    TransformedEntry entry;
    entry.sprite = sprite;
    entry.texture.id = device_.CreateTexture(bitmap.width, bitmap.height, bitmap.pixels.data());
    entry.texture.width = bitmap.width;
    entry.texture.height = bitmap.height;
    entry.x = bitmap.x;
    entry.y = bitmap.y;
    if (!entry.texture.id) return false;
    transformedPixels_ += size_t(bitmap.width) * bitmap.height;
    Made(size_t(bitmap.width) * bitmap.height);
    if (remake) remadePixels_ += size_t(bitmap.width) * bitmap.height;
    opaque_[entry.texture.id] =
        std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    it = transformed_.emplace(key, entry).first;
  }
  TransformedEntry& e = it->second;
  e.texture.lastUsed = frame_;
  Command c;
  c.kind = Command::kCopy;
  c.clip = currentClip_;
  c.tint = tint;
  c.texture = e.texture.id;
  c.source = {0, 0, e.texture.width, e.texture.height};
  c.dest = {std::round(m.tx) + float(e.x), std::round(m.ty) + float(e.y), float(e.texture.width),
            float(e.texture.height)};
  commands_.push_back(c);
  return true;
}

void UiRenderer::EmitImage(const Image& image, Color tint, const Affine2& m) {
  Color color = image.color * tint;
  Rgba8 c8 = ToRgba8(color);
  if (c8.a == 0) return;
  const RectTransform& rt = image.gameObject()->rectTransform();
  Vec2 lo = rt.rectMin(), hi = rt.rectMax();
  // Made when a quad needs it (see EmitQuad).
  const TextureEntry* tex = SpriteTexture(image.sprite, false);
  Slot slot{&image.sprite, &image, 0};
  if (image.preserveAspect && tex && image.type != ImageType::Sliced) {
    float w = hi.x - lo.x, h = hi.y - lo.y;
    float aspect = float(tex->width) / float(tex->height);
    Vec2 centre = (lo + hi) * 0.5f;
    if (w / h > aspect) w = h * aspect;
    else h = w / aspect;
    lo = {centre.x - w / 2, centre.y - h / 2};
    hi = {centre.x + w / 2, centre.y + h / 2};
  }
  if (image.type == ImageType::Sliced && tex && image.sprite && !image.sprite->border.empty()) {
    const SpriteBorder& b = image.sprite->border;
    float w = hi.x - lo.x, h = hi.y - lo.y;
    // Borders shrink together when the rect is smaller than they are.
    float k = std::min({1.f, w / float(std::max(1, b.left + b.right)), h / float(std::max(1, b.top + b.bottom))});
    float xs[4] = {lo.x, lo.x + b.left * k, hi.x - b.right * k, hi.x};
    float ys[4] = {hi.y, hi.y - b.top * k, lo.y + b.bottom * k, lo.y};  // top to bottom
    if (AxisAligned(m)) {
      // Inner cuts on whole pixels (of the frame without its translation,
      // which bitmaps are placed by in whole pixels): two pieces never share
      // a pixel, where a translucent sprite would show a darker line.
      auto snap = [](float v, float scale) { return std::round(v * scale) / scale; };
      for (int i : {1, 2}) {
        xs[i] = std::clamp(snap(xs[i], m.a), lo.x, hi.x);
        ys[i] = std::clamp(snap(ys[i], m.d), lo.y, hi.y);
      }
    }
    float us[4] = {0, float(b.left) / tex->width, 1 - float(b.right) / tex->width, 1};
    float vs[4] = {0, float(b.top) / tex->height, 1 - float(b.bottom) / tex->height, 1};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        EmitQuad(m, {xs[col], ys[row + 1]}, {xs[col + 1], ys[row]}, us[col], vs[row], us[col + 1], vs[row + 1], tex,
                 c8, false,
                 {&image.sprite, &image, row * 3 + col,
                  (col > 0 ? kHardLeft : 0u) | (col < 2 ? kHardRight : 0u) | (row > 0 ? kHardTop : 0u) |
                      (row < 2 ? kHardBottom : 0u)});
    return;
  }
  if (image.type == ImageType::Filled && image.fillAmount < 1) {
    float f = std::max(0.f, image.fillAmount);
    if (f <= 0) return;
    switch (image.fillMethod) {
      case FillMethod::Horizontal: {
        float w = (hi.x - lo.x) * f;
        if (image.fillOrigin == 1) EmitQuad(m, {hi.x - w, lo.y}, hi, 1 - f, 0, 1, 1, tex, c8, false, slot);
        else EmitQuad(m, lo, {lo.x + w, hi.y}, 0, 0, f, 1, tex, c8, false, slot);
        return;
      }
      case FillMethod::Vertical: {
        float h = (hi.y - lo.y) * f;
        if (image.fillOrigin == 1) EmitQuad(m, {lo.x, hi.y - h}, hi, 0, 0, 1, f, tex, c8, false, slot);
        else EmitQuad(m, lo, {hi.x, lo.y + h}, 0, 1 - f, 1, 1, tex, c8, false, slot);
        return;
      }
      case FillMethod::Radial360:
        EmitRadial(m, lo, hi, image, SpriteTexture(image.sprite, true), c8);
        return;
    }
  }
  EmitQuad(m, lo, hi, 0, 0, 1, 1, tex, c8, false, slot);
}

void UiRenderer::EmitRadial(const Affine2& m, Vec2 lo, Vec2 hi, const Image& image, const TextureEntry* tex,
                            Rgba8 tint) {
  // Angles run clockwise from the top, in the rect's unit square, so the
  // fill is exact with one fan point per corner it passes.
  float f = std::min(1.f, image.fillAmount);
  float start = float(std::clamp(image.fillOrigin, 0, 3)) * 90.f;
  float sweep = f * 360.f * (image.fillClockwise ? 1.f : -1.f);
  std::vector<float> angles{start};
  for (int k = -8; k <= 8; ++k) {
    float corner = 45.f + 90.f * float(k);
    bool inside = sweep > 0 ? (corner > start && corner < start + sweep) : (corner < start && corner > start + sweep);
    if (inside) angles.push_back(corner);
  }
  if (sweep < 0) std::sort(angles.begin() + 1, angles.end(), std::greater<float>());
  else std::sort(angles.begin() + 1, angles.end());
  angles.push_back(start + sweep);

  Vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  auto point = [&](float deg, Vec2& local, float& u, float& v) {
    float r = deg * kPi / 180.f;
    Vec2 d{std::sin(r), std::cos(r)};
    float k = std::max(std::abs(d.x), std::abs(d.y));
    Vec2 q{d.x / k, d.y / k};
    local = {centre.x + q.x * half.x, centre.y + q.y * half.y};
    u = (q.x + 1) / 2;
    v = 1 - (q.y + 1) / 2;
  };
  Command c;
  c.kind = Command::kTriangles;
  c.texture = tex ? tex->id : 0;
  c.clip = currentClip_;
  c.firstVertex = int(vertices_.size());
  Vec2 pc = m.Apply(centre);
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    Vec2 a, b;
    float ua, va, ub, vb;
    point(angles[i], a, ua, va);
    point(angles[i + 1], b, ub, vb);
    Vec2 pa = m.Apply(a), pb = m.Apply(b);
    vertices_.push_back({pc.x, pc.y, tint, 0.5f, 0.5f});
    vertices_.push_back({pa.x, pa.y, tint, ua, va});
    vertices_.push_back({pb.x, pb.y, tint, ub, vb});
  }
  c.vertexCount = int(vertices_.size()) - c.firstVertex;
  if (c.vertexCount > 0) commands_.push_back(c);
}

const UiRenderer::TextureEntry* UiRenderer::RunTexture(const TextRun& run, int pixelSize, int outline, Rgba8 fill,
                                                       Rgba8 stroke) {
  std::string key = RunKey(run.text, pixelSize, run.bold);
  if (outline > 0) {
    char colours[48];
    std::snprintf(colours, sizeof colours, "o%d:%02x%02x%02x%02x:%02x%02x%02x%02x|", outline, fill.r, fill.g, fill.b,
                  fill.a, stroke.r, stroke.g, stroke.b, stroke.a);
    key = colours + key;
  }
  auto it = runs_.find(key);
  if (it == runs_.end()) {
    if (preparing_) {
      float pad = 2.f * float(outline);
      size_t area = size_t((run.width + pad + 2) * (fonts_.LineHeight(pixelSize) + pad));
      if (!MayMake(std::hash<std::string>()(key), area * kTextUnitsPerPixel, false)) return nullptr;
    }
    std::uint8_t f[4] = {fill.r, fill.g, fill.b, fill.a}, o[4] = {stroke.r, stroke.g, stroke.b, stroke.a};
    GlyphBitmap bitmap = outline > 0 ? fonts_.RasterizeOutlined(run.text, pixelSize, run.bold, outline, f, o)
                                     : fonts_.Rasterize(run.text, pixelSize, run.bold);
    ++stats_.textRasterized;
    TextureEntry entry;
    if (bitmap.width > 0) {
      entry.id = device_.CreateTexture(bitmap.width, bitmap.height, bitmap.pixels.data());
      entry.width = bitmap.width;
      entry.height = bitmap.height;
    }
    Made(std::max<size_t>(1, size_t(bitmap.width) * bitmap.height * kTextUnitsPerPixel));
    it = runs_.emplace(std::move(key), entry).first;
  }
  it->second.lastUsed = frame_;
  return it->second.id ? &it->second : nullptr;
}

const UiRenderer::TextEntry* UiRenderer::LayoutFor(const Text& text, float widthUnits, float heightUnits) {
  const std::string shown = TextTranslation::Shown(text);
  int basePixels = std::max(1, int(std::lround(float(text.fontSize) * scale_)));
  std::string key = std::to_string(basePixels) + "|" + (text.bold ? "b" : "r") + (text.wrap ? "w" : "n") +
                    (text.bestFit ? "f" + std::to_string(text.minFontSize) + "," + std::to_string(int(heightUnits))
                                  : "") +
                    (text.ellipsis ? "e" : "") + "|" +
                    std::to_string(text.wrap || text.bestFit || text.ellipsis ? int(std::lround(widthUnits * scale_)) : 0) +
                    "|" + shown;
  auto it = layouts_.find(key);
  if (it != layouts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  if (!MayMake(std::hash<std::string>()(key), kLayoutUnits, false)) return nullptr;
  Made(kLayoutUnits);
  FittedText fitted = TextFit::Layout(fonts_, text, shown, scale_, widthUnits, heightUnits);
  TextEntry entry;
  entry.block = std::move(fitted.block);
  entry.pixelSize = fitted.pixelSize;
  entry.lastUsed = frame_;
  return &layouts_.emplace(std::move(key), std::move(entry)).first->second;
}

void UiRenderer::EmitText(const Text& text, const Affine2& m) {
  if (text.text.empty() || !fonts_.ok()) return;
  Rgba8 base = ToRgba8(text.color);
  if (base.a == 0) return;
  const RectTransform& rt = text.gameObject()->rectTransform();
  Vec2 lo = rt.rectMin(), hi = rt.rectMax();
  const TextEntry* made = LayoutFor(text, hi.x - lo.x, hi.y - lo.y);
  if (!made) return;
  const TextEntry& layout = *made;
  const TextBlock& block = layout.block;
  float toUnits = 1.f / scale_;
  float lineH = block.lineHeight * toUnits;
  float blockH = block.height() * toUnits;
  int row = int(text.alignment) / 3, col = int(text.alignment) % 3;
  float top = row == 0 ? hi.y : row == 1 ? (lo.y + hi.y) / 2 + blockH / 2 : lo.y + blockH;
  bool crisp = AxisAligned(m) && std::abs(m.a - scale_) < 1e-3f;
  // The outline is baked into the run's bitmap with both colours; the
  // text's alpha still fades the whole.
  int outlinePx = text.outlineColor.a > 0 ? std::max(1, int(std::lround(float(layout.pixelSize) / 20.f))) : 0;
  Rgba8 stroke = ToRgba8(text.outlineColor);
  for (size_t i = 0; i < block.lines.size(); ++i) {
    const TextLine& line = block.lines[i];
    float lineW = line.width * toUnits;
    float left = col == 0 ? lo.x : col == 1 ? (lo.x + hi.x) / 2 - lineW / 2 : hi.x - lineW;
    float y1 = top - float(i) * lineH;
    for (const TextRun& run : line.runs) {
      float x0 = left + run.x * toUnits;
      if (outlinePx > 0) {
        Color c = run.color ? *run.color : text.color.WithAlpha(1);
        const TextureEntry* tex = RunTexture(run, layout.pixelSize, outlinePx, ToRgba8(c), stroke);
        if (!tex) continue;
        float pad = float(outlinePx) * toUnits;
        Vec2 rlo{x0 - pad, y1 + pad - tex->height * toUnits}, rhi{x0 - pad + tex->width * toUnits, y1 + pad};
        EmitQuad(m, rlo, rhi, 0, 0, 1, 1, tex, Rgba8{255, 255, 255, ToByte(text.color.a)}, crisp);
        continue;
      }
      const TextureEntry* tex = RunTexture(run, layout.pixelSize);
      if (!tex) continue;
      Color c = run.color ? run.color->WithAlpha(run.color->a * text.color.a) : text.color;
      Vec2 rlo{x0, y1 - tex->height * toUnits}, rhi{x0 + tex->width * toUnits, y1};
      EmitQuad(m, rlo, rhi, 0, 0, 1, 1, tex, ToRgba8(c), crisp);
    }
  }
}

bool UiRenderer::MayMake(size_t key, size_t units, bool transformed) {
  if (!preparing_) return true;
  hiddenMissesNow_.insert(key);
  // Within the pass's budget; a larger piece only alone, and never one that
  // would make a slow frame of its own.
  if (preparedUnits_ > 0 ? preparedUnits_ + units > kPrepareUnitsPerFrame : units > kPrepareMaxUnits) return false;
  // Room is left for what is shown: made ahead, it must not push that out.
  if (transformed && transformedPixels_ >= kMaxTransformedPixels / 4 * 3) return false;
  if (hiddenMissesBefore_.count(key)) return true;
  missesChanged_ = true;
  return false;
}

bool UiRenderer::PrepareInBands(const TransformKey& key, const SpritePtr& sprite, const SourcePixels& src,
                                const Affine2& linear, Vec2 lo, Vec2 hi, const UvRect& uv, unsigned hardEdges) {
  const size_t hash = TransformKeyHash()(key);
  hiddenMissesNow_.insert(hash);
  if (!hiddenMissesBefore_.count(hash)) {
    missesChanged_ = true;
    return false;
  }
  if (preparedUnits_ >= kPrepareUnitsPerFrame || transformedPixels_ >= kMaxTransformedPixels / 4 * 3) return false;
  if (!pending_ || !(pending_->key == key) || pending_->sprite.lock() != sprite) {
    // One at a time: one still asked for goes on first.
    if (pending_ && pending_->lastAsked == frame_) return false;
    pending_ = PendingBitmap{key, sprite, QuadRasterizer::Begin(src, linear, lo, hi), 0, frame_};
    if (pending_->bitmap.width <= 0) {
      pending_.reset();
      return false;
    }
  }
  PendingBitmap& p = *pending_;
  p.lastAsked = frame_;
  // All rows made in an earlier pass: now the texture (the caller makes it).
  if (p.rowsDone == p.bitmap.height) return true;
  const size_t width = size_t(p.bitmap.width);
  const int rows = int(std::max<size_t>(1, (kPrepareUnitsPerFrame - preparedUnits_) / width));
  const int to = std::min(p.bitmap.height, p.rowsDone + rows);
  QuadRasterizer::FillRows(src, linear, lo, hi, uv, hardEdges, p.rowsDone, to, p.bitmap);
  preparedUnits_ += size_t(to - p.rowsDone) * width;
  p.rowsDone = to;
  return false;
}

void UiRenderer::Made(size_t units) {
  if (preparing_) {
    preparedUnits_ += units;
    ++stats_.prepared;
  } else {
    madeUnits_ += units;
  }
}

void UiRenderer::Prepare() {
  const size_t commands = commands_.size(), vertices = vertices_.size();
  preparing_ = true;
  preparedUnits_ = 0;
  missesChanged_ = false;
  hiddenMissesNow_.clear();
  UiTree::WalkHidden([this](Object& o, const std::optional<CanvasRect>& clip) {
    if (preparedUnits_ < kPrepareUnitsPerFrame) EmitObject(o, clip);
  });
  preparing_ = false;
  // Cut short, the pass did not see everything: what it did not see is still wanted.
  if (preparedUnits_ >= kPrepareUnitsPerFrame) hiddenMissesNow_.merge(hiddenMissesBefore_);
  std::swap(hiddenMissesBefore_, hiddenMissesNow_);
  commands_.resize(commands);
  vertices_.resize(vertices);
  nextPrepare_ = frame_ + (preparedUnits_ > 0 || missesChanged_ ? 1 : kPrepareIdleFrames);
}

void UiRenderer::Purge() {
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (it->second.sprite.expired() || frame_ - it->second.texture.lastUsed > kKeepUnused) {
      opaque_.erase(it->second.texture.id);
      device_.DestroyTexture(it->second.texture.id);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (frame_ - it->second.lastUsed > kKeepUnused) {
      device_.DestroyTexture(it->second.id);
      it = runs_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(layouts_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > kKeepUnused; });
  if (pending_ && (pending_->sprite.expired() || frame_ - pending_->lastAsked > kPurgeEvery)) pending_.reset();
  // Pre-transformed bitmaps go sooner (an animation leaves many behind), oldest first when over budget.
  std::vector<std::pair<long, TransformKey>> byAge;
  for (auto& [key, e] : transformed_) byAge.emplace_back(e.texture.lastUsed, key);
  std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [used, key] : byAge) {
    auto it = transformed_.find(key);
    bool expired = it->second.sprite.expired() || frame_ - used > kPurgeEvery;
    if (!expired && transformedPixels_ <= kMaxTransformedPixels) break;
    transformedPixels_ -= size_t(it->second.texture.width) * it->second.texture.height;
    opaque_.erase(it->second.texture.id);
    device_.DestroyTexture(it->second.texture.id);
    transformed_.erase(it);
  }
}

}  // namespace engine
