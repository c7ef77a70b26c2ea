#pragma once
// Digests that let the clients of a table check they play the same match:
// of a state (its text form) at a hand's end, and of the whole match's
// events in the room's common seat numbers. FNV-1a over 64 bits, shown as 16
// hex digits: not a secret, a checksum every client computes alike.

#include <cstdint>
#include <string>

#include "game/match/rules/TrucoAction.h"

namespace truco {

class TrucoState;

class MatchDigest {
 public:
  static std::string OfState(const TrucoState& state);
  static std::string Hex(std::uint64_t value);

  void Add(const TrucoEvent& event);
  std::string HexValue() const { return Hex(hash_); }
  int Events() const { return events_; }
  // The running value as it stands, to carry it to another client.
  std::uint64_t Raw() const { return hash_; }
  void Restore(std::uint64_t raw, int events) {
    hash_ = raw;
    events_ = events;
  }

 private:
  void Mix(std::int64_t v);
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
  int events_ = 0;
};

}  // namespace truco
