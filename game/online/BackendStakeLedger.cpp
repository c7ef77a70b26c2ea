#include "game/online/BackendStakeLedger.h"

#include "game/backend/BackendManager.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {

namespace {

cloud::BackendClient* Signed(const StakeLedger::Done& done) {
  cloud::BackendClient* c = BackendManager::Client();
  if (c && c->IsLoggedIn()) return c;
  StakeAnswer a;
  a.error = "not signed in";
  done(a);
  return nullptr;
}

}  // namespace

void BackendStakeLedger::Balance(Done done) {
  cloud::BackendClient* c = Signed(done);
  if (!c) return;
  cloud::InfoRequest info;
  info.balances = true;
  c->GetCombinedInfo(
      info,
      [done](const cloud::CombinedInfo& i) {
        StakeAnswer a;
        a.ok = true;
        auto it = i.balances.find("GO");
        a.balance = it == i.balances.end() ? 0 : it->second;
        done(a);
      },
      [done](const cloud::ServiceError& e) {
        StakeAnswer a;
        a.error = e.message;
        done(a);
      });
}

void BackendStakeLedger::Stake(const std::string&, const std::string&, std::int64_t, Done done) {
  StakeAnswer a;
  a.error = "stakes are not served yet";
  done(a);
}

void BackendStakeLedger::Report(const std::string&, const std::string&, const std::string&,
                                const std::vector<std::string>&, Done done) {
  StakeAnswer a;
  a.error = "reports are not served yet";
  done(a);
}

void BackendStakeLedger::Status(const std::string&, const std::string&, Done done) {
  StakeAnswer a;
  a.error = "settlements are not served yet";
  done(a);
}

}  // namespace truco
