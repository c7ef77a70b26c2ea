/*
 * Runs the cup screens from the round stored in Prefs: 0 means no cup, 1 to 4 are the rounds to
 * play, and above 4 the cup is over. Build makes four full-cover panels and leaves the root
 * hidden; Open shows it and calls CheckCup, which picks the panel and brings the league table up
 * to date. The start, settings and reset buttons lead back to CheckCup or to another panel, while
 * the play button fills DesafiosController and loads the match. Bracket state is read through
 * CupBracket, so it must be changed before the screen is refreshed.
 */
#include "game/screens/cup/WorldCupController.h"

#include "game/audio/SoundController.h"
#include "game/economy/RewardClaims.h"
#include "game/match/DesafiosController.h"
#include "game/screens/MessageManager.h"
#include "game/screens/UiBuilder.h"
#include "game/state/Prefs.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {
namespace {

constexpr const char* kTag = "WorldCupController";
// Indexed directly by the round, with an empty entry for 0, when no cup is running.
constexpr const char* kRoundNames[6] = {"", "OITAVAS DE FINAL", "QUARTAS DE FINAL", "SEMIFINAL", "FINAL", "FIM DA COPA"};

engine::Object* Screen(engine::Object* root, const std::string& name) {
  engine::Object* o = UiBuilder::Backdrop(root, name);
  o->SetActive(false);
  return o;
}

// Returns the object and not the button, so that the caller can keep it for SetActive.
engine::Object* At(engine::Button* b, float x, float y) {
  b->gameObject()->rectTransform().anchoredPosition = {x, y};
  return b->gameObject();
}

}  // namespace

// Variant 1 has no case of its own: it shares the default with any unexpected value.
std::string WorldCupController::ModalidadeText(int variant) {
  switch (variant) {
    case 2: return "TRUCO PAULISTA\nBARALHO LIMPO";
    case 3: return "TRUCO\nMINEIRO";
    default: return "TRUCO PAULISTA\nBARALHO SUJO";
  }
}

