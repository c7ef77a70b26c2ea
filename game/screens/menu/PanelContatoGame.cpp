/*
 * Builds a form with one message field and reports the result in a separate notification box. Open
 * reuses the form held in Shown(); OnButtonSend starts Send, which replaces any earlier box, posts
 * the text with the nickname, and polls a shared answer. The box and the form can each go away
 * before the other. Send therefore looks the box up again after its wait, and OnDestroy releases a
 * box whose form closed in mid-send.
 */
#include "game/screens/menu/PanelContatoGame.h"

#include <map>
#include <memory>

#include "game/audio/SoundController.h"
#include "game/backend/BackendManager.h"
#include "game/backend/ServiceErrorText.h"
#include "game/screens/PanelBoxNotification.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {

constexpr const char* kTag = "PanelContatoGame";

// Read by Current and Open, cleared by OnButtonClose. The Ref lets them test whether the form
// still exists.
engine::Ref<PanelContatoGame>& Shown() {
  static engine::Ref<PanelContatoGame> shown;
  return shown;
}

}  // namespace

PanelContatoGame* PanelContatoGame::Current() { return Shown().get(); }

PanelContatoGame* PanelContatoGame::Open() {
  // The same form comes back with the text the player had typed.
  if (PanelContatoGame* p = Current()) {
    p->gameObject()->SetActive(true);
    return p;
  }
  Object* panel = nullptr;
  Object* layer = MenuWidgets::PopupLayer(kLayer, kSortingOrder, {1300, 760}, &panel);
  auto* c = layer->AddComponent<PanelContatoGame>();
  MenuWidgets::Caption(panel, "Title", "Fale conosco", 50, {0, 300}, {1000, 80}, UiColors::Gold(), true);
  c->inputText = MenuWidgets::TextField(panel, "Message", "Sua mensagem", {0, 40}, {1100, 300}, 1500);
  UiBuilder::MakeButton(panel, "Send", "Enviar", UiColors::Green(), {360, 100}, [c] { c->OnButtonSend(); })
      ->gameObject()->rectTransform().anchoredPosition = {220, -260};
  UiBuilder::MakeButton(panel, "Close", "Fechar", UiColors::Gray(), {360, 100}, [c] { c->OnButtonClose(); })
      ->gameObject()->rectTransform().anchoredPosition = {-220, -260};
  Shown() = engine::Ref<PanelContatoGame>(c);
  return c;
}

void PanelContatoGame::OnButtonSend() {
  // sending_ keeps a second tap from starting another Send, which would replace the box the first
  // one is waiting on.
  if (!inputText || inputText->text().empty() || sending_) return;
  SoundController::Play(GameSounds::clickNormal);
  StartTask(Send());
}

engine::Task PanelContatoGame::Send() {
  sending_ = true;
  // One box at a time: a new send replaces the one still on show.
  if (PanelBoxNotification* old = panelBoxNotification.get()) Object::Destroy(old->gameObject());
  NotificationButtons buttons;
  // The box has no close button while the post is under way. Send, or OnDestroy if the form goes
  // first, turns it on later.
  buttons.close = false;
  PanelBoxNotification* box = PanelBoxNotification::Spawn("Contato", "Enviando mensagem...", false, buttons);
  box->imgLoading->gameObject()->SetActive(true);
  // Stored as a Ref because the box may be destroyed during the wait below.
  panelBoxNotification = engine::Ref<PanelBoxNotification>(box);

  // Two texts are kept for a failure: shown is the player's wording, logged the service's full
  // report.
  struct Answer {
    bool done = false;
    bool ok = false;
    std::string shown;
    std::string logged;
  };
  // Shared with the callbacks, which can outlast this coroutine when the wait runs out.
  auto answer = std::make_shared<Answer>();
  if (cloud::BackendClient* client = BackendManager::Client()) {
    const std::map<std::string, std::string> fields{
        {"action", "sendemail"}, {"login", Prefs::GetNickname()}, {"message", inputText->text()}};
    client->SendSupportMessage(
        fields, [answer] { answer->done = answer->ok = true; },
        [answer](const cloud::ServiceError& e) {
          answer->done = true;
          answer->shown = ServiceErrorText::Of(e);
          answer->logged = e.Report();
        });
  } else {
    // Counts as an answer already given, so the loop is skipped and the player reads the network
    // error line.
    answer->done = true;
    answer->shown = ServiceErrorText::Of(cloud::ErrorCode::NetworkError);
    answer->logged = "no connection to the services";
  }
  std::function<bool()> answered = [answer] { return answer->done; };
  // An answer that comes after 0.35 s is noticed at the fourth look, at about 0.4 s. Silence ends
  // the loop at kAnswerSeconds.
  for (double waited = 0; !answered() && waited < kAnswerSeconds; waited += 0.1) co_await engine::WaitForSeconds(0.1);
  sending_ = false;
  // The pointer from before the wait may be stale, so it is read again from the Ref. sending_ is
  // already cleared, so leaving early here does not lock the form.
  box = panelBoxNotification.get();
  if (!box) co_return;
  box->StopLoading();
  if (!answer->ok) {
    // No callback ran, so shown is still empty. Silence is given to the player as a network error.
    if (!answer->done) answer->shown = ServiceErrorText::Of(cloud::ErrorCode::NetworkError);
    Logg::LogError(kTag, answer->done ? answer->logged : "no answer from the support route");
    // The table translates the line and the reason in it.
    box->txtDesc->text = "Erro ao enviar mensagem\n" + answer->shown;
  } else {
    Logg::LogInfo(kTag, "support message received");
    box->txtDesc->text = "Mensagem enviada com sucesso! em breve entraremos em contato pelo e-mail cadastrado.";
    // Reached on success only; after a failure the text stays for another try.
    inputText->SetTextWithoutNotify("");
  }
  // Both outcomes end here, so the box can be closed whichever text it shows.
  box->btnClose->gameObject()->SetActive(true);
}

// Acts only while sending_ is set. Once Send has its result it stops the spinner and turns the
// button on itself.
void PanelContatoGame::OnDestroy() {
  // A box left waiting for a form that is gone can still be closed.
  if (PanelBoxNotification* box = panelBoxNotification.get(); box && sending_) {
    box->StopLoading();
    box->btnClose->gameObject()->SetActive(true);
  }
}

void PanelContatoGame::OnButtonClose() {
  SoundController::Play(GameSounds::clickNormal);
  // The entry is dropped first, so an Open that follows builds a new form and does not revive this
  // one.
  if (Shown().get() == this) Shown() = engine::Ref<PanelContatoGame>();
  Object::Destroy(gameObject());
}

}  // namespace truco
