#include "platform/engine/render/UiRenderer.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <random>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Utf8.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/TextFit.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiTree.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {
namespace {

// Bytes that differ between two devices' frames (-1 when one cannot be read).
long DifferingBytes(RenderDevice& a, RenderDevice& b) {
  PixelImage pa, pb;
  if (!a.ReadPixels(pa) || !b.ReadPixels(pb) || pa.rgba.size() != pb.rgba.size()) return -1;
  long differing = 0;
  for (size_t k = 0; k < pa.rgba.size(); ++k) differing += pa.rgba[k] != pb.rgba[k];
  return differing;
}

// 384x216 output: one canvas unit is 0.2 px, so a 100-unit box is 20 px.
class UiRendererTest : public ::testing::Test {
 protected:
  Engine engine;
  std::unique_ptr<SdlRenderDevice> device = SdlRenderDevice::CreateOffscreen(384, 216);
  UiRenderer renderer{*device};

  // A box placed by its centre in canvas units.
  Object* Box(const char* name, Vec2 centre, Vec2 size, Color color, Object* parent = nullptr) {
    Object* o = Object::Create(name, parent);
    auto& rt = o->rectTransform();
    if (!parent) rt.SetAnchors({0, 0}, {0, 0});
    rt.sizeDelta = size;
    rt.anchoredPosition = centre;
    o->AddComponent<Image>()->color = color;
    return o;
  }

  // Two frames: the second draws still sprites the way a standing screen
  // does (from pre-transformed bitmaps on a software device).
  PixelImage Frame() {
    renderer.Render();
    renderer.Render();
    PixelImage image;
    EXPECT_TRUE(device->ReadPixels(image));
    return image;
  }

  // The pixel at a canvas point.
  static Rgba8 At(const PixelImage& img, float x, float y) {
    return img.At(int(x * 0.2f), int((1080 - y) * 0.2f));
  }
};

bool Near(Rgba8 a, Rgba8 b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgba8 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kWhite{255, 255, 255, 255};

SpritePtr SolidSprite(int w, int h, std::uint32_t abgr) {
  auto s = std::make_shared<Sprite>("solid", w, h);
  std::fill(s->pixels().begin(), s->pixels().end(), abgr);
  return s;
}

TEST_F(UiRendererTest, InactiveObjectsAndTheirChildrenAreNotDrawn) {
  Object* shown = Box("shown", {300, 300}, {200, 200}, Color::Red());
  Object* hidden = Box("hidden", {900, 300}, {200, 200}, Color::Red());
  Object* parent = Box("parent", {1500, 300}, {200, 200}, Color::Blue());
  Box("child", {0, 0}, {100, 100}, Color::Green(), parent);
  hidden->SetActive(false);
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 300, 300), kRed));
  EXPECT_TRUE(Near(At(img, 900, 300), kBlack));
  EXPECT_TRUE(Near(At(img, 1500, 300), kGreen));  // a child draws over its parent
  parent->SetActive(false);
  img = Frame();
  EXPECT_TRUE(Near(At(img, 1500, 300), kBlack));
  EXPECT_TRUE(Near(At(img, 1450, 300), kBlack));
  // A disabled graphic is not drawn either, its object still is.
  shown->GetComponent<Image>()->SetEnabled(false);
  img = Frame();
  EXPECT_TRUE(Near(At(img, 300, 300), kBlack));
  (void)shown;
}

TEST_F(UiRendererTest, SiblingOrderAndCanvasLayersDecideOverlap) {
  Object* a = Box("a", {500, 500}, {300, 300}, Color::Red());
  Object* b = Box("b", {600, 500}, {300, 300}, Color::Blue());
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 550, 500), kBlue));
  a->SetAsLastSibling();
  img = Frame();
  EXPECT_TRUE(Near(At(img, 550, 500), kRed));
  // A canvas with a higher sorting order is drawn over everything else.
  b->AddComponent<Canvas>()->sortingOrder = 5;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 550, 500), kBlue));
  EXPECT_TRUE(Near(At(img, 400, 500), kRed));
}