// The button actions capture a raw pointer to the new component. It sits on the root and the
// buttons are below it, so they belong to the same object tree.
WorldCupController* WorldCupController::Build(engine::Object* canvas, CupBracket::CoinFlip coin) {
  engine::Object* root = engine::Object::Create("Cup", canvas);
  root->rectTransform().Stretch();
  auto* self = root->AddComponent<WorldCupController>();
  self->bracket_ = std::make_unique<CupBracket>(std::move(coin));

  self->panelStartWorldCup = Screen(root, "Start");
  UiBuilder::Label(self->panelStartWorldCup, "Title", "COPA DO MUNDO", 72, {1000, 120}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 250};
  At(UiBuilder::MakeButton(self->panelStartWorldCup, "StartCup", "Começar copa", UiColors::Green(), {460, 120},
                           [self] { self->OnButtonStartCup(); }), 0, 0);

  self->panelOpcoes = Screen(root, "Settings");
  self->txtModalidade = UiBuilder::Label(self->panelOpcoes, "Text", "", 56, {900, 200}, UiColors::Cream(), true);
  self->txtModalidade->gameObject()->rectTransform().anchoredPosition = {0, 200};
  At(UiBuilder::MakeButton(self->panelOpcoes, "Modalidade", "Trocar modalidade", UiColors::Blue(), {500, 110},
                           [self] { self->OnButtonChangeModalidade(); }), 0, 20);
  At(UiBuilder::MakeButton(self->panelOpcoes, "Confirm", "Confirmar", UiColors::Green(), {400, 110},
                           [self] { self->OnButtonConfirmSettings(); }), 230, -200);
  At(UiBuilder::MakeButton(self->panelOpcoes, "Return", "Voltar", UiColors::Gray(), {300, 110},
                           [self] { self->OnButtonReturnSettings(); }), -230, -200);

  self->panelWorldCupLeague = Screen(root, "League");
  self->txtRound = UiBuilder::Label(self->panelWorldCupLeague, "Round", "", 52, {900, 90}, UiColors::Gold(), true);
  self->txtRound->gameObject()->rectTransform().anchoredPosition = {0, 440};
  for (int t = 1; t <= CupBracket::kTeams; ++t) {
    // Two columns of eight, as the round of sixteen pairs them.
    const float x = t <= 8 ? -720.f : 720.f;
    // Rows restart for the second column: team 1 is at 330, team 8 at 330 - 90 * 7 = -300, and
    // team 9 is back at 330 on the right.
    const float y = 330.f - 90.f * static_cast<float>((t - 1) % 8);
    engine::Image* team = UiBuilder::Picture(self->panelWorldCupLeague, "Team" + std::to_string(t), {300, 76});
    team->gameObject()->rectTransform().anchoredPosition = {x, y};
    UiBuilder::Label(team->gameObject(), "Name", t == 1 ? "Você" : "Seleção " + std::to_string(t), 34, {280, 70},
                     engine::Color::White(), true);
    self->teams[static_cast<size_t>(t - 1)] = team;
  }
  // This button and the next two share one position. CheckCup and CheckEndCup keep exactly one of
  // them active, so a change to either must keep that true.
  self->btnStartGame = At(UiBuilder::MakeButton(self->panelWorldCupLeague, "StartGame", "Jogar", UiColors::Green(),
                                                {400, 120}, [self] { self->OnButtonStartGame(); }), 0, -420);
  self->btnResetGame = At(UiBuilder::MakeButton(self->panelWorldCupLeague, "Reset", "Nova copa", UiColors::Red(),
                                                {400, 120}, [self] { self->OnButtonResetCampeonato(); }), 0, -420);
  self->btnGetReward = At(UiBuilder::MakeButton(self->panelWorldCupLeague, "Reward", "Prêmio", UiColors::Gold(),
                                                {400, 120}, [self] { self->OnButtonOpenReward(); }), 0, -420);

  self->panelReward = Screen(root, "Reward");
  UiBuilder::Label(self->panelReward, "Title", "CAMPEÃO!", 80, {900, 120}, UiColors::Gold(), true)
      ->gameObject()->rectTransform().anchoredPosition = {0, 200};
  At(UiBuilder::MakeButton(self->panelReward, "Get", "Pegar pacote da copa", UiColors::Green(), {560, 120},
                           [self] { self->OnButtonGetReward(); }), 0, -100);

  // Made after the four panels, so that it lies above their full-cover backdrops, which would
  // otherwise catch its presses.
  At(UiBuilder::MakeButton(root, "Back", "Voltar", UiColors::Gray(), {260, 100}, [self] { self->OnButtonBack(); }),
     -800, 470);
  root->SetActive(false);
  instance = self;
  return self;
}

void WorldCupController::OnDestroy() {
  // Clears the pointer only if it still names this object, since a later Build may already have
  // replaced it.
  if (instance == this) instance = nullptr;
}

void WorldCupController::ShowOnly(engine::Object* panel) {
  for (engine::Object* p : {panelStartWorldCup, panelOpcoes, panelWorldCupLeague, panelReward}) {
    p->SetActive(p == panel);
  }
}

void WorldCupController::Open() {
  gameObject()->SetActive(true);
  CheckCup();
}

// The order matters. Advance runs before ProcessImages, so the lights and the title show the state
// it leaves. CheckEndCup runs last because it overrides the button states set here for a cup still
// in play.
void WorldCupController::CheckCup() {
  if (Prefs::GetRound() == 0) {
    ShowOnly(panelStartWorldCup);
    return;
  }
  ShowOnly(panelWorldCupLeague);
  btnStartGame->SetActive(true);
  btnResetGame->SetActive(false);
  btnGetReward->SetActive(false);
  bracket_->Advance();
  ProcessImages();
  Logg::LogInfo(kTag, "CheckCup round=" + std::to_string(Prefs::GetRound()));
  CheckEndCup();
}

void WorldCupController::ProcessImages() {
  const auto lights = CupBracket::Lights();
  // The cap keeps a larger stored round from reading past the end of kRoundNames.
  const int round = std::min(Prefs::GetRound(), CupBracket::kOver);
  for (int t = 1; t <= CupBracket::kTeams; ++t) {
    // Lit while still in the cup: the teams of the round in play (or the winner).
    teams[static_cast<size_t>(t - 1)]->color = lights[static_cast<size_t>(t)] >= round ? clrOn : clrOff;
  }
  txtRound->text = round >= 1 ? kRoundNames[round] : "";
}

