/*
 * Claims last week's prize from the server when the downloaded board puts the player among its
 * first three, then announces what was paid. Check starts CheckingWinners, which waits for the
 * board held by LeaderboardPanel, sends the claim and ends in ShowWin, ShowNotWin or an error
 * message. The coins are in the balance before ShowWin runs, so the prize button pays nothing: it
 * plays TakingPrize and then uncovers the continue button, which hides the panel. The result of a
 * check stays in lastPaid, and pulse_ holds the one animation running on the prize button.
 */
#include "game/screens/menu/LeaderboardWinnersPanel.h"

#include <memory>
#include <string>

#include "game/backend/ServiceErrorText.h"
#include "game/audio/SoundController.h"
#include "game/backend/BackendManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/economy/PrizePopup.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/login/ProfileBlock.h"
#include "game/screens/menu/LeaderboardPanel.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/screens/menu/StatsController.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {
constexpr const char* kTag = "LeaderboardWinnersPanel";
}

LeaderboardWinnersPanel* LeaderboardWinnersPanel::Build(Object* canvas) {
  // On the menu's canvas, under the reward popup the economy puts there after it.
  Object* layer = Object::Create(kName, canvas);
  layer->rectTransform().Stretch();
  Object* back = UiBuilder::Backdrop(layer, "background");
  Object* p = UiBuilder::Panel(back, "Panel", {1200, 700})->gameObject();
  MenuWidgets::Caption(p, "Title", "Ranking da semana passada", 50, {0, 260}, {1100, 80}, UiColors::Gold(), true);
  engine::Text* place = MenuWidgets::Caption(p, "txtPlace", "", 40, {0, 110}, {1100, 160});
  engine::Button* take = UiBuilder::MakeButton(p, "TakePrize", "Pegar prêmio", UiColors::Green(), {420, 110});
  take->gameObject()->rectTransform().anchoredPosition = {0, -120};
  engine::Text* takeText = MenuWidgets::Caption(p, "TakePrizeText", "", 34, {0, -30}, {1000, 60}, UiColors::Gold());
  engine::Button* cont = UiBuilder::MakeButton(p, "Continue", "Continuar", UiColors::Blue(), {360, 100});
  cont->gameObject()->rectTransform().anchoredPosition = {0, -250};
  auto* c = layer->AddComponent<LeaderboardWinnersPanel>();
  // The box's parent, not the box itself, is what gets shown and hidden; the component sits on the
  // layer, which stays active.
  c->panel = p->parent();
  c->takePrize = take;
  c->takePrizeText = takeText;
  c->buttonContinue = cont;
  c->txtPlace = place;
  take->AddListener([c] { c->OnButtonRetreivePrize(); });
  cont->AddListener([c] { c->OnButtonContinue(); });
  c->panel->SetActive(false);
  return c;
}

// The index counts from zero like Position on the board: 0 gives 2000, 2 gives 500, and 3 or -1
// gives 0 instead of reading outside the array. ShowWin takes its amount from the server's answer,
// not from here.
std::int64_t LeaderboardWinnersPanel::GetPrizeWinners(int index) {
  return index >= 0 && index < 3 ? Prizes[index] : 0;
}

void LeaderboardWinnersPanel::Check() {
  // A call made during a running check is dropped, so two checks never wait and claim side by
  // side.
  if (checking) return;
  StartTask(CheckingWinners());
}

engine::Task LeaderboardWinnersPanel::CheckingWinners() {
  checking = true;
  lastPaid = -1;
  Logg::LogInfo(kTag, "WaitingLastLeaderboard populated");
  // Ends on a board, on a failed download or after about 200 steps of 0.1 s, which make up
  // kWaitSeconds.
  for (double waited = 0; !LeaderboardPanel::rankingCache && !LeaderboardPanel::downloadFailed && waited < kWaitSeconds;
       waited += 0.1)
    co_await engine::WaitForSeconds(0.1);
  // This copy keeps the board alive for the loop below even if the class-wide pointer is replaced.
  std::shared_ptr<RankingCache> cache = LeaderboardPanel::rankingCache;
  cloud::BackendClient* client = BackendManager::IsLoggedIn() ? BackendManager::Client() : nullptr;
  const std::string me = BackendManager::loginData.backendId;
  bool top = false;
  // Position counts from zero and a score of 0 wins nothing: Position 2 with 150 points qualifies,
  // Position 0 with 0 points does not.
  if (cache)
    for (const auto& e : cache->lastEntries)
      if (e->BackendId == me && e->Position < 3 && e->StatValue > 0) top = true;
  if (!top || !client) {
    lastPaid = 0;
    ShowNotWin();
    checking = false;
    co_return;
  }
  // The server decides and pays; the board only told us to ask.
  struct Answer {
    bool done = false;
    cloud::BackendClient::WeeklyPrize prize;
    std::string error;
  };
  // Shared with both callbacks because an answer can come after the wait has given up; it then
  // writes into memory the callback still owns, not into a finished task.
  auto answer = std::make_shared<Answer>();
  client->ClaimWeeklyPrize(
      [answer](const cloud::BackendClient::WeeklyPrize& p) {
        answer->done = true;
        answer->prize = p;
      },
      [answer](const cloud::ServiceError& e) {
        answer->done = true;
        answer->error = ServiceErrorText::Of(e);
        Logg::LogWarn(kTag, "ClaimWeeklyPrize failed error=" + e.Report());
      });
  std::function<bool()> answered = [answer] { return answer->done; };
  for (double waited = 0; !answered() && waited < kWaitSeconds; waited += 0.1) co_await engine::WaitForSeconds(0.1);
  checking = false;
  // Two failures meet here: no answer within the limit, where `error` is still empty, and an
  // answer that carries an error.
  if (!answer->done || !answer->error.empty()) {
    Logg::LogError(kTag, "weekly prize not claimed " + (answer->done ? answer->error : std::string("no answer")));
    lastPaid = 0;
    MessageManager::Show("Error: " + (answer->done ? answer->error : std::string("o servidor não respondeu.")));
    co_return;
  }
  if (!answer->prize.paid) {
    Logg::LogInfo(kTag, "weekly prize already paid version=" + std::to_string(answer->prize.version));
    lastPaid = 0;
    ShowNotWin();
    co_return;
  }
  lastPaid = answer->prize.prize;
  // The server's balance replaces the local one and already includes the prize. Adding the prize
  // here as well would count it twice.
  Prefs::SetCreditos(static_cast<int>(answer->prize.balance));
  if (StatsController* stats = StatsController::instance()) stats->CheckCoins();
  ProfileBlock::Refresh();
  ShowWin(static_cast<int>(answer->prize.place), answer->prize.prize);
}

