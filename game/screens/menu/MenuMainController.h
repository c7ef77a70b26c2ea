#pragma once
// The main menu: a bottom bar switches between full-screen panels that slide
// in from the right while the one on show slides out to the left. Changes
// closer than half a second apart are dropped (the click still sounds).
// Every second the online and ranking buttons are made clickable exactly when
// the services answer. Leaving the settings uploads them. The back key closes
// the menu's own popups first and otherwise quits. Main thread only.
//
// Panel ids: 0 home, 1 shop, 2 profile, 3 cup (bar hidden), 4 packs,
// 5 none (the profile button lit), 6 settings, 7 the leaderboard overlay.

#include <array>
#include <functional>
#include <vector>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Button;
class Image;
class LayoutElement;
class Object;
class Text;
}  // namespace engine

namespace truco {

struct ButtonBottomLayout {
  engine::Text* txtName = nullptr;
  engine::LayoutElement* layoutElement = nullptr;
  engine::Image* imgButton = nullptr;
};

class MenuMainController : public engine::Singleton<MenuMainController> {
 public:
  static constexpr float kMinSecondsBetweenChanges = 0.5f;
  static constexpr float kSlideSeconds = 0.45f;
  static constexpr engine::Vec2 kButtonOff{277, 274};
  static constexpr engine::Vec2 kButtonOn{300, 300};

  engine::Object* panelMenu = nullptr;
  engine::Object* panelLoja = nullptr;
  engine::Object* panelStats = nullptr;
  engine::Object* panelWorldCup = nullptr;
  engine::Object* panelFigurinhas = nullptr;
  engine::Object* panelSettings = nullptr;
  engine::Object* bottomMain = nullptr;
  std::array<ButtonBottomLayout, 5> bottomMainButtons{};
  engine::Color colorOn = engine::Color::Rgb8(236, 196, 96);
  engine::Color colorOff = engine::Color::Rgb8(250, 242, 222);
  engine::Object* auxPanelOn = nullptr;
  int panelManager = -1;
  float TimerToChangePanel = 1;
  float screenWidth = 1920;
  // The panel the menu opens on.
  int firstPanel = 0;
  // Clickable only with the services in reach.
  std::vector<engine::Button*> onlineButtons;
  std::vector<engine::Button*> rankingButtons;
  // Bottom buttons shown only while what they open exists (index, check).
  std::vector<std::pair<int, std::function<bool()>>> offeredWhen;
  // The menu's popups the back key closes, newest last: each returns true
  // when it was open and is now closed.
  std::vector<std::function<bool()>> backClosers;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void UpdatePanels(int idAction);
  void OnButtonOnline();
  // The online and ranking buttons follow the device's reachability.
  void CheckInternet();
  // The panel of an id (null for 5 and 7).
  engine::Object* PanelOf(int idAction) const;
  // The panel's resting place (slides start and end there).
  engine::Vec2 HomeOf(engine::Object* panel) const;
  bool Sliding() const { return sliding_; }

 protected:
  void AwakeSingleton() override;

 private:
  engine::Task FirstRun();
  engine::Task Slide(engine::Object* newPanel, engine::Object* oldPanel);
  bool OnBack();

  std::vector<std::pair<engine::Object*, engine::Vec2>> homes_;
  int backListener_ = 0;
  bool sliding_ = false;
};

}  // namespace truco
