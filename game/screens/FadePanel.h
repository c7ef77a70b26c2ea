#pragma once
// The animated showing and hiding of popups. A popup is a backdrop object
// ("background") inside its own canvas; the backdrop's first child is the
// panel that slides. Fades act on a FadeGroup on the canvas (added when
// missing), so the whole popup fades together. A backdrop is in at most one
// fade at a time: a second request waits for the first to end, so fading out
// a popup that is still fading in shows it fully and then hides it.
// Created on first use and kept across screens; the fades under way and
// their listeners belong to that one object. All waits are game time.

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "game/screens/FadeEvent.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace truco {

class FadeGroup;

class FadePanel : public engine::SingletonPersistanceAuto<FadePanel> {
 public:
  static constexpr float duration = 0.4f;
  // Seconds between opacity steps.
  static constexpr float step = 0.05f;

  FadeEvent OnStartFadeIn, OnEndFadeIn, OnStartFadeOut, OnEndFadeOut;

  static void FadeIn(engine::Object* background, bool move = true, float delayFade = 0);
  static void FadeOut(engine::Object* background, bool move = true);
  static bool IsAnyPanelShowing();
  static bool IsFadingIn(const engine::Object* background);
  static bool IsFadingOut(const engine::Object* background);
  // The backdrops shown now (or fading in).
  static std::vector<engine::Object*> FadedPanels();

 private:
  struct Marks {
    engine::Ref<engine::Object> background;
    bool fadingIn = false;
    bool fadingOut = false;
  };

  engine::Task FadeInTask(engine::Ref<engine::Object> background, bool move, float delayFade);
  engine::Task FadeOutTask(engine::Ref<engine::Object> background, bool move);
  Marks& MarksOf(engine::Object* background);
  bool Marked(const engine::Object* background, bool Marks::*flag) const;
  bool Busy(const engine::Ref<engine::Object>& background) const;
  static FadeGroup* GroupOf(engine::Object* background);
  static void SetCanvasEnabled(engine::Object* background, bool on);
  void Prune();

  std::unordered_map<const engine::Object*, Marks> marks_;
  std::vector<engine::Ref<engine::Object>> fadedPanels_;
};

}  // namespace truco