TEST_F(UiRendererTest, TintAndAlphaApply) {
  Box("back", {960, 540}, {1920, 1080}, Color::Blue());
  Object* tinted = Box("tinted", {400, 500}, {300, 300}, Color::Green());
  tinted->GetComponent<Image>()->sprite = SolidSprite(8, 8, 0xFFFFFFFF);
  Box("half", {1200, 500}, {300, 300}, Color::Red().WithAlpha(0.5f));
  Object* invisible = Box("invisible", {1600, 500}, {200, 200}, Color::Red().WithAlpha(0));
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 400, 500), kGreen));
  EXPECT_TRUE(Near(At(img, 1200, 500), Rgba8{128, 0, 127, 255}, 4));
  EXPECT_TRUE(Near(At(img, 1600, 500), kBlue));
  (void)invisible;
}

TEST_F(UiRendererTest, FillAmountFillsThePart) {
  Object* bar = Box("bar", {500, 800}, {600, 100}, Color::White());
  auto* image = bar->GetComponent<Image>();
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Horizontal;
  image->fillAmount = 0.5f;
  Object* clock = Box("clock", {1400, 500}, {400, 400}, Color::White());
  auto* radial = clock->GetComponent<Image>();
  radial->type = ImageType::Filled;
  radial->fillMethod = FillMethod::Radial360;
  radial->fillAmount = 0.25f;  // from the top, clockwise: the upper right quarter
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 300, 800), kWhite));
  EXPECT_TRUE(Near(At(img, 480, 800), kWhite));
  EXPECT_TRUE(Near(At(img, 530, 800), kBlack));
  EXPECT_TRUE(Near(At(img, 750, 800), kBlack));
  EXPECT_TRUE(Near(At(img, 1500, 600), kWhite));
  EXPECT_TRUE(Near(At(img, 1300, 600), kBlack));
  EXPECT_TRUE(Near(At(img, 1500, 400), kBlack));
  EXPECT_TRUE(Near(At(img, 1300, 400), kBlack));
  radial->fillAmount = 0.5f;
  image->fillOrigin = 1;  // from the right
  img = Frame();
  EXPECT_TRUE(Near(At(img, 1500, 400), kWhite));
  EXPECT_TRUE(Near(At(img, 1300, 400), kBlack));
  EXPECT_TRUE(Near(At(img, 300, 800), kBlack));
  EXPECT_TRUE(Near(At(img, 700, 800), kWhite));
  image->fillAmount = 0;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 700, 800), kBlack));
}

TEST_F(UiRendererTest, RotationTurnsTheRect) {
  // A plain rect and a sprite (drawn from a resampled bitmap once still).
  Object* bar = Box("bar", {960, 540}, {100, 600}, Color::Red());
  Object* card = Box("card", {400, 540}, {100, 600}, Color::Green());
  card->GetComponent<Image>()->sprite = SolidSprite(20, 120, 0xFFFFFFFF);
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 960, 780), kRed));
  EXPECT_TRUE(Near(At(img, 1200, 540), kBlack));
  EXPECT_TRUE(Near(At(img, 400, 780), kGreen));
  EXPECT_TRUE(Near(At(img, 640, 540), kBlack));
  bar->rectTransform().localEulerAngles.z = 90;
  card->rectTransform().localEulerAngles.z = 90;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 960, 780), kBlack));
  EXPECT_TRUE(Near(At(img, 1200, 540), kRed));
  EXPECT_TRUE(Near(At(img, 400, 780), kBlack));
  EXPECT_TRUE(Near(At(img, 640, 540), kGreen));
  // 45 degrees, counter-clockwise as angles go: the top leans to the left.
  card->rectTransform().localEulerAngles.z = 45;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 400 - 150, 540 + 150), kGreen));
  EXPECT_TRUE(Near(At(img, 400 + 150, 540 + 150), kBlack));
}

