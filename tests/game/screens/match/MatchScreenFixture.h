#pragma once
// The drawn match screen, headless on the virtual clock: "GameScene" is the
// match elements with their view, "GameMenu" an empty stand-in to leave to.
// A software renderer draws it on demand at 1920x1080, for pixels and
// screenshots. Presses go through the event system at the element's place,
// as a tap would.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/screens/match/ButtonsController.h"
#include "game/screens/match/CardSettings.h"
#include "game/match/DesafiosController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchScene.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/match/MatchView.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco::testing {

struct TableSettings {
  int qntPlayers = 1, melhorDe = 1, modalidade = 1;
  std::uint64_t seed = 1;
  bool autoPlayer = false;
  bool fastMode = false;
  bool debugTools = false;  // the client's --debug
};

class MatchScreenFixture {
 public:
  explicit MatchScreenFixture(const TableSettings& s) : engine_(Options(s.seed)) {
    options_.settings = MatchSettings{.qntPlayers = s.qntPlayers, .melhorDe = s.melhorDe, .modalidade = s.modalidade};
    options_.autoPlayer = s.autoPlayer;
    options_.fastMode = s.fastMode;
    options_.debugTools = s.debugTools;
    auto& scenes = engine_.scenes();
    scenes.RegisterScene("GameMenu", [](engine::Scene&) { engine::Object::Create("MenuStandIn"); });
    scenes.RegisterScene("GameScene", [this](engine::Scene&) {
      scene = MatchScene::Build(options_);
      view = MatchView::Dress(scene);
      ++matchScreensBuilt;
    });
    scenes.LoadScene("GameScene");
    engine_.Step(1.0 / 60);
  }

  engine::Engine& engine() { return engine_; }
  TrucoController& tc() { return *scene.trucoController; }
  InterfaceController& ui() { return *scene.interfaceController; }
  ButtonsController& controls() { return *scene.buttonsController; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Step(1.0 / 60);
  }
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 3000) {
    return engine_.StepUntil(done, long(maxSeconds * 60), 1.0 / 60);
  }
  bool TableReady() { return scene.view->tableReady && view->tableDressed(); }
  bool LocalTurn() {
    return tc().Awaits(1) && tc().state().phase == TrucoPhase::Play;
  }

  // A tap at the middle of `o`, through the event system; what took it.
  engine::Object* Tap(engine::Object* o) { return engine::EventSystem::instance()->ClickObject(o); }
  engine::Object* Tap(engine::Component* c) { return Tap(c->gameObject()); }
  // The face-up card buttons of the hand, in row order.
  std::vector<engine::Object*> HandCards() {
    std::vector<engine::Object*> out;
    for (engine::Object* o : ui().canvasPlayerHand->children())
      if (!o->IsDestroyed() && o->GetComponent<CardSettings>()) out.push_back(o);
    return out;
  }

  engine::Object* HandCard(const std::string& card) {
    for (engine::Object* o : HandCards())
      if (o->GetComponent<CardSettings>()->card.GetCardStr() == card) return o;
    return nullptr;
  }
  // What the interface shows: every element's shown flag, texts and pictures.
  std::string Snapshot() {
    std::string out;
    ui().gameObject()->Visit([&](const engine::Object& o) {
      out += o.name() + (o.activeSelf() ? "+" : "-");
      if (auto* t = o.GetComponent<engine::Text>()) out += "'" + t->text + "'";
      if (auto* i = o.GetComponent<engine::Image>(); i && i->sprite) out += "[" + i->sprite->name() + "]";
      out += " ";
      return true;
    });
    return out;
  }

  // Later draws use this output size (the canvas is scaled to it).
  void SetOutputSize(int width, int height) {
    renderer_.reset();
    device_ = engine::SdlRenderDevice::CreateOffscreen(width, height);
    renderer_ = std::make_unique<engine::UiRenderer>(*device_);
  }

  engine::PixelImage Draw() {
    if (!device_) {
      device_ = engine::SdlRenderDevice::CreateOffscreen(1920, 1080);
      renderer_ = std::make_unique<engine::UiRenderer>(*device_);
    }
    renderer_->Invalidate();
    renderer_->Render();
    engine::PixelImage image;
    EXPECT_TRUE(device_->ReadPixels(image));
    return image;
  }
  // Saves the screen into the build tree's screenshot folder; returns the path.
  std::string Screenshot(const std::string& name) {
    engine::PixelImage image = Draw();
    std::filesystem::create_directories(TRUCO_MATCH_SCREENSHOT_DIR);
    std::string path = std::string(TRUCO_MATCH_SCREENSHOT_DIR) + "/" + name;
    std::string error;
    EXPECT_TRUE(engine::Screenshot::SavePng(image, path, &error)) << error;
    return path;
  }
  engine::UiRenderer& renderer() {
    Draw();
    return *renderer_;
  }

  MatchScene scene;
  MatchView* view = nullptr;
  int matchScreensBuilt = 0;

 private:
  static engine::EngineOptions Options(std::uint64_t seed) {
    engine::EngineOptions o;
    o.seed = seed;
    return o;
  }
  engine::Engine engine_;
  MatchSceneOptions options_;
  std::unique_ptr<engine::SdlRenderDevice> device_;
  std::unique_ptr<engine::UiRenderer> renderer_;
};

}  // namespace truco::testing
