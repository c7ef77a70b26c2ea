/*
 * Hashes bytes into a 64-bit value and prints it as fixed-width hex. OfState hashes a text at
 * once, while Add extends a running hash, so clients must add the same events in the same order.
 */
#include "game/online/MatchDigest.h"

#include "game/match/rules/TrucoState.h"

namespace truco {

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ULL;

std::uint64_t Fnv(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // The unsigned type keeps bytes above 127 from being sign-extended.
  for (unsigned char c : text) h = (h ^ c) * kPrime;
  return h;
}

}  // namespace

std::string MatchDigest::Hex(std::uint64_t value) {
  static const char* digits = "0123456789abcdef";
  std::string out(16, '0');
  // Filled from the right: 0x1f gives fourteen zeros, then 1f.
  for (int i = 15; i >= 0; --i, value >>= 4) out[size_t(i)] = digits[value & 15];
  return out;
}

std::string MatchDigest::OfState(const TrucoState& state) { return Hex(Fnv(state.ToText())); }

void MatchDigest::Mix(std::int64_t v) {
  // Shifting takes the low byte first on any machine.
  for (int i = 0; i < 8; ++i, v >>= 8) hash_ = (hash_ ^ std::uint64_t(v & 0xff)) * kPrime;
}

void MatchDigest::Add(const TrucoEvent& e) {
  ++events_;
  // This field order is part of the digest, so clients must share it.
  for (std::int64_t v : {std::int64_t(e.kind), std::int64_t(e.hand), std::int64_t(e.trick), std::int64_t(e.seat),
                         std::int64_t(e.team), std::int64_t(e.winner), std::int64_t(e.level), std::int64_t(e.answer),
                         std::int64_t(e.game), std::int64_t(e.draw), std::int64_t(e.covered), std::int64_t(e.play),
                         std::int64_t(e.value), std::int64_t(e.team1), std::int64_t(e.team2),
                         std::int64_t(e.card.Number), std::int64_t(e.card.Suit)})
    Mix(v);
}

}  // namespace truco