TEST_F(UiRendererTest, MaskClipsChildren) {
  Object* viewport = Box("viewport", {960, 540}, {400, 400}, Color::Blue());
  viewport->AddComponent<Mask>();
  Box("content", {0, 0}, {1000, 200}, Color::Red(), viewport);
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 960, 540), kRed));
  EXPECT_TRUE(Near(At(img, 1300, 540), kBlack));  // outside the viewport
  EXPECT_TRUE(Near(At(img, 960, 700), kBlue));
  viewport->GetComponent<Mask>()->showMaskGraphic = false;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 960, 700), kBlack));
  EXPECT_TRUE(Near(At(img, 960, 540), kRed));
}

TEST_F(UiRendererTest, SlicedSpriteKeepsItsBorders) {
  // 30x30: a 10-pixel red frame around blue.
  auto sprite = std::make_shared<Sprite>("frame", 30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      sprite->pixels()[y * 30 + x] = (x < 10 || x >= 20 || y < 10 || y >= 20) ? 0xFF0000FF : 0xFFFF0000;
  sprite->border = {10, 10, 10, 10};
  Object* panel = Box("panel", {960, 540}, {1000, 500}, Color::White());
  auto* image = panel->GetComponent<Image>();
  image->sprite = sprite;
  image->type = ImageType::Sliced;
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 465, 540), kRed));   // within 10 units of the left edge
  EXPECT_TRUE(Near(At(img, 490, 540), kBlue));  // stretched would still be red here
  EXPECT_TRUE(Near(At(img, 960, 540), kBlue));
  EXPECT_TRUE(Near(At(img, 960, 786), kRed));

  // Shrunk pieces that meet between pixels leave no seam of the background between them.
  auto white = std::make_shared<Sprite>("white", 120, 120);
  std::fill(white->pixels().begin(), white->pixels().end(), 0xFFFFFFFF);
  white->border = {40, 40, 40, 40};
  image->sprite = white;
  Vec2 centre{963.3f, 541.7f}, size{203.7f, 197.1f};
  panel->rectTransform().anchoredPosition = centre;
  panel->rectTransform().sizeDelta = size;
  img = Frame();
  int seams = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float cx = x / 0.2f + 2.5f, cy = 1080 - y / 0.2f - 2.5f;  // the pixel's centre on the canvas
      bool inside = std::abs(cx - centre.x) < size.x / 2 - 6 && std::abs(cy - centre.y) < size.y / 2 - 6;
      if (inside && img.At(x, y).r < 250) ++seams;
    }
  EXPECT_EQ(seams, 0);

  // Nor does a translucent one get a darker line where two pieces would
  // both cover a pixel: the inside is one even shade over the black.
  auto glass = std::make_shared<Sprite>("glass", 120, 120);
  std::fill(glass->pixels().begin(), glass->pixels().end(), 0x80FFFFFF);
  glass->border = {40, 40, 40, 40};
  image->sprite = glass;
  img = Frame();
  int uneven = 0;
  const Rgba8 shade = At(img, centre.x, centre.y);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float cx = x / 0.2f + 2.5f, cy = 1080 - y / 0.2f - 2.5f;
      bool inside = std::abs(cx - centre.x) < size.x / 2 - 6 && std::abs(cy - centre.y) < size.y / 2 - 6;
      if (inside && !Near(img.At(x, y), shade, 2)) ++uneven;
    }
  EXPECT_GT(shade.r, 100);
  EXPECT_EQ(uneven, 0);
}

