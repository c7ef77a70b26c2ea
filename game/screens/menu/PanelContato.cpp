/*
 * Builds the contact form in code and posts what the player typed through the backend client. Open
 * makes the popup, or brings back the one held in Shown(), and its buttons call into the
 * component. OnButtonSend starts Send, which covers the form with the status panel, polls a shared
 * answer until a callback fills it or the wait runs out, and then shows the result. OK on the
 * status panel returns to the form. Closing the form destroys it, so the next Open starts with a
 * fresh one.
 */
#include "game/screens/menu/PanelContato.h"

#include <map>
#include <memory>

#include "game/audio/SoundController.h"
#include "game/backend/BackendManager.h"
#include "game/match/DesafiosController.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/menu/MenuMainController.h"
#include "game/screens/menu/MenuWidgets.h"
#include "game/state/Prefs.h"
#include "game/util/BuildVersionHelper.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {

// The form on show, shared by Current, Open and OnButtonClose. It is held by a Ref because a raw
// pointer here would dangle once the object is destroyed.
engine::Ref<PanelContato>& Shown() {
  static engine::Ref<PanelContato> shown;
  return shown;
}

}  // namespace

PanelContato* PanelContato::Current() { return Shown().get(); }

PanelContato* PanelContato::Open() {
  // A form that still exists is only made active again, so its typed text stays and no second
  // layer or back closer is added.
  if (PanelContato* p = Current()) {
    p->gameObject()->SetActive(true);
    return p;
  }
  Object* panel = nullptr;
  // Two objects come back: the layer, which carries the component and is what OnButtonClose
  // destroys, and the panel, which the widgets are placed on.
  Object* layer = MenuWidgets::PopupLayer(kLayer, kSortingOrder, {1300, 900}, &panel);
  MenuWidgets::Caption(panel, "Title", "Fale conosco", 50, {0, 370}, {1000, 80}, UiColors::Gold(), true);
  auto* c = layer->AddComponent<PanelContato>();
  c->inputName = MenuWidgets::TextField(panel, "Name", "Seu nome", {0, 260}, {1100, 90}, 60);
  c->inputEmail = MenuWidgets::TextField(panel, "Email", "Seu e-mail", {0, 150}, {1100, 90}, 120);
  c->inputEmail->contentType = engine::InputContentType::EmailAddress;
  c->inputText = MenuWidgets::TextField(panel, "Message", "Sua mensagem", {0, -20}, {1100, 200}, 1500);
  c->inputName->SetTextWithoutNotify(Prefs::GetNickname());
  UiBuilder::MakeButton(panel, "Send", "Enviar", UiColors::Green(), {360, 100}, [c] { c->OnButtonSend(); })
      ->gameObject()->rectTransform().anchoredPosition = {220, -330};
  UiBuilder::MakeButton(panel, "Close", "Fechar", UiColors::Gray(), {360, 100}, [c] { c->OnButtonClose(); })
      ->gameObject()->rectTransform().anchoredPosition = {-220, -330};

  // The status panel over the form.
  Object* status = UiBuilder::Panel(panel, "PanelText", {1000, 560})->gameObject();
  c->txtHead = MenuWidgets::Caption(status, "Head", "", 48, {0, 190}, {900, 80}, UiColors::Gold(), true);
  c->txtMessage = MenuWidgets::Caption(status, "Message", "", 36, {0, 20}, {900, 240});
  engine::Button* ok = UiBuilder::MakeButton(status, "Close", "OK", UiColors::Green(), {300, 96},
                                             [c] { c->OnButtonCloseStatus(); });
  ok->gameObject()->rectTransform().anchoredPosition = {0, -190};
  c->objButton = ok->gameObject();
  c->panelText = status;
  // Hidden until Send needs it. Its two captions start empty because Send writes both before each
  // post.
  status->SetActive(false);
  Shown() = engine::Ref<PanelContato>(c);
  if (MenuMainController* menu = MenuMainController::instance()) {
    // The closer stays in the menu's list after the form is gone, so it holds a Ref and tests it
    // first. It returns false when the form is destroyed or hidden, and true when it used the key
    // press to close the form.
    engine::Ref<PanelContato> self(c);
    menu->backClosers.push_back([self] {
      if (!self || !self->gameObject()->activeInHierarchy()) return false;
      self->OnButtonClose();
      return true;
    });
  }
  return c;
}

