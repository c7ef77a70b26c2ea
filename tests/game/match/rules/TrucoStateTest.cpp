/*
 * Drives TrucoState through deals, plays, calls and answers, and checks both the events that Apply
 * returns and the state it leaves. Random playouts test rules that must hold whatever is played,
 * while scripted hands test single situations. For a script, OrderingFor turns chosen cards into a
 * deck ordering, MakeDeal wraps it as an action, PlayFace finds a card in a seat's hand, Do
 * applies an action that must be accepted, and Find picks an event from the result. Seats count
 * from 1, odd ones in team 1 and even ones in team 2, but arrays such as seats count from 0.
 */
#include "game/match/rules/TrucoState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/match/EngineRandomSource.h"
#include "game/match/rules/MatchRules.h"
#include "game/match/rules/OfflineTable.h"
#include "platform/engine/core/Random.h"

namespace truco {
namespace {

// A source that always draws the same number, for scripted hands.
class FixedSource final : public RandomSource {
 public:
  explicit FixedSource(int value) : value_(value) {}
  // Clamping keeps the draw inside the asked range: a source fixed at 3 answers Range(0, 2) with
  // 1.
  int Range(int min, int maxExclusive) override { return std::clamp(value_, min, maxExclusive - 1); }

 private:
  int value_;
};

// Leaves humanSeats at its default, seat 1 alone; tests that need other people at the table set
// the mask afterwards.
MatchConfig Config(int modalidade, int qntPlayers, int melhorDe) {
  MatchConfig c;
  c.modalidade = modalidade;
  c.qntPlayers = qntPlayers;
  c.melhorDe = melhorDe;
  return c;
}

// The ordering that deals `vira` and then `hands` (seat by seat, in dealt
// order); the rest of the deck in any order.
DeckOrdering OrderingFor(int modalidade, const std::string& vira, const std::vector<std::vector<std::string>>& hands) {
  // The wanted top of the deck: the vira, then one card per seat in each of three passes. Two
  // hands give seven entries, and a hand needs at least three faces that Card::FromString can
  // parse.
  std::vector<Card> target;
  target.push_back(*Card::FromString(vira));
  for (int pass = 0; pass < 3; ++pass)
    for (const auto& hand : hands) target.push_back(*Card::FromString(hand[pass]));
  // An ordering that maps each position to itself yields the deck in its unshuffled order, which
  // is the starting point for the search below.
  DeckOrdering identity;
  identity.size = std::uint8_t(MatchConfig::DeckSize(modalidade));
  for (int i = 0; i < identity.size; ++i) identity.order[i] = std::uint8_t(i);
  std::array<Card, kMaxDeckSize> deck;
  EXPECT_TRUE(TrucoState::OrderedDeck(modalidade, identity, deck));
  DeckOrdering o = identity;
  // An ordering is a list of swaps, not of final places: order[i] is the position that changes
  // places with i at step i. To bring the card at position 5 to the front, order[0] is 5 and the
  // card from position 0 moves to 5, so the same swap must be done here before the next search.
  for (int i = 0; i < identity.size; ++i) {
    int j = i;
    // The search starts at i because earlier positions are already settled. It has no end check,
    // so each target must be in this variant's deck and be listed once. Past the targets j stays i
    // and the card keeps its place.
    if (i < int(target.size()))
      while (!deck[j].SameFace(target[i])) ++j;
    o.order[i] = std::uint8_t(j);
    std::swap(deck[i], deck[j]);
  }
  return o;
}

TrucoAction PlayFace(const TrucoState& s, int seat, const std::string& face, bool covered = false) {
  const Card wanted = *Card::FromString(face);
  const TrucoSeat& hand = s.seats[seat - 1];
  // Only the first cardCount entries are looked at. A missing face records a failure but does not
  // stop the test: the caller gets a default action.
  for (int i = 0; i < hand.cardCount; ++i)
    if (hand.pCards[i].SameFace(wanted)) return TrucoAction::Make(TrucoAction::PlayCard, seat, hand.pCards[i].idCard, covered);
  ADD_FAILURE() << face << " not in seat " << seat << "'s hand";
  return {};
}

// Applies and expects the rules to accept.
TrucoEvents Do(TrucoState& s, const TrucoAction& a, RandomSource& r) {
  // A refusal is reported without ending the test, so later steps still run on whatever state
  // Apply left. Use Apply directly where a refusal is expected.
  TrucoEvents e = s.Apply(a, r);
  EXPECT_TRUE(e.ok()) << e.error << " kind=" << int(a.kind) << " seat=" << int(a.seat);
  return e;
}

// Returns the first event of the kind, or null. The pointer leads into the caller's events, so
// they must be kept in a variable for as long as it is used.
const TrucoEvent* Find(const TrucoEvents& events, TrucoEvent::Kind kind) {
  for (const TrucoEvent& e : events)
    if (e.kind == kind) return &e;
  return nullptr;
}

// --- invariants over random playouts ---------------------------------------------

TEST(TrucoStateInvariants, RandomPlayoutsOverEveryVariantTableAndBestOf) {
  for (int modalidade : {1, 2, 3})
    for (int players : {1, 2, 3})
      for (int bestOf : {1, 3, 5})
        for (std::uint64_t seed : {1u, 2u, 3u}) {
          SCOPED_TRACE(::testing::Message() << "variant=" << modalidade << " players=" << players
                                            << " best-of=" << bestOf << " seed=" << seed);
          // Gives each combination its own seed: seed 2, variant 1, three players a side and best
          // of 5 make 2135. The same generator feeds the shuffles and the choice of actions, so a
          // failing combination can be replayed from its trace.
          engine::Random generator(seed * 1000 + modalidade * 100 + players * 10 + bestOf);
          EngineRandomSource random(generator);
          MatchConfig config = Config(modalidade, players, bestOf);
          // The third seed seats people at 1 and 2, as an online table can.
          if (seed == 3) config.humanSeats = (1u << 1) | (1u << 2);
          TrucoState s(config);
          int gamesSeen = 0;
          // The step limit turns a match that never ends into a failure of the IsOver check after
          // the loop instead of a hang.
          for (int step = 0; step < 20000 && !s.IsOver(); ++step) {
            const int seat = s.CurrentSeat();
            TrucoAction action;
            // The chance seat stands for the deal, so the loop supplies a shuffled ordering there
            // rather than asking for legal actions.
            if (seat == kChanceSeat) {
              action = TrucoAction::MakeDeal(OfflineTable::Shuffle(s.config.DeckSize(), random));
            } else {
              const TrucoActions legal = s.LegalActions(seat);
              ASSERT_FALSE(legal.empty()) << s.ToText();
              action = legal.items[generator.Range(0, legal.count)];
            }
            // Something no seat may do now is refused and changes nothing.
            const TrucoState before = s;
            TrucoAction wrong = action;
            // Moves the action to the next seat, wrapping at the end: at a table of four, seat 4
            // becomes 1. A deal is given to seat 1, which may not deal.
            wrong.seat = std::int8_t(seat == kChanceSeat ? 1 : (seat % s.SeatCount()) + 1);
            if (wrong.kind != TrucoAction::AnswerTruco && wrong.kind != TrucoAction::DecideSpecialHand) {
              EXPECT_FALSE(s.Apply(wrong, random).ok());
              EXPECT_EQ(s, before);
            }
            // The text form round-trips; a clone diverges only by what is applied to it.
            if (step % 5 == 0) {
              const auto parsed = TrucoState::FromText(s.ToText());
              ASSERT_TRUE(parsed.has_value());
              EXPECT_EQ(*parsed, s);
            }
            // Copied before Apply and compared after it, which would expose storage shared between
            // two states.
            TrucoState clone = s;
            const TrucoEvents events = s.Apply(action, random);
            ASSERT_TRUE(events.ok()) << events.error;
            EXPECT_EQ(clone, before);
            for (const TrucoEvent& e : events) {
              if (e.kind == TrucoEvent::HandEnded) {
                // The event holds the totals after the hand and before holds those ahead of it, so
                // the difference is what the hand paid. From 9 points, a hand worth 6 reports 15
                // and a gain of 6.
                const int gain1 = e.team1 - before.time01Point, gain2 = e.team2 - before.time02Point;
                EXPECT_GE(gain1, 0);
                EXPECT_GE(gain2, 0);
                // Exactly one team gains, and by the full value of the hand; a hand without a
                // winner pays nobody.
                EXPECT_TRUE((e.winner == 1 && gain1 == e.value && gain2 == 0) ||
                            (e.winner == 2 && gain2 == e.value && gain1 == 0) ||
                            (e.winner == 0 && gain1 == 0 && gain2 == 0))
                    << "hand " << int(e.hand) << " winner=" << int(e.winner) << " value=" << e.value;
              }
              if (e.kind == TrucoEvent::GameEnded) {
                gamesSeen++;
                // Read from the event, since the state's own score is back at zero once a game has
                // ended.
                EXPECT_GE(e.winner == 1 ? e.team1 : e.team2, kGamePoints);
              }
              if (e.kind == TrucoEvent::MatchEnded) {
                // For MatchEnded the two team fields count games won, not points. The winner has
                // exactly the number needed, as play stops there.
                EXPECT_EQ(e.winner == 1 ? e.team1 : e.team2, s.config.GamesToWin());
                EXPECT_LT(e.winner == 1 ? e.team2 : e.team1, s.config.GamesToWin());
              }
            }
          }
          ASSERT_TRUE(s.IsOver());
          EXPECT_TRUE(s.LegalActions(1).empty());
          // A match takes at least the games needed to win it and at most its best-of length.
          EXPECT_GE(gamesSeen, s.config.GamesToWin());
          EXPECT_LE(gamesSeen, bestOf);
        }
}

TEST(TrucoStateInvariants, TheSameSeedPlaysTheSameMatch) {
  // Builds its own generator, source and table on each call, so two runs share nothing but the
  // seed.
  auto play = [](std::uint64_t seed) {
    engine::Random generator(seed);
    EngineRandomSource random(generator);
    OfflineTable table(Config(1, 2, 3), random);
    table.PlayToEnd();
    EXPECT_EQ(table.refusals(), 0);
    return table.state;
  };
  const TrucoState a = play(5);
  EXPECT_TRUE(a.IsOver());
  EXPECT_EQ(play(5), a);
  EXPECT_NE(play(6).ToText(), a.ToText());
}

// A seat's view holds its own hand and what the table shows, never another
// hand (but its team's while the team decides its special hand), and a card
// played face down by another seat shows no face.
TEST(TrucoSeatView, OnlyWhatTheSeatMayKnow) {
  FixedSource r(0);
  TrucoState s(Config(1, 2, 1));
  // Set before the deal, because the deal is what puts a team at eleven into the special hand
  // decision.
  s.time01Point = 11;
  Do(s, TrucoAction::MakeDeal(OfflineTable::Shuffle(40, r)), r);
  ASSERT_EQ(s.phase, TrucoPhase::SpecialHand);
  const TrucoSeatView partner = s.MakeSeatView(3);
  // handShown and shownHands are indexed by seat less one: entry 0 is seat 1, the partner of seat
  // 3, and entry 1 is a rival.
  EXPECT_EQ(partner.hand, s.seats[2].pCards);
  EXPECT_TRUE(partner.handShown[0]);
  EXPECT_EQ(partner.shownHands[0], s.seats[0].pCards);
  EXPECT_FALSE(partner.handShown[1]);
  EXPECT_FALSE(s.MakeSeatView(2).handShown[0]);
  // Both partners choose to play, which ends the decision, and with it seat 3's sight of seat 1's
  // hand.
  for (int seat : {1, 3}) Do(s, TrucoAction::Make(TrucoAction::DecideSpecialHand, seat, 1), r);
  EXPECT_FALSE(s.MakeSeatView(3).handShown[0]);
  // The number of cards a rival holds stays visible even though the cards do not.
  EXPECT_EQ(s.MakeSeatView(4).cardCounts[0], 3);

  // Seat 1 covers in the second trick: the others see who, not what.
  TrucoState c(Config(1, 1, 1));
  Do(c, TrucoAction::MakeDeal(OrderingFor(1, "QUATRO-OUROS", {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                                               {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"}})),
     r);
  // Seat 2 leads the SEIS and loses to the TRES, so seat 1 leads the second trick, where covering
  // is allowed.
  for (const char* face : {"SEIS-OUROS", "TRES-COPAS"}) Do(c, PlayFace(c, c.CurrentSeat(), face), r);
  Do(c, PlayFace(c, 1, "DOIS-COPAS", true), r);
  const TrucoSeatView rival = c.MakeSeatView(2), mine = c.MakeSeatView(1);
  ASSERT_EQ(rival.tableCount, 1);
  EXPECT_TRUE(rival.tableCovered[0]);
  EXPECT_FALSE(rival.table[0].SameFace(*Card::FromString("DOIS-COPAS")));
  // The hidden card still carries its player, so the rival can tell whose it is.
  EXPECT_EQ(rival.table[0].idPlayer, 1);
  EXPECT_TRUE(mine.table[0].SameFace(*Card::FromString("DOIS-COPAS")));
  // Two cards from the first trick and the covered one, oldest first.
  EXPECT_EQ(rival.playedCount, 3);
  EXPECT_TRUE(rival.played[0].SameFace(*Card::FromString("SEIS-OUROS")));
  EXPECT_EQ(rival.ToBotView().cardCount, 2);
}

TEST(TrucoStateText, BadTextIsRefused) {
  const std::string good = TrucoState(Config(1, 1, 1)).ToText();
  EXPECT_TRUE(TrucoState::FromText(good).has_value());
  EXPECT_FALSE(TrucoState::FromText("").has_value());
  EXPECT_FALSE(TrucoState::FromText(good + " extra=1").has_value());
  EXPECT_FALSE(TrucoState::FromText(good.substr(0, good.size() / 2)).has_value());
  std::string badVariant = good;
  // The count 9 is the length of "variant=1". If the field were renamed, find would return npos
  // and replace would throw.
  badVariant.replace(badVariant.find("variant=1"), 9, "variant=7");
  EXPECT_FALSE(TrucoState::FromText(badVariant).has_value());
  std::string badHumans = good;
  // The field is a bit mask with bit n for seat n: 2 is seat 1, and 8 is seat 3.
  badHumans.replace(badHumans.find("humans=2"), 8, "humans=8");  // seat 3 at a 1x1 table
  EXPECT_FALSE(TrucoState::FromText(badHumans).has_value());
}

// An online table's state (two people's seats) comes back whole, and the
// first form, without the people's seats, still reads as the offline seating.
TEST(TrucoStateText, ThePeoplesSeatsRoundTripAndTheFirstFormStillReads) {
  MatchConfig online = Config(1, 2, 3);
  // Leaves seat 1 to a bot, so a reader that fell back to the default seating would fail the
  // comparison below.
  online.humanSeats = (1u << 2) | (1u << 3);
  TrucoState s(online);
  FixedSource r(3);
  Do(s, TrucoAction::MakeDeal(OfflineTable::Shuffle(40, r)), r);
  const auto back = TrucoState::FromText(s.ToText());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, s);
  EXPECT_TRUE(back->config.IsHuman(3));
  EXPECT_FALSE(back->config.IsHuman(1));

  TrucoState offline(Config(2, 1, 1));
  Do(offline, TrucoAction::MakeDeal(OfflineTable::Shuffle(24, r)), r);
  std::string first = offline.ToText();
  // Turns current text into the first form by changing the version tag and cutting the field
  // together with its leading space. That works only because this state has the default seating,
  // which the reader fills in when the field is absent.
  first.replace(first.find("truco-state/2"), 13, "truco-state/1");
  first.erase(first.find(" humans=2"), 9);
  const auto old = TrucoState::FromText(first);
  ASSERT_TRUE(old.has_value());
  EXPECT_EQ(*old, offline);
}

TEST(TrucoStateDeal, OrderingsThatDoNotFitTheDeckAreRefused) {
  TrucoState s(Config(2, 1, 1));
  FixedSource r(0);
  DeckOrdering o = OfflineTable::Shuffle(24, r);
  // Forty entries against the 24 cards of variant 2: the size alone is wrong.
  DeckOrdering tooLong = OfflineTable::Shuffle(40, r);
  EXPECT_FALSE(s.Apply(TrucoAction::MakeDeal(tooLong), r).ok());
  // Here the size fits, but index 30 lies outside a deck of 24.
  o.order[3] = 30;
  EXPECT_FALSE(s.Apply(TrucoAction::MakeDeal(o), r).ok());
  // Neither refused deal may leave a trace, so the state still equals a fresh one.
  EXPECT_EQ(s, TrucoState(Config(2, 1, 1)));
}

// --- scripted hands (one against one, Paulista, QUATRO turned: no manilha dealt) ------

struct HandCase {
  const char* name;
  // Cards of seat 1 and seat 2, in dealt order.
  std::vector<std::string> local, bot;
  // The plays in table order from the bot's lead; "*" covers.
  std::vector<std::string> plays;
  // Winning team of each trick played, 0 for a tie. It has two entries when the hand is settled
  // early.
  std::vector<int> tricks;
  int winner;
  bool byFirstTrick;
};

TEST(TrucoStateScripted, DecisionTableRows) {
  // Each row must list its plays in the order the rules hand out the turn. In the first, seat 2's
  // SEIS loses to the TRES, seat 1 then leads the SETE and loses to the REIS, and the two AS tie,
  // so the first trick decides for team 1. After a tie the bot leads again, as the rows with ties
  // show.
  const HandCase cases[] = {
      {"1,2,tie", {"TRES-COPAS", "SETE-ESPADAS", "AS-ESPADAS"}, {"SEIS-OUROS", "REIS-PAUS", "AS-COPAS"},
       {"SEIS-OUROS", "TRES-COPAS", "SETE-ESPADAS", "REIS-PAUS", "AS-COPAS", "AS-ESPADAS"}, {1, 2, 0}, 1, true},
      {"2,1,tie", {"SEIS-OUROS", "REIS-PAUS", "AS-COPAS"}, {"TRES-COPAS", "SETE-ESPADAS", "AS-ESPADAS"},
       {"TRES-COPAS", "SEIS-OUROS", "SETE-ESPADAS", "REIS-PAUS", "AS-COPAS", "AS-ESPADAS"}, {2, 1, 0}, 2, true},
      {"tie,tie,2", {"REIS-COPAS", "DAMA-COPAS", "SEIS-COPAS"}, {"REIS-OUROS", "DAMA-OUROS", "TRES-PAUS"},
       {"REIS-OUROS", "REIS-COPAS", "DAMA-OUROS", "DAMA-COPAS", "TRES-PAUS", "SEIS-COPAS"}, {0, 0, 2}, 2, false},
      {"1,1", {"TRES-COPAS", "DOIS-COPAS", "QUATRO-PAUS"}, {"SEIS-OUROS", "SETE-PAUS", "REIS-ESPADAS"},
       {"SEIS-OUROS", "TRES-COPAS", "DOIS-COPAS", "SETE-PAUS"}, {1, 1}, 1, false},
      {"tie,1", {"REIS-COPAS", "TRES-OUROS", "SETE-COPAS"}, {"REIS-OUROS", "SEIS-PAUS", "SETE-PAUS"},
       {"REIS-OUROS", "REIS-COPAS", "SEIS-PAUS", "TRES-OUROS"}, {0, 1}, 1, false},
      {"tie,tie,tie", {"REIS-COPAS", "DAMA-COPAS", "AS-COPAS"}, {"REIS-OUROS", "DAMA-OUROS", "AS-OUROS"},
       {"REIS-OUROS", "REIS-COPAS", "DAMA-OUROS", "DAMA-COPAS", "AS-OUROS", "AS-COPAS"}, {0, 0, 0}, 0, false},
      // Seat 1 covers its DOIS in the second trick: it counts 0 and a QUATRO takes the trick.
      {"cover", {"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"}, {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"},
       {"SEIS-OUROS", "TRES-COPAS", "*DOIS-COPAS", "QUATRO-PAUS", "SETE-PAUS", "AS-COPAS"}, {1, 2, 1}, 1, false},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixedSource never(0);  // the bot's losing cards stay face up
    TrucoState s(Config(1, 1, 1));
    Do(s, TrucoAction::MakeDeal(OrderingFor(1, "QUATRO-OUROS", {c.local, c.bot})), never);
    std::vector<int> tricks;
    const TrucoEvent* hand = nullptr;
    TrucoEvents last;
    for (const std::string& p : c.plays) {
      const bool covered = p[0] == '*';
      // The seat comes from the state, not from the row, so a wrong turn order shows up as a card
      // missing from that seat's hand.
      const int seat = s.CurrentSeat();
      last = Do(s, PlayFace(s, seat, covered ? p.substr(1) : p, covered), never);
      // TrickEnded appears only among the events of the play that completes a trick.
      if (const TrucoEvent* t = Find(last, TrucoEvent::TrickEnded)) tricks.push_back(t->team);
      if (covered) {
        EXPECT_TRUE(Find(last, TrucoEvent::Played)->covered);
      }
    }
    // The hand must end on the row's last play, since only the events of that play are searched.
    // The pointer stays valid because last is not assigned again.
    hand = Find(last, TrucoEvent::HandEnded);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(tricks, c.tricks);
    EXPECT_EQ(hand->winner, c.winner);
    // The trick winners are copied into ints because DecideHand takes a span of int. Only the
    // first rodadasCount entries count: two for the row "1,1".
    const std::array<int, 3> t = {s.vencedoresRodada[0], s.vencedoresRodada[1], s.vencedoresRodada[2]};
    EXPECT_EQ(DecideHand(std::span<const int>(t.data(), size_t(s.rodadasCount))).byFirstTrick, c.byFirstTrick);
    // The base value in this variant is 1, so a won hand adds one point in total and a tied hand
    // none.
    EXPECT_EQ(s.time01Point + s.time02Point, c.winner == 0 ? 0 : 1);
    EXPECT_EQ(s.phase, TrucoPhase::HandOver);
  }
}

TEST(TrucoStateScripted, CoverIsRefusedInTheFirstTrick) {
  FixedSource r(0);
  TrucoState s(Config(1, 1, 1));
  Do(s, TrucoAction::MakeDeal(OrderingFor(1, "QUATRO-OUROS", {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                                               {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"}})),
     r);
  Do(s, PlayFace(s, 2, "SEIS-OUROS"), r);
  EXPECT_FALSE(s.Apply(PlayFace(s, 1, "TRES-COPAS", true), r).ok());
  EXPECT_FALSE(s.CanCover(2));
}

// Each team calls on its own turn: Truco (rival), Seis (local), Nove/Dez (rival), Doze (local).
TEST(TrucoStateScripted, TrucoLadderPerVariant) {
  for (int modalidade : {1, 3}) {
    SCOPED_TRACE(modalidade);
    FixedSource r(0);
    TrucoState s(Config(modalidade, 1, 1));
    // The rival wins the first trick, so it leads the second and the calls alternate.
    Do(s, TrucoAction::MakeDeal(OrderingFor(modalidade, "QUATRO-OUROS", {{"SEIS-OUROS", "REIS-PAUS", "SETE-PAUS"},
                                                                         {"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"}})),
       r);
    std::vector<int> values;
    // Four calls fit into two tricks: seat 2 calls and leads, seat 1 calls and follows, then the
    // same again. This relies on the first legal action being a card, and on the dealt order
    // letting seat 2 win the first trick.
    for (int call = 0; call < 4; ++call) {
      const int caller = s.jogadorDaVez;
      ASSERT_TRUE(s.CanCallTruco(caller));
      Do(s, TrucoAction::Make(TrucoAction::CallTruco, caller), r);
      // No second call while the first still waits for its answer.
      EXPECT_FALSE(s.CanCallTruco(caller));
      const TrucoEvents e = Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, caller == 1 ? 2 : 1, 1), r);
      values.push_back(Find(e, TrucoEvent::TrucoAnswered)->value);
      // The accepted call's team may not call again; the turn moves on by playing.
      Do(s, s.LegalActions(s.jogadorDaVez).items[0], r);
    }
    EXPECT_EQ(values, modalidade == 3 ? (std::vector<int>{4, 6, 10, 12}) : (std::vector<int>{3, 6, 9, 12}));
    // trucoId rises by one with each accepted call, and at 4 the ladder is finished for both
    // teams.
    EXPECT_EQ(s.trucoId, 4);
    for (int seat : {1, 2}) EXPECT_FALSE(s.CanCallTruco(seat));
  }
}

TEST(TrucoStateScripted, RunningFromSeisGivesThreeAndRaisesStopAtDoze) {
  FixedSource r(0);
  TrucoState s(Config(1, 1, 1));
  Do(s, TrucoAction::MakeDeal(OrderingFor(1, "QUATRO-OUROS", {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                                               {"SEIS-OUROS", "REIS-PAUS", "SETE-PAUS"}})),
     r);
  // Answers are numbered 0 to run, 1 to accept and 2 to raise.
  Do(s, TrucoAction::Make(TrucoAction::CallTruco, 2), r);
  // The local player raises: the hand is worth 3 and Seis is pending for the rival.
  const TrucoEvents raise = Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 1, 2), r);
  EXPECT_EQ(Find(raise, TrucoEvent::TrucoCalled)->level, 1);
  EXPECT_EQ(s.CurrentSeat(), 2);
  const TrucoEvents run = Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 2, 0), r);
  // A raise accepts the call it answers. Running from Seis therefore pays the 3 already agreed,
  // not the 6 that was refused.
  EXPECT_EQ(Find(run, TrucoEvent::HandEnded)->value, 3);
  EXPECT_EQ(s.time01Point, 3);

  // At level 3 a raise is no longer among the answers.
  TrucoState at3(Config(1, 1, 1));
  Do(at3, TrucoAction::MakeDeal(OrderingFor(1, "QUATRO-OUROS", {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                                                 {"SEIS-OUROS", "REIS-PAUS", "SETE-PAUS"}})),
     r);
  // Set directly to skip the three earlier calls, so the next call is for the last step and
  // nothing is left to raise to.
  at3.trucoId = 3;
  Do(at3, TrucoAction::Make(TrucoAction::CallTruco, 2), r);
  for (const TrucoAction& a : at3.LegalActions(1)) EXPECT_NE(a.answer, 2);
  EXPECT_FALSE(at3.Apply(TrucoAction::Make(TrucoAction::AnswerTruco, 1, 2), r).ok());
}

TEST(TrucoStateScripted, PartnersProposeAndTheTeamAnswersWithItsHighest) {
  FixedSource r(0);
  TrucoState s(Config(1, 2, 1));
  Do(s, TrucoAction::MakeDeal(OfflineTable::Shuffle(40, r)), r);
  // Seat 2 leads; seat 3, the local player's partner, only proposes.
  Do(s, s.LegalActions(2).items[0], r);
  // The proposal is the last of the legal actions, after the cards.
  const TrucoActions partner = s.LegalActions(3);
  EXPECT_EQ(partner.items[partner.count - 1].kind, TrucoAction::ProposeTruco);
  Do(s, TrucoAction::Make(TrucoAction::ProposeTruco, 3), r);
  // The question goes to the person in seat 1, and only a yes makes it a call by team 1.
  EXPECT_EQ(s.CurrentSeat(), 1);
  Do(s, TrucoAction::Make(TrucoAction::AnswerProposal, 1, 1), r);
  EXPECT_EQ(s.trucoTeam, 1);
  // Team 2 answers: seat 2 runs, seat 4 accepts; the accept counts.
  Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 2, 0), r);
  const TrucoEvents e = Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 4, 1), r);
  EXPECT_EQ(Find(e, TrucoEvent::TrucoAnswered)->seat, 4);
  EXPECT_EQ(s.tentoPartida, 3);
  // The turn returns to the seat that proposed, which still has its card to play.
  EXPECT_EQ(s.CurrentSeat(), 3);
  EXPECT_TRUE(s.seats[2].trucoChecado);
}

