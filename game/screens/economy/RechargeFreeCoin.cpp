/*
 * Runs the free-coin countdown and the claim at its end. Show asks the server for the time left,
 * Update counts it down each frame and decides whether the collect button is visible, and
 * OnClickCollect sends the claim. They share remainTime, where a negative value means no answer
 * yet and 0 means the coins are due, and claiming, which is true while a claim is pending.
 */
#include "game/screens/economy/RechargeFreeCoin.h"

#include <cmath>
#include <cstdio>

#include "game/audio/SoundController.h"
#include "game/economy/RewardClaims.h"
#include "game/screens/UiBuilder.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Text.h"

namespace truco {

RechargeFreeCoin* RechargeFreeCoin::Build(engine::Object* canvas) {
  engine::Object* root = engine::Object::Create("FreeCoins", canvas);
  root->rectTransform().Stretch();
  auto* self = root->AddComponent<RechargeFreeCoin>();
  engine::Object* back = UiBuilder::Backdrop(root, "Panel");
  self->panel = back;
  UiBuilder::Label(back, "Title", "MOEDAS GRÁTIS", 60, {900, 100}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 200};
  self->timer = UiBuilder::Label(back, "Timer", "", 72, {1100, 160});
  self->collect = UiBuilder::MakeButton(back, "Collect", "Coletar 150", UiColors::Green(), {420, 120},
                                        [self] { self->OnClickCollect(); })->gameObject();
  self->collect->rectTransform().anchoredPosition = {0, -180};
  self->collect->SetActive(false);
  UiBuilder::MakeButton(back, "Close", "Fechar", UiColors::Gray(), {300, 100}, [root] {
    SoundController::Play(clickNormal);
    root->SetActive(false);
  })->gameObject()->rectTransform().anchoredPosition = {0, -340};
  root->SetActive(false);
  instance = self;
  return self;
}

void RechargeFreeCoin::OnDestroy() {
  if (instance == this) instance = nullptr;
}

std::string RechargeFreeCoin::TimerText(double seconds) {
  // Rounding up keeps 00:00:00 for when the time is really over: 0.4 s still reads 00:00:01, and
  // 3661.2 s becomes 3662, or 01:01:02. Negative input reads as zero.
  const long long s = std::max(0LL, static_cast<long long>(std::ceil(seconds)));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
  return text;
}

void RechargeFreeCoin::Show() {
  gameObject()->SetActive(true);
  // Back to unknown, so Update leaves the text alone until the answer comes.
  remainTime = -1;
  timer->text.clear();
  lastError.clear();
  RewardClaims::CheckFreeCoins(
      [this](const cloud::FreeCoinsData& f) {
        totalSeconds = totalSeconds > 0 ? totalSeconds : 14400;
        remainTime = f.ready ? 0 : static_cast<double>(f.secondsLeft);
        // The failure path below shrinks the font to fit a message, so the countdown restores its
        // size.
        timer->fontSize = 72;
      },
      // Signed out or the server away: said in words, not an empty countdown.
      [this](const std::string& error) {
        // remainTime stays at -1 here, otherwise Update would overwrite the message on the next
        // frame.
        lastError = error;
        timer->fontSize = 40;
        timer->text = error;
      });
}

void RechargeFreeCoin::Update() {
  if (remainTime < 0) return;
  remainTime = std::max(0.0, remainTime - engine::Time::deltaTime());
  timer->text = TimerText(remainTime);
  // Decided again on each counted frame, so the button needs no event to appear at zero and stays
  // hidden while a claim is pending.
  collect->SetActive(remainTime <= 0 && !claiming);
}

void RechargeFreeCoin::OnClickCollect() {
  SoundController::Play(clickNormal);
  if (remainTime > 0 || claiming) return;
  claiming = true;
  lastError.clear();
  collect->SetActive(false);
  RewardClaims::ClaimFreeCoins(
      [this](int) {
        claiming = false;
        // A paid claim restarts the full period locally, without asking the server again.
        remainTime = totalSeconds;
      },
      [this](const std::string& error) {
        claiming = false;
        lastError = error;
        Show();  // the server's countdown again
      });
}

}  // namespace truco
