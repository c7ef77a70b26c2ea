/*
 * Translates a seat's actions into named remote calls and back, and does the same for the deck
 * order. Encode and Decode must agree on names, argument types and ranges. A covered card takes
 * two calls, so the receiver has to remember the first and pass it to Decode as `covered`. Input
 * that does not fit gives an empty result.
 */
#include "game/online/OnlineCommand.h"

#include "game/match/rules/TrucoState.h"
#include "game/online/OnlineKeys.h"

namespace truco {

using namespace online;

// A missing argument and one of the wrong type both give the fallback, so a caller that must tell
// them apart from a real value uses IsInt first.
int OnlineCommand::IntArg(int i, int fallback) const {
  return IsInt(i) ? args[size_t(i)].AsInt() : fallback;
}

bool OnlineCommand::IsInt(int i) const {
  return i >= 0 && size_t(i) < args.size() && args[size_t(i)].type() == rooms::Value::Type::Int;
}

bool OnlineCommand::IsBool(int i) const {
  return i >= 0 && size_t(i) < args.size() && args[size_t(i)].type() == rooms::Value::Type::Bool;
}

std::vector<OnlineCommand> OnlineCommands::Encode(const TrucoAction& a) {
  switch (a.kind) {
    case TrucoAction::PlayCard: {
      std::vector<OnlineCommand> out;
      if (a.covered) out.push_back({kRpcCobrir, {}});
      out.push_back({kRpcPlayCard, {std::int32_t(a.card)}});
      return out;
    }
    case TrucoAction::CallTruco:
    // Both kinds travel as one call; Decode picks between them by asking its own state whether the
    // seat is a human's partner.
    case TrucoAction::ProposeTruco: return {{kRpcTruco, {}}};
    case TrucoAction::AnswerTruco: return {{kRpcAnswerTruco, {std::int32_t(a.answer)}}};
    case TrucoAction::DecideSpecialHand: return {{kRpcDecide11Hand, {a.answer == 1}}};
    case TrucoAction::AnswerProposal: return {{kRpcAnswerProposal, {std::int32_t(a.answer)}}};
    case TrucoAction::Signal: return {{kRpcSignal, {std::int32_t(a.answer)}}};
    case TrucoAction::Deal: return {};
  }
  return {};
}

OnlineCommand OnlineCommands::ShuffleDeck(const DeckOrdering& o) {
  // Only the first o.size entries are sent, so the receiver gets the deck size from the array's
  // length.
  std::vector<std::int32_t> order(o.order.begin(), o.order.begin() + o.size);
  return {kRpcShuffleDeck, {std::move(order)}};
}

std::optional<DeckOrdering> OnlineCommands::DecodeDeck(const OnlineCommand& c) {
  if (c.method != kRpcShuffleDeck || c.args.size() != 1 || c.args[0].type() != rooms::Value::Type::IntArray)
    return std::nullopt;
  const auto& order = c.args[0].AsIntArray();
  // The length is checked before it is narrowed to a byte and before the fixed array is written.
  if (order.size() > size_t(kMaxDeckSize)) return std::nullopt;
  DeckOrdering o;
  o.size = std::uint8_t(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] < 0 || order[i] >= kMaxDeckSize) return std::nullopt;
    o.order[i] = std::uint8_t(order[i]);
  }
  return o;
}

// kRpcCobrir counts as a decision although Decode returns nothing for it, since it only prepares
// the card call that follows.
bool OnlineCommands::IsDecision(const std::string& m) {
  return m == kRpcPlayCard || m == kRpcCobrir || m == kRpcTruco || m == kRpcAnswerTruco || m == kRpcCorrer ||
         m == kRpcDecide11Hand || m == kRpcAnswerProposal || m == kRpcSignal;
}

std::optional<TrucoAction> OnlineCommands::Decode(const OnlineCommand& c, int seat, bool covered,
                                                  const TrucoState& state) {
  // Accepts exactly one Int inside the range: small(0, 2) takes 2 but refuses 3, a Bool, or two
  // arguments.
  auto small = [&](int lo, int hi) -> std::optional<int> {
    if (c.args.size() != 1 || !c.IsInt(0)) return std::nullopt;
    const int v = c.IntArg(0);
    if (v < lo || v > hi) return std::nullopt;
    return v;
  };
  if (c.method == kRpcPlayCard) {
    auto id = small(0, 2);
    if (!id) return std::nullopt;
    return TrucoAction::Make(TrucoAction::PlayCard, seat, *id, covered);
  }
  if (c.method == kRpcTruco) {
    if (!c.args.empty()) return std::nullopt;
    // A bot partner of a person proposes where others call; the state knows which.
    return TrucoAction::Make(state.IsHumanPartner(seat) ? TrucoAction::ProposeTruco : TrucoAction::CallTruco,
                             seat);
  }
  if (c.method == kRpcAnswerTruco) {
    auto v = small(0, 2);
    if (!v) return std::nullopt;
    return TrucoAction::Make(TrucoAction::AnswerTruco, seat, *v);
  }
  // Gives the same action as kRpcAnswerTruco with 0, which is the form Encode sends.
  if (c.method == kRpcCorrer) {
    if (!c.args.empty()) return std::nullopt;
    return TrucoAction::Make(TrucoAction::AnswerTruco, seat, 0);
  }
  if (c.method == kRpcDecide11Hand) {
    if (c.args.size() != 1 || !c.IsBool(0)) return std::nullopt;
    return TrucoAction::Make(TrucoAction::DecideSpecialHand, seat, c.args[0].AsBool() ? 1 : 0);
  }
  if (c.method == kRpcAnswerProposal) {
    auto v = small(0, 1);
    if (!v) return std::nullopt;
    return TrucoAction::Make(TrucoAction::AnswerProposal, seat, *v);
  }
  if (c.method == kRpcSignal) {
    auto v = small(1, 9);
    if (!v) return std::nullopt;
    return TrucoAction::Make(TrucoAction::Signal, seat, *v);
  }
  (void)state;
  return std::nullopt;
}

}  // namespace truco