void WorldCupController::CheckEndCup() {
  // In rounds up to 4 the play button stays. After that the winner gets the prize button and
  // anyone else the one for a new cup.
  if (Prefs::GetRound() <= 4) return;
  btnStartGame->SetActive(false);
  const bool won = CupBracket::PlayerWon();
  btnGetReward->SetActive(won);
  btnResetGame->SetActive(!won);
}

void WorldCupController::OnButtonStartCup() {
  SoundController::Play(clickNormal);
  // Stores variant 1 when none was chosen yet, so the text shown and the value used for the match
  // agree.
  if (!Prefs::HasWorldcupMode()) Prefs::SetWorldcupMode(1);
  txtModalidade->text = ModalidadeText(Prefs::GetWorldcupMode());
  ShowOnly(panelOpcoes);
}

void WorldCupController::OnButtonChangeModalidade() {
  SoundController::Play(clickStrong);
  int variant = Prefs::GetWorldcupMode() + 1;
  // The choice cycles 1, 2, 3 and back to 1. Each press is stored at once, so leaving with the
  // return button keeps it.
  if (variant > 3) variant = 1;
  Prefs::SetWorldcupMode(variant);
  txtModalidade->text = ModalidadeText(variant);
}

void WorldCupController::OnButtonConfirmSettings() {
  SoundController::Play(clickNormal);
  // Begin must come before CheckCup, which would show the start panel again if the round were
  // still 0.
  CupBracket::Begin();
  // Lets the prize of the new cup be claimed.
  rewardGet = false;
  RewardClaims::StartCup();  // the server sees it start
  CheckCup();
}

void WorldCupController::OnButtonReturnSettings() {
  SoundController::Play(clickNormal);
  ShowOnly(panelStartWorldCup);
}

void WorldCupController::OnButtonStartGame() {
  SoundController::Play(clickNormal);
  // Only rounds 1 to 4 have a match; any other value leaves before a setting is touched.
  if (Prefs::GetRound() < 1 || Prefs::GetRound() > 4) return;
  Prefs::SetVenceuCopa(false);
  Prefs::SetUpdateCopa(true);
  // These static fields carry the match setup across the screen change, so they are all set before
  // the load below.
  DesafiosController::qntPlayers = 2;
  DesafiosController::melhorDe = 3;
  DesafiosController::modalidade = Prefs::HasWorldcupMode() ? Prefs::GetWorldcupMode() : 1;
  DesafiosController::campanha = 2;
  // Counted from 0 here: stored round 1 becomes 0, and round 4 becomes 3.
  DesafiosController::cupRound = Prefs::GetRound() - 1;
  DesafiosController::cupOpponentTeam = CupBracket::Opponent();
  // When loadScreen is set it replaces the direct scene load.
  if (loadScreen) loadScreen("GameScene");
  else engine::Engine::Current().scenes().LoadScene("GameScene");
}

void WorldCupController::OnButtonResetCampeonato() {
  SoundController::Play(clickNormal);
  // A cup given up or lost closes on the server too, paying nothing.
  if (Prefs::GetRound() > 0 && !CupBracket::PlayerWon()) RewardClaims::FinishCup(false);
  rewardGet = false;
  // Reset comes after the check above, which still needs the old round and result.
  CupBracket::Reset();
  CheckCup();
}

void WorldCupController::OnButtonOpenReward() {
  SoundController::Play(clickNormal);
  ShowOnly(panelReward);
}

void WorldCupController::OnButtonGetReward() {
  SoundController::Play(clickNormal);
  if (rewardGet || !CupBracket::PlayerWon()) return;
  // Set before the request goes out, so a second press while waiting does not send another claim.
  rewardGet = true;
  rewardPending = true;
  lastError.clear();
  RewardClaims::FinishCup(
      true,
      [this](bool granted) {
        // An answer from the server ends the cup and closes the screen whether or not the prize
        // was granted; only a granted one plays the win sound.
        rewardPending = false;
        if (granted) SoundController::Play(pointWin);
        CupBracket::Reset();
        OnButtonBack();
      },
      [this](const std::string& error) {
        rewardPending = false;
        lastError = error;
        MessageManager::Show("Error: " + error);
      });
}

void WorldCupController::OnButtonBack() {
  SoundController::Play(clickNormal);
  // Only hides the screen. The cup's state stays stored, and the next Open continues from it.
  gameObject()->SetActive(false);
}

}  // namespace truco
