// Render benchmarks, software renderer at 1920x1080 on one core:
//  - a busy match-like table (six seats with portraits and names, 18 cards
//    fanned in hands, 6 on the table, a turn clock, score and button texts)
//    with its turn clock running: median and 99th percentile per frame;
//  - the same with a card sliding across the table as well;
//  - the same table drawn whole every frame (no change tracking);
//  - the table standing still (unchanged frames are skipped);
//  - start-up to the first drawn frame of the art gallery, all art drawn;
//  - resident memory after that.
// Prints one line per figure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "apps/truco/ArtGalleryScreen.h"
#include "apps/truco/ClientScreens.h"
#include "game/art/CardArt.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/draw/Painter.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Color;
using engine::Object;
using engine::Vec2;

// Set during static initialisation, so the start-up figure also counts what runs between that
// point and main; the loader's earlier work is not in it.
const auto kProcessStart = Clock::now();

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The key carries its colon. On "VmRSS:", a tab and "51200 kB", substr drops the key and the tab,
// and stol skips the padding and stops before the unit, giving 51200. A missing file or key gives
// -1.
long ProcStatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size() + 1));
  return -1;
}

// Both anchors sit at the parent's {0, 0}, so positions count from there in the parent's own
// units: a portrait at {100, 100} is centred on its 200 by 200 seat. Returning the object lets
// creation and placing be one expression.
Object* Place(Object* o, Vec2 centre, Vec2 size, float rotation = 0) {
  auto& rt = o->rectTransform();
  rt.SetAnchors({0, 0}, {0, 0});
  rt.anchoredPosition = centre;
  rt.sizeDelta = size;
  rt.localEulerAngles.z = rotation;
  return o;
}

// The gradient runs from a at the centre to b at 0.7 of the longer side, and the corners round by
// 12% of the shorter one. The 300 by 100 button gets an outer radius of 210 and corners of 12.
engine::SpritePtr Paint(int w, int h, Color a, Color b, const char* name) {
  engine::Painter p(w, h);
  p.SetRadial(w / 2.0, h / 2.0, 4, std::max(w, h) * 0.7, {{0, a}, {1, b}});
  p.RoundedRect(0, 0, w, h, std::min(w, h) * 0.12);
  p.Fill();
  return p.ToSprite(name);
}

void Text(Object* parent, const std::string& s, Vec2 centre, Vec2 size, int fontSize) {
  Object* o = Place(Object::Create("text", parent), centre, size);
  auto* t = o->AddComponent<engine::Text>();
  t->text = s;
  t->fontSize = fontSize;
  t->outlineColor = Color{0, 0, 0, 0.6f};
}

// What the runs change between frames. BuildTable hands out plain pointers into the object tree,
// so they are good only while those objects live.
struct Table {
  engine::Image* clock;
  Object* slider;  // a card that can slide across
};

// Builds the table.
Table BuildTable() {
  // 24 different faces: ten ranks of suits 0 and 1, then four of suit 2. That is one for each of
  // the 18 cards in hands and the 6 played, so no two of those share a picture.
  std::vector<engine::SpritePtr> faces;
  for (int suit = 0; suit < 4 && faces.size() < 24; ++suit)
    for (int rank : {1, 2, 3, 4, 8, 9, 10, 11, 12, 13}) {
      engine::Painter p(truco::CardArt::kWidth, truco::CardArt::kHeight);
      truco::CardArt::DrawFace(p, rank, suit);
      faces.push_back(p.ToSprite(truco::CardArt::FaceName(rank, suit)));
      // Leaves only the loop over ranks; the size test in the outer loop then ends the suits.
      if (faces.size() == 24) break;
    }
  engine::SpritePtr felt = Paint(1920, 1080, Color::Rgb8(30, 110, 62), Color::Rgb8(10, 50, 30), "felt");
  engine::SpritePtr portrait = Paint(256, 256, Color::Rgb8(240, 200, 160), Color::Rgb8(90, 60, 40), "portrait");
  engine::SpritePtr frame = Paint(280, 280, Color::Rgb8(236, 196, 96), Color::Rgb8(150, 108, 30), "frame");
  engine::SpritePtr button = Paint(300, 100, Color::Rgb8(72, 176, 86), Color::Rgb8(30, 90, 40), "button");

  Object* root = Object::Create("Table");
  root->AddComponent<engine::Canvas>();
  root->rectTransform().Stretch();
  root->AddComponent<engine::Image>()->sprite = felt;

  const Vec2 seats[6] = {{960, 140}, {1700, 400}, {1700, 800}, {960, 960}, {220, 800}, {220, 400}};
  size_t card = 0;
  for (int s = 0; s < 6; ++s) {
    Object* seat = Place(Object::Create("Seat" + std::to_string(s + 1), root), seats[s], {200, 200});
    Place(seat, seats[s], {200, 200});
    seat->AddComponent<engine::Image>()->sprite = frame;
    Object* face = Place(Object::Create("portrait", seat), {100, 100}, {170, 170});
    face->AddComponent<engine::Image>()->sprite = portrait;
    Text(seat, "Jogador " + std::to_string(s + 1), {100, -20}, {260, 40}, 28);
    // Three cards fanned beside the seat.
    for (int c = 0; c < 3; ++c) {
      // Seats 0 to 2 have their hand 260 to the left and seats 3 to 5 to the right, which keeps
      // the side seats' cards on the screen. For the seat at x 1700 they stand at 1380, 1440 and
      // 1500, turned by 10, 0 and -10 degrees.
      Object* o = Place(Object::Create("card", root), seats[s] + Vec2{float(c - 1) * 60 + (s < 3 ? -260 : 260), 0},
                        {150, 210}, float(1 - c) * 10);
      o->AddComponent<engine::Image>()->sprite = faces[card++ % faces.size()];
    }
  }
  // The cards lie 95 apart and are 150 wide, so neighbours overlap. The card index goes on from
  // the hands, taking faces 18 to 23.
  for (int c = 0; c < 6; ++c) {
    Object* o = Place(Object::Create("played", root), {720 + float(c) * 95, 540}, {150, 210}, float(c % 3 - 1) * 7);
    o->AddComponent<engine::Image>()->sprite = faces[(card++) % faces.size()];
  }
  Text(root, "NÓS 7  x  5 ELES", {960, 1030}, {600, 60}, 44);
  // The tags give this line a coloured and a bold run, so styled text is part of the measured
  // load.
  Text(root, "Vale <color=#ffcc00>3</color> tentos — vez de <b>Jogador 1</b>", {960, 300}, {900, 50}, 34);
  const char* labels[] = {"TRUCO", "CORRER", "CHAT"};
  for (int b = 0; b < 3; ++b) {
    Object* o = Place(Object::Create("button", root), {1400 + float(b) * 170, 60}, {160, 70});
    o->AddComponent<engine::Image>()->sprite = button;
    Text(o, labels[b], {80, 35}, {160, 70}, 30);
  }
  Object* clock = Place(Object::Create("clock", root), {960, 420}, {120, 120});
  auto* clockImage = clock->AddComponent<engine::Image>();
  clockImage->color = Color{1, 0.85f, 0.2f, 0.9f};
  // A radial fill lets the runs animate the clock through fillAmount alone, with no new picture.
  clockImage->type = engine::ImageType::Filled;
  clockImage->fillMethod = engine::FillMethod::Radial360;
  Object* slider = Place(Object::Create("sliding", root), {400, 600}, {150, 210}, 0);
  slider->AddComponent<engine::Image>()->sprite = faces[0];
  return {clockImage, slider};
}

