#pragma once
// The stakes and the pot of an online match, as the game backend holds
// them: the client asks, the backend decides. A stake is taken once per
// (room, match, player) and refused when the balance is short; the pot is
// what the backend took; it is paid to the winners when every staked
// player reported the same result and digest, and every stake goes back
// when the reports differ or never come. Answers arrive on the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace truco {

struct StakeAnswer {
  bool ok = false;
  bool insufficient = false;  // the balance does not cover the stake
  std::string error;          // in the player's words, when not ok
  std::string state;          // "open", "paid" or "refunded"
  std::int64_t pot = 0;
  std::int64_t payout = 0;
  std::int64_t balance = 0;  // the asking player's balance after the call
};

class StakeLedger {
 public:
  using Done = std::function<void(const StakeAnswer&)>;
  virtual ~StakeLedger() = default;
  virtual void Balance(Done done) = 0;
  virtual void Stake(const std::string& room, const std::string& match, std::int64_t amount, Done done) = 0;
  // seatProof: the room service's word that this account sits at the room,
  // which a backend without the room service beside it asks for.
  virtual void Stake(const std::string& room, const std::string& match, std::int64_t amount,
                     const std::string& /*seatProof*/, Done done) {
    Stake(room, match, amount, std::move(done));
  }
  // winners: the account ids of the winning side's people (empty: the bots won).
  virtual void Report(const std::string& room, const std::string& match, const std::string& digest,
                      const std::vector<std::string>& winners, Done done) = 0;
  virtual void Status(const std::string& room, const std::string& match, Done done) = 0;
  // This player leaves the match before its end: its stake stays in the pot.
  virtual void Forfeit(const std::string& room, const std::string& match, Done done) = 0;
};

}  // namespace truco