TEST(TrucoStateScripted, SpecialHand) {
  FixedSource r(0);
  const DeckOrdering deal = OfflineTable::Shuffle(40, r);
  // Played by the local team: worth three, no calls.
  TrucoState played(Config(1, 1, 1));
  // Eleven is the threshold in this variant; the Mineiro case further down uses ten.
  played.time01Point = 11;
  const TrucoEvents offered = Do(played, TrucoAction::MakeDeal(deal), r);
  ASSERT_NE(Find(offered, TrucoEvent::SpecialOffered), nullptr);
  EXPECT_EQ(played.CurrentSeat(), 1);
  Do(played, TrucoAction::Make(TrucoAction::DecideSpecialHand, 1, 1), r);
  EXPECT_EQ(played.tentoPartida, 3);
  EXPECT_FALSE(played.CanCallTruco(played.jogadorDaVez));
  // Refused by one of two partners: the rivals score the base value, the lead stays.
  TrucoState refused(Config(3, 2, 1));
  refused.time02Point = 10;
  Do(refused, TrucoAction::MakeDeal(deal), r);
  Do(refused, TrucoAction::Make(TrucoAction::DecideSpecialHand, 2, 1), r);
  // Unlike answers to a call, where the highest counts, a single refusal here gives up the hand.
  // The rivals get 2, the base value of variant 3.
  const TrucoEvents e = Do(refused, TrucoAction::Make(TrucoAction::DecideSpecialHand, 4, 0), r);
  EXPECT_EQ(Find(e, TrucoEvent::HandEnded)->winner, 1);
  EXPECT_EQ(refused.time01Point, 2);
  EXPECT_EQ(refused.jogadorComecou, 0);
  // Both teams at eleven: a normal hand at its base value, without calls.
  TrucoState both(Config(1, 1, 1));
  // With both teams at the threshold no one is asked, but calls stay barred because the score
  // alone forbids them.
  both.time01Point = both.time02Point = 11;
  const TrucoEvents b = Do(both, TrucoAction::MakeDeal(deal), r);
  EXPECT_EQ(Find(b, TrucoEvent::SpecialOffered), nullptr);
  EXPECT_EQ(both.tentoPartida, 1);
  EXPECT_FALSE(both.CanCallTruco(both.jogadorDaVez));
}

