#pragma once
// The game backend service: HTTP/JSON routes under /v1/ (and /health) over
// the account logic of BackendStore. The transport (net::HttpServer) calls
// Handle from its threads, possibly several at once; Handle is thread-safe.
// docs/backend-api.md lists every route with an example exchange.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/cloud/server/BackendStore.h"
#include "platform/cloud/server/MatchStore.h"
#include "platform/cloud/server/RewardStore.h"
#include "platform/cloud/server/WeeklyPrizeRoutes.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/PrometheusText.h"

namespace boost::asio {
class thread_pool;
}

namespace cloud {

class Database;
class BackendMetrics;
class BackendRoutes;
class IdentityVerifier;
class SeedData;

struct BackendOptions {
  std::string dataDir = "./data";
  std::string databaseUrl;  // empty: SQLite in dataDir
  std::string seedFile;     // empty: backend/seed.json of the assets (engine::AssetDirectory)
  std::string roomsSecret;  // signs room tickets
  // Signs social credentials (see SignedTokenVerifier); empty refuses them.
  std::string identitySecret;
  // Bearer key of the operator routes (support messages); empty closes them.
  std::string operatorKey;
  std::int64_t sessionSeconds = 24 * 3600;
  // How long a node trusts a session it has read without asking the database.
  // A node sharing the database may end a session early (the account moved to
  // another device) and this one learns it only from the database, so it is
  // short on PostgreSQL. 0: 60 s on SQLite (one node), 2 s on PostgreSQL.
  std::int64_t sessionCacheMs = 0;
  std::int64_t roomTicketSeconds = 300;
  // Clients add coins themselves for match wins, rewards and pots; a call may
  // add at most this much. The largest reward the game pays is a 3000 pot.
  bool allowClientGrants = true;
  std::int64_t maxGrantPerCall = 5000;
  std::size_t maxBodyBytes = 64 * 1024;
  // The contact route: hourly limits per address and per account, the
  // mailbox's total size, and the length of every field's value.
  SupportLimits support;
  std::size_t maxSupportFieldBytes = 4096;
  std::size_t maxUserDataKeys = 100;
  std::size_t maxUserDataValueBytes = 4096;
  // User data clients may not write: the reward clocks and the owned
  // partners, which the server keeps.
  std::set<std::string> readOnlyUserDataKeys{"_Diaria_", "_Dia_", "FreeCoinRecharge", "unlocked_avatars"};
  // The grants the server decides (daily reward, free coins, videos, packs,
  // the cup, match wins).
  RewardOptions rewards;
  // How fast a weekly score may grow, and last week's prizes.
  LeaderboardRules leaderboard;
  // User data only its player reads, stored private whatever the client asks.
  std::set<std::string> privateUserDataKeys{"volume", "SoundOn"};
  // Online matches' stakes, pots and how long a match may go unreported.
  MatchRules matches;
  // How often abandoned matches are looked for and refunded, on a thread of
  // the service's own (0: never; tests call SweepMatches on their clock).
  std::int64_t matchSweepMs = 5000;
  // The room service beside the backend: the seats of a room the account is a
  // member of, or empty. Set, a stake needs the player at the table and a
  // match takes no more stakes than its seats; null (the backend alone, or
  // rooms on several nodes), a stake needs the seat proof the room service
  // gave the player (rooms::SeatProof, signed with roomsSecret).
  std::function<std::optional<int>(const std::string& room, const std::string& playerId)> roomSeats;
  // Unix milliseconds; null is the system clock. Tests inject their own.
  std::function<std::int64_t()> clock;
  // On PostgreSQL, read the time as the database's clock (the offset to it is
  // measured every minute), so every node sharing the database agrees on the
  // week and on expiries even when their own clocks drift apart.
  bool followDatabaseClock = false;
  // Null: a SignedTokenVerifier with identitySecret.
  std::shared_ptr<IdentityVerifier> verifier;
  // PostgreSQL connections; 0: one per hardware thread.
  int postgresPoolSize = 0;
  // On PostgreSQL, HandleAsync hands each request to a worker of its own, one
  // per pooled connection, so the transport's loops never wait for the
  // database and every connection can carry a transaction at once. SQLite
  // answers on the caller's thread: its grouped commit follows the loop.
  // truco-server sets it only when it has fewer threads than connections.
  bool postgresWorkers = true;
  // Runs a task on the transport's threads after the requests already waiting
  // there (truco-server passes HttpServer::Post). Set, SQLite commits the work
  // of each turn of the transport's loop at once (see Database::DeferCommits),
  // and replies made through HandleAsync wait for that commit.
  std::function<void(std::function<void()>)> schedule;
};

struct BackendStats {
  std::uint64_t requests = 0;
  std::uint64_t clientErrors = 0;  // 4xx answers
  std::uint64_t serverErrors = 0;  // 5xx answers
};

class BackendService {
 public:
  explicit BackendService(BackendOptions options);
  ~BackendService();
  BackendService(const BackendService&) = delete;
  BackendService& operator=(const BackendService&) = delete;

