// Two matches in one process run with their own settings and deck: nothing
// class-wide carries one match's state into the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/match/Deck.h"
#include "game/match/DesafiosController.h"
#include "game/match/MatchContext.h"
#include "game/match/MatchObserver.h"
#include "game/screens/match/MatchScene.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/MatchView.h"
#include "platform/engine/core/Engine.h"

namespace truco {
namespace {

// Every deal a match made, what was played and called, and how it ended.
struct DealLog : MatchObserver {
  // Kept whole for the checks on single cards; events holds the same deals as text, so two matches
  // can be compared with one vector equality.
  std::vector<Deal> deals;
  std::vector<std::string> events;
  // Both stay -1 until OnMatchEnd arrives, so a match that did not end cannot pass the check on
  // games won.
  int team1Games = -1, team2Games = -1;
  void OnDeal(const Deal& d) override {
    deals.push_back(d);
    std::string line = "deal " + d.vira;
    for (const auto& hand : d.cards) line += " " + hand[0] + "|" + hand[1] + "|" + hand[2];
    events.push_back(line);
  }
  void OnPlay(int hand, int trick, int seat, const std::string& card, bool covered) override {
    events.push_back("play " + std::to_string(hand) + "." + std::to_string(trick) + " " + std::to_string(seat) + " " +
                     card + (covered ? "*" : ""));
  }
  void OnTrucoCall(int seat, int id, const std::string&) override {
    events.push_back("call " + std::to_string(seat) + " " + std::to_string(id));
  }
  void OnTrucoAnswer(int seat, int answer, int id, int) override {
    events.push_back("answer " + std::to_string(seat) + " " + std::to_string(answer) + " " + std::to_string(id));
  }
  void OnHandEnd(int hand, int winner, int value, int a, int b) override {
    events.push_back("hand " + std::to_string(hand) + " " + std::to_string(winner) + " " + std::to_string(value) +
                     " " + std::to_string(a) + "x" + std::to_string(b));
  }
  void OnMatchEnd(int, int a, int b) override { team1Games = a, team2Games = b; }
};

// One match with its own settings, seed and log. Build hands the scene a pointer to log, so a
// Table has to stay where it is afterwards and must not be copied or moved.
struct Table {
  MatchSettings settings;
  std::uint64_t rulesSeed = 0;
  DealLog log;
  MatchScene scene;

