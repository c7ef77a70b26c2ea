/*
 * Picks a bot's card or a truco call from one BotView by walking ordered lists of rules.
 * DecideTurn asks ChooseCard, which sorts the hand into a Table and selects a rule list by table
 * size, tricks done, winner of the first trick and place in the turn order. The matching rule
 * yields a card or a chance of calling. CheckCanTrucar settles that chance; on refusal the choice
 * runs again on a copy of the view with podeTrucar at 2, which shuts off the truco rules so that a
 * card comes out. CheckPedidoTruco answers a rival's call, and Aggressiveness computes the flags
 * that the team rules read from the view.
 */
#include "game/match/rules/BotRules.h"

#include <algorithm>

#include "game/match/rules/MatchRules.h"

namespace truco {

namespace {

// The view as the rules read it: the hand sorted (c0 <= c1 <= c2, missing
// cards 0) with each card's place in the seat's hand.
struct Table {
  // A hand of {12, 5, 9} gives c = {5, 9, 12} and index = {1, 2, 0}, so a rule that picks c0
  // answers 1, the place of the 5 in the hand. The two arrays must be swapped together or the bot
  // would play a different card from the one the rule tested.
  int c[3] = {0, 0, 0};
  int index[3] = {0, 1, 2};
  int n = 0;
  // TW is 0 while neither team leads the trick.
  int W = 0, TW = 0, team = 1;
  // R counts the seats that have already played in this trick, so 0 means leading. F0 is 0 when
  // the first trick was tied. P is the truco state of the turn: 0 still open, 1 called, 2
  // declined.
  int R = 0, S = 0, F0 = 0, P = 0;

  // The count is cut to 0..3 before the loops use it, so a bad cardCount can't run past the three
  // slots of c and index.
  explicit Table(const BotView& v)
      : n(std::clamp(v.cardCount, 0, 3)),
        W(v.cardWinningValue),
        TW(v.cardWinningTeam),
        team(v.team()),
        R(v.rodada),
        S(v.tricksDone),
        F0(v.firstTrickTeam),
        P(v.podeTrucar) {
    for (int i = 0; i < n; ++i) {
      c[i] = v.cards[i];
      index[i] = i;
    }
    // Stable insertion sort: equal strengths keep their hand order.
    for (int i = 1; i < n; ++i) {
      for (int j = i; j > 0 && c[j - 1] > c[j]; --j) {
        std::swap(c[j - 1], c[j]);
        std::swap(index[j - 1], index[j]);
      }
    }
  }

  bool ours() const { return TW == team; }
  // True for TW 0 as well, so it covers a trick nobody leads. rivals() excludes that case, and the
  // first-trick tie rules depend on the difference: they match a card only when the other team
  // holds the lead.
  bool notOurs() const { return TW != team; }
  bool rivals() const { return TW != 0 && TW != team; }
  bool f0Ours() const { return F0 == team; }

