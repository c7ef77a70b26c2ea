/*
 * Sends stake operations to the backend client and turns each reply into a StakeAnswer for done.
 * Every request passes through Signed first, so without a login the answer is an immediate error.
 * The match routes share Ok and Refused, while Balance builds its own answers from a combined-info
 * reply.
 */
#include "game/online/BackendStakeLedger.h"

#include "game/backend/BackendManager.h"
#include "game/backend/ServiceErrorText.h"
#include "game/util/Logg.h"
#include "platform/cloud/client/BackendClient.h"

namespace truco {

namespace {

// A null return means done has already been called with the error, so the caller must just return.
// done can therefore run before the ledger method itself returns.
cloud::BackendClient* Signed(const StakeLedger::Done& done) {
  cloud::BackendClient* c = BackendManager::Client();
  if (c && c->IsLoggedIn()) return c;
  StakeAnswer a;
  a.error = ServiceErrorText::Of(cloud::ErrorCode::NotAuthenticated);
  done(a);
  return nullptr;
}

// The lambda holds its own copy of done, because the reply can come after the caller's argument is
// gone.
std::function<void(const cloud::MatchState&)> Ok(const StakeLedger::Done& done) {
  return [done](const cloud::MatchState& m) {
    StakeAnswer a;
    a.ok = true;
    a.state = m.state;
    a.pot = m.pot;
    a.payout = m.payout;
    a.balance = m.balance;
    done(a);
  };
}

std::function<void(const cloud::ServiceError&)> Refused(const StakeLedger::Done& done) {
  return [done](const cloud::ServiceError& e) {
    StakeAnswer a;
    // Lack of coins is told apart by the error's name, so callers need not read the text.
    a.insufficient = e.name == "InsufficientFunds";
    Logg::LogWarn("BackendStakeLedger", "refused: " + e.name + " " + e.message);
    a.error = ServiceErrorText::Of(e);
    done(a);
  };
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
        // An account with no such entry has a balance of 0, and the answer is still ok.
        a.balance = it == i.balances.end() ? 0 : it->second;
        done(a);
      },
      [done](const cloud::ServiceError& e) {
        StakeAnswer a;
        Logg::LogWarn("BackendStakeLedger", "balance refused: " + e.name + " " + e.message);
        a.error = ServiceErrorText::Of(e);
        done(a);
      });
}

void BackendStakeLedger::Stake(const std::string& room, const std::string& match, std::int64_t amount, Done done) {
  Stake(room, match, amount, "", std::move(done));
}

void BackendStakeLedger::Stake(const std::string& room, const std::string& match, std::int64_t amount,
                               const std::string& seatProof, Done done) {
  cloud::BackendClient* c = Signed(done);
  if (!c) return;
  // The route takes hundreds of coins: a stake of 300 is sent as 3, and integer division drops any
  // remainder.
  c->StakeMatch(room, match, amount / 100, Ok(done), Refused(done), seatProof);
}

void BackendStakeLedger::Report(const std::string& room, const std::string& match, const std::string& digest,
                                const std::vector<std::string>& winners, Done done) {
  cloud::BackendClient* c = Signed(done);
  if (!c) return;
  c->ReportMatch(room, match, digest, winners, Ok(done), Refused(done));
}

void BackendStakeLedger::Status(const std::string& room, const std::string& match, Done done) {
  cloud::BackendClient* c = Signed(done);
  if (!c) return;
  c->MatchStatus(room, match, Ok(done), Refused(done));
}

void BackendStakeLedger::Forfeit(const std::string& room, const std::string& match, Done done) {
  cloud::BackendClient* c = Signed(done);
  if (!c) return;
  c->ForfeitMatch(room, match, Ok(done), Refused(done));
}

}  // namespace truco
