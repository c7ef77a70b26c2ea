/*
 * Drives an offline match by pressing on-screen buttons and stepping the engine, then reads the
 * outcome from the end panel, the match state and the stored balances. Play checks its options,
 * waits for the menu and the sign-in, presses the setup choices through Click, then waits for the
 * match screen and its end. The stages must keep this order, each wait has a time limit, and the
 * first failure ends the run with its reason in the result.
 */
#include "game/screens/AutoplayRun.h"

#include <algorithm>
#include <functional>

#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchView.h"
#include "game/match/TrucoController.h"
#include "game/match/rules/MatchConfig.h"
#include "game/screens/GameScreens.h"
#include "game/screens/login/LoginManager.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace {

constexpr const char* kPanel = "MenuCanvas/PanelOffline/";

bool Shown(const engine::Object* o) { return o && !o->IsDestroyed() && o->activeInHierarchy(); }

}  // namespace

std::string AutoplayResult::Line() const {
  return std::string("result=") + (won ? "win" : "lose") + " games=" + std::to_string(gamesWon) + "-" +
         std::to_string(gamesLost) + " coins_before=" + std::to_string(coinsBefore) +
         " coins_after=" + std::to_string(coinsAfter) + " experience_before=" + std::to_string(experienceBefore) +
         " experience_after=" + std::to_string(experienceAfter);
}

std::string AutoplayRun::Validate(const AutoplayOptions& o) {
  if (!MatchConfig::ValidQntPlayers(o.players)) return "--players must be 1, 2 or 3";
  if (!MatchConfig::ValidModalidade(o.variant)) return "--variant must be 1, 2 or 3";
  if (!MatchConfig::ValidMelhorDe(o.bestOf)) return "--best-of must be 1, 3 or 5";
  // Written as negated comparisons so that NaN is refused along with zero and negative values;
  // Play divides by frameSeconds.
  if (!(o.frameSeconds > 0) || !(o.maxSeconds > 0)) return "frame and time limits must be positive";
  return {};
}

engine::Object* AutoplayRun::FindPath(const std::string& path) {
  return engine::FindByPath(path);
}

// Presses through the event system and succeeds only if the target or something below it took the
// press, so a button covered by another object counts as a failure.
bool AutoplayRun::Click(const std::string& path, std::string& error) {
  engine::Object* target = FindPath(path);
  if (!Shown(target)) {
    error = "not on screen: " + path;
    return false;
  }
  engine::Object* took = engine::EventSystem::instance()->ClickObject(target);
  // The object that took the press may be a child of the button, such as its label, so the search
  // climbs through the parents.
  for (engine::Object* o = took; o; o = o->parent())
    if (o == target) return true;
  error = "the press on " + path + " was taken by " + (took ? took->name() : std::string("nothing"));
  return false;
}

// Every early return leaves finished false and error set; callers can tell a lost match from a
// failed run by that.
AutoplayResult AutoplayRun::Play(engine::Engine& engine, GameScreens& screens, const AutoplayOptions& options) {
  AutoplayResult r;
  r.error = Validate(options);
  if (!r.error.empty()) return r;
  const double dt = options.frameSeconds;
  auto stepUntil = [&](const std::function<bool()>& done, double seconds) {
    // Turns seconds into a frame limit, rounded down plus one: 30 seconds at 0.5 a frame gives 61.
    return engine.StepUntil(done, long(seconds / dt) + 1, dt);
  };
  auto activeIs = [&](const char* name) {
    auto* s = engine.scenes().GetActiveScene();
    return s && s->name() == name;
  };

  // Must be set before the match screen is built, because the options are read at that moment.
  screens.matchOptions.autoPlayer = true;
  // A run that signed in first is on the menu already.
  const bool onMenu = activeIs("GameMenu") && engine::FindObjectOfType<OfflineGameController>();
  if (!onMenu && !engine.scenes().LoadScene(0)) {
    r.error = "the menu did not open";
    return r;
  }
  if (!stepUntil([&] { return activeIs("GameMenu") && engine::FindObjectOfType<OfflineGameController>(); }, 30)) {
    r.error = "the menu did not open";
    return r;
  }
  engine.Step(dt);  // the panel's first frame: Start and layout
  // The login layer signs in by itself (or was signed in before the run)
  // and fades; a first screen waiting for a choice is not the run's to make.
  if (!stepUntil([] { return !LoginManager::IsShowing() || LoginManager::signInFinished; }, 120) ||
      LoginManager::IsShowing() && !LoginManager::signInFinished) {
    r.error = "the sign-in screen waits for a choice (pass --login)";
    return r;
  }
  // Sampled after the sign-in and before the first press, as the baseline for the values read at
  // the end.
  r.coinsBefore = Prefs::GetCreditos();
  r.experienceBefore = Prefs::GetExperience();

  // The panel numbers its options by position, so best of 1, 3 and 5 become Option1, Option2 and
  // Option3. Validate has already refused other values.
  const int bestOfOption = options.bestOf == 1 ? 1 : options.bestOf == 3 ? 2 : 3;
  const std::string presses[] = {
      std::string(kPanel) + "Players/Option" + std::to_string(options.players),
      std::string(kPanel) + "Rounds/Option" + std::to_string(bestOfOption),
      std::string(kPanel) + "Modalidade/Option" + std::to_string(options.variant),
      std::string(kPanel) + "StartGame",
  };
  for (const std::string& path : presses) {
    if (!Click(path, r.error)) return r;
    // One frame between presses lets the screen react before the next button is looked up.
    engine.Step(dt);
  }
  if (!stepUntil([&] { return activeIs("GameScene"); }, 30)) {
    r.error = "the match screen did not open";
    return r;
  }

  TrucoController* controller = engine::FindObjectOfType<TrucoController>(true);
  MatchView* view = engine::FindObjectOfType<MatchView>(true);
  InterfaceController* ui = view ? view->scene.interfaceController : nullptr;
  if (!controller || !ui || !ui->panelEndGame) {
    r.error = "the match screen has no controller";
    return r;
  }
  engine::Ref<TrucoController> ref(controller);
  // The wait also ends when the controller is destroyed, so ref is tested again afterwards: a
  // match screen that went away is reported as an error, not read as a result.
  if (!stepUntil([&] { return !ref || Shown(ui->panelEndGame); }, options.maxSeconds) || !ref) {
    r.error = "the match did not end in time";
    return r;
  }
  // Let the end panel settle before it is read or drawn.
  engine.StepFor(1.0, dt);

  r.finished = true;
  r.won = Shown(ui->txtEndGameWin->gameObject());
  const TrucoState& s = controller->state();
  // Only the first jogosCount entries are counted, 1 as won and 2 as lost: 1, 2, 1 gives 2-1.
  // Other values count for neither side.
  r.gamesWon = int(std::count(s.vencedoresJogos.begin(), s.vencedoresJogos.begin() + s.jogosCount, 1));
  r.gamesLost = int(std::count(s.vencedoresJogos.begin(), s.vencedoresJogos.begin() + s.jogosCount, 2));
  r.coinsAfter = Prefs::GetCreditos();
  r.experienceAfter = Prefs::GetExperience();
  return r;
}

}  // namespace truco