struct Stats {
  double median, p99;
};

// Takes a copy to sort and needs at least one time. With the 600 of a run, the median is index 300
// and the 99th percentile index 594, which leaves five slower frames above it.
Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, size_t(v.size() * 0.99))]};
}

}  // namespace

int main() {
  // Start-up: art drawn, screen built, first frame drawn.
  {
    // The block ends the gallery's renderer, device and engine before the table's are made.
    engine::Engine engine(engine::EngineOptions{});
    truco::ClientScreens::RegisterAll(engine.scenes());
    engine.scenes().LoadScene(truco::ArtGalleryScreen::kName);
    auto device = engine::SdlRenderDevice::CreateOffscreen(1920, 1080);
    engine::UiRenderer renderer(*device);
    // The total printed below exceeds its two parts: everything before this point, the scene load
    // call and the device's creation included, counts only in the total.
    auto built0 = Clock::now();
    engine.Step(1.0 / 60);
    auto built = Clock::now();
    renderer.Render();
    std::printf("start-up to first frame (art gallery, all its art drawn): %.1f ms (art and screen %.1f ms, first draw %.1f ms)\n",
                Ms(Clock::now() - kProcessStart), Ms(built - built0), Ms(Clock::now() - built));
    std::printf("resident memory after the first frame: %.1f MB (peak %.1f MB)\n", ProcStatusKb("VmRSS:") / 1024.0,
                ProcStatusKb("VmHWM:") / 1024.0);
  }

  engine::Engine engine(engine::EngineOptions{});
  Table table = BuildTable();
  auto device = engine::SdlRenderDevice::CreateOffscreen(1920, 1080);
  engine::UiRenderer renderer(*device);
  // Neither of these two draws is timed, which keeps one-time work out of the first run's figures.
  renderer.Render();  // textures made once
  renderer.Render();  // still sprites get their bitmaps

  constexpr int kFrames = 600;
  // Only Render is timed; the change and the engine's step come before the clock starts. The runs
  // share one table and renderer, so each starts from what the last one left, and the command
  // count printed is that of the final frame.
  auto run = [&](const char* what, auto change) {
    std::vector<double> times;
    for (int i = 0; i < kFrames; ++i) {
      change(i);
      engine.Step(1.0 / 60);
      auto t0 = Clock::now();
      renderer.Render();
      times.push_back(Ms(Clock::now() - t0));
    }
    Stats st = Summarise(times);
    std::printf("%s: median %.2f ms, p99 %.2f ms (%zu draw commands)\n", what, st.median, st.p99,
                renderer.stats().commands);
  };
  // The clock empties over 120 frames, two seconds at this step, then jumps back to full: five
  // rounds in a run.
  auto tick = [&](int i) { table.clock->fillAmount = 1 - float(i % 120) / 120.f; };
  run("busy table, turn clock running, software 1920x1080", tick);
  run("busy table, turn clock and a card sliding", [&](int i) {
    tick(i);
    // Moves 9 a frame from x 400 to 1471, then jumps back. The run ends on the last position,
    // where the card stays for the runs after it.
    table.slider->rectTransform().anchoredPosition = {400 + float(i % 120) * 9, 600};
  });
  renderer.skipUnchangedFrames = false;
  run("busy table drawn whole every frame", tick);
  // Put back on because the last run measures exactly this skipping: its change does nothing.
  renderer.skipUnchangedFrames = true;
  run("still table (unchanged frames skipped)", [](int) {});
  return 0;
}
