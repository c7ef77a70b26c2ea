/*
 * Implements StakeLedger with requests that return nothing and deliver their result through done,
 * which may run before the method returns when nobody is signed in.
 */
#pragma once
// The stakes through the game backend's routes, as the signed-in account.

#include "game/online/StakeLedger.h"

namespace truco {

class BackendStakeLedger final : public StakeLedger {
 public:
  void Balance(Done done) override;
  void Stake(const std::string& room, const std::string& match, std::int64_t amount, Done done) override;
  // The overload without seatProof forwards here with an empty proof, so both send the same
  // request.
  void Stake(const std::string& room, const std::string& match, std::int64_t amount, const std::string& seatProof,
             Done done) override;
  void Report(const std::string& room, const std::string& match, const std::string& digest,
              const std::vector<std::string>& winners, Done done) override;
  void Status(const std::string& room, const std::string& match, Done done) override;
  void Forfeit(const std::string& room, const std::string& match, Done done) override;
};

}  // namespace truco
