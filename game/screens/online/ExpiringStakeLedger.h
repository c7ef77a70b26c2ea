#pragma once
// A stake ledger whose answers stop reaching their caller once it is gone:
// the lobby retires a road (a refusal, the player leaving) while a backend
// answer may still be on its way. Main thread only.

#include <memory>

#include "game/online/StakeLedger.h"

namespace truco {

class ExpiringStakeLedger final : public StakeLedger {
 public:
  explicit ExpiringStakeLedger(StakeLedger& inner) : inner_(inner) {}
  ~ExpiringStakeLedger() override = default;

  void Balance(Done done) override;
  void Stake(const std::string& room, const std::string& match, std::int64_t amount, Done done) override;
  void Report(const std::string& room, const std::string& match, const std::string& digest,
              const std::vector<std::string>& winners, Done done) override;
  void Status(const std::string& room, const std::string& match, Done done) override;
  void Forfeit(const std::string& room, const std::string& match, Done done) override;

 private:
  Done Guard(Done done) const;

  StakeLedger& inner_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace truco
