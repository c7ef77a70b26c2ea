/*
 * Lets a test script a whole match without touching the drawn screen. The harness builds a scene
 * on its own engine, and the Recorder attached as observer collects what the match reports while
 * frames are stepped. Bots take their moves from queues set by ScriptBots, and PlayHands feeds the
 * local seat from two more queues, using the recorded hand results to know when to stop.
 * OrderingFor makes the deck orderings passed in as `deals`, so that scripted cards really are in
 * the hands.
 */
#pragma once
// A headless match screen on the virtual clock for the match tests: builds
// the screen, steps frames, and records what the match reports.

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/match/ButtonsController.h"
#include "game/match/rules/Card.h"
#include "game/screens/match/CardSettings.h"
#include "game/match/Deck.h"
#include "game/screens/match/InterfaceController.h"
#include "game/match/MatchObserver.h"
#include "game/screens/match/MatchScene.h"
#include "game/match/PlayerBehaviour.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/MatchView.h"
#include "platform/engine/core/Clock.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Button.h"

namespace truco::testing {

// Keeps each report twice where tests need it: as a readable line in `events`, in the order it
// arrived, and as a bare value in a list of its own, such as `tricks` or `handValues`.
struct Recorder : MatchObserver {
  std::vector<std::string> events;
  std::vector<int> handWinners;
  std::vector<int> handValues;
  void OnDeal(const Deal& d) override { events.push_back("deal vira=" + d.vira); }
  void OnPlay(int, int trick, int seat, const std::string& card, bool covered) override {
    // A covered card gets a trailing "*", so a covered "AS-PAUS" is stored as "AS-PAUS*" and
    // differs from the same card played open.
    plays.push_back(card + (covered ? "*" : ""));
    events.push_back("play trick=" + std::to_string(trick) + " seat=" + std::to_string(seat) + " card=" + card +
                     (covered ? " covered" : ""));
  }
  std::vector<std::string> calls;
  std::vector<int> answerValues;
  void OnTrucoCall(int seat, int id, const std::string& call) override {
    calls.push_back(call);
    events.push_back("call seat=" + std::to_string(seat) + " id=" + std::to_string(id) + " " + call);
  }
  void OnTrucoAnswer(int seat, int answer, int id, int value) override {
    answerValues.push_back(value);
    events.push_back("answer seat=" + std::to_string(seat) + " a=" + std::to_string(answer) +
                     " id=" + std::to_string(id) + " value=" + std::to_string(value));
  }
  std::vector<int> tricks;
  std::vector<std::string> plays;
  void OnTrickEnd(int, int trick, int team, int) override {
    tricks.push_back(team);
    events.push_back("trick " + std::to_string(trick) + " team=" + std::to_string(team));
  }
  void OnHandEnd(int, int winner, int value, int p1, int p2) override {
    handWinners.push_back(winner);
    handValues.push_back(value);
    events.push_back("hand winner=" + std::to_string(winner) + " value=" + std::to_string(value) + " " +
                     std::to_string(p1) + "x" + std::to_string(p2));
  }
  void OnGameEnd(int, int winner, int, int) override { events.push_back("game winner=" + std::to_string(winner)); }
  void OnMatchEnd(int winner, int, int) override { events.push_back("match winner=" + std::to_string(winner)); }
};

struct Settings {
  int qntPlayers = 1, melhorDe = 1, modalidade = 1;
  int dificuldade = 2;  // BotLevel
};

class MatchHarness {
 public:
  // The engine is made in the initializer list because the scene is built in the body. The
  // observer and the deals go into the options before Build, so they are in place from the first
  // deal.
  explicit MatchHarness(Settings s, std::uint64_t seed = 1, bool autoPlayer = true, bool fast = true,
                        std::vector<std::vector<int>> deals = {})
      : engine_(MakeOptions(seed)) {
    MatchSceneOptions o;
    o.settings = MatchSettings{
        .qntPlayers = s.qntPlayers, .melhorDe = s.melhorDe, .modalidade = s.modalidade, .dificuldade = s.dificuldade};
    o.fastMode = fast;
    o.observer = &recorder;
    o.autoPlayer = autoPlayer;
    o.forcedOrderings = std::move(deals);
    scene = MatchScene::Build(o);
    view = MatchView::Attach(scene);
  }
  engine::Engine& engine() { return engine_; }
  TrucoController& tc() { return *scene.trucoController; }
  void Step(double seconds, double dt = 0.05) { engine_.StepFor(seconds, dt); }
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 20000, double dt = 0.1) {
    // The limit is virtual time turned into frames: 60 seconds at a dt of 0.5 give 120 steps. A
    // smaller dt means more frames for the same limit.
    return engine_.StepUntil(done, long(maxSeconds / dt), dt);
  }
  bool RunToEnd(double maxSeconds = 200000, double dt = 0.1) {
    return RunUntil([this] { return tc().matchOver(); }, maxSeconds, dt);
  }