TEST_F(UiRendererTest, TextIsDrawnWithItsColoursAndAlignment) {
  ASSERT_TRUE(renderer.fonts().ok()) << renderer.fonts().error();
  Object* label = Object::Create("label");
  label->rectTransform().SetAnchors({0, 0}, {0, 0});
  label->rectTransform().anchoredPosition = {960, 540};
  label->rectTransform().sizeDelta = {1600, 300};
  auto* text = label->AddComponent<Text>();
  text->fontSize = 120;
  text->alignment = TextAnchor::MiddleLeft;
  text->text = "<color=#ff0000>██</color>ção██";
  auto img = Frame();
  int red = 0, white = 0, rightHalf = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Rgba8 p = img.At(x, y);
      if (p.r > 200 && p.g < 60) ++red;
      if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
      if (x > 192 && (p.r | p.g | p.b) > 40) ++rightHalf;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(white, 100);
  EXPECT_EQ(rightHalf, 0);  // left aligned, short: nothing past the centre
  text->alignment = TextAnchor::MiddleRight;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 200, 540), kBlack));
}

TEST_F(UiRendererTest, WrappedAndBestFitTextStaysInItsRect) {
  ASSERT_TRUE(renderer.fonts().ok()) << renderer.fonts().error();
  // A 600x200 box at the centre; text outside it would be a fault.
  Object* label = Object::Create("label");
  label->rectTransform().SetAnchors({0, 0}, {0, 0});
  label->rectTransform().anchoredPosition = {960, 540};
  label->rectTransform().sizeDelta = {600, 200};
  auto* text = label->AddComponent<Text>();
  text->text = "Quem pede truco tem que aguentar o seis, o nove e o doze também";
  text->fontSize = 60;
  text->bestFit = true;
  text->minFontSize = 8;
  auto outside = [&] {
    PixelImage img = Frame();
    int lit = 0, out = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        Rgba8 p = img.At(x, y);
        if ((p.r | p.g | p.b) < 60) continue;
        ++lit;
        float cx = x / 0.2f, cy = 1080 - y / 0.2f;
        if (std::abs(cx - 960) > 300 + 6 || std::abs(cy - 540) > 100 + 6) ++out;
      }
    EXPECT_GT(lit, 50);
    return out;
  };
  EXPECT_EQ(outside(), 0);
  // Without fitting, the same words at that size run out of the box.
  text->bestFit = false;
  EXPECT_GT(outside(), 0);
}

