// TrucoState: the text form, one line of key=value fields in a fixed order
// ("truco-state/2 variant=1 players=2 bestof=1 humans=2 phase=..."). A card is
// written as rank.suit.idPlayer.value.idCard.teamWinning, so every field
// survives the round trip. One list of fields serves both directions. The
// first form had no `humans` (the people's seats); it still reads, as the
// offline seating.
#include <charconv>
#include <sstream>

#include "game/match/rules/TrucoState.h"

namespace truco {

namespace {

// ToText writes this header. FromText takes either one, and the choice tells Fields whether to
// expect a `humans` entry.
constexpr const char* kHeader = "truco-state/2";
constexpr const char* kHeaderWithoutHumans = "truco-state/1";

// Visits the six numbers of a card in text order. Number and Suit pass through local ints and are
// stored back after the visits: with Writer that restores the same values, with Reader it stores
// the parsed ones.
template <class F>
void CardFields(Card& c, F&& f) {
  int n = c.Number, s = c.Suit;
  f(n);
  f(s);
  f(c.idPlayer);
  f(c.value);
  f(c.idCard);
  f(c.teamWinning);
  c.Number = ValorDaCartaEnum(n);
  c.Suit = NaipeEnum(s);
}

// Every field of the state, in order; `f(key, int&)` and `f(key, Card&)`.
template <class F>
void Fields(TrucoState& t, F&& f, bool withHumans = true) {
  // The order of these calls is the format. Reader takes tokens strictly in this order, so adding,
  // moving or renaming an entry makes text already written under the same header unreadable.
  f("variant", t.config.modalidade);
  f("players", t.config.qntPlayers);
  f("bestof", t.config.melhorDe);
  // Without the entry nothing is read here, and humanSeats keeps the value a fresh TrucoState
  // gives it.
  if (withHumans) {
    int humans = int(t.config.humanSeats);
    f("humans", humans);
    t.config.humanSeats = unsigned(humans);
  }
  int phase = int(t.phase);
  f("phase", phase);
  t.phase = TrucoPhase(phase);
  f("hand", t.handNumber);
  f("jogadorComecou", t.jogadorComecou);
  f("jogadorDaVez", t.jogadorDaVez);
  f("rodada", t.rodada);
  // For fields whose type may not bind to the int& the visitor takes: the value travels through x
  // and is cast back to the field's own type.
  auto small = [&](const char* key, auto& v) {
    int x = v;
    f(key, x);
    v = static_cast<std::remove_reference_t<decltype(v)>>(x);
  };
  small("rodadas", t.rodadasCount);
  // Arrays go out whole, unused slots included, with the key repeated for each element. The number
  // of tokens therefore never depends on the counts, and the reader needs no lengths.
  for (auto& v : t.vencedoresRodada) small("vencedorRodada", v);
  small("jogos", t.jogosCount);
  for (auto& v : t.vencedoresJogos) small("vencedorJogo", v);
  f("time01Point", t.time01Point);
  f("time02Point", t.time02Point);
  f("tentoPartida", t.tentoPartida);
  f("timeVencedor", t.timeVencedor);
  f("trucoId", t.trucoId);
  f("trucoTeam", t.trucoTeam);
  f("teamOnze", t.teamOnze);
  f("proposer", t.proposer);
  f("manilhaGame", t.manilhaGame);
  small("ordering", t.lastUsedDeckOrdering.size);
  for (auto& v : t.lastUsedDeckOrdering.order) small("o", v);
  f("cardWinning", t.cardWinning);
  small("time01cobriu", t.time01cobriu);
  small("time02cobriu", t.time02cobriu);
  small("table", t.tableCount);
  for (int i = 0; i < kMaxSeats; ++i) {
    f("tableCard", t.listCardsOnTableCard[i]);
    small("tableCovered", t.coveredOnTable[i]);
  }
  small("played", t.playedInHandCount);
  for (int i = 0; i < 3 * kMaxSeats; ++i) {
    f("playedCard", t.cardsPlayedInHand[i]);
    small("playedCovered", t.coveredInHand[i]);
  }
  for (TrucoSeat& s : t.seats) {
    small("cards", s.cardCount);
    for (Card& c : s.pCards) f("card", c);
    small("pedidoTruco", s.pedidoTruco);
    small("decide11Hand", s.decide11Hand);
    small("trucoChecado", s.trucoChecado);
    small("botAgressivo", s.botAgressivo);
  }
  f("matchWinner", t.matchWinner);
}

struct Writer {
  std::ostringstream out;
  void operator()(const char* key, int& v) { out << ' ' << key << '=' << v; }
  void operator()(const char* key, Card& c) {
    out << ' ' << key << '=';
    // Keeps the dot off the first number: 7, 2, 1, 14, 3, 0 becomes 7.2.1.14.3.0.
    bool first = true;
    CardFields(c, [&](int& v) {
      out << (first ? "" : ".") << v;
      first = false;
    });
  }
};

// `ok` latches. After the first failure later calls read nothing and leave their targets alone, so
// Fields can run to its end unchecked and FromText tests the flag once.
struct Reader {
  std::istringstream in;
  bool ok = true;