  void Build() {
    MatchSceneOptions o;
    o.fastMode = true;
    o.autoPlayer = true;
    o.observer = &log;
    o.settings = settings;
    o.rulesSeed = rulesSeed;
    scene = MatchScene::Build(o);
    MatchView::Attach(scene);
  }
  bool over() const { return scene.trucoController->matchOver(); }
};

constexpr std::uint64_t kEngineSeed = 11;

engine::EngineOptions EngineOptions() {
  engine::EngineOptions eo;
  eo.seed = kEngineSeed;
  return eo;
}

// The same table played alone in an engine of its own.
std::vector<std::string> AloneEvents(const Table& like, std::uint64_t engineSeed = kEngineSeed) {
  engine::EngineOptions eo;
  eo.seed = engineSeed;
  engine::Engine engine(std::move(eo));
  Table t;
  t.settings = like.settings;
  t.rulesSeed = like.rulesSeed;
  t.Build();
  // Gives up after 4'000'000 steps of 0.05 seconds. On a timeout the expectation fails, but the
  // events so far are still returned.
  EXPECT_TRUE(engine.StepUntil([&] { return t.over(); }, 4'000'000, 0.05));
  return t.log.events;
}

// Checks a finished match against its own settings: a card of another variant, a repeated card or
// the wrong number of hands fails. It returns void because the ASSERT macros leave the function
// early.
void ExpectDealsOf(const Table& t) {
  std::set<std::string> deck;
  for (const Card& c : Deck::BuildNaturalOrder(t.settings.modalidade)) deck.insert(c.GetCardStr());
  SCOPED_TRACE("modalidade=" + std::to_string(t.settings.modalidade));
  ASSERT_FALSE(t.log.deals.empty());
  for (const auto& d : t.log.deals) {
    ASSERT_EQ(int(d.cards.size()), 2 * t.settings.qntPlayers);
    // Starting with the vira makes a hand card equal to the turned one count as dealt twice.
    std::set<std::string> seen{d.vira};
    EXPECT_TRUE(deck.count(d.vira)) << d.vira;
    for (const auto& hand : d.cards)
      for (const std::string& card : hand) {
        EXPECT_TRUE(deck.count(card)) << card << " is not in this match's deck";
        EXPECT_TRUE(seen.insert(card).second) << card << " dealt twice in hand " << d.hand;
      }
  }
  const int best = std::max(t.log.team1Games, t.log.team2Games);
  // Games needed to win: 1 in a best of 1, 2 in a best of 3.
  EXPECT_EQ(best, t.settings.melhorDe / 2 + 1);
}

TEST(MatchContext, TwoMatchesAtOnceKeepTheirOwnSettingsAndDeck) {
  // The menu's façade says something else again: neither match may read it.
  DesafiosController::qntPlayers = 2;
  // The façade's 2, 5 and 1 differ from both tables in each setting, so a value read from there
  // would show in the seat count, the deck or the games won.
  DesafiosController::melhorDe = 5;
  DesafiosController::modalidade = 1;
  Table tables[2];
  {
    // This engine lives for the inner block. The tables outlive it, and their logs are compared
    // after it is gone, when AloneEvents makes engines of its own.
    engine::Engine engine(EngineOptions());
    tables[0].settings = {.qntPlayers = 1, .melhorDe = 1, .modalidade = 3};
    tables[0].rulesSeed = 3;
    // Six seats on the 24-card deck use 19 cards in a hand: 6 times 3 and the vira.
    tables[1].settings = {.qntPlayers = 3, .melhorDe = 3, .modalidade = 2};
    tables[1].rulesSeed = 4;
    for (Table& t : tables) t.Build();
    ASSERT_NE(tables[0].scene.context, tables[1].scene.context);
    ASSERT_TRUE(engine.StepUntil([&] { return tables[0].over() && tables[1].over(); }, 4'000'000, 0.05));
    for (const Table& t : tables) {
      EXPECT_EQ(t.scene.trucoController->SeatCount(), 2 * t.settings.qntPlayers);
      ExpectDealsOf(t);
    }
  }
  // Side by side, each match plays exactly as it does alone.
  for (const Table& t : tables) EXPECT_EQ(t.log.events, AloneEvents(t));
  // The façade's values are static and would otherwise stay at this test's 2 and 5 for whatever
  // runs next in the process.
  DesafiosController::qntPlayers = 3;
  DesafiosController::melhorDe = 3;
}

// What an online client relies on: the rules' seed from outside plays the
// same match whatever the client's own engine draws, and a seed adopted after
// the scene is built plays as one given from the start.
TEST(MatchContext, ARulesSeedFromOutsidePlaysTheSameMatch) {
  Table given;
  given.settings = {.qntPlayers = 2, .melhorDe = 1, .modalidade = 1};
  given.rulesSeed = 77;
  const std::vector<std::string> events = AloneEvents(given);
  ASSERT_FALSE(events.empty());
  // Engine seed 12345 against the default 11: equal events mean that nothing recorded here depends
  // on the engine's own draws.
  EXPECT_EQ(events, AloneEvents(given, 12345));

  engine::Engine engine(EngineOptions());
  MatchSceneOptions o;
  o.fastMode = true;
  o.autoPlayer = true;
  DealLog log;
  o.observer = &log;
  o.settings = given.settings;
  MatchScene scene = MatchScene::Build(o);
  MatchView::Attach(scene);
  EXPECT_TRUE(scene.context->rulesSeed.has_value()) << "a drawn seed is kept for a master to share";
  // Done before the first frame is stepped, so that the recorded events can match from the first
  // deal on.
  scene.trucoController->SeedRules(given.rulesSeed);
  ASSERT_TRUE(engine.StepUntil([&] { return scene.trucoController->matchOver(); }, 4'000'000, 0.05));
  EXPECT_EQ(log.events, events);
}

TEST(MatchContext, WithoutSettingsAMatchTakesTheMenusOnce) {
  DesafiosController::qntPlayers = 2;
  DesafiosController::melhorDe = 1;
  DesafiosController::modalidade = 3;
  engine::Engine engine(engine::EngineOptions{});
  MatchScene scene = MatchScene::Build({});
  // Changed after Build on purpose: the match has to keep the 2, 1 and 3 it took, both in its
  // settings and in its deck.
  DesafiosController::qntPlayers = 3;
  DesafiosController::melhorDe = 3;
  DesafiosController::modalidade = 1;
  const MatchSettings& s = scene.trucoController->settings();
  EXPECT_EQ(s.qntPlayers, 2);
  EXPECT_EQ(s.melhorDe, 1);
  EXPECT_EQ(s.modalidade, 3);
  EXPECT_EQ(scene.context->deck.gameMode, 3);
}

}  // namespace
}  // namespace truco
