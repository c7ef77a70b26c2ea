/*
 * Builds a hidden dialog whose choices live in Prefs rather than in the panel: pressing a chip
 * writes the preference, and Refresh then reads everything back to tint the chips and word the
 * stake. Confirming reads the same preferences again, packs them into a MatchConfig and hands it
 * to onConfirm, leaving the panel open so that the callback decides when to close it. The quick
 * flag set by Open overrides players and best-of in both readings, so Refresh and OnButtonConfirm
 * must change together.
 */
#include "game/screens/online/CreateTablePanel.h"

#include "game/audio/SoundController.h"
#include "game/match/rules/MatchConfig.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/online/OnlineLobby.h"
#include "game/screens/online/OnlineWidgets.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {

// A value out of range becomes the fallback, not the nearest bound: Clamp(7, 1, 3, 2) gives 2, not
// 3.
int Clamp(int v, int lo, int hi, int fallback) { return v < lo || v > hi ? fallback : v; }

}  // namespace

CreateTablePanel* CreateTablePanel::Build(engine::Object* parent) {
  engine::Object* back = UiBuilder::Backdrop(parent, "CreateTable");
  auto* p = back->AddComponent<CreateTablePanel>();
  engine::Object* box = UiBuilder::Panel(back, "Box", {1200, 860})->gameObject();
  p->title = UiBuilder::Label(box, "Title", "Criar mesa", 54, {1000, 80}, UiColors::Gold(), true);
  p->title->gameObject()->rectTransform().anchoredPosition = {0, 350};
  const engine::Vec2 chip{300, 84};
  // Chip indexes start at 0 and the stored values at 1, so the third chip (i = 2) stores 3 seats
  // per team.
  p->imgPlayers = OnlineWidgets::ChipRow(box, "Players", "Jogadores", {0, 220}, 1000, chip, {"1 x 1", "2 x 2", "3 x 3"},
                                         [p](int i) { p->OnButtonPlayers(i + 1); });
  p->imgModalidade = OnlineWidgets::ChipRow(box, "Modalidade", "Modalidade", {0, 70}, 1000, chip,
                                            {"Paulista", "Paulista limpo", "Mineiro"},
                                            [p](int i) { p->OnButtonModalidade(i + 1); });
  // 2 * i + 1 turns indexes 0, 1, 2 into best of 1, 3, 5; Refresh uses the same formula to find
  // the chip to light.
  p->imgRodadas = OnlineWidgets::ChipRow(box, "Rodadas", "Melhor de", {0, -80}, 1000, chip, {"1", "3", "5"},
                                         [p](int i) { p->OnButtonRodadas(2 * i + 1); });
  // Looked up by the names passed to ChipRow above, so a rename there must be repeated here or
  // Open can no longer hide these rows.
  p->playersRow = box->Find("Players");
  p->rodadasRow = box->Find("Rodadas");
  p->costText = UiBuilder::Label(box, "Stake", "", 36, {1000, 110}, UiColors::Cream());
  p->costText->gameObject()->rectTransform().anchoredPosition = {0, -210};
  engine::Button* close = UiBuilder::MakeButton(box, "Close", "Fechar", UiColors::Gray(), {320, 100},
                                                [p] { p->OnButtonClose(); });
  close->gameObject()->rectTransform().anchoredPosition = {-220, -345};
  engine::Button* confirm = UiBuilder::MakeButton(box, "Confirm", "Criar mesa", UiColors::Green(), {380, 100},
                                                  [p] { p->OnButtonConfirm(); });
  confirm->gameObject()->rectTransform().anchoredPosition = {220, -345};
  back->SetActive(false);
  return p;
}

// quick_ must be set before Refresh, which reads it to choose between the fixed 2 x 2, best-of-1
// values and the stored ones.
void CreateTablePanel::Open(bool quick) {
  quick_ = quick;
  if (title) title->text = quick ? "Jogo rápido" : "Criar mesa";
  if (playersRow) playersRow->SetActive(!quick);
  if (rodadasRow) rodadasRow->SetActive(!quick);
  gameObject()->SetActive(true);
  Refresh();
}

void CreateTablePanel::Close() { gameObject()->SetActive(false); }

bool CreateTablePanel::IsOpen() const { return gameObject()->activeSelf(); }

void CreateTablePanel::Refresh() {
  const int players = quick_ ? 2 : Clamp(Prefs::GetQtnPlayers(), 1, 3, 2);
  const int variant = Clamp(Prefs::GetModalidade(), 1, 3, 1);
  const int bestOf = quick_ ? 1 : Prefs::GetMelhorDe();
  for (int i = 0; i < 3; ++i) {
    const auto tint = [](bool on) { return on ? OnlineLobby::colorSelected() : OnlineLobby::colorUnselected(); };
    if (imgPlayers[size_t(i)]) imgPlayers[size_t(i)]->color = tint(players == i + 1);
    if (imgModalidade[size_t(i)]) imgModalidade[size_t(i)]->color = tint(variant == i + 1);
    if (imgRodadas[size_t(i)]) imgRodadas[size_t(i)]->color = tint(bestOf == 2 * i + 1);
  }
  if (costText) {
    // A best-of that ValidMelhorDe rejects is priced as one game, as OnButtonConfirm would send
    // it. Best of 3 reads 300 coins.
    const int stake = (MatchConfig::ValidMelhorDe(bestOf) ? bestOf : 1) * 100;
    std::string line = "Aposta: " + std::to_string(stake) + " moedas por jogador";
    if (quick_) line = "Nenhuma mesa livre agora: crie uma de 2 x 2, melhor de 1.\n" + line;
    costText->text = line;
  }
}

void CreateTablePanel::OnButtonPlayers(int n) {
  SoundController::Play(GameSounds::clickNormal);
  Prefs::SetQtnPlayers(n);
  Refresh();
}

void CreateTablePanel::OnButtonModalidade(int m) {
  SoundController::Play(GameSounds::clickNormal);
  Prefs::SetModalidade(m);
  Refresh();
}

void CreateTablePanel::OnButtonRodadas(int b) {
  SoundController::Play(GameSounds::clickNormal);
  Prefs::SetMelhorDe(b);
  Refresh();
}

void CreateTablePanel::OnButtonConfirm() {
  SoundController::Play(GameSounds::clickNormal);
  MatchConfig config;
  // Uses the same fallbacks as Refresh, so the config carries the stake that was on display.
  config.qntPlayers = quick_ ? 2 : Clamp(Prefs::GetQtnPlayers(), 1, 3, 2);
  config.modalidade = Clamp(Prefs::GetModalidade(), 1, 3, 1);
  config.melhorDe = quick_ ? 1 : Prefs::GetMelhorDe();
  if (!MatchConfig::ValidMelhorDe(config.melhorDe)) config.melhorDe = 1;
  if (onConfirm) onConfirm(config);
}

void CreateTablePanel::OnButtonClose() {
  SoundController::Play(GameSounds::clickNormal);
  Close();
}

}  // namespace truco