  // The next "key=" token's value text, or nothing.
  std::string Next(const char* key) {
    std::string token;
    if (!ok || !(in >> token)) {
      ok = false;
      return {};
    }
    // The '=' is part of the match; without it the key rodada would also accept a token such as
    // rodadas=2.
    const std::string prefix = std::string(key) + "=";
    if (token.compare(0, prefix.size(), prefix) != 0) {
      ok = false;
      return {};
    }
    return token.substr(prefix.size());
  }
  // The number must fill the whole text: "12x" stops at the x, an empty text has no digits, and a
  // value too large for int is reported by from_chars, so each of them fails.
  static bool ParseInt(std::string_view text, int& v) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size();
  }
  void operator()(const char* key, int& v) {
    const std::string text = Next(key);
    if (ok && !ParseInt(text, v)) ok = false;
  }
  void operator()(const char* key, Card& c) {
    const std::string text = Next(key);
    std::string_view rest = text;
    CardFields(c, [&](int& v) {
      if (!ok) return;
      // From "7.2.1" this parses 7 and leaves "2.1". The last part has no dot, so substr takes all
      // of it and rest becomes empty; a card with too few numbers then fails on that empty rest.
      const size_t dot = rest.find('.');
      if (!ParseInt(rest.substr(0, dot), v)) ok = false;
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    });
  }
};

}  // namespace

std::string TrucoState::ToText() const {
  // Fields needs a mutable state because Reader writes through the same list, so this const method
  // visits a copy.
  TrucoState copy = *this;
  Writer w;
  w.out << kHeader;
  Fields(copy, w);
  return w.out.str();
}

std::optional<TrucoState> TrucoState::FromText(const std::string& text) {
  Reader r;
  r.in.str(text);
  std::string header;
  if (!(r.in >> header) || (header != kHeader && header != kHeaderWithoutHumans)) return std::nullopt;
  TrucoState t;
  Fields(t, r, header == kHeader);
  // Anything left after the last field rejects the text, even when every field was read.
  std::string extra;
  if (!r.ok || (r.in >> extra)) return std::nullopt;
  // Only a shape the rules can play on is accepted.
  if (!t.config.Valid() || int(t.phase) > int(TrucoPhase::MatchOver) || t.rodadasCount < 0 || t.rodadasCount > 3 ||
      t.jogosCount < 0 || t.jogosCount > 5 || t.tableCount < 0 || t.tableCount > t.SeatCount() ||
      t.jogadorDaVez < 1 || t.jogadorDaVez > t.SeatCount() || t.playedInHandCount < 0 ||
      t.playedInHandCount > 3 * t.SeatCount() || t.lastUsedDeckOrdering.size > kMaxDeckSize)
    return std::nullopt;
  for (const TrucoSeat& s : t.seats)
    if (s.cardCount < 0 || s.cardCount > 3) return std::nullopt;
  return t;
}

}  // namespace truco