TEST(TrucoStateScripted, PassingTwelveEndsTheGameOnceAndResetsTheScore) {
  FixedSource r(0);
  // Best of three, so that the match goes on after the game won here.
  TrucoState s(Config(1, 1, 3));
  s.time01Point = 8;
  s.time02Point = 4;
  const DeckOrdering deal = OrderingFor(1, "QUATRO-OUROS", {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                                            {"SEIS-OUROS", "REIS-PAUS", "SETE-PAUS"}});
  Do(s, TrucoAction::MakeDeal(deal), r);
  Do(s, TrucoAction::Make(TrucoAction::CallTruco, 2), r);
  // Running from the first call pays the base value of 1, which takes team 2 from 4 to 5.
  const TrucoEvents first = Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 1, 0), r);
  EXPECT_EQ(Find(first, TrucoEvent::GameEnded), nullptr);
  EXPECT_EQ(s.time02Point, 5);
  // 9 + 6: the local player calls, the rival raises to Seis, the local
  // player to Nove and the rival runs.
  s.time01Point = 9;
  Do(s, TrucoAction::MakeDeal(deal), r);
  // The lead has passed from seat 2 to seat 1 with the new hand, so the calls below start on the
  // other side.
  ASSERT_EQ(s.jogadorDaVez, 1);
  Do(s, TrucoAction::Make(TrucoAction::CallTruco, 1), r);
  Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 2, 2), r);
  Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 1, 2), r);
  const TrucoEvents e = Do(s, TrucoAction::Make(TrucoAction::AnswerTruco, 2, 0), r);
  ASSERT_NE(Find(e, TrucoEvent::GameEnded), nullptr);
  // The event keeps the full 15, neither cut to twelve nor reset, while the state's score is
  // already zero.
  EXPECT_EQ(Find(e, TrucoEvent::GameEnded)->team1, 15);
  EXPECT_EQ(s.jogosCount, 1);
  EXPECT_EQ(s.vencedoresJogos[0], 1);
  EXPECT_EQ(s.time01Point + s.time02Point, 0);
  // The match is not over, so the state waits for another deal.
  EXPECT_EQ(s.phase, TrucoPhase::HandOver);
}

