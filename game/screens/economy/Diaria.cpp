/*
 * Polls for the daily reward on a countdown and shows the panel from the answer. Update counts
 * down and calls Check, whose reply sets `ready` and `day` and then redraws through UpdateUI. A
 * click claims the reward, hides the panel and shortens the countdown to the next check. The flags
 * `asking_` and `claiming` keep checks and claims from overlapping themselves.
 */
#include "game/screens/economy/Diaria.h"

#include "game/audio/SoundController.h"
#include "game/economy/RewardClaims.h"
#include "game/screens/UiBuilder.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

// Label text only: the claim sends no amount, so changing these does not change what is paid.
constexpr int kPrizes[5] = {100, 150, 200, 250, 300};
const engine::Color kMarrom = engine::Color::Rgb8(148, 94, 74);
const engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};

}  // namespace

Diaria* Diaria::Build(engine::Object* canvas) {
  engine::Object* root = engine::Object::Create("Daily", canvas);
  root->rectTransform().Stretch();
  auto* self = root->AddComponent<Diaria>();
  engine::Object* back = UiBuilder::Backdrop(root, "Panel");
  // Only this backdrop is switched on and off. The component lives on `root`, which stays active,
  // so Update goes on polling while the panel is hidden.
  self->interfaceUI = back;
  UiBuilder::Label(back, "Title", "RECOMPENSA DIÁRIA", 60, {1000, 100}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 330};
  for (int d = 0; d < 5; ++d) {
    engine::Button* b = UiBuilder::MakeButton(back, "Day" + std::to_string(d + 1), "Dia " + std::to_string(d + 1),
                                              UiColors::Blue(), {300, 260}, [self] { self->btClick(); });
    // Five columns 340 apart, centred on 0: d = 0 gives -680, d = 2 gives 0, d = 4 gives 680.
    b->gameObject()->rectTransform().anchoredPosition = {-680.f + 340.f * d, 60};
    self->dias[static_cast<size_t>(d)] = b;
    self->txtValor[static_cast<size_t>(d)] = UiBuilder::Label(b->gameObject(), "Valor", std::to_string(kPrizes[d]), 44,
                                                              {260, 60}, kMarrom, true);
    self->txtValor[static_cast<size_t>(d)]->gameObject()->rectTransform().anchoredPosition = {0, -80};
  }
  self->btCollect = UiBuilder::MakeButton(back, "Collect", "Coletar", UiColors::Green(), {400, 120},
                                          [self] { self->btClick(); });
  self->btCollect->gameObject()->rectTransform().anchoredPosition = {0, -260};
  back->SetActive(false);
  instance = self;
  return self;
}

void Diaria::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Diaria::Start() {
  Logg::LogInfo("Diaria", "Diaria Init");
  untilCheck_ = 1;
}

void Diaria::Update() {
  untilCheck_ -= engine::Time::deltaTime();
  // The countdown keeps running below zero while a check is out, so a late answer is followed by a
  // new check on the next update.
  if (untilCheck_ > 0 || asking_ || claiming) return;
  untilCheck_ = kCheckSeconds;
  Check();
}

void Diaria::Check() {
  asking_ = true;
  RewardClaims::CheckDaily(
      [this](const cloud::DailyRewardData& d) {
        asking_ = false;
        loaded = true;
        ready = d.ready;
        day = static_cast<int>(d.day);
        Logg::LogInfo("Diaria", "Diaria IsReady secondsLeft=" + std::to_string(d.ready ? -1 : d.secondsLeft));
        UpdateUI();
      },
      [this](const std::string&) { asking_ = false; });  // signed out or unreachable: stays inactive
}

void Diaria::UpdateUI() {
  for (int d = 0; d < 5; ++d) {
    // `day` counts from 0: with day = 2 the button "Day3" (200 coins) is lit and the other four
    // are off.
    const bool today = ready && d == day;
    dias[static_cast<size_t>(d)]->interactable = today;
    txtValor[static_cast<size_t>(d)]->color = today ? kYellow : kMarrom;
  }
  btCollect->interactable = ready;
  interfaceUI->SetActive(ready);
}

void Diaria::btClick() {
  SoundController::Play(clickNormal);
  // Every day button and the collect button land here, so a second click during a claim is
  // dropped.
  if (!ready || claiming) return;
  claiming = true;
  lastError.clear();
  RewardClaims::ClaimDaily(
      [this](int) {
        claiming = false;
        ready = false;
        UpdateUI();
        untilCheck_ = 5;
      },
      [this](const std::string& error) {
        claiming = false;
        lastError = error;
        // A refused claim hides the panel too; the check one second later brings it back if the
        // reward is still reported ready.
        ready = false;
        UpdateUI();
        untilCheck_ = 1;
      });
}

}  // namespace truco