TEST_F(UiRendererTest, ALongNameIsCutWithAnEllipsisOnALetter) {
  ASSERT_TRUE(renderer.fonts().ok()) << renderer.fonts().error();
  Text name;
  name.fontSize = 24;
  name.wrap = false;
  name.ellipsis = true;
  auto shown = [&](const std::string& text) {
    FittedText fit = TextFit::Layout(renderer.fonts(), name, text, 1.0f, 180, 40);
    EXPECT_TRUE(fit.fits) << text;
    std::string out;
    for (const TextLine& line : fit.block.lines)
      for (const TextRun& run : line.runs) out += run.text;
    return out;
  };
  EXPECT_EQ(shown("Ana"), "Ana");
  const std::string cut = shown("João Conceição Araújo da Silva");
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
  EXPECT_EQ(std::string("João Conceição Araújo da Silva").rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  EXPECT_TRUE(Utf8::IsValid(cut)) << "never half a letter";
  EXPECT_EQ(cut.find(" \u2026"), std::string::npos) << "no space before the ellipsis";
}

TEST_F(UiRendererTest, AStillScreenIsNotDrawnAgain) {
  Object* box = Box("box", {500, 500}, {200, 200}, Color::Red());
  Object* label = Object::Create("label");
  label->AddComponent<Text>()->text = "Truco!";
  EXPECT_TRUE(renderer.Render());
  long rasterized = renderer.stats().textRasterized;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(renderer.Render());
  EXPECT_EQ(renderer.stats().textRasterized, rasterized);
  box->GetComponent<Image>()->color = Color::Blue();
  EXPECT_TRUE(renderer.Render());
  EXPECT_EQ(renderer.stats().textRasterized, rasterized);
  renderer.Invalidate();
  EXPECT_TRUE(renderer.Render());
}

TEST_F(UiRendererTest, RedrawingOnlyTheChangesGivesTheSameFrame) {
  // The same screen drawn by a renderer that redraws changed regions and by
  // one that redraws everything, through a run of changes.
  auto fullDevice = SdlRenderDevice::CreateOffscreen(384, 216);
  UiRenderer full(*fullDevice);
  full.partialRedraw = false;
  full.skipCovered = false;
  Box("back", {960, 540}, {1920, 1080}, Color::Rgb8(20, 90, 50));
  Object* card = Box("card", {300, 300}, {150, 210}, Color::White());
  card->GetComponent<Image>()->sprite = SolidSprite(30, 42, 0xFF3366CC);
  Object* moving = Box("moving", {200, 800}, {120, 120}, Color::Red());
  // A dimmer with an opaque dialog on it, under the later elements: what
  // shows through it, what the dialog hides (left undrawn by one renderer
  // only) and what lies above it must come out the same.
  Object* dimmer = Box("dimmer", {960, 540}, {1600, 900}, Color{0, 0, 0, 0.5f});
  Box("dialog", {-150, 0}, {700, 500}, Color::White(), dimmer)->GetComponent<Image>()->sprite =
      SolidSprite(70, 50, 0xFF2050A0);
  dimmer->SetActive(false);
  Object* label = Object::Create("label");
  label->AddComponent<Text>()->text = "Vale quatro!";
  Object* clock = Box("clock", {1500, 500}, {200, 200}, Color{1, 1, 0, 0.6f});
  auto* fill = clock->GetComponent<Image>();
  fill->type = ImageType::Filled;
  std::function<void(int)> changes[] = {
      [&](int i) { dimmer->SetActive(i % 2 == 1); },
      [&](int i) { moving->rectTransform().anchoredPosition.x += 37.f * i; },
      [&](int i) { card->rectTransform().localEulerAngles.z = 7.f * i; },
      [&](int i) { fill->fillAmount = 1 - 0.13f * i; },
      [&](int i) { label->GetComponent<Text>()->text = "Vale " + std::to_string(i * 3); },
      [&](int i) { moving->SetActive(i % 2 == 0); },
      [&](int i) { card->SetAsLastSibling(), (void)i; },
  };
  renderer.Render();
  for (int i = 1; i <= 6; ++i) {
    for (auto& change : changes) {
      change(i);
      renderer.Render();
      full.Render();
      ASSERT_EQ(DifferingBytes(*device, *fullDevice), 0) << "after change round " << i;
    }
  }
  EXPECT_GT(renderer.stats().framesPartial, 10);
  EXPECT_LT(renderer.stats().lastDirtyShare, 0.5);
}

TEST_F(UiRendererTest, HiddenPanelsAreMadeAheadAndShowTheSameFrame) {
  ASSERT_TRUE(renderer.fonts().ok()) << renderer.fonts().error();
  auto fullDevice = SdlRenderDevice::CreateOffscreen(384, 216);
  UiRenderer full(*fullDevice);
  full.partialRedraw = false;
  full.prepareHidden = false;
  Box("back", {960, 540}, {1920, 1080}, Color::Rgb8(20, 90, 50));
  Object* holder = Box("holder", {960, 540}, {10, 10}, Color::Clear());
  // A panel one SetActive away: a dimmer with a resampled, a turned and a
  // sliced picture and an outlined label on it.
  Object* panel = Box("panel", {0, 0}, {1600, 900}, Color{0, 0, 0, 0.5f}, holder);
  Object* card = Box("card", {-300, 0}, {300, 420}, Color::White(), panel);
  card->GetComponent<Image>()->sprite = SolidSprite(90, 126, 0xFF3366CC);
  Object* turned = Box("turned", {300, 0}, {300, 420}, Color::White(), panel);
  turned->GetComponent<Image>()->sprite = SolidSprite(90, 126, 0xFF33CC66);
  turned->rectTransform().localEulerAngles.z = 20;
  Object* frame = Box("frame", {0, -300}, {900, 200}, Color::White(), panel);
  auto framed = std::make_shared<Sprite>("frame", 40, 40);
  std::fill(framed->pixels().begin(), framed->pixels().end(), 0xC0FFFFFFu);
  framed->border = {10, 10, 10, 10};
  frame->GetComponent<Image>()->sprite = framed;
  frame->GetComponent<Image>()->type = ImageType::Sliced;
  Object* label = Object::Create("label", panel);
  label->rectTransform().sizeDelta = {1200, 200};
  auto* text = label->AddComponent<Text>();
  text->text = "TRUCO!";
  text->fontSize = 120;
  text->outlineColor = Color::Black();
  // Changing every frame while hidden: never made ahead.
  Object* clock = Object::Create("clock", panel);
  clock->rectTransform().anchoredPosition = {0, 300};
  auto* clockText = clock->AddComponent<Text>();
  panel->SetActive(false);

  renderer.Render();
  long rasterizedBefore = renderer.stats().textRasterized;
  for (int i = 0; i < 10; ++i) {
    clockText->text = std::to_string(i) + " s";
    EXPECT_FALSE(renderer.Render());  // nothing shown changed
  }
  EXPECT_EQ(renderer.stats().textRasterized, rasterizedBefore + 1);  // the label, not the clock
  EXPECT_GT(renderer.stats().transformedTextures, 0u);
  long prepared = renderer.stats().prepared;
  size_t transformed = renderer.stats().transformedTextures;
  EXPECT_GE(prepared, 3);

  full.Render();
  panel->SetActive(true);
  ASSERT_TRUE(renderer.Render());
  full.Render();
  // Only the clock's new text is made when the panel opens.
  EXPECT_EQ(renderer.stats().textRasterized, rasterizedBefore + 2);
  EXPECT_EQ(renderer.stats().transformedTextures, transformed);
  EXPECT_EQ(DifferingBytes(*device, *fullDevice), 0);
}

TEST_F(UiRendererTest, AHiddenPanelFilledLaterIsMadeSoonOnceTold) {
  ASSERT_TRUE(renderer.fonts().ok()) << renderer.fonts().error();
  Box("back", {960, 540}, {1920, 1080}, Color::Rgb8(20, 90, 50));
  Object* holder = Box("holder", {960, 540}, {10, 10}, Color::Clear());
  Object* panel = Box("panel", {0, 0}, {1600, 900}, Color{0, 0, 0, 0.5f}, holder);
  Object* label = Object::Create("label", panel);
  label->rectTransform().sizeDelta = {1200, 200};
  auto* text = label->AddComponent<Text>();
  text->text = "first";
  panel->SetActive(false);
  // Long enough for the renderer to have made everything and gone idle.
  for (int i = 0; i < 40; ++i) renderer.Render();
  const long made = renderer.stats().textRasterized;
  text->text = "second";
  for (int i = 0; i < 3; ++i) renderer.Render();
  EXPECT_EQ(renderer.stats().textRasterized, made) << "an idle renderer looks at hidden objects only now and then";
  text->text = "third";
  UiTree::HiddenChanged();
  for (int i = 0; i < 3; ++i) renderer.Render();
  EXPECT_EQ(renderer.stats().textRasterized, made + 1) << "told, it made the new text within a few frames";
}

// Many hidden panels wait their turn; the one named as filled goes first, so
// it is ready when it opens however much else waits.
TEST_F(UiRendererTest, AHiddenPanelNamedAsFilledIsMadeBeforeTheOthers) {
  ASSERT_TRUE(renderer.fonts().ok()) << renderer.fonts().error();
  Box("back", {960, 540}, {1920, 1080}, Color::Rgb8(20, 90, 50));
  Object* holder = Box("holder", {960, 540}, {10, 10}, Color::Clear());
  auto labelled = [&](const std::string& name, int lines) {
    Object* panel = Box(name.c_str(), {0, 0}, {1600, 900}, Color{0, 0, 0, 0.5f}, holder);
    for (int i = 0; i < lines; ++i) {
      Object* label = Object::Create(name + std::to_string(i), panel);
      label->rectTransform().sizeDelta = {1600, 120};
      auto* text = label->AddComponent<Text>();
      text->text = name + " line " + std::to_string(i);
      text->fontSize = 90;
    }
    panel->SetActive(false);
    return panel;
  };
  for (int i = 0; i < 6; ++i) labelled("waiting" + std::to_string(i), 8);
  Object* board = labelled("board", 6);
  renderer.Render();
  UiTree::HiddenChanged(*board);
  const long before = renderer.stats().textRasterized;
  for (int i = 0; i < 12; ++i) renderer.Render();
  ASSERT_LT(renderer.stats().textRasterized - before, 48) << "the frames had no room for everything";
  board->SetActive(true);
  const long opened = renderer.stats().textRasterized;
  ASSERT_TRUE(renderer.Render());
  EXPECT_EQ(renderer.stats().textRasterized, opened) << "the named panel's texts were made ahead";
}

TEST_F(UiRendererTest, LargeHiddenBitmapsAreMadeOverSeveralFrames) {
  // Full size, where each of these pictures is a bitmap larger than one
  // frame's share of work: made a band of rows at a time, one after another.
  auto bigDevice = SdlRenderDevice::CreateOffscreen(1920, 1080);
  auto fullDevice = SdlRenderDevice::CreateOffscreen(1920, 1080);
  UiRenderer big(*bigDevice), full(*fullDevice);
  full.partialRedraw = false;
  full.prepareHidden = false;
  Box("back", {960, 540}, {1920, 1080}, Color::Rgb8(20, 90, 50));
  Object* holder = Box("holder", {960, 540}, {10, 10}, Color::Clear());
  constexpr int kPanels = 4;
  std::vector<Object*> panels;
  std::mt19937 random(5);
  for (int i = 0; i < kPanels; ++i) {
    Object* panel = Box("panel", {i * 60.f - 90, i * 40.f - 60}, {700, 400}, Color::White(), holder);
    auto sprite = std::make_shared<Sprite>("noise", 350 + i, 200);
    for (auto& p : sprite->pixels()) p = 0xFF000000u | (random() & 0xFFFFFFu);
    panel->GetComponent<Image>()->sprite = sprite;
    panel->GetComponent<Image>()->color = Color{1, 1, 1, 0.8f};
    panel->rectTransform().localEulerAngles.z = i == 1 ? 10.f : 0.f;
    panel->SetActive(false);
    panels.push_back(panel);
  }
  big.Render();
  long made = 0;
  int frames = 0;
  for (; frames < 200 && made < kPanels; ++frames) {
    big.Render();
    long now = big.stats().prepared;
    EXPECT_LE(now - made, 1) << "frame " << frames;
    made = now;
  }
  EXPECT_EQ(made, kPanels);
  EXPECT_GT(frames, 3 * kPanels);  // spread, not made at once
  big.Render();  // the counts are taken before a frame's preparation
  size_t transformed = big.stats().transformedTextures;
  full.Render();
  for (Object* panel : panels) panel->SetActive(true);
  big.Render();
  full.Render();
  EXPECT_EQ(big.stats().transformedTextures, transformed);
  EXPECT_EQ(DifferingBytes(*bigDevice, *fullDevice), 0);
}

TEST_F(UiRendererTest, ABitmapShownHalfMadeIsFinishedTheSame) {
  // Shown after a few hidden frames, a large bitmap has some of its rows
  // made ahead and the rest made then; the frame is the same either way.
  for (int hiddenFrames : {2, 3, 5}) {
    auto bigDevice = SdlRenderDevice::CreateOffscreen(1920, 1080);
    auto fullDevice = SdlRenderDevice::CreateOffscreen(1920, 1080);
    UiRenderer big(*bigDevice), full(*fullDevice);
    full.prepareHidden = false;
    Object* back = Box("back", {960, 540}, {1920, 1080}, Color::Rgb8(20, 90, 50));
    Object* panel = Box("panel", {0, 0}, {900, 500}, Color::White(), back);
    auto sprite = std::make_shared<Sprite>("noise", 300, 170);
    std::mt19937 random(hiddenFrames);
    for (auto& p : sprite->pixels()) p = 0xFF000000u | (random() & 0xFFFFFFu);
    panel->GetComponent<Image>()->sprite = sprite;
    panel->SetActive(false);
    for (int i = 0; i <= hiddenFrames; ++i) big.Render();
    EXPECT_EQ(big.stats().prepared, 0);  // not finished ahead
    full.Render();
    panel->SetActive(true);
    big.Render();
    full.Render();
    EXPECT_EQ(DifferingBytes(*bigDevice, *fullDevice), 0) << "after " << hiddenFrames << " hidden frames";
    Object::DestroyImmediate(back);
  }
}

TEST_F(UiRendererTest, CanvasIsLetterboxedNotStretched) {
  auto square = SdlRenderDevice::CreateOffscreen(400, 400);
  UiRenderer r(*square);
  Box("back", {960, 540}, {1920, 1080}, Color::White());
  r.Render();
  PixelImage img;
  ASSERT_TRUE(square->ReadPixels(img));
  EXPECT_TRUE(Near(img.At(200, 20), kBlack));
  EXPECT_TRUE(Near(img.At(200, 200), kWhite));
  EXPECT_TRUE(Near(img.At(5, 200), kWhite));
  // The canvas point under a pixel comes back from the mapping.
  Vec2 c = r.ScreenToCanvas({200, 200});
  EXPECT_NEAR(c.x, 960, 3);
  EXPECT_NEAR(c.y, 540, 3);
}

TEST_F(UiRendererTest, ButtonLooksFollowItsState) {
  Object* o = Box("button", {960, 540}, {400, 200}, Color::White());
  auto* button = o->AddComponent<Button>();
  button->disabledColor = Color{1, 0, 0, 1};
  auto img = Frame();
  EXPECT_TRUE(Near(At(img, 960, 540), kWhite));
  button->interactable = false;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 960, 540), kRed));
  // A switch that cannot be used is dimmed too.
  Object* t = Box("toggle", {400, 540}, {200, 200}, Color::White());
  auto* toggle = t->AddComponent<Toggle>();
  img = Frame();
  EXPECT_TRUE(Near(At(img, 400, 540), kWhite));
  toggle->interactable = false;
  img = Frame();
  EXPECT_TRUE(Near(At(img, 400, 540), Rgba8{100, 100, 100, 255}, 3));
}

TEST_F(UiRendererTest, ScreenshotWritesAPng) {
  Box("box", {960, 540}, {1920, 1080}, Color::Green());
  renderer.Render();
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  std::filesystem::remove_all(dir / "shots");
  std::string path = (dir / "shots" / "render-shot.png").string();  // the folder is made on the way
  std::string error;
  ASSERT_TRUE(Screenshot::Capture(*device, path, &error)) << error;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->w, 384);
  EXPECT_EQ(loaded->h, 216);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  auto* p = static_cast<std::uint8_t*>(rgba->pixels) + 100 * rgba->pitch + 100 * 4;
  EXPECT_TRUE(Near({p[0], p[1], p[2], p[3]}, kGreen));
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
  // A folder that cannot be made (its parent is a file) is a clear error.
  EXPECT_FALSE(Screenshot::Capture(*device, path + "/x.png", &error));
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