// The person's seats: offline seat 1 alone, online any set of seats.
TEST(HumanSeats, ConfigAnswersPerSeat) {
  struct Case {
    int qntPlayers;
    unsigned humans;
    bool valid;
    std::vector<int> human, partner;
  };
  // A partner is a seat without a person whose team has one. With people at 2 and 3 of four seats,
  // seat 4 partners 2 and seat 1 partners 3; with a person in both seats of a 1x1 table there are
  // no partners.
  const Case cases[] = {
      {1, 1u << 1, true, {1}, {}},
      {1, (1u << 1) | (1u << 2), true, {1, 2}, {}},
      {2, (1u << 2) | (1u << 3), true, {2, 3}, {1, 4}},
      {3, 1u << 6, true, {6}, {2, 4}},
      {1, 1u << 3, false, {}, {}},  // no such seat at a 1x1 table
      {2, 1u, false, {}, {}},       // seat 0 is chance
      {2, 0, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.qntPlayers) + "/" + std::to_string(c.humans));
    MatchConfig config = Config(1, c.qntPlayers, 1);
    config.humanSeats = c.humans;
    EXPECT_EQ(config.Valid(), c.valid);
    // Problem must give a text exactly when Valid is false.
    EXPECT_EQ(config.Problem().empty(), c.valid);
    if (!c.valid) continue;
    for (int seat = 1; seat <= config.Seats(); ++seat) {
      const bool human = std::find(c.human.begin(), c.human.end(), seat) != c.human.end();
      const bool partner = std::find(c.partner.begin(), c.partner.end(), seat) != c.partner.end();
      EXPECT_EQ(config.IsHuman(seat), human) << seat;
      EXPECT_EQ(config.IsHumanPartner(seat), partner) << seat;
    }
  }
}