// Sets up the buttons without activating the panel, so one still hidden since Build stays hidden.
void LeaderboardWinnersPanel::ShowNotWin() {
  SoundController::Play(GameSounds::cardSliding);
  if (takePrize) takePrize->gameObject()->SetActive(false);
  if (takePrizeText) takePrizeText->gameObject()->SetActive(false);
  if (buttonContinue) buttonContinue->gameObject()->SetActive(true);
}

void LeaderboardWinnersPanel::ShowWin(int place, std::int64_t amount) {
  SoundController::Play(GameSounds::pointWin);
  panel->SetActive(true);
  // The place counts from zero, so 0 reads as "1º lugar".
  if (txtPlace)
    txtPlace->text = "Parabéns! Você ficou em " + std::to_string(place + 1) + "º lugar no ranking da semana passada.";
  if (takePrizeText) takePrizeText->text = std::to_string(amount) + " moedas";
  pulse_.Stop();
  // Stopped first above, so two loops never drive the same scale. This one grows the button to 1.1
  // in 0.3 s and back in 0.3 s until TakingPrize stops it.
  pulse_ = StartTask(Pulse(0.1f, 0.6f, -1));
  if (PrizePopup::instance) PrizePopup::instance->ShowGainCoins(static_cast<int>(amount));
  buttonContinue->gameObject()->SetActive(false);
  takePrize->gameObject()->SetActive(true);
  takePrizeText->gameObject()->SetActive(true);
}

void LeaderboardWinnersPanel::Hide() {
  if (panel) panel->SetActive(false);
}

void LeaderboardWinnersPanel::OnButtonRetreivePrize() {
  SoundController::Play(GameSounds::clickStrong);
  StartTask(TakingPrize());
}

engine::Task LeaderboardWinnersPanel::TakingPrize() {
  // Stopping the task does not end the tween it started last, so that is cancelled too and the
  // scale reset; the next pulse then starts from exactly 1.
  pulse_.Stop();
  engine::Tweens::Cancel(takePrize->gameObject());
  takePrize->gameObject()->rectTransform().localScale = {1, 1, 1};
  // One beat to 1.2 and back, 0.15 s each way, which fills the 0.3 s wait below.
  pulse_ = StartTask(Pulse(0.2f, 0.3f, 1));
  co_await engine::WaitForSeconds(0.3);
  pulse_.Stop();
  engine::Tweens::Cancel(takePrize->gameObject());
  takePrize->gameObject()->rectTransform().localScale = {1, 1, 1};
  takePrize->gameObject()->SetActive(false);
  takePrizeText->gameObject()->SetActive(false);
  SoundController::Play(GameSounds::pointWin);
  co_await engine::WaitForSeconds(0.3);
  buttonContinue->gameObject()->SetActive(true);
}

// Each half gets its own tween and a wait of the same length, so growing ends before shrinking
// begins. A negative `times` never ends by itself and needs pulse_.Stop().
engine::Task LeaderboardWinnersPanel::Pulse(float amount, float time, int times) {
  Object* target = takePrize->gameObject();
  for (int i = 0; times < 0 || i < times; ++i) {
    engine::Tweens::Scale(target, {1 + amount, 1 + amount, 1 + amount}, time / 2);
    co_await engine::WaitForSeconds(time / 2);
    engine::Tweens::Scale(target, {1, 1, 1}, time / 2);
    co_await engine::WaitForSeconds(time / 2);
  }
}

void LeaderboardWinnersPanel::OnButtonContinue() {
  SoundController::Play(GameSounds::clickNormal);
  Hide();
}

}  // namespace truco