  // Waits for the table, then gives the bots their scripts (seat index -> plays).
  void ScriptBots(const std::vector<std::deque<std::string>>& plays, const std::vector<std::deque<int>>& answers = {}) {
    // The seats do not exist right after construction, so frames run until there are players to
    // hand the scripts to.
    RunUntil([this] { return !tc().players.empty(); });
    // Index 0 is the local seat, so plays[0] goes to players[1]. Scripts beyond the last seat are
    // dropped, and seats without one keep what they had.
    for (size_t i = 0; i < plays.size() && i + 1 < tc().players.size(); ++i)
      tc().players[i + 1]->scriptedPlays = plays[i];
    for (size_t i = 0; i < answers.size() && i + 1 < tc().players.size(); ++i)
      tc().players[i + 1]->scriptedAnswers = answers[i];
  }
  bool LocalTurn() {
    return tc().Awaits(1) && tc().state().phase == TrucoPhase::Play;
  }
  // Taps the local card named `card`; false when it is not in the hand.
  bool Tap(const std::string& card) {
    for (engine::Object* o : scene.interfaceController->canvasPlayerHand->children()) {
      // Skips objects already destroyed but still listed among the children. True means the card
      // was found and clicked, not that the rules took the play.
      auto* s = o->IsDestroyed() ? nullptr : o->GetComponent<CardSettings>();
      if (s && s->card.GetCardStr() == card) {
        s->OnButtonClick();
        return true;
      }
    }
    return false;
  }
  // Plays until `hands` hands were scored; the local seat follows `local`:
  // a card to tap, "TRUCO" to press the truco button, "COBRIR" to arm
  // covering; answers to calls come from `localAnswers` (0 run, 1 accept, 2 raise).
  bool PlayHands(size_t hands, std::deque<std::string> local, std::deque<int> localAnswers = {}) {
    auto& ui = *scene.interfaceController;
    // At most 200000 passes, or 10000 virtual seconds at 0.05 each; running out returns false.
    for (long frame = 0; frame < 200000; ++frame) {
      // The hand is told as it is decided, and shown (notices, the next deal) after.
      if (recorder.handWinners.size() >= hands && hands > 0) {
        // `hands` counts from the start of the recording, not from this call: after PlayHands(1),
        // the next hand is PlayHands(2). The wait for a new hand number lets the scored hand
        // finish on screen first.
        const int hand = tc().handNumber();
        return RunUntil([&] { return tc().handNumber() != hand || tc().matchOver(); });
      }
      // A match that ends early also counts as success, so a caller that needs the exact number of
      // hands must check the recorder.
      if (hands == 0 || tc().matchOver()) return true;
      // An open call is answered before any card is tried. With no answers left the frames simply
      // go on.
      if (ui.panelTrucar->activeSelf() && !localAnswers.empty()) {
        int a = localAnswers.front();
        localAnswers.pop_front();
        (a == 0 ? ui.btnCorrerTruco : a == 1 ? ui.btnAceitarTruco : ui.btnAumentarTento)->Press();
      } else if (LocalTurn() && !local.empty()) {
        std::string next = local.front();
        local.pop_front();
        if (next == "TRUCO") ui.btnTrucar->Press();
        else if (next == "COBRIR") ui.btnCobrir->Press();
        else if (!Tap(next)) return false;
        // No frame is stepped here, so "COBRIR" and the card after it go in at the same moment if
        // it is still the local turn.
        continue;
      }
      engine_.Step(0.05);
    }
    return false;
  }

  // A deck ordering whose deal gives `vira` as the turned card and hands[i]
  // (three cards, in pass order) to seat index i.
  static std::vector<int> OrderingFor(int modalidade, const std::string& vira,
                                      const std::vector<std::vector<std::string>>& hands) {
    std::vector<Card> natural = Deck::BuildNaturalOrder(modalidade);
    const size_t seats = hands.size();
    // Cards go out one per seat in each round, after the vira at 0. With 4 seats, the second card
    // of seat index 2 lands at 1 + 1 * 4 + 2 = 7. Each hand must hold three cards.
    std::vector<std::string> top(1 + 3 * seats);
    top[0] = vira;
    for (size_t p = 0; p < seats; ++p)
      for (size_t r = 0; r < 3; ++r) top[1 + r * seats + p] = hands[p][r];
    std::vector<std::string> current;
    for (const Card& c : natural) current.push_back(c.GetCardStr());
    std::vector<int> ordering(current.size());
    for (size_t i = 0; i < current.size(); ++i) {
      size_t j = i;
      // Each entry is the index to swap with position i, not a card number. The search uses
      // `current`, which earlier swaps have changed, and starts at i so that placed cards stay
      // put. Past the scripted cards j stays i, which swaps nothing.
      if (i < top.size()) j = size_t(std::find(current.begin() + i, current.end(), top[i]) - current.begin());
      if (j >= current.size()) return {};  // the card is not in this deck, or twice in the script
      ordering[i] = int(j);
      std::swap(current[i], current[j]);
    }
    return ordering;
  }

  Recorder recorder;
  MatchScene scene;
  MatchView* view = nullptr;

 private:
  static engine::EngineOptions MakeOptions(std::uint64_t seed) {
    engine::EngineOptions o;
    o.seed = seed;
    return o;
  }
  // Declared last, so it is destroyed first, while the recorder that the match reports to still
  // exists.
  engine::Engine engine_;
};

}  // namespace truco::testing
