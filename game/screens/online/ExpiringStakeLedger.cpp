/*
 * Passes each call on to the wrapped ledger, with the callback wrapped so that it runs only while
 * this object lives. Destroying the object silences pending answers but does not cancel the
 * requests themselves.
 */
#include "game/screens/online/ExpiringStakeLedger.h"

namespace truco {

// The token is held weakly, since a shared copy inside the callback would keep it alive and let
// late answers through. An empty done is skipped as well.
StakeLedger::Done ExpiringStakeLedger::Guard(Done done) const {
  std::weak_ptr<int> alive = alive_;
  return [alive, done = std::move(done)](const StakeAnswer& a) {
    if (alive.lock() && done) done(a);
  };
}

void ExpiringStakeLedger::Balance(Done done) { inner_.Balance(Guard(std::move(done))); }

void ExpiringStakeLedger::Stake(const std::string& room, const std::string& match, std::int64_t amount, Done done) {
  inner_.Stake(room, match, amount, Guard(std::move(done)));
}

void ExpiringStakeLedger::Report(const std::string& room, const std::string& match, const std::string& digest,
                                 const std::vector<std::string>& winners, Done done) {
  inner_.Report(room, match, digest, winners, Guard(std::move(done)));
}

void ExpiringStakeLedger::Status(const std::string& room, const std::string& match, Done done) {
  inner_.Status(room, match, Guard(std::move(done)));
}

void ExpiringStakeLedger::Forfeit(const std::string& room, const std::string& match, Done done) {
  inner_.Forfeit(room, match, Guard(std::move(done)));
}

}  // namespace truco
