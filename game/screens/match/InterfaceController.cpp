/*
 * Builds the match screen's object tree and keeps pointers to the parts that other classes drive.
 * Build puts everything under one stretched root, with the panels hidden and no listeners
 * attached; ButtonsController::Start later connects the match buttons, so Build has to come first.
 * The other methods change what is already there: Reset and CheckJogos prepare the markers,
 * SendMessageNotification shows one timed note, and the sound methods pass requests on to the
 * sinks and the sound controller.
 */
#include "game/screens/match/InterfaceController.h"

#include "game/audio/SoundController.h"
#include "game/match/DesafiosController.h"
#include "game/audio/GameSounds.h"
#include "game/match/rules/MatchRules.h"
#include "game/screens/match/PanelMaoOnze.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/FrameTasks.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {

engine::Object* Make(const std::string& name, engine::Object* parent, bool active = true) {
  engine::Object* o = engine::Object::Create(name, parent);
  if (!active) o->SetActive(false);
  return o;
}

engine::Text* MakeText(const std::string& name, engine::Object* parent, const std::string& text = {}) {
  auto* t = Make(name, parent)->AddComponent<engine::Text>();
  t->text = text;
  return t;
}

engine::Image* MakeImage(const std::string& name, engine::Object* parent) {
  return Make(name, parent)->AddComponent<engine::Image>();
}

// An empty label makes no text child. btnTrucar and btnCobrir use this, because Build adds their
// text itself to keep a pointer for changing the wording later.
engine::Button* MakeButton(const std::string& name, engine::Object* parent, const std::string& label = {}) {
  engine::Object* o = Make(name, parent);
  o->AddComponent<engine::Image>();
  auto* b = o->AddComponent<engine::Button>();
  if (!label.empty()) MakeText("Text", o, label);
  return b;
}

// A panel fills its parent, dims what lies behind it with half-transparent black, and starts
// hidden until someone activates it.
engine::Object* MakePanel(const std::string& name, engine::Object* parent) {
  engine::Object* o = Make(name, parent);
  o->rectTransform().Stretch();
  o->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0.5f};
  o->SetActive(false);
  return o;
}

}  // namespace

// The returned object holds plain pointers into the tree, while the tree itself hangs under the
// canvas. The pointers are therefore good only as long as those objects exist.
std::shared_ptr<InterfaceController> InterfaceController::Build(engine::Object* canvas) {
  engine::Object* root = Make("Interface", canvas);
  root->rectTransform().Stretch();
  auto ic = std::make_shared<InterfaceController>();
  ic->canvas_ = canvas;
  ic->root_ = root;
  ic->txtTentoPartidaBlue = MakeText("txtTentoPartidaBlue", root, "0");
  ic->txtTentoPartidaRed = MakeText("txtTentoPartidaRed", root, "0");
  engine::Object* tricks = Make("imgVencedorRodada", root);
  // The markers are named by their index, "0" to "2", under a shared parent; the game markers
  // below follow the same pattern with "0" to "4".
  for (int i = 0; i < 3; ++i) ic->imgVencedorRodada[i] = MakeImage(std::to_string(i), tricks);
  engine::Object* games = Make("imgJogos", root);
  for (int i = 0; i < 5; ++i) ic->imgJogos[i] = MakeImage(std::to_string(i), games);
  ic->btnTrucar = MakeButton("btnTrucar", root);
  ic->txtTrucar = MakeText("txtTrucar", ic->btnTrucar->gameObject(), "Trucar");
  ic->btnCobrir = MakeButton("btnCobrir", root);
  ic->txtCobrir = MakeText("txtCobrir", ic->btnCobrir->gameObject(), "Cobrir");
  ic->btnCorrer = MakeButton("btnCorrer", root, "Correr");
  ic->btnSinais = MakeButton("btnSinais", root, "Sinais");
  ic->panelSinais = MakePanel("panelSinais", root);
  // Creation order matters: sinal1 lands at index 0 and sinal4 at index 3.
  // ButtonsController::Start and AutoPlayer both rely on id = index + 1.
  for (int id = 1; id <= 4; ++id) ic->sinaisButtons.push_back(MakeButton("sinal" + std::to_string(id), ic->panelSinais));

  ic->panelTrucar = MakePanel("panelTrucar", root);
  ic->btnAceitarTruco = MakeButton("btnAceitarTruco", ic->panelTrucar, "Aceitar");
  ic->btnCorrerTruco = MakeButton("btnCorrerTruco", ic->panelTrucar, "Correr");
  ic->btnAumentarTento = MakeButton("btnAumentarTento", ic->panelTrucar, "Aumentar");
  MakeImage("Timer", Make("Panel", ic->panelTrucar));
  ic->panelTrucarPco = MakePanel("panelTrucarPco", root);
  ic->btnAceitarTrucoPco = MakeButton("btnAceitarTrucoPco", ic->panelTrucarPco, "Sim");
  ic->btnNegarTrucoPco = MakeButton("btnNegarTrucoPco", ic->panelTrucarPco, "Não");
  ic->panelInvisible = MakePanel("panelInvisible", root);
  // MakePanel gave it the dimming colour; clearing that lets the table show through unchanged.
  ic->panelInvisible->GetComponent<engine::Image>()->color = engine::Color::Clear();
  ic->panelWaitingTruco = MakePanel("panelWaitingTruco", root);

  ic->panelOnze = MakePanel("panelOnze", root);
  ic->txtMaoDezOnze = MakeText("txtMaoDezOnze", ic->panelOnze);
  ic->panelOnzeButton01 = MakeButton("panelOnzeButton01", ic->panelOnze, "Jogar");
  ic->panelOnzeButton02 = MakeButton("panelOnzeButton02", ic->panelOnze, "Correr");
  ic->panelOnzeVira = Make("panelOnzeVira", ic->panelOnze);
  ic->imgOnzeVira = MakeImage("imgOnzeVira", ic->panelOnzeVira);
  MakeImage("Timer", ic->panelOnze);
  // Three rows of three cards, each row with its own name text; maosDeOnze keeps them in creation
  // order.
  for (int i = 0; i < 3; ++i) {
    engine::Object* row = Make("PanelMaoOnze" + std::to_string(i), ic->panelOnze);
    auto* p = row->AddComponent<PanelMaoOnze>();
    p->txtName = MakeText("txtName", row);
    for (int k = 0; k < 3; ++k) p->imgCards[k] = MakeImage("card" + std::to_string(k), row);
    ic->maosDeOnze.push_back(p);
  }
  ic->panelWaitingOnze = MakePanel("panelWaitingOnze", root);

  ic->panelExitGame = MakePanel("panelExitGame", root);
  MakeButton("btnSair", ic->panelExitGame, "Sair");
  MakeButton("btnFicar", ic->panelExitGame, "Ficar");
  ic->panelEndGame = MakePanel("panelEndGame", root);
  ic->txtEndGameWin = MakeText("txtEndGameWin", ic->panelEndGame, "Você venceu!");
  ic->txtEndGameLose = MakeText("txtEndGameLose", ic->panelEndGame, "Você perdeu!");
  ic->imgAvatar = MakeImage("imgAvatar", ic->panelEndGame);
  ic->btnRevanche = MakeButton("btnRevanche", ic->panelEndGame, "Revanche");
  MakeButton("btnSairEndGame", ic->panelEndGame, "Sair");
  // Made with Make instead of MakePanel, so it starts hidden but brings no dimming image of its
  // own over the end panel.
  ic->panelEndGameReward = Make("panelEndGameReward", ic->panelEndGame, false);
  ic->txtGoldReward = MakeText("txtGoldReward", ic->panelEndGameReward);
  ic->txtExpReward = MakeText("txtExpReward", ic->panelEndGameReward);
  ic->imageGoldReward = MakeImage("imageGoldReward", ic->panelEndGameReward);
  ic->imageXpReward = MakeImage("imageXpReward", ic->panelEndGameReward);
  ic->rateUsPanel = MakePanel("rateUsPanel", root);
  ic->canvasPlayerHand = Make("canvasPlayerHand", root);
  return ic;
}