// Seat 2 a person's or a bot's: only a person covers by choice, and the draw
// covers only a bot's card.
TEST(HumanSeats, CoverFollowsTheSeatsOwner) {
  struct Case {
    bool seat2Human;
    bool asked;
    bool ok;
    bool covered;
  };
  // The draw of 1 covers the bot's card unasked, and a bot that asks is refused. A person's card
  // follows the request alone, so the same draw leaves it face up.
  const Case cases[] = {{false, false, true, true}, {false, true, false, false},
                        {true, false, true, false}, {true, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seat2Human ? "human" : "bot") + (c.asked ? " asks" : ""));
    FixedSource r(1);  // a bot's draw covers whatever may go face down
    MatchConfig config = Config(1, 1, 1);
    // Adds seat 2 to the default mask, so seat 1 stays a person's.
    if (c.seat2Human) config.humanSeats |= 1u << 2;
    TrucoState s(config);
    Do(s, TrucoAction::MakeDeal(OrderingFor(1, "QUATRO-OUROS", {{"TRES-COPAS", "DOIS-COPAS", "AS-COPAS"},
                                                                 {"SEIS-OUROS", "QUATRO-PAUS", "SETE-PAUS"}})),
       r);
    Do(s, PlayFace(s, 2, "SEIS-OUROS"), r);
    Do(s, PlayFace(s, 1, "TRES-COPAS"), r);
    // Seat 1 won the first trick and leads the second, which puts seat 2 in a trick where covering
    // is possible.
    Do(s, PlayFace(s, 1, "DOIS-COPAS"), r);
    EXPECT_EQ(s.CanCover(2), c.seat2Human);
    // Apply is called directly because the second row expects a refusal, which Do would report as
    // a failure.
    const TrucoEvents e = s.Apply(PlayFace(s, 2, "QUATRO-PAUS", c.asked), r);
    ASSERT_EQ(e.ok(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(Find(e, TrucoEvent::Played)->covered, c.covered);
    // Seat 2 belongs to team 2, so its cover must not set the flag of team 1.
    EXPECT_FALSE(s.time01cobriu);
  }
}

}  // namespace
}  // namespace truco
