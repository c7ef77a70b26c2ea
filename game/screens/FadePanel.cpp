/*
 * Shows and hides popups with tasks that combine an opacity ramp with an optional slide of one
 * canvas height. FadeIn and FadeOut start a task on the single instance; it waits until the
 * backdrop has no fade marked, sets its own mark, animates, and clears the mark before the end
 * event. The tasks share marks_, which tells what fade a backdrop is in, and fadedPanels_, which
 * lists those shown. Both hold Ref handles, tested again after waits because a popup can be
 * destroyed in mid-fade.
 */
#include "game/screens/FadePanel.h"

#include <algorithm>

#include "game/screens/FadeGroup.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/RectTransform.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/engine/ui/Canvas.h"

namespace truco {

using engine::Object;
using engine::Ref;

namespace {

// Popups are drawn over the screen, so a slide covers the canvas height.
constexpr float kSlideDistance = engine::kCanvasHeight;

Object* PanelOf(Object* background) {
  return background && background->childCount() > 0 ? background->GetChild(0) : nullptr;
}

}  // namespace

void FadePanel::FadeIn(Object* background, bool move, float delayFade) {
  if (!background || background->IsDestroyed()) return;
  FadePanel* self = instance();
  self->StartTask(self->FadeInTask(Ref<Object>(background), move, delayFade));
}

void FadePanel::FadeOut(Object* background, bool move) {
  if (!background || background->IsDestroyed()) {
    engine::Debug::Log("FadeOut failed obj destroyed");
    return;
  }
  FadePanel* self = instance();
  self->StartTask(self->FadeOutTask(Ref<Object>(background), move));
}

// Queries make no FadePanel: without one, nothing has faded.
bool FadePanel::IsAnyPanelShowing() { return !FadedPanels().empty(); }

bool FadePanel::IsFadingIn(const Object* background) {
  return HasInstance() && instance()->Marked(background, &Marks::fadingIn);
}

bool FadePanel::IsFadingOut(const Object* background) {
  return HasInstance() && instance()->Marked(background, &Marks::fadingOut);
}

std::vector<Object*> FadePanel::FadedPanels() {
  std::vector<Object*> out;
  if (!HasInstance()) return out;
  FadePanel* self = instance();
  self->Prune();
  for (auto& ref : self->fadedPanels_) out.push_back(ref.get());
  return out;
}

// The stored Ref must still be alive, as the key is a bare address that a later object could
// reuse.
bool FadePanel::Marked(const Object* background, bool Marks::*flag) const {
  auto it = marks_.find(background);
  return it != marks_.end() && it->second.background && it->second.*flag;
}

// Returns the backdrop's entry, making one when missing. Entries of destroyed backdrops are swept
// first, so a reused address starts with both flags off.
FadePanel::Marks& FadePanel::MarksOf(Object* background) {
  std::erase_if(marks_, [](const auto& kv) { return !kv.second.background; });
  Marks& m = marks_[background];
  if (!m.background) m = Marks{Ref<Object>(background)};
  return m;
}

// A destroyed backdrop is never busy, which lets a queued fade wake up and leave.
bool FadePanel::Busy(const Ref<Object>& background) const {
  return background && (Marked(background.get(), &Marks::fadingIn) || Marked(background.get(), &Marks::fadingOut));
}

// The group sits on the canvas if there is one, else on the parent, else on the backdrop itself.
// Backdrops under one canvas therefore share one opacity.
FadeGroup* FadePanel::GroupOf(Object* background) {
  Object* holder = background->parent() ? background->parent() : background;
  if (auto* canvas = background->GetComponentInParent<engine::Canvas>()) holder = canvas->gameObject();
  return holder->GetOrAddComponent<FadeGroup>();
}

void FadePanel::SetCanvasEnabled(Object* background, bool on) {
  if (auto* canvas = background->GetComponentInParent<engine::Canvas>()) canvas->SetEnabled(on);
}

// Also drops backdrops that were hidden without a FadeOut, so the queries do not report them as
// showing.
void FadePanel::Prune() {
  std::erase_if(fadedPanels_, [](const Ref<Object>& r) { return !r || !r->activeInHierarchy(); });
}

engine::Task FadePanel::FadeInTask(Ref<Object> background, bool move, float delayFade) {
  std::function<bool()> busy = [this, background] { return Busy(background); };
  co_await engine::WaitWhile(busy);
  if (!background) co_return;
  OnStartFadeIn.Invoke(background.get());
  // A listener may have destroyed the backdrop.
  if (!background) co_return;

  MarksOf(background.get()).fadingIn = true;
  SetCanvasEnabled(background.get(), true);
  background->SetActive(true);
  if (std::find(fadedPanels_.begin(), fadedPanels_.end(), background.get()) == fadedPanels_.end())
    fadedPanels_.push_back(background);
  Prune();

  Ref<Object> panel(PanelOf(background.get()));
  if (move && panel) {
    // The current position is taken as the resting place, so the panel must be at home when a
    // fade-in starts; FadeOutTask puts it back there for this reason.
    engine::Vec3 target = panel->rectTransform().position();
    panel->rectTransform().SetPosition(target - engine::Vec3{0, kSlideDistance, 0});
    engine::Tweens::Move(panel.get(), target, duration).SetEase(engine::Ease::OutCubic);
  }

  FadeGroup* group = GroupOf(background.get());
  Ref<FadeGroup> groupRef(group);
  group->SetAlpha(0);
  if (delayFade > 0) {
    engine::WaitForSeconds delay(delayFade);
    co_await delay;
  }

  const float start = engine::Time::time();
  for (;;) {
    float t = engine::Time::time() - start;
    if (t >= duration) break;
    // Opacity follows elapsed time, not the number of steps, so slow frames do not lengthen the
    // fade: 0.1 s into 0.4 s gives 0.25.
    if (groupRef) groupRef->SetAlpha(t / duration);
    engine::WaitForSeconds next(step);
    co_await next;
  }
  if (groupRef) groupRef->SetAlpha(1);

  if (move && panel) {
    std::function<bool()> sliding = [panel] { return panel && engine::Tweens::IsTweening(panel.get()); };
    co_await engine::WaitWhile(sliding);
  }
  // Cleared before the end event, so a listener that asks IsFadingIn gets false.
  if (background) MarksOf(background.get()).fadingIn = false;
  // Runs even if the backdrop died during the fade; listeners cannot count on a live object.
  OnEndFadeIn.Invoke(background.get());
}

engine::Task FadePanel::FadeOutTask(Ref<Object> background, bool move) {
  std::function<bool()> busy = [this, background] { return Busy(background); };
  co_await engine::WaitWhile(busy);
  if (!background) {
    engine::Debug::Log("FadeOut failed obj destroyed");
    co_return;
  }
  MarksOf(background.get()).fadingOut = true;
  OnStartFadeOut.Invoke(background.get());
  if (!background) co_return;
  // Taken off the list as the fade-out starts, so IsAnyPanelShowing stops counting this popup
  // while it is still partly visible.
  std::erase(fadedPanels_, background);
  Prune();

  Ref<Object> panel(PanelOf(background.get()));
  engine::Vec3 home = panel ? panel->rectTransform().position() : engine::Vec3{};
  if (move && panel)
    engine::Tweens::Move(panel.get(), home - engine::Vec3{0, kSlideDistance, 0}, duration * 2)
        .SetEase(engine::Ease::InCubic);

  Ref<FadeGroup> group(GroupOf(background.get()));
  const float start = engine::Time::time();
  for (;;) {
    float t = engine::Time::time() - start;
    if (t >= duration) break;
    if (group) group->SetAlpha(1 - t / duration);
    engine::WaitForSeconds next(step);
    co_await next;
  }
  if (group) group->SetAlpha(0);

  // The slide lasts twice the opacity ramp, 0.8 s against 0.4 s, so the popup is already
  // transparent while this waits. It stays active and marked until the slide ends.
  if (move && panel) {
    std::function<bool()> sliding = [panel] { return panel && engine::Tweens::IsTweening(panel.get()); };
    co_await engine::WaitWhile(sliding);
  }
  // Done once the slide is over, since a running tween would move the panel again. Without it the
  // next fade-in would take the displaced position as its target.
  if (panel) panel->rectTransform().SetPosition(home);
  if (background) {
    background->SetActive(false);
    SetCanvasEnabled(background.get(), false);
  }
  Prune();
  if (background) MarksOf(background.get()).fadingOut = false;
  OnEndFadeOut.Invoke(background.get());
}

}  // namespace truco
