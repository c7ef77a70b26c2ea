/*
 * Builds and runs one shared busy overlay: a dimming image, a turning ring and a caption under a
 * single object, whose active state is what counts as shown. Show and Hide test that state and
 * start a fade task, and each task waits on the other's flag so the two don't move the opacity at
 * once. Show builds the overlay when there is none, while Hide and IsShown leave it unbuilt.
 */
#include "game/screens/LoadSpinManager.h"

#include <algorithm>
#include <cmath>

#include "game/screens/FadeGroup.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {
// Higher than the message dialog (900) and the notification box (920), so the blocker covers those
// too.
constexpr int kSortingOrder = 950;
// Seconds between opacity steps, and a factor of the step itself: with fadingSpeed 2 each step is
// 0.05 * 2 = 0.1, so a full fade takes about ten.
constexpr float kStep = 0.05f;
}  // namespace

LoadSpinManager* LoadSpinManager::Instance() {
  if (LoadSpinManager* m = instance()) return m;
  return Spawn();
}

LoadSpinManager* LoadSpinManager::Spawn() {
  Object* layer = UiBuilder::Layer("LoadSpinManager", kSortingOrder);
  Object* loaderObject = Object::Create("loader", layer);
  loaderObject->rectTransform().Stretch();
  auto* block = loaderObject->AddComponent<engine::Image>();
  block->color = engine::Color{0, 0, 0, 0.35f};
  block->raycastTarget = false;
  engine::Image* ring = UiBuilder::Picture(loaderObject, "Spinner", {150, 150});
  ring->sprite = UiSprites::Spinner();
  engine::Text* label = UiBuilder::Label(loaderObject, "Text", "Carregando", 34, {500, 60});
  label->gameObject()->rectTransform().anchoredPosition = {0, -120};

  // Kept inactive while the fields are filled, so the component wakes with its references in
  // place.
  layer->SetActive(false);
  auto* m = layer->AddComponent<LoadSpinManager>();
  m->loader = loaderObject;
  m->blocker = block;
  m->spinner = ring->gameObject();
  m->canvasGroup = loaderObject->AddComponent<FadeGroup>();
  m->canvasGroup->SetAlpha(0);
  loaderObject->SetActive(false);
  layer->SetActive(true);
  return m->IsDuplicate() ? instance() : m;
}

void LoadSpinManager::Show() {
  LoadSpinManager* m = Instance();
  if (!m->loader || m->loader->activeSelf()) return;
  m->StartTask(m->FadeInTask());
}

void LoadSpinManager::Hide() {
  LoadSpinManager* m = instance();
  if (!m || !m->loader || !m->loader->activeSelf()) return;
  m->StartTask(m->FadeOutTask());
}

bool LoadSpinManager::IsShown() {
  LoadSpinManager* m = instance();
  return m && m->loader && m->loader->activeSelf();
}

engine::Task LoadSpinManager::FadeInTask() {
  // Awaitables are named locals: GCC 12 destroys some temporaries of a
  // co_await expression twice.
  engine::WaitWhile wait([this] { return fadingOut; });
  co_await wait;
  fadingIn = true;
  blocker->raycastTarget = true;
  loader->SetActive(true);
  float alpha = canvasGroup->alpha();
  while (alpha < 1) {
    alpha = std::min(1.f, alpha + kStep * fadingSpeed);
    canvasGroup->SetAlpha(alpha);
    if (alpha < 1) {
      engine::WaitForSeconds next(kStep);
      co_await next;
    }
  }
  fadingIn = false;
}

engine::Task LoadSpinManager::FadeOutTask() {
  engine::WaitWhile wait([this] { return fadingIn; });
  co_await wait;
  fadingOut = true;
  float alpha = canvasGroup->alpha();
  while (alpha > 0) {
    alpha = std::max(0.f, alpha - kStep * fadingSpeed);
    canvasGroup->SetAlpha(alpha);
    if (alpha > 0) {
      engine::WaitForSeconds next(kStep);
      co_await next;
    }
  }
  // Touches stay blocked through the whole fade-out and pass again only at zero opacity.
  blocker->raycastTarget = false;
  fadingOut = false;
  loader->SetActive(false);
}

void LoadSpinManager::Update() {
  if (spinner && loader && loader->activeSelf()) {
    auto& angles = spinner->rectTransform().localEulerAngles;
    // Unscaled time keeps the ring turning at any game speed; at 300 degrees per second a 0.02 s
    // frame turns it 6 degrees.
    angles.z = std::fmod(angles.z - turnSpeed * engine::Time::unscaledDeltaTime(), 360.f);
  }
}

void LoadSpinManager::OnDisable() {
  // Each fade waits while the other's flag is set, so a flag left standing here would hold the
  // opposite fade back.
  fadingIn = false;
  fadingOut = false;
}

}  // namespace truco