  // Loads the seed, opens the database and applies migrations.
  bool Start(std::string* error);
  // Calls reply once what the request wrote is committed: before returning,
  // or later on the thread that commits (with options.schedule set).
  void HandleAsync(const net::HttpRequest& request, std::function<void(net::HttpResponse)> reply);
  // The same, waiting for the reply.
  net::HttpResponse Handle(const net::HttpRequest& request);
  void Stop();
  // Refunds every match whose deadline passed by the service's clock;
  // returns how many.
  std::int64_t SweepMatches();
  // The room service beside it in this process: the account left the match
  // for good (MatchStore::Left). True when it was recorded.
  bool RecordLeave(const std::string& room, const std::string& match, const std::string& playerId);

  BackendStats Stats() const;
  // Requests, latencies, commit waits and the database's reachability, for /metrics.
  void WriteMetrics(net::PrometheusText& out) const;

 private:
  std::int64_t Now() const;
  std::int64_t LocalNow() const;
  // Measures the offset from this node's clock to the database's.
  void SampleDatabaseClock();
  // HandleAsync's work, on the thread that runs it.
  void Serve(const net::HttpRequest& request, std::function<void(net::HttpResponse)> reply);
  net::HttpResponse Answer(const net::HttpRequest& request, std::string* failure);
  // Counts and logs a reply about to be sent.
  void Finish(const std::string& method, const std::string& path, const net::HttpResponse& response,
              const std::string& failure, double answerMs, double commitMs);
  // /health: the database answers a query.
  net::HttpResponse Health();

  BackendOptions options_;
  std::unique_ptr<SeedData> seed_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<boost::asio::thread_pool> workers_;  // PostgreSQL's, see postgresWorkers
  std::unique_ptr<BackendStore> store_;
  std::unique_ptr<BackendRoutes> routes_;
  std::unique_ptr<MatchStore> matches_;
  std::thread sweeper_;
  std::mutex sweeperMutex_;
  std::condition_variable sweeperWake_;
  std::unique_ptr<RewardStore> rewards_;
  std::unique_ptr<BackendMetrics> metrics_;
  std::atomic<std::uint64_t> healthFailures_{0};
  std::atomic<bool> running_{false};
  std::atomic<std::uint64_t> requests_{0};
  std::atomic<std::uint64_t> clientErrors_{0};
  std::atomic<std::uint64_t> serverErrors_{0};
  std::atomic<std::int64_t> nextSweep_{0};
  std::atomic<std::int64_t> clockOffset_{0};
  std::atomic<std::int64_t> nextClockSample_{0};
  // The row counts of /v1/stats are taken at most once per interval.
  std::mutex countsMutex_;
  StoreCounts counts_;
  std::int64_t countsDue_ = 0;
};

}  // namespace cloud