  // A rule may name a card the hand no longer holds (c1 or c2 read as 0);
  // the strongest card held stands in for it.
  CardChoice Play(int k, const char* rule) const {
    CardChoice choice;
    choice.kind = CardChoice::Play;
    // With two cards left, Play(2) reads index[1], the stronger of the two; index[2] would point
    // at a slot that holds no card.
    choice.card = n == 0 ? -1 : index[std::min(k, n - 1)];
    choice.rule = rule;
    return choice;
  }
  // The result carries no card and its card field keeps the default 0, so a caller must look at
  // kind first. Rules that call this directly require P == 0, which keeps them silent on the pass
  // after a refusal.
  static CardChoice Check(int chance, const char* rule) {
    CardChoice choice;
    choice.kind = CardChoice::TrucoCheck;
    choice.chance = chance;
    choice.rule = rule;
    return choice;
  }
  // [truco check x | cK]: only tried when P <= 1.
  CardChoice CheckOr(int chance, int k, const char* rule) const {
    // With P at 1 the call has been made, so card k is played at once. P at 2 would also land on
    // Play here, which is why callers filter it out first, usually through p01.
    return P == 0 ? Check(chance, rule) : Play(k, rule);
  }
};

// Rule names call strengths above 13 manilhas; 12 and 13 are the two strengths just below them.
bool Is12or13(int v) { return v == 12 || v == 13; }

// --- one against one ---------------------------------------------------------

CardChoice Bot1x1FirstTrick(const Table& t) {
  const int* c = t.c;
  if (t.R >= 1) {
    for (int k = 0; k < 3; ++k) {
      if (c[k] > t.W && c[k] <= 13) return t.Play(k, "1x1 first trick follow: cheapest ordinary winner");
    }
  } else {
    // The middle card goes first so that c2 stays in hand: 4, 11, 12 leads the 11. With 9, 10, 14
    // this test fails and the next one leads the 9.
    if (c[1] >= 11 && c[1] <= 13) return t.Play(1, "1x1 first trick lead: c1 in 11..13");
    if (c[0] >= 8 && c[0] <= 13) return t.Play(0, "1x1 first trick lead: c0 in 8..13");
    if (c[2] >= 8 && c[2] <= 13) return t.Play(2, "1x1 first trick lead: c2 in 8..13");
  }
  // A winning c0 of 12 or 13 has been played by an earlier rule, so this matches only when c0 is
  // above 13, which in a sorted hand means every card is.
  if (c[0] >= 12 && c[0] > t.W && t.P <= 1) return t.CheckOr(70, 0, "1x1 first trick fallback: strong c0");
  return t.Play(0, "1x1 first trick fallback: c0");
}

// The result of the first trick sets the tone. With that trick ours, taking this one ends the
// hand, hence the checks at 100; otherwise the bot just plays its lowest winning card.
CardChoice Bot1x1SecondTrick(const Table& t) {
  const int* c = t.c;
  const bool p01 = t.P <= 1;
  if (t.R >= 1) {
    if (p01 && c[0] > t.W && t.f0Ours()) return t.CheckOr(100, 0, "1x1 second follow 1");
    if (p01 && c[1] > t.W && t.f0Ours()) return t.CheckOr(100, 1, "1x1 second follow 2");
    if (c[0] > t.W) return t.Play(0, "1x1 second follow 3");
    if (c[1] > t.W) return t.Play(1, "1x1 second follow 4");
    // Reached when neither card beats W, so this is a bluff: one draw in about five goes through,
    // and only against a W of 12 or less. After a refusal P is 2 and the next line gives up c0.
    if (t.W <= 12 && t.P == 0 && t.f0Ours()) return Table::Check(20, "1x1 second follow 5");
    return t.Play(0, "1x1 second follow 6");
  }
  const bool f0OursOrTie = t.f0Ours() || t.F0 == 0;
  // Leads 1 to 4 ask for truco only when this trick can settle the hand for us. With the first
  // trick ours and a hand of 5 and 12, lead 2 checks at 75; if refused, P is 2, leads 5 and 6 need
  // a first trick that wasn't ours, and lead 7 plays the 5, keeping the 12.
  if (p01 && c[0] >= 11 && c[0] <= 13 && f0OursOrTie) return t.CheckOr(75, 0, "1x1 second lead 1");
  if (p01 && c[1] >= 11 && c[1] <= 13 && f0OursOrTie) return t.CheckOr(75, 1, "1x1 second lead 2");
  // Strength 13 was taken by the rule for 11..13, so in practice this is the manilha case, and the
  // chance rises from 75 to 100.
  if (p01 && c[0] >= 13 && f0OursOrTie) return t.CheckOr(100, 0, "1x1 second lead 3");
  if (p01 && c[1] >= 13 && f0OursOrTie) return t.CheckOr(100, 1, "1x1 second lead 4");
  if (c[0] >= 11 && !t.f0Ours()) return t.Play(0, "1x1 second lead 5");
  if (c[1] >= 11 && !t.f0Ours()) return t.Play(1, "1x1 second lead 6");
  // After a tied first trick the next trick won decides the hand, so the stronger card goes now.
  // Otherwise the weaker one goes and c1 is kept for the third trick.
  return t.F0 == 0 ? t.Play(1, "1x1 second lead 7: tie, c1") : t.Play(0, "1x1 second lead 7: c0");
}

// One card is left, so the rules decide only whether to ask for truco before it falls.
CardChoice Bot1x1ThirdTrick(const Table& t) {
  const int* c = t.c;
  const bool p01 = t.P <= 1;
  if (t.R >= 1) {
    // Equality is enough here because a tied third trick goes to the side that took the first.
    // Without the first trick, the next rule demands a strict win.
    if (p01 && c[0] >= t.W && t.f0Ours()) return t.CheckOr(100, 0, "1x1 third follow 1");
    if (p01 && c[0] > t.W) return t.CheckOr(100, 0, "1x1 third follow 2");
    // With P at 0 the card has already failed to win, so this is a bluff at 20, tried only when W
    // is 12 or less.
    if (t.W <= 12 && t.P == 0) return Table::Check(20, "1x1 third follow 3");
    return t.Play(0, "1x1 third follow 4");
  }
  if (p01 && c[0] >= 11 && c[0] <= 13) return t.CheckOr(60, 0, "1x1 third lead 1");
  // 13 itself matches the rule above while P is 0, so this one serves cards of 14 and up.
  if (c[0] >= 13 && t.P == 0) return Table::Check(100, "1x1 third lead 2");
  return t.Play(0, "1x1 third lead 3");
}

// --- team tables: first trick --------------------------------------------------

CardChoice FirstTrickLeadOrSecond(const Table& t, bool aggressive) {
  const int* c = t.c;
  const int W = t.W;
  if (aggressive && t.R == 0) {
    // Going down from c2 skips manilhas: 6, 10, 15 leads the 10. Only when c1 is also above 13
    // does c0 go out.
    if (c[2] <= 13) return t.Play(2, "team first trick pAction0 aggressive lead: c2");
    if (c[1] <= 13) return t.Play(1, "team first trick pAction0 aggressive lead: c1");
    return t.Play(0, "team first trick pAction0 aggressive lead: c0");
  }
  if (aggressive) {
    if (c[2] > W && c[2] <= 13) return t.Play(2, "team first trick pAction0 aggressive second 1");
    // A c0 that is a winning manilha is the cheapest way to take the trick, so everything inside
    // is skipped and c0 is played.
    if (!(c[0] > W && c[0] > 13)) {
      // There is no upper limit here, unlike the c2 rule above. With W = 13 and a hand of 5, 14,
      // 15, c2 is refused as a manilha and the 14 wins instead of the 15.
      if (c[1] > W) return t.Play(1, "team first trick pAction0 aggressive second 2: c1 wins");
      // If c0 already equals the rivals' card, it makes the tie by itself and no stronger card is
      // spent on it.
      if (!(W == c[0] && t.rivals())) {
        if (c[1] == W && t.rivals()) return t.Play(1, "team first trick pAction0 aggressive second 2: c1 ties");
        if (c[2] == W && t.rivals()) return t.Play(2, "team first trick pAction0 aggressive second 2: c2 ties");
      }
    }
    return t.Play(0, "team first trick pAction0 aggressive second 3");
  }
  // When c0 beats W the cheapest card already wins, so the block is skipped. Otherwise c1 is tried
  // before c2, and both stop at 13 to save manilhas.
  if (t.R > 0 && c[0] <= W) {
    if (c[1] > W && c[1] <= 13) return t.Play(1, "team first trick pAction0: c1 wins");
    if (c[2] > W && c[2] <= 13) return t.Play(2, "team first trick pAction0: c2 wins");
    if (c[1] == W && t.rivals() && !(c[0] == W && t.rivals())) return t.Play(1, "team first trick pAction0: c1 ties");
  }
  return t.Play(0, "team first trick pAction0: c0");
}

// The tie-or-partner tail shared by several first-trick rules.
const char* kTailC2Partner = "team first trick: c2 over partner's weak card";
const char* kTailC1Partner = "team first trick: c1 over partner's weak card";
const char* kTailC2Tie = "team first trick: c2 ties rival";
const char* kTailC1Tie = "team first trick: c1 ties rival";

// Allows a stronger card over the partner's only when the partner's is 9 or less and ours is
// exactly 12 or 13. A partner's 7 may be covered by a 12, but not by a 14, and a partner's 10 is
// left alone.
bool PartnerOverWeak(const Table& t, int v) { return v > t.W && Is12or13(v) && t.W <= 9 && t.ours(); }

// One rival still plays after this seat, so both modes try c2 before c1 to leave a card that is
// harder to beat.
CardChoice FirstTrickThird(const Table& t, bool aggressive) {
  const int* c = t.c;
  const int W = t.W;
  if (aggressive) {
    // W of 13 or more can be beaten only by a manilha, so this is the case where the aggressive
    // bot spends its strongest one.
    if (c[2] > W && W > 12 && c[2] > 12 && t.notOurs()) return t.Play(2, "team first trick third aggressive 1");
    if (!(c[0] > W && c[0] >= 13 && t.notOurs())) {
      if (c[2] > W && c[2] <= 13 && t.notOurs()) return t.Play(2, "team first trick third aggressive 2: c2");
      if (c[1] > W && c[1] <= 13 && t.notOurs()) return t.Play(1, "team first trick third aggressive 2: c1");
      if (c[0] <= W || t.ours()) {
        if (PartnerOverWeak(t, c[2])) return t.Play(2, kTailC2Partner);
        if (PartnerOverWeak(t, c[1])) return t.Play(1, kTailC1Partner);
      }
      if (!PartnerOverWeak(t, c[0])) {
        if (c[2] == W && t.rivals()) return t.Play(2, kTailC2Tie);
        if (c[1] == W && t.rivals()) return t.Play(1, kTailC1Tie);
      }
    }
    return t.Play(0, "team first trick third aggressive 3");
  }
  if (c[2] > W && c[2] <= 13 && t.notOurs()) return t.Play(2, "team first trick third: c2");
  // c1 has no limit of 13. With W = 13 and a hand of 5, 14, 16, the rule above rejects c2 and the
  // 14 takes the trick while the 16 stays in hand.
  if (c[1] > W && t.notOurs()) return t.Play(1, "team first trick third: c1");
  if (c[0] <= W || t.ours()) {
    if (PartnerOverWeak(t, c[2])) return t.Play(2, kTailC2Partner);
    if (PartnerOverWeak(t, c[1])) return t.Play(1, kTailC1Partner);
    if (c[2] == W && t.rivals()) return t.Play(2, kTailC2Tie);
    if (c[1] == W && t.rivals()) return t.Play(1, kTailC1Tie);
  }
  return t.Play(0, "team first trick third: c0");
}

CardChoice FirstTrickFourth(const Table& t, bool aggressive) {
  const int* c = t.c;
  const int W = t.W;
  // If c0 beats a card that isn't ours, the lowest card is enough and the block is skipped. When
  // the partner leads, nothing inside matches either, so c0 is thrown away under the partner's
  // card.
  if (c[0] <= W || t.ours()) {
    if (c[1] > W && t.notOurs()) return t.Play(1, "team first trick fourth: c1 wins");
    // Decides whether c2 is worth spending. With W = 9 and a hand of 4, 7, 12, the aggressive bot
    // takes the trick with the 12, while the cautious one needs W above 11 and lets the trick go
    // with the 4. Both release a manilha only over a W above 12.
    const bool c2Wins = aggressive ? ((W > 12 && c[2] > 11) || c[2] <= 13) : ((c[2] <= 13 && W > 11) || W > 12);
    if (c[2] > W && t.notOurs() && c2Wins) return t.Play(2, "team first trick fourth: c2 wins");
    if (c[2] == W && t.rivals()) return t.Play(2, kTailC2Tie);
    if (c[1] == W && t.rivals()) return t.Play(1, kTailC1Tie);
  }
  return t.Play(0, "team first trick fourth: c0");
}

// Used for the third and fourth seats of six, with two or three players still to come. The
// aggressive bot prefers a high winner, whereas the cautious one takes the lowest that works.
CardChoice FirstTrickMiddle3x3(const Table& t, bool aggressive) {
  const int* c = t.c;
  const int W = t.W;
  if (aggressive) {
    // Only a winning c0 of 12 or more over a card that isn't ours skips the block; a lower one
    // could win now but be beaten by a later seat.
    if (c[0] <= W || c[0] < 12 || t.ours()) {
      if (c[1] > W && W > 11 && c[1] > 11 && t.notOurs()) return t.Play(1, "3x3 first trick pAction1 aggressive: c1 over strong");
      if (c[2] > W && t.notOurs() && ((W > 11 && c[2] > 11) || c[2] <= 13))
        return t.Play(2, "3x3 first trick pAction1 aggressive: c2");
      // Catches the hand whose c2 is a manilha while W is low. With W = 8 and a hand of 6, 11, 15,
      // the c2 rule refuses the 15 and the 11 is played.
      if (c[1] > W && c[1] <= 13 && t.notOurs()) return t.Play(1, "3x3 first trick pAction1 aggressive: c1");
      if (c[0] <= W || t.ours()) {
        if (PartnerOverWeak(t, c[2])) return t.Play(2, kTailC2Partner);
        if (PartnerOverWeak(t, c[1])) return t.Play(1, kTailC1Partner);
      }
      if (!PartnerOverWeak(t, c[0])) {
        if (c[2] == W && t.rivals()) return t.Play(2, kTailC2Tie);
        if (c[1] == W && t.rivals()) return t.Play(1, kTailC1Tie);
      }
    }
    return t.Play(0, "3x3 first trick pAction1 aggressive: c0");
  }
  if (c[0] <= W || t.ours()) {
    if (c[1] > W && t.notOurs()) return t.Play(1, "3x3 first trick pAction1: c1 wins");
    // c2 may go out in three cases: as an ordinary winner, as a manilha when W is already above
    // 12, or as a 12 or 13 over a partner's weak card.
    if (c[2] > W && ((c[2] <= 13 && t.notOurs()) || (W > 12 && c[2] > 13 && t.notOurs()) || PartnerOverWeak(t, c[2])))
      return t.Play(2, "3x3 first trick pAction1: c2");
    if (PartnerOverWeak(t, c[1])) return t.Play(1, kTailC1Partner);
    if (!PartnerOverWeak(t, c[0])) {
      if (c[2] == W && t.rivals()) return t.Play(2, kTailC2Tie);
      if (c[1] == W && t.rivals()) return t.Play(1, kTailC1Tie);
    }
  }
  return t.Play(0, "3x3 first trick pAction1: c0");
}

// --- team tables: second trick -----------------------------------------------

CardChoice SecondTrickAfterTie(const Table& t, int pAction, bool third) {
  const int* c = t.c;
  const int W = t.W;
  const bool p01 = t.P <= 1;
  if (pAction == 2 && third) {
    if (p01) {
      // A manilha checks at 100 even over the partner's card. The 12 and 13 rules below ask at 80
      // and need a lead that isn't ours.
      if (c[1] > W && c[1] > 13) return t.CheckOr(100, 1, "team second after tie third 1");
      if (c[0] > W && c[0] > 13) return t.CheckOr(100, 0, "team second after tie third 2");
      if (c[1] > W && Is12or13(c[1]) && t.notOurs()) return t.CheckOr(80, 1, "team second after tie third 3");
      if (c[0] > W && Is12or13(c[0]) && t.notOurs()) return t.CheckOr(80, 0, "team second after tie third 4");
    }
    if ((c[1] > W && c[1] <= 13 && t.ours()) || (c[1] >= W && t.notOurs()))
      return t.Play(1, "team second after tie third 5");
    if ((c[0] >= W && t.notOurs()) || t.P == 2 || W > 11 || t.ours()) return t.Play(0, "team second after tie third 6");
    // What remains is a rival or open lead of 11 or less that neither card can equal: a bluff at
    // 20. If it is refused, P is 2 and the line above plays c0.
    return t.CheckOr(20, 1, "team second after tie third 7");
  }
  // On six seats this branch serves both the fifth and the sixth seat, because third is false
  // there once the first trick is over.
  if (pAction == 2) {
    if (p01 && c[1] > W) return t.CheckOr(100, 1, "team second after tie fourth 1");
    if (p01 && c[0] > W) return t.CheckOr(100, 0, "team second after tie fourth 2");
    // Equalling W is enough to play c1, since another tie keeps the hand open where a lower card
    // would lose it.
    if (c[1] >= W && t.notOurs()) return t.Play(1, "team second after tie fourth 3");
    if (c[0] < W && t.P == 0 && W <= 11 && t.notOurs()) return Table::Check(20, "team second after tie fourth 4");
    return t.Play(0, "team second after tie fourth 5");
  }
  if (pAction == 0 && t.R >= 1) {
    if (t.P == 2) return c[1] >= W ? t.Play(1, "team second after tie second: c1") : t.Play(0, "team second after tie second: c0");
    if (c[1] > 13) return t.CheckOr(100, 1, "team second after tie second: manilha");
    if (Is12or13(c[1])) return t.CheckOr(35, 1, "team second after tie second: 12 or 13");
    return c[1] >= W ? t.Play(1, "team second after tie second: c1") : t.Play(0, "team second after tie second: c0");
  }
  if (pAction == 0) {
    if (t.P == 2) return t.Play(1, "team second after tie lead: c1");
    if (c[1] > 13) return t.CheckOr(100, 1, "team second after tie lead: manilha");
    if (Is12or13(c[0])) return t.CheckOr(35, 0, "team second after tie lead: c0 12 or 13");
    // Only one card is strong here, so no card is named. With 9 and 12 the check runs at 35, and
    // after a refusal the P == 2 line above leads the 12.
    if (Is12or13(c[1]) && t.P == 0) return Table::Check(35, "team second after tie lead: c1 12 or 13");
    return t.Play(1, "team second after tie lead: c1");
  }
  // 3x3 middle seats.
  if (t.P != 2) {
    if (c[1] > W && c[1] >= 14) return t.CheckOr(100, 1, "3x3 second after tie pAction1 1");
    if (c[0] > W && c[0] > 13) return t.CheckOr(100, 0, "3x3 second after tie pAction1 2");
    if (c[1] > W && Is12or13(c[1]) && t.notOurs()) return t.CheckOr(80, 1, "3x3 second after tie pAction1 3: c1");
    if (c[0] > W && Is12or13(c[0]) && t.notOurs()) return t.CheckOr(80, 0, "3x3 second after tie pAction1 3: c0");
  }
  if ((c[1] > W && c[2] - W > 2 && c[1] <= 13 && t.ours()) || (c[1] >= W && t.notOurs()))
    return t.Play(1, "3x3 second after tie pAction1 4");
  if ((c[0] >= W && t.notOurs()) || t.P == 2 || W > 11 || t.ours()) return t.Play(0, "3x3 second after tie pAction1 5");
  return t.CheckOr(20, 1, "3x3 second after tie pAction1 6");
}

// Our team holds the first trick, so winning this one ends the hand, and losing it still leaves
// the third. That margin is why the early and middle seats give up c0 unless the bot is
// aggressive.
CardChoice SecondTrickAfterOurs(const Table& t, int pAction, bool third, bool aggressive) {
  const int* c = t.c;
  const int W = t.W;
  const bool p01 = t.P <= 1;
  if (pAction == 2 && third) {
    if (t.P != 2) {
      if (c[1] > W && c[1] > 13 && t.notOurs()) return t.CheckOr(100, 1, "team second after ours third 1");
      if (c[0] > W && c[0] > 13 && t.notOurs()) return t.CheckOr(100, 0, "team second after ours third 2");
      // Over the partner's card a manilha asks for truco only if that card is 11 or less; a
      // stronger partner is left to hold the trick.
      if (c[1] > W && c[1] > 13 && W <= 11 && t.ours()) return t.CheckOr(100, 1, "team second after ours third 3");
      if (c[0] > W && c[0] > 13 && W <= 11 && t.ours()) return t.CheckOr(100, 0, "team second after ours third 4");
      // An ordinary winner can still be beaten by the seat that follows, so the chance is half
      // that of a manilha.
      if (c[1] > W && c[1] <= 13 && t.notOurs()) return t.CheckOr(50, 1, "team second after ours third 5: c1");
      if (c[0] > W && c[0] <= 13 && t.notOurs()) return t.CheckOr(50, 0, "team second after ours third 5: c0");
    }
    if (c[1] >= W && t.notOurs()) return t.Play(1, "team second after ours third 6");
    if (t.P == 0 && W <= 11 && t.notOurs()) return Table::Check(20, "team second after ours third 7");
    return t.Play(0, "team second after ours third 8");
  }
  if (pAction == 2) {
    // A tie counts as a win here, hence >=: with the first trick ours, a tied second trick gives
    // us the hand.
    if (p01 && c[1] >= W && t.notOurs()) return t.CheckOr(100, 1, "team second after ours fourth 1");
    if (p01 && c[0] >= W && t.notOurs()) return t.CheckOr(100, 0, "team second after ours fourth 2");
    if (c[1] >= W && t.notOurs()) return t.Play(1, "team second after ours fourth 3");
    // A bluff for when no card reaches W. It names no card, so a refusal moves on to the next
    // line, which plays c0.
    if (c[0] < W && t.P == 0 && W <= 11 && t.notOurs()) return Table::Check(20, "team second after ours fourth 4");
    return t.Play(0, "team second after ours fourth 5");
  }
  if (pAction == 0 && !aggressive) return t.Play(0, "team second after ours pAction0: c0");
  if (pAction == 0 && t.R >= 1) {
    if (t.P == 2) return c[1] >= W ? t.Play(1, "team second after ours second: c1") : t.Play(0, "team second after ours second: c0");
    if (c[1] > 13 && c[1] > W) return t.CheckOr(100, 1, "team second after ours second: c1 manilha");
    if (c[0] > 13 && c[0] > W) return t.CheckOr(100, 0, "team second after ours second: c0 manilha");
    if (c[1] <= 13 && c[1] > W && t.notOurs()) return t.CheckOr(20, 1, "team second after ours second: c1 wins");
    if (c[0] > 13 || c[0] <= W || t.ours())
      return c[1] >= W ? t.Play(1, "team second after ours second: c1") : t.Play(0, "team second after ours second: c0");
    return t.CheckOr(20, 0, "team second after ours second: c0 wins");
  }
  if (pAction == 0) {
    // A leader with a manilha asks for truco. If that is refused, the manilha is held back and c0
    // is led, because the c1 rule below stops at 13.
    if (p01 && c[1] > 13) return t.CheckOr(100, 1, "team second after ours lead: c1 manilha");
    if (p01 && c[0] > 13) return t.CheckOr(100, 0, "team second after ours lead: c0 manilha");
    if (c[1] <= 13) return t.Play(1, "team second after ours lead: c1");
    return t.Play(0, "team second after ours lead: c0");
  }
  // 3x3 middle seats.
  if (!aggressive) return t.Play(0, "3x3 second after ours pAction1: c0");
  if (t.P != 2) {
    if (c[1] > W && c[1] > 13 && t.notOurs()) return t.CheckOr(100, 1, "3x3 second after ours pAction1 1");
    if (c[0] > W && c[0] > 13 && t.notOurs()) return t.CheckOr(100, 0, "3x3 second after ours pAction1 2");
    if (c[1] > W && c[1] > 13 && W <= 11 && t.ours()) return t.CheckOr(100, 1, "3x3 second after ours pAction1 3: c1");
    if (c[0] > W && c[0] > 13 && W <= 11 && t.ours()) return t.CheckOr(100, 0, "3x3 second after ours pAction1 3: c0");
    if (c[1] > W && c[1] <= 13 && t.notOurs()) return t.CheckOr(50, 1, "3x3 second after ours pAction1 4: c1");
    if (c[0] > W && c[0] <= 13 && t.notOurs()) return t.CheckOr(50, 0, "3x3 second after ours pAction1 4: c0");
  }
  if (c[1] > W && c[2] - W > 1 && t.ours()) return t.Play(1, "3x3 second after ours pAction1 5: c1 over partner");
  if (c[1] >= W && t.notOurs()) return t.Play(1, "3x3 second after ours pAction1 5: c1");
  if (t.P == 0 && W <= 11 && t.notOurs()) return Table::Check(20, "3x3 second after ours pAction1 6");
  return t.Play(0, "3x3 second after ours pAction1 7");
}

// The rivals have one trick, so losing this one loses the hand. The early seats therefore play c1
// whenever it beats W and otherwise throw c0.
CardChoice SecondTrickAfterRivals(const Table& t, int pAction, bool third) {
  const int* c = t.c;
  const int W = t.W;
  if (pAction == 0) return c[1] > W ? t.Play(1, "team second after rivals pAction0: c1") : t.Play(0, "team second after rivals pAction0: c0");
  if (pAction == 1 || third) {
    // Over a partner's card c1 is spent only if it is 12 or more and the partner's is 10 or less,
    // so a partner's 11 is trusted to hold.
    if (c[1] > W && (t.notOurs() || (c[1] >= 12 && W <= 10))) return t.Play(1, "team second after rivals third: c1");
    return t.Play(0, "team second after rivals third: c0");
  }
  const bool p01 = t.P <= 1;
  if (p01 && c[0] > W && c[0] > 13 && t.notOurs()) return t.CheckOr(100, 0, "team second after rivals fourth 1");
  // The third trick must be won too, so a manilha in c1 isn't enough: c0 has to be above 10 to
  // back the call.
  if (p01 && c[1] > W && c[1] > 13 && t.notOurs() && c[0] > 10) return t.CheckOr(100, 1, "team second after rivals fourth 2");
  if ((c[0] >= W && t.notOurs()) || c[1] < W) return t.Play(0, "team second after rivals fourth 3");
  if (t.notOurs()) return t.Play(1, "team second after rivals fourth 4");
  return t.Play(0, "team second after rivals fourth 5");
}

// --- team tables: third trick --------------------------------------------------

CardChoice ThirdTrickTeam(const Table& t, int pAction, bool third) {
  const int c0 = t.c[0];
  const int W = t.W;
  const bool p01 = t.P <= 1;
  if (pAction == 2 && third) {
    if (p01 && c0 > W && c0 > 13) return t.CheckOr(100, 0, "team third trick third 1");
    if (p01 && c0 > W && Is12or13(c0)) return t.CheckOr(50, 0, "team third trick third 2");
    if (c0 > W && c0 == 11 && t.P == 0) return Table::Check(30, "team third trick third 3");
    return t.Play(0, "team third trick third 4");
  }
  if (pAction == 2) {
    if (p01 && c0 > W) return t.CheckOr(100, 0, "team third trick fourth 1");
    // c0 didn't win but W is 11 or less, so the bot bluffs at 50. The test doesn't look at whose
    // card leads, so it also fires when the partner does.
    if (p01 && W <= 11) return t.CheckOr(50, 0, "team third trick fourth 2");
    return t.Play(0, "team third trick fourth 3");
  }
  if (pAction == 0 && t.R == 0) {
    if (p01 && c0 > 13) return t.CheckOr(100, 0, "team third trick lead: manilha");
    if (p01 && Is12or13(c0)) return t.CheckOr(50, 0, "team third trick lead: 12 or 13");
    return t.Play(0, "team third trick lead: c0");
  }
  if (p01 && c0 > W && c0 > 13) return t.CheckOr(100, 0, "team third trick: manilha wins");
  if (p01 && c0 > W && Is12or13(c0)) return t.CheckOr(50, 0, "team third trick: 12 or 13 wins");
  if (pAction == 1 && p01 && c0 > W && c0 == 11) return t.CheckOr(30, 0, "3x3 third trick pAction1: as wins");
  return t.Play(0, "team third trick: c0");
}

}  // namespace

// --- auxiliary checks ----------------------------------------------------------

int BotRules::CheckPlayerAction(const BotView& view) {
  switch (view.qntPlayers) {
    case 1:
      return 2;
    case 2:
      return view.rodada < 2 ? 0 : 2;
    default:
      if (view.rodada < 2) return 0;
      return view.rodada <= 3 ? 1 : 2;
  }
}

// Tells whether the current trick could give us the hand. It is false throughout the first trick,
// so a truco check raised there is always refused and ends in the second pass.
bool BotRules::CanWin(const BotView& view) {
  if (view.tricksDone <= 0) return false;
  if (view.tricksDone == 1) return view.firstTrickTeam == view.team() || view.firstTrickTeam == 0;
  return true;
}

bool BotRules::CanKillCardWinning(const BotView& view) {
  const Table t(view);
  // With two seats an empty table counts as beatable whatever the hand holds. On larger tables an
  // empty trick goes through the loop and needs a card above 6.
  if (t.W == 0 && view.seats() == 2) return true;
  for (int i = 0; i < t.n; ++i) {
    const int x = t.c[i];
    // Over a card that isn't ours the winner must also be above 6: against W = 5 a 6 doesn't count
    // but a 7 does. Over our own lead any higher card counts.
    if (x > t.W && ((t.notOurs() && x > 6) || t.ours())) return true;
  }
  return false;
}

// The counterpart of CanWin: tells whether the current trick could give the hand to the rivals.
// After a tied first trick both are true.
bool BotRules::CanBeLastRound(const BotView& view) {
  if (view.tricksDone <= 0) return false;
  if (view.tricksDone == 1) return view.firstTrickTeam != view.team() || view.firstTrickTeam == 0;
  return true;
}

bool BotRules::NeedDropCard(const BotView& view) {
  // The seats still to play in this trick: the one on turn and the ones
  // after it, seats - R of them. The walk starts at the seat on turn: the
  // caller there has not played yet (a raise is answered by it), and a bot
  // that already played must count as done.
  const int seats = view.seats();
  if (seats <= 0) return false;
  const int toPlay = seats - view.rodada;
  for (int i = 0; i < toPlay; ++i) {
    // Seats count from 1, so the sum is taken from 0 and shifted back. With four seats, rodada 2
    // and seat 4 on turn, the loop visits seats 4 and 1. Adding seats before the second remainder
    // keeps a negative start in range.
    const int seat = ((view.jogadorDaVez - 1 + i) % seats + seats) % seats + 1;
    if (seat == view.seatNumber) return true;
  }
  return false;
}

bool BotRules::CheckCardOnTable(const BotView& view) { return view.cardWinningTeam == view.team(); }

// Returns 0 for an empty hand, which fails every acceptance threshold.
int BotRules::MyBestCard(const BotView& view) {
  int best = 0;
  for (int i = 0; i < std::clamp(view.cardCount, 0, 3); ++i) best = std::max(best, view.cards[i]);
  return best;
}

// The threshold moves with plus: for {11, 12, 15} a plus of 0 counts three cards and a plus of 1
// counts two.
int BotRules::CheckGreatCards(std::span<const int> cards, int plus) {
  int count = 0;
  for (int v : cards) {
    if (v >= 11 + plus) ++count;
  }
  return count;
}

bool BotRules::ScoreAllowsTruco(const BotView& view) {
  // The namespace qualifier is needed: an unqualified call would find this one-argument member
  // first and not compile.
  return truco::ScoreAllowsTruco(view.modalidade, view.time01Point, view.time02Point);
}

// --- truco --------------------------------------------------------------------

bool BotRules::CheckCanTrucar(const BotView& view, int chance) {
  // A person's partner only proposes, so its draw always passes.
  const int r = view.HumanTeam() ? 0 : view.trucoRandom;
  // A single failed condition refuses the call. With chance 20 a draw of 20 passes and 21 doesn't;
  // trucoChecado blocks a second call until it is cleared, and so does trucoTeam being our own
  // team.
  return r <= chance && !view.trucoChecado && ScoreAllowsTruco(view) && CanWin(view) && CanKillCardWinning(view) &&
         view.trucoTeam != view.team() && view.trucoId <= 3;
}

// Splits on two questions: can this trick lose us the hand, and do we still have a card to play in
// it. The more final the trick, the more the answer rests on what can be beaten right now.
int BotRules::CheckPedidoTruco(const BotView& view) {
  const bool last = CanBeLastRound(view);
  const bool drop = NeedDropCard(view);
  const bool kill = CanKillCardWinning(view);
  const bool winningWithManilha = CheckCardOnTable(view) && view.cardWinningValue > 13;
  const int best = MyBestCard(view);
  bool accept;
  if (last && drop) {
    // This card may be the last chance, so only the ability to beat the table counts; a high card
    // that can't do so is worthless.
    accept = kill;
  } else if (last) {
    // Our card is already down, so nothing held can help in this trick. Only a manilha of our team
    // in the lead justifies accepting.
    accept = winningWithManilha;
  } else if (drop) {
    // Another trick can still follow, so a 13 or better in hand is reason enough even if it can't
    // beat the current card.
    accept = kill || best > 12;
  } else if (kill) {
    // The manilha of ESPADAS does not count here.
    accept = false;
    for (int i = 0; i < std::clamp(view.cardCount, 0, 3); ++i) {
      const int v = view.cards[i];
      if (v == 20 || v == 22 || v == 23) accept = true;
    }
  } else {
    accept = best > 12 || winningWithManilha;
  }
  return accept ? 1 : 0;
}

// --- card choice ---------------------------------------------------------------

CardChoice BotRules::InteligenciaArtificial1x1(const BotView& view) {
  const Table t(view);
  if (t.S <= 0) return Bot1x1FirstTrick(t);
  if (t.S == 1) return Bot1x1SecondTrick(t);
  return Bot1x1ThirdTrick(t);
}

// Handles six seats as well as four, since ChooseCard sends every table other than one against one
// here. The role from CheckPlayerAction picks the list within each trick.
CardChoice BotRules::InteligenciaArtificial2x2(const BotView& view) {
  const Table t(view);
  const int pAction = CheckPlayerAction(view);
  const bool aggressive = view.botAgressivo;
  // "Third" is the first seat of the trick's second half: R = 2 on four
  // seats; on six seats the fifth seat follows the fourth's rules except in
  // the first trick when aggressive.
  const bool third = view.qntPlayers == 2 ? t.R == 2 : (t.R == 4 && t.S <= 0 && aggressive);
  // The branches use S and F0 together: F0 means nothing until one trick is done, and by the third
  // trick it no longer changes the choice.
  if (t.S <= 0) {
    if (pAction == 0) return FirstTrickLeadOrSecond(t, aggressive);
    if (pAction == 1) return FirstTrickMiddle3x3(t, aggressive);
    return third ? FirstTrickThird(t, aggressive) : FirstTrickFourth(t, aggressive);
  }
  if (t.S == 1) {
    if (t.F0 == 0) return SecondTrickAfterTie(t, pAction, third);
    if (t.f0Ours()) return SecondTrickAfterOurs(t, pAction, third, aggressive);
    return SecondTrickAfterRivals(t, pAction, third);
  }
  return ThirdTrickTeam(t, pAction, third);
}

CardChoice BotRules::ChooseCard(const BotView& view) {
  return view.qntPlayers == 1 ? InteligenciaArtificial1x1(view) : InteligenciaArtificial2x2(view);
}

// The view is never modified; the seat must copy podeTrucar and trucoChecado back from the result
// for the next turn to see them.
TurnDecision BotRules::DecideTurn(const BotView& view) {
  TurnDecision decision;
  decision.podeTrucar = view.podeTrucar;
  decision.trucoChecado = view.trucoChecado;
  CardChoice choice = ChooseCard(view);
  decision.rule = choice.rule;
  if (choice.kind == CardChoice::TrucoCheck) {
    decision.trucoChecked = true;
    decision.chance = choice.chance;
    if (CheckCanTrucar(view, choice.chance)) {
      // No card is chosen on this path and card stays 0, so the seat must look at kind before
      // using it. With podeTrucar now 1, a repeated decision plays the card named by the rule and
      // doesn't ask again.
      decision.kind = TurnDecision::CallTruco;
      decision.podeTrucar = 1;
      decision.trucoChecado = true;
      return decision;
    }
    // Declined: every truco rule is skipped on the second pass.
    BotView declined = view;
    // One more pass is enough, because no rule returns a check while P is 2. Say a 1x1 bluff at 20
    // meets a draw of 57: the check is refused and the rerun reaches a rule that plays c0.
    declined.podeTrucar = 2;
    decision.podeTrucar = 2;
    choice = ChooseCard(declined);
    decision.rule = choice.rule;
  }
  decision.kind = TurnDecision::PlayCard;
  decision.card = choice.card;
  return decision;
}

// --- the special hand and aggressiveness ---------------------------------------

bool BotRules::BotAnswerDecide11Hand(bool hasHumanInTeam, int goodCardsCountFromMyTeam, int qntPlayers) {
  if (hasHumanInTeam) return true;
  // Equivalent to at least qntPlayers good cards. The total is compared, not each hand, so for two
  // partners one seat holding both is enough.
  return goodCardsCountFromMyTeam > qntPlayers - 1;
}

int BotRules::GetGoodCardsCountFromMyTeam(std::span<const SeatCards> seats, int team) {
  int count = 0;
  for (size_t i = 0; i < seats.size(); ++i) {
    // Teams alternate around the table: indexes 0, 2, 4 are team 1 and 1, 3, 5 are team 2.
    const int seatTeam = (i % 2 == 0) ? 1 : 2;
    if (seatTeam != team) continue;
    const SeatCards& s = seats[i];
    // The clamp keeps the span inside the three-slot array and turns a negative count into 0
    // before the conversion to size_t. The plus of 1 sets the bar at 12.
    count += CheckGreatCards(std::span<const int>(s.cards.data(), size_t(std::clamp(s.cardCount, 0, 3))), 1);
  }
  return count;
}

std::vector<bool> BotRules::CheckBotsCards(std::span<const SeatCards> seats, int jogadorComecou) {
  // At most six seats are evaluated; any beyond that keep the flag they came with.
  const std::array<bool, 6> flags = Aggressiveness(seats.first(std::min<size_t>(seats.size(), 6)), jogadorComecou);
  std::vector<bool> out(seats.size());
  for (size_t i = 0; i < seats.size(); ++i) out[i] = i < 6 ? flags[i] : seats[i].botAgressivo;
  return out;
}

std::array<bool, 6> BotRules::Aggressiveness(std::span<const SeatCards> seats, int jogadorComecou) {
  const int n = int(std::min<size_t>(seats.size(), 6));
  std::array<bool, 6> aggressive{};
  // Starting from the old flags matters: seats the rules below don't touch, and tables of
  // unsupported size, return them unchanged.
  for (int i = 0; i < n; ++i) aggressive[i] = seats[i].botAgressivo;
  if (n == 2) {
    aggressive[0] = aggressive[1] = true;
    return aggressive;
  }
  if (n != 4 && n != 6) return aggressive;
  auto good = [&](int i) {
    const SeatCards& s = seats[i];
    return CheckGreatCards(std::span<const int>(s.cards.data(), size_t(std::clamp(s.cardCount, 0, 3))), 1);
  };
  // The double remainder brings any start, even a negative one, into 0..n-1.
  const int start = ((jogadorComecou % n) + n) % n;
  for (int team = 1; team <= 2; ++team) {
    // The team's seats in this hand's playing order.
    std::array<int, 3> order{};
    int members = 0;
    for (int k = 0; k < n; ++k) {
      const int i = (start + k) % n;
      // Each team has n / 2 seats, at most three, so order can't overflow. With n = 4 and a start
      // of 3, team 2 is stored as 3, 1 and team 1 as 0, 2.
      if ((i % 2 == 0 ? 1 : 2) == team) order[members++] = i;
    }
    const int first = order[0];
    if (n == 4) {
      const int later = order[1];
      // The later partner must hold strictly more good cards to take over the aggressive role
      // alone. If seat 3 starts with none and its partner at index 1 has two, index 1 turns
      // aggressive and 3 doesn't; on equal counts both do.
      if (good(later) > good(first)) {
        aggressive[later] = true;
        aggressive[first] = false;
      } else {
        aggressive[later] = aggressive[first] = true;
      }
      continue;
    }
    bool changed = false;
    for (int k = 1; k < members; ++k) {
      // Each later partner is compared with the first, not with the other, so both may turn
      // aggressive. One that doesn't exceed the first keeps its earlier flag.
      if (good(order[k]) > good(first)) {
        aggressive[order[k]] = true;
        aggressive[first] = false;
        changed = true;
      }
    }
    if (!changed) {
      // First and third of the team in seat order; the middle keeps its value.
      const int low = team - 1;
      // For team 2, low is 1, so indexes 1 and 5 are set and index 3 is left as it was. This goes
      // by seat number, not by who started the hand.
      aggressive[low] = true;
      aggressive[low + 4] = true;
    }
  }
  return aggressive;
}

std::vector<std::string> BotRules::TeamTableLogLines(const BotView& view) {
  return {"Bot pAction=" + std::to_string(CheckPlayerAction(view)), "Bot rodada=" + std::to_string(view.rodada),
          std::string("Bot botAgressivo=") + (view.botAgressivo ? "true" : "false")};
}

}  // namespace truco
