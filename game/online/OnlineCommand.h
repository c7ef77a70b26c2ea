#pragma once
// One remote call of a seat proxy: the receiving operation's name and its
// typed arguments, as the room service carries them. The seat's decisions
// map to calls and back here; decoding checks every argument's type and
// range, and what it cannot read is refused, never guessed.

#include <optional>
#include <string>
#include <vector>

#include "game/match/rules/TrucoAction.h"
#include "platform/rooms/protocol/Value.h"

namespace truco {

class TrucoState;

struct OnlineCommand {
  std::string method;
  rooms::ValueArray args;

  int IntArg(int i, int fallback = -1) const;
  bool IsInt(int i) const;
  bool IsBool(int i) const;
};

class OnlineCommands {
 public:
  // The calls that carry `action` of its seat, in order (a covered card is
  // "RpcCobrir" then "RpcPlayCard"); empty for chance's deal.
  static std::vector<OnlineCommand> Encode(const TrucoAction& action);
  static OnlineCommand ShuffleDeck(const DeckOrdering& ordering);
  static std::optional<DeckOrdering> DecodeDeck(const OnlineCommand& command);

  // The action `command` asks of `seat` in `state`; `covered` says an
  // "RpcCobrir" came first. Nothing when the call is not a seat's decision or
  // its arguments are malformed (legality is the caller's check).
  static std::optional<TrucoAction> Decode(const OnlineCommand& command, int seat, bool covered,
                                           const TrucoState& state);
  // Calls that are decisions of a seat (the rest carry shared values or checks).
  static bool IsDecision(const std::string& method);
};

}  // namespace truco
