/*
 * Builds a separate box for each Spawn call, on a layer of its own, and removes that layer when
 * the box is closed. Build makes the widgets and hands them to the component while the layer is
 * inactive; Spawn then wires the buttons, fills in the texts and lays out the chosen buttons.
 * While enabled, the box holds a back-key listener, and Update animates the dots after the
 * description.
 */
#include "game/screens/PanelBoxNotification.h"

#include "game/audio/SoundController.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

namespace {

constexpr const char* kLayerName = "PanelBoxNotification";
// Over the message dialog (900) and under the busy spinner (950).
constexpr int kSortingOrder = 920;

Object* Build(Object* parent) {
  Object* layer = parent ? Object::Create(kLayerName, parent) : UiBuilder::Layer(kLayerName, kSortingOrder);
  if (parent) layer->rectTransform().Stretch();
  Object* background = UiBuilder::Backdrop(layer);
  Object* p = UiBuilder::Panel(background, "Panel", {1100, 620})->gameObject();
  engine::Text* head = UiBuilder::Label(p, "Head", "", 50, {960, 90}, UiColors::Gold(), true);
  head->gameObject()->rectTransform().anchoredPosition = {0, 210};
  engine::Text* desc = UiBuilder::Label(p, "Desc", "", 38, {960, 200});
  desc->gameObject()->rectTransform().anchoredPosition = {0, 40};
  engine::Image* spin = UiBuilder::Picture(p, "Loading", {110, 110});
  spin->sprite = UiSprites::Spinner();
  spin->gameObject()->rectTransform().anchoredPosition = {0, -90};

  // Inactive until the fields are set, so OnEnable runs on a box that already has its widgets.
  layer->SetActive(false);
  auto* box = layer->AddComponent<PanelBoxNotification>();
  box->txtHead = head;
  box->txtDesc = desc;
  box->imgLoading = spin;
  struct ButtonLook {
    const char* name;
    const char* label;
    engine::Color color;
    engine::Button** slot;
  };
  // Each row carries the address of the field that receives its button, so the loop below both
  // makes the buttons and stores them. They all start at the same spot, and Spawn spreads out the
  // ones in use.
  const ButtonLook looks[] = {
      {"Close", "Fechar", UiColors::Gray(), &box->btnClose},
      {"Atualizar", "Atualizar", UiColors::Blue(), &box->btnAtualizar},
      {"SairGame", "Sair", UiColors::Red(), &box->btnSairGame},
      {"Continuar", "Continuar", UiColors::Green(), &box->btnContinuar},
      {"Reiniciar", "Reiniciar", UiColors::Blue(), &box->btnReiniciar},
  };
  for (const ButtonLook& s : looks) {
    *s.slot = UiBuilder::MakeButton(p, s.name, s.label, s.color, {280, 96});
    (*s.slot)->gameObject()->rectTransform().anchoredPosition = {0, -220};
  }
  layer->SetActive(true);
  return layer;
}

}  // namespace

PanelBoxNotification* PanelBoxNotification::Spawn(const std::string& head, const std::string& desc, bool loading,
                                                  NotificationButtons buttons) {
  Object* o = Build(nullptr);
  auto* box = o ? o->GetComponent<PanelBoxNotification>() : nullptr;
  if (!box) return nullptr;
  box->Wire();
  box->txtHead->text = head;
  // The plain description is kept apart from the shown text, so Update can append dots to it
  // afresh rather than pile them up.
  box->loadingText = desc;
  box->txtDesc->text = desc;
  box->hasDots = loading;
  box->imgLoading->gameObject()->SetActive(loading);
  // The shown buttons share the bottom row, centred.
  std::vector<engine::Button*> shown;
  const std::pair<engine::Button*, bool> all[] = {{box->btnClose, buttons.close},
                                                  {box->btnAtualizar, buttons.atualizar},
                                                  {box->btnSairGame, buttons.sairGame},
                                                  {box->btnContinuar, buttons.continuar},
                                                  {box->btnReiniciar, buttons.reiniciar}};
  for (auto [button, on] : all) {
    button->gameObject()->SetActive(on);
    if (on) shown.push_back(button);
  }
  const float gap = 310;
  // The gap runs from centre to centre, leaving 30 between buttons 280 wide. Two buttons land at
  // -155 and 155, three at -310, 0 and 310. With none shown the loop body doesn't run, so size() -
  // 1 is not evaluated on an empty list.
  for (size_t i = 0; i < shown.size(); ++i)
    shown[i]->gameObject()->rectTransform().anchoredPosition = {(float(i) - float(shown.size() - 1) / 2) * gap,
                                                                -220};
  return box;
}