// Puts the player's text first, then a blank line and the report, with a line break after each
// part: "Oi" gives "Oi\n\n-- Relatório de usuário --\n" and so on. The settings are read at the
// time of the call, so the report shows the state at sending, not at opening.
std::string PanelContato::BuildMessage(const std::string& text) {
  std::string m;
  auto line = [&m](const std::string& s) { m += s + "\n"; };
  line(text);
  line("");
  line("-- Relatório de usuário --");
  line("Versão do jogo: " + BuildVersionHelper::ApplicationVersion() + " (" +
       std::to_string(BuildVersionHelper::GetBuildVersion()) + ")");
  line("Device: " + engine::Device::Model());
  line("Campanha: " + std::to_string(DesafiosController::campanha));
  line("Qnt Jogadores: " + std::to_string(DesafiosController::qntPlayers));
  line("Melhor de: " + std::to_string(DesafiosController::melhorDe));
  line("Modalidade: " + std::to_string(DesafiosController::modalidade));
  // One line for each team slot, 1 to 3. The leading zero is part of the label, so slot 2 reads
  // "id player 02: " and then its avatar id.
  for (int i = 1; i <= 3; ++i) line("id player 0" + std::to_string(i) + ": " + std::to_string(Prefs::GetAvatarById(i)));
  line("");
  line("-- Historico de Jogadas --");
  return m;
}

void PanelContato::OnButtonSend() {
  // With no text, or with a post still under way, the tap is dropped before the click sound.
  if (!inputText || inputText->text().empty() || sending_) return;
  SoundController::Play(GameSounds::clickNormal);
  StartTask(Send());
}

// Runs as a coroutine, so the menu keeps going between the waits.
engine::Task PanelContato::Send() {
  sending_ = true;
  // Taken once, before the wait, so the post carries the text as it was at this point.
  auxValues = BuildMessage(inputText->text());
  panelText->SetActive(true);
  // Without its OK button the status panel cannot be dismissed until there is a result to read.
  objButton->SetActive(false);
  txtHead->text = "Atenção";
  txtMessage->text = "Enviando mensagem....";
  struct Answer {
    bool done = false;
    bool ok = false;
    std::string error;
  };
  // The callbacks may run after this coroutine has given up waiting. Each holds a share of the
  // answer, so a late one writes into live memory and not into a finished frame.
  auto answer = std::make_shared<Answer>();
  // With no client the answer is filled in at once. The loop below then ends without a wait, and
  // the failure goes through the same branch as a refused post.
  if (cloud::BackendClient* client = BackendManager::Client()) {
    const std::map<std::string, std::string> fields{{"action", "sendemail"},
                                                    {"name", inputName ? inputName->text() : ""},
                                                    {"email", inputEmail ? inputEmail->text() : ""},
                                                    {"message", auxValues}};
    client->SendSupportMessage(
        fields, [answer] { answer->done = answer->ok = true; },
        [answer](const cloud::ServiceError& e) {
          answer->done = true;
          answer->error = e.Report();
        });
  } else {
    answer->done = true;
    answer->error = "no connection to the services";
  }
  std::function<bool()> answered = [answer] { return answer->done; };
  // Looks every 0.1 s, so 20 seconds come to about 200 waits. The count adds the nominal step and
  // not measured time, so slow frames make the real wait a little longer.
  for (double waited = 0; !answered() && waited < kAnswerSeconds; waited += 0.1) co_await engine::WaitForSeconds(0.1);
  objButton->SetActive(true);
  // Cleared before the outcome is looked at, so the player can send again after a failure too.
  sending_ = false;
  if (!answer->ok) {
    // done separates a refusal from silence. That difference goes to the log only; the player
    // reads the same text for both.
    Logg::LogError("PanelContato", answer->done ? answer->error : "no answer from the support route");
    txtHead->text = "Erro!";
    txtMessage->text =
        "Não foi possível enviar sua mensagem, verifique sua conexão ou tente novamente mais tarde.";
    co_return;
  }
  txtHead->text = "Sucesso!";
  txtMessage->text = "Sua mensagem foi enviada, em breve entraremos em contato! Muito obrigado.";
  // Only a message that got through is cleared. The name and e-mail stay for the next one.
  inputText->SetTextWithoutNotify("");
}

// Only the status panel goes. The form beneath keeps its fields, so a failed message can be sent
// again as it is.
void PanelContato::OnButtonCloseStatus() {
  SoundController::Play(GameSounds::clickNormal);
  if (panelText) panelText->SetActive(false);
}

void PanelContato::OnButtonClose() {
  SoundController::Play(GameSounds::clickNormal);
  // Forgotten before the destroy, so Current() cannot hand out a form on its way out. The test
  // leaves the entry alone if it holds another form.
  if (Shown().get() == this) Shown() = engine::Ref<PanelContato>();
  engine::Object::Destroy(gameObject());
}

}  // namespace truco