// Returns the controls and markers to their starting look. trucoController must be set by now,
// because CheckJogos reads the match settings through it.
void InterfaceController::Reset() {
  btnCobrir->gameObject()->SetActive(false);
  btnCorrer->gameObject()->SetActive(false);
  for (engine::Image* marker : imgVencedorRodada)
    if (marker) marker->color = engine::Color::Black();
  for (engine::Image* marker : imgJogos)
    if (marker) marker->color = engine::Color::Black();
  txtCobrir->text = "Cobrir";
  CheckJogos();
}

void InterfaceController::CheckJogos() {
  const int shown = trucoController->settings().melhorDe;
  // Shows as many markers as melhorDe says: with 3, indexes 0 to 2 are shown and 3 and 4 hidden. A
  // value above 5 still shows just the five that exist.
  for (int i = 0; i < 5; ++i) imgJogos[i]->gameObject()->SetActive(i < shown);
}

void InterfaceController::SendMessageNotification(const std::string& message) {
  // One note at a time: a new message removes the note still on screen instead of stacking on it.
  if (auto* shown = messageInstantiated.get()) engine::Object::Destroy(shown);
  engine::Object* note = engine::Object::Create("messageInstantiated", canvas_);
  note->SetSiblingIndex(4);
  note->rectTransform().Stretch();
  MakeText("txtMessage", note, message);
  messageInstantiated = note;
  lastNotification_ = message;
  // Each wait holds a reference to its own note. If a second message comes after 1 second, the
  // first note is destroyed then, its wait finds nothing to remove at 3 seconds, and the second
  // note still gets its full time.
  engine::Ref<engine::Object> ref(note);
  // The screen's canvas runs the wait: it lives as long as the note may.
  engine::ExecuteIn(canvas_->GetComponent<engine::Canvas>(), 3, [ref] {
    if (auto* o = ref.get()) engine::Object::Destroy(o);
  });
}

void InterfaceController::SetTextTrucar(const std::string& text) { txtTrucar->text = text; }

void InterfaceController::PlaySound(GameSounds sound) {
  // Counts requests, not sounds heard: it goes up even with no sink and no sound controller.
  soundsPlayed_++;
  if (soundSink) soundSink(sound);
  // Only an existing controller: looking one up per sound would search the whole screen.
  if (SoundController::HasInstance()) SoundController::instance()->PlaySound(sound);
}

void InterfaceController::PlayVoice(int seat, int voiceLine) {
  // Voice lines go to the sink alone; without one the request is dropped.
  if (voiceSink) voiceSink(seat, voiceLine);
}

}  // namespace truco