// Called once per box, from Spawn; a second call would add the listeners again and run each action
// twice per press.
void PanelBoxNotification::Wire() {
  btnClose->AddListener([this] { OnButtonClose(); });
  btnAtualizar->AddListener([this] { OnButtonAtualizar(); });
  btnSairGame->AddListener([this] { OnButtonSairGame(); });
  btnContinuar->AddListener([this] { OnButtonContinuar(); });
  btnReiniciar->AddListener([this] { OnButtonReiniciar(); });
}

void PanelBoxNotification::OnEnable() {
  backListener_ = engine::EventSystem::instance()->AddBackListener(
      [this] {
        if (btnClose && btnClose->gameObject()->activeSelf()) OnButtonClose();
        // The key is consumed even when there is no close button, so it can't act on the screen
        // beneath.
        return true;
      },
      engine::EventSystem::kDialogPriority);
}

void PanelBoxNotification::OnDisable() {
  if (backListener_ && engine::EventSystem::HasInstance()) engine::EventSystem::instance()->RemoveBackListener(backListener_);
  // Cleared so that a repeated disable removes nothing; the next OnEnable registers a new
  // listener.
  backListener_ = 0;
}

void PanelBoxNotification::Update() {
  if (!hasDots) return;
  timer += engine::Time::deltaTime();
  // One dot up to 0.5 s, two up to 1 s, three up to 1.5 s; a timer at 0.7 gives two. Past 1.5 the
  // timer restarts and the three dots stay for that frame.
  if (timer <= 0.5f) dotText = ".";
  else if (timer <= 1.0f) dotText = "..";
  else if (timer <= 1.5f) dotText = "...";
  else timer = 0;
  if (txtDesc) txtDesc->text = loadingText + dotText;
}

// Once hasDots is off, Update leaves the description alone, so a caller can set txtDesc without
// having it overwritten.
void PanelBoxNotification::StopLoading() {
  if (imgLoading) imgLoading->gameObject()->SetActive(false);
  hasDots = false;
  dotText = ".";
}

void PanelBoxNotification::OnButtonClose() {
  SoundController::Play(GameSounds::clickNormal);
  // The component sits on the layer itself, so this takes the backdrop, panel and buttons with it.
  Object::Destroy(gameObject());
}

void PanelBoxNotification::OnButtonContinuar() {
  SoundController::Play(GameSounds::clickNormal);
  Object::Destroy(gameObject());
}

void PanelBoxNotification::OnButtonAtualizar() {
  SoundController::Play(GameSounds::clickNormal);
  // The box stays open behind the web page.
  engine::Device::OpenUrl(kGamePageUrl);
}

void PanelBoxNotification::OnButtonSairGame() {
  SoundController::Play(GameSounds::clickNormal);
  engine::Engine::Current().Quit();
}

void PanelBoxNotification::OnButtonReiniciar() {
  SoundController::Play(GameSounds::clickNormal);
  // Goes straight to the login screen, without the loading screen that QMTools::LoadScene opens
  // first.
  engine::Engine::Current().scenes().LoadScene("GameLogin");
}

}  // namespace truco
