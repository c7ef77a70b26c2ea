#pragma once
// The match controller: one per match screen. Drives one TrucoState over
// time, from the first deal to the end panel: chance deals, the seat (or
// seats) that may act are prompted through their SeatSource, each action
// comes back through Submit, is applied to the state, and its events go to
// the observer and to the presenter, which shows them (cards flying,
// notices, panels) while the controller waits. The controller keeps no
// match of its own (whatever the rules name is in state()) and touches no
// picture. Every wait is a frame task on this component.
//
// Headless and fast: in `fastMode` card movements land at once; every other
// wait and every rule stays as it is, so a fast match and a timed one with
// the same seed decide exactly the same things (animations draw from their
// own random source for that reason).
//
// Online play plugs in through the seat sources (a network seat submits what
// arrives from the table) and `onLocalAction` (what the local seat did, to
// send). IsOnline() is false here. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/match/BotLevel.h"
#include "game/match/Deck.h"
#include "game/match/EngineRandomSource.h"
#include "game/match/MatchPresenter.h"
#include "game/match/MatchContext.h"
#include "game/match/SeatSource.h"
#include "game/match/rules/Card.h"
#include "game/match/rules/TrucoState.h"
#include "game/match/search/TableMemory.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Random.h"
#include "platform/engine/core/Task.h"

namespace truco {

class PlayerBehaviour;
class MatchObserver;

class TrucoController : public engine::Component {
 public:
  // --- the match ------------------------------------------------------------
  const TrucoState& state() const { return state_; }
  // The debug overlay's forced scores edit the state directly.
  TrucoState& debugState() { return state_; }

  // --- where actions come from --------------------------------------------------
  // The one way an action reaches the match: refused (logged, false) unless
  // the controller is waiting for actions and the rules allow this one now.
  bool Submit(const TrucoAction& action);
  // Seat `seat` (1-based) takes its actions from `source` (not owned; it
  // must outlive the match); seat 0 (kChanceSeat) is the dealer, whose
  // source submits each hand's Deal. Unset: the dealer shuffles from the
  // rules' random source (or deals the next forced ordering), seat 1 is the
  // person at this device, every other seat a bot.
  void SetSeatSource(int seat, SeatSource* source);
  SeatSource& SourceOf(int seat);
  // Every action of a local seat, once applied (online sends it to the table).
  std::function<void(const TrucoAction&)> onLocalAction;
  // Set (an online table), a local seat's action is handed here instead of
  // applied: the table decides when it applies and hands it back, with the
  // draws it made, through SubmitDrawn. True: taken.
  std::function<bool(const TrucoAction&)> localDecider;
  // An action whose draws were made elsewhere (the online table's), applied
  // with those; refused like Submit.
  bool SubmitDrawn(const TrucoAction& action, RandomSource& draws);
  // The seat of the person at this device: the first whose source is local (1 offline).
  int LocalSeat() const;
  int LocalTeam() const { return TrucoState::TeamOf(LocalSeat()); }
  // A team as this device shows it: 1 its own (blue), 2 the rivals; 0 stays 0.
  int ShownTeam(int team) const { return team == 0 || LocalTeam() == 1 ? team : 3 - team; }
  // The decision point being waited for; grows with every prompt.
  long PromptId() const { return promptId_; }
  // The controller waits for `seat`'s action now (seat 0: the deal).
  bool Awaits(int seat) const;
  // The controller waits for some action (no card or notice is being shown).
  bool WaitingForActions() const { return awaiting_; }

  // --- wiring (set by the screen before the first frame) ----------------
  std::vector<PlayerBehaviour*> players;
  // Shows the match (the screen's MatchView); unset, nothing shows.
  MatchPresenter* presenter = nullptr;
  MatchPresenter& view();
  MatchObserver* observer() const { return context->observer; }
  bool fastMode = false;
  // Deck orderings to deal instead of shuffled ones, first hands first.
  std::vector<std::vector<int>> forcedOrderings;

  // The match's settings, deck and reward sink, given by the screen that
  // builds it (MatchScene); a default one plays the default settings.
  std::shared_ptr<MatchContext> context = std::make_shared<MatchContext>();
  const MatchSettings& settings() const { return context->settings; }
  using RewardBase = MatchRewardSink::Balances;

  static bool IsOnline() { return false; }

  // --- lifecycle ---------------------------------------------------------
  void Awake() override;
  void Start() override;

  // --- match flow ----------------------------------------------------------
  void StartNewGame(bool isFirst);
  // The local seat may call truco now.
  bool LocalPlayerCanTruco() const;

  // --- results ----------------------------------------------------------------
  int GetPcoBonus() const;
  // The debug overlay's forced result: the match ends won by `team` once
  // the local seat plays its next card.
  void ForceResult(int team);
  // The debug overlay's scores; a hand not yet begun turns into the
  // special hand when they call for one.
  void DebugScore(int team1, int team2);

  // --- helpers for seats and controls --------------------------------------
  int SeatCount() const { return int(players.size()); }
  PlayerBehaviour* Seat(int seatNumber) const;
  int handNumber() const { return state_.handNumber; }
  // How the bots play: the setup's level in an ordinary offline match, the
  // rule bots in the cup and online (every client computes the same play).
  BotLevel OfflineBotLevel() const;
  // What the table showed in this hand, for the bots that reason about it.
  TableMemory tableMemory;
  int gameNumber() const { return state_.jogosCount + 1; }
  int FinishedTricks() const { return state_.FinishedTricks(); }
  // The end panel shows (the state may be over a little earlier).
  bool matchOver() const { return matchOver_; }
  int matchWinner() const { return state_.matchWinner; }
  // A random source for what only looks (card turns, voices, signal delays),
  // apart from the rules' draws.
  engine::Random& animationRandom() { return context->looksRandom; }
  // The rules' draws (shuffles, covers, the bots' and the automatic player's
  // numbers) on a source of their own, so what the screen draws (layouts,
  // avatars, voices) never shifts them: the same seed plays the same match
  // whatever the art. Seeded from the context's `rulesSeed` when set, else
  // from the engine.
  engine::Random& rulesRandom() { return context->rulesRandom; }
  // Reseeds the rules' draws now: an online client adopts the seed its table's master shares.
  void SeedRules(std::uint64_t seed);
  // Events told to the observer: those of an action, or the draws a seat's
  // choice made (the bots' numbers) before it.
  void TellObserver(const TrucoEvents& events);

 private:
  engine::Task MatchStart();
  engine::Task DealHand();
  engine::Task Present(TrucoAction action, TrucoEvents events);
  engine::Task HandOver(bool clearTableFirst, float delay);
  engine::Task TurnAfterWait();
  // Prompts every seat that may act now.
  void PromptSeats();
  void EndMatch();
  // The next hand's deal: a shuffle, or the next forced ordering.
  TrucoAction ShuffledDeal();
  bool Accept(const TrucoAction& asked, RandomSource& draws, bool decided);
  class Dealer final : public SeatSource {
   public:
    void Prompt(TrucoController& controller, int, long) override { controller.Submit(controller.ShuffledDeal()); }
  };

  TrucoState state_;
  std::optional<EngineRandomSource> rulesSource_;
  std::array<SeatSource*, kMaxSeats + 1> sources_{};  // by seat number, 0 the dealer
  LocalSeatSource localSource_;
  Dealer dealer_;
  std::unique_ptr<SeatSource> botSource_;
  long promptId_ = 0;
  bool awaiting_ = false;
  bool localHanded_ = false;  // the local seat's action is with the localDecider
  bool matchOver_ = false;
  int forcedWinner_ = 0;
};

}  // namespace truco
