/*
 * Builds and runs a panel that forces match results, sets scores and prints live state counters.
 * Build makes the objects, then Start launches a task that keeps them hidden until a controller
 * with players exists and its context says whether to show them. The button handlers act through
 * Controller, which finds and remembers the match controller, and end in Refresh so the score on
 * screen follows.
 */
#include "game/screens/match/TrucoDebug.h"

#include "game/screens/match/CardSettings.h"
#include "game/match/DesafiosController.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/TrucoController.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {

engine::Button* MakeButton(engine::Object* parent, const std::string& name, const std::string& label) {
  engine::Object* o = engine::Object::Create(name, parent);
  o->AddComponent<engine::Image>();
  auto* button = o->AddComponent<engine::Button>();
  engine::Object* text = engine::Object::Create("Text", o);
  text->rectTransform().Stretch();
  text->AddComponent<engine::Text>()->text = label;
  return button;
}

}  // namespace

// Depends on its own define, not on NDEBUG, so a build with NDEBUG alone counts as neither release
// nor debug.
bool TrucoDebug::releaseBuild() {
#ifdef TRUCO_RELEASE_BUILD
  return true;
#else
  return false;
#endif
}

bool TrucoDebug::debugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

// Release overrides the rest: a request in a release build gives false, while a debug build that
// is not a release needs no request.
bool TrucoDebug::Allowed(bool requested, bool debug, bool release) { return !release && (requested || debug); }

TrucoDebug* TrucoDebug::Build(engine::Object* parent) {
  engine::Object* root = engine::Object::Create("TrucoDebug", parent);
  auto* debug = root->AddComponent<TrucoDebug>();
  debug->debugText = engine::Object::Create("debugText", root)->AddComponent<engine::Text>();
  debug->debugText->translate = false;  // the controller's fields, by their names
  debug->autoWin = MakeButton(root, "autoWin", "Vitória");
  debug->autoLose = MakeButton(root, "autoLose", "Derrota");
  debug->autoOnzeSelf = MakeButton(root, "autoOnzeSelf", "Nós 10");
  debug->autoOnzeOpponent = MakeButton(root, "autoOnzeOpponent", "Eles 10");
  debug->win = MakeButton(root, "win", "Nós +1");
  debug->lose = MakeButton(root, "lose", "Eles +1");
  return debug;
}

void TrucoDebug::Start() { StartTask(WaitForTable()); }

engine::Task TrucoDebug::WaitForTable() {
  SetShown(false);
  // Each check goes through Controller, so the search repeats until a controller turns up. The
  // match view adds the players as it makes the seats.
  co_await engine::WaitUntil([this] {
    TrucoController* tc = Controller();
    return tc && !tc->players.empty();
  });
  const bool shown = Controller()->context->debugTools;
  SetShown(shown);
  // A hidden panel gets no listeners at all.
  if (!shown) co_return;
  autoWin->AddListener([this] { OnButtonAutoWin(); });
  autoLose->AddListener([this] { OnButtonAutoLose(); });
  autoOnzeSelf->AddListener([this] { OnButtonAutoOnzeSelf(); });
  autoOnzeOpponent->AddListener([this] { OnButtonAutoOnzeOponnent(); });
}

// Switches the children and leaves the root active, as the waiting task belongs to the root's
// component. The casts give texts and buttons one common type for the list.
void TrucoDebug::SetShown(bool shown) {
  for (engine::Component* c : {static_cast<engine::Component*>(debugText), static_cast<engine::Component*>(autoWin),
                               static_cast<engine::Component*>(autoLose), static_cast<engine::Component*>(autoOnzeSelf),
                               static_cast<engine::Component*>(autoOnzeOpponent), static_cast<engine::Component*>(win),
                               static_cast<engine::Component*>(lose)})
    if (c) c->gameObject()->SetActive(shown);
}

// A failed search leaves the pointer null, so the next call tries again.
TrucoController* TrucoDebug::Controller() {
  if (!trucoController) trucoController = engine::FindObjectOfType<TrucoController>();
  return trucoController;
}

// Being const, it reads the remembered pointer and never searches; the text is empty until a
// controller has been found.
std::string TrucoDebug::CountersText() const {
  if (!trucoController) return {};
  const TrucoState& s = trucoController->state();
  return " jogadorComecou=" + std::to_string(s.jogadorComecou) + "\n rodada=" + std::to_string(s.rodada) +
         "\n trucoId=" + std::to_string(s.trucoId) + "\n timeVencedor=" + std::to_string(s.timeVencedor);
}

// The counters are rebuilt each update, but only while the text is switched on.
void TrucoDebug::Update() {
  if (debugText && debugText->gameObject()->activeSelf()) debugText->text = CountersText();
}

void TrucoDebug::Refresh() {
  if (trucoController) trucoController->view().ShowScore();
}

void TrucoDebug::OnButtonAutoWin() {
  if (TrucoController* tc = Controller()) tc->ForceResult(1);
  Refresh();
}

void TrucoDebug::OnButtonAutoLose() {
  if (TrucoController* tc = Controller()) tc->ForceResult(2);
  Refresh();
}

// DebugScore takes both scores, so the other side's is read and passed back: 7 to 4 becomes 10 to
// 4.
void TrucoDebug::OnButtonAutoOnzeSelf() {
  if (TrucoController* tc = Controller()) tc->DebugScore(10, tc->state().time02Point);
  Refresh();
}

void TrucoDebug::OnButtonAutoOnzeOponnent() {
  if (TrucoController* tc = Controller()) tc->DebugScore(tc->state().time01Point, 10);
  Refresh();
}

// Raises one side by a point, 7 to 4 becoming 8 to 4, with no upper limit applied here.
void TrucoDebug::OnButtonWinRodada() {
  if (TrucoController* tc = Controller()) tc->DebugScore(tc->state().time01Point + 1, tc->state().time02Point);
  Refresh();
}

void TrucoDebug::OnButtonLoseRodada() {
  if (TrucoController* tc = Controller()) tc->DebugScore(tc->state().time01Point, tc->state().time02Point + 1);
  Refresh();
}

}  // namespace truco
