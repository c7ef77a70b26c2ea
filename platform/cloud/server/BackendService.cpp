/*
 * Runs the backend service: builds the database, stores and route tables, then turns each HTTP
 * request into a JSON reply. A request goes through HandleAsync to Serve, on a worker thread if
 * there are workers, and Answer chooses between the health check, the stats and a route. Serve
 * holds the finished reply until the database reports on the commit, then Finish counts and logs
 * it before it is sent. The flag running_ ties the parts together: Start sets it once the routes
 * are complete, and Stop clears it before joining threads and closing the database.
 */
#include "platform/cloud/server/BackendService.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/cloud/api/ApiError.h"
#include "platform/cloud/db/Database.h"
#include "platform/cloud/db/PostgresDatabase.h"
#include "platform/cloud/server/BackendMetrics.h"
#include "platform/cloud/server/BackendRoutes.h"
#include "platform/cloud/server/BackendStore.h"
#include "platform/cloud/server/Crypto.h"
#include "platform/cloud/server/MatchRoutes.h"
#include "platform/cloud/server/RewardRoutes.h"
#include "platform/cloud/server/WeeklyPrizeRoutes.h"
#include "platform/cloud/server/SeedData.h"
#include "platform/cloud/server/SignedTokenVerifier.h"
#include "platform/engine/core/AssetDirectory.h"
#include "platform/engine/core/Debug.h"

namespace cloud {
namespace json = boost::json;

namespace {

// Finish digs the message back out of this body for its log line, so the nesting of "error" and
// "message" must match what it looks for.
net::HttpResponse ErrorReply(ErrorCode code, std::string_view message) {
  json::object error{{"code", ApiError::Name(code)}, {"number", ApiError::Number(code)}, {"message", message}};
  return net::HttpResponse::Json(ApiError::HttpStatus(code), json::serialize(json::object{{"error", std::move(error)}}));
}

constexpr std::int64_t kSweepEveryMs = 10 * 60 * 1000;
constexpr std::int64_t kCountsEveryMs = 5 * 1000;
constexpr std::int64_t kClockSampleEveryMs = 60 * 1000;
// Start picks one of these when sessionCacheMs is zero or less: 60 s with SQLite, 2 s with
// Postgres, which other processes can write to as well.
constexpr std::int64_t kOwnSessionCacheMs = 60 * 1000;
constexpr std::int64_t kSharedSessionCacheMs = 2 * 1000;

std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

BackendService::BackendService(BackendOptions options)
    : options_(std::move(options)), metrics_(std::make_unique<BackendMetrics>()) {}

BackendService::~BackendService() { Stop(); }

// Leaves the database offset out. The clock sampling is timed by this value, so a new offset
// cannot shift its own schedule.
std::int64_t BackendService::LocalNow() const { return options_.clock ? options_.clock() : SystemNow(); }

std::int64_t BackendService::Now() const { return LocalNow() + clockOffset_.load(); }

// Measures how far the database clock is from the local one. With before=1000, after=1040 and
// database=6020 the midpoint is 1020, so the offset becomes 5000 and Now() runs 5 s ahead of
// LocalNow().
void BackendService::SampleDatabaseClock() {
  const std::int64_t before = LocalNow();
  std::int64_t database = 0;
  db_->Read([&](SqlSession& s) {
    // clock_timestamp() moves on during a transaction, while now() would stay at the time the
    // transaction began.
    database = s.Exec("SELECT (EXTRACT(EPOCH FROM clock_timestamp()) * 1000)::BIGINT").rows.at(0).Int(0);
  });
  const std::int64_t after = LocalNow();
  // The database read its clock about halfway through the round trip.
  clockOffset_ = database - (before + after) / 2;
}

// Each step uses what the earlier ones built, so the order matters. A false return comes before
// running_ is set, so Answer goes on refusing requests.
bool BackendService::Start(std::string* error) {
  seed_ = std::make_unique<SeedData>();
  std::string seedFile = options_.seedFile;
  if (seedFile.empty()) seedFile = (engine::AssetDirectory::Path() / "backend" / "seed.json").string();
  if (!seed_->Load(seedFile, error)) return false;

  db_ = Database::Create(options_.databaseUrl, options_.dataDir, error, options_.postgresPoolSize);
  if (!db_) return false;
  if (!db_->Open(error)) return false;
  // With a scheduler, commits wait for the scheduled Flush, so writes of several requests can
  // share one. Replies wait with them, see Serve.
  if (options_.schedule) {
    db_->DeferCommits([this] { options_.schedule([this] { db_->Flush(); }); });
  }
  // One thread for each pooled connection. With SQLite the cast gives null, workers_ stays empty
  // and requests are answered on the caller's thread.
  if (auto* postgres = dynamic_cast<PostgresDatabase*>(db_.get()); postgres && options_.postgresWorkers) {
    workers_ = std::make_unique<boost::asio::thread_pool>(static_cast<std::size_t>(postgres->PoolSize()));
  }
  store_ = std::make_unique<BackendStore>(*db_, *seed_);
  // The first sample is taken before any route can ask for the time. If it fails the start fails,
  // rather than running on an unmeasured offset.
  if (options_.followDatabaseClock && db_->Dialect() == SqlDialect::Postgres) {
    try {
      SampleDatabaseClock();
    } catch (const std::exception& e) {
      if (error) *error = std::string("cannot read the database's clock: ") + e.what();
      return false;
    }
    nextClockSample_ = LocalNow() + kClockSampleEveryMs;
    engine::Debug::Log("backend follows the database clock offsetMs=" + std::to_string(clockOffset_.load()));
  }
  // Must be worked out before the default verifier is filled in below; after that
  // options_.verifier is set in either case and the log would report "on" every time.
  const bool socialSignIn = options_.verifier || !options_.identitySecret.empty();
  if (!options_.verifier) {
    options_.verifier = std::make_shared<SignedTokenVerifier>(options_.identitySecret, [this] { return Now(); });
  }
  if (options_.sessionCacheMs <= 0) {
    options_.sessionCacheMs = db_->Dialect() == SqlDialect::Postgres ? kSharedSessionCacheMs : kOwnSessionCacheMs;
  }
  // BackendRoutes holds references to the store, the seed, options_ and the verifier, so these
  // have to outlive it and the session cache time is settled first.
  routes_ = std::make_unique<BackendRoutes>(*store_, *seed_, options_, *options_.verifier);
  matches_ = std::make_unique<MatchStore>(*db_, options_.matches);
  MatchRoutes::AddTo(*routes_, *matches_, options_.roomSeats, options_.roomsSecret);
  rewards_ = std::make_unique<RewardStore>(*db_, *seed_, options_.rewards);
  RewardRoutes::AddTo(*routes_, *rewards_, options_.rewards);
  WeeklyPrizeRoutes::AddTo(*routes_, *store_, options_.leaderboard);
  // Set after the route tables are filled, since requests are let through from here on, and before
  // the sweeper starts, whose loop would otherwise end at once.
  running_ = true;
  if (options_.matchSweepMs > 0) {
    // Off the request path: a sweep refunds matches nobody asks about.
    sweeper_ = std::thread([this] {
      std::unique_lock lock(sweeperMutex_);
      while (running_) {
        // Waits first, so the first sweep comes one interval after the start. An early wakeup with
        // running_ still true only brings a sweep forward.
        sweeperWake_.wait_for(lock, std::chrono::milliseconds(options_.matchSweepMs));
        if (!running_) break;
        // The mutex is free during the sweep, so Stop can take it without waiting for database
        // work; the loop condition then sees running_ cleared.
        lock.unlock();
        try {
          if (const std::int64_t n = SweepMatches(); n > 0) {
            engine::Debug::Log("backend refunded abandoned matches count=" + std::to_string(n));
          }
        } catch (const std::exception& e) {
          // An exception leaving the thread function would end the process. Logged here, it costs
          // one round and the next interval tries again.
          engine::Debug::LogWarning(std::string("backend match sweep failed: ") + e.what());
        }
        lock.lock();
      }
    });
  }
  engine::Debug::Log(std::string("backend started database=") +
                     (db_->Dialect() == SqlDialect::Sqlite ? "sqlite" : "postgres") + " seed=" + seedFile +
                     " currencies=" + std::to_string(seed_->Currencies().size()) +
                     " socialSignIn=" + (socialSignIn ? "on" : "off"));
  return true;
}

void BackendService::Stop() {
  // The exchange lets one caller do the shutdown; a later call, such as the destructor's after an
  // explicit Stop, returns at once.
  if (!running_.exchange(false)) return;
  {
    // Taking the mutex closes the gap between the sweeper's check of running_ and its wait.
    // Without it the notification could fall in between and Stop would sit out a whole interval.
    std::lock_guard lock(sweeperMutex_);
    sweeperWake_.notify_all();
  }
  // Joined before the database closes, because a sweep may still be using it. There is no thread
  // to join when matchSweepMs is zero or less.
  if (sweeper_.joinable()) sweeper_.join();
  // Requests already handed over are answered (refused: the service stops).
  if (workers_) workers_->join();
  // Requests still inside Handle finish against the open database: the
  // transport is stopped before the service.
  if (db_) db_->Close();
  engine::Debug::Log("backend stopped requests=" + std::to_string(requests_.load()));
}

std::int64_t BackendService::SweepMatches() { return matches_ ? matches_->SweepAbandoned(Now()) : 0; }

// Gives false without touching the store before Start has finished and after Stop has begun.
bool BackendService::RecordLeave(const std::string& room, const std::string& match, const std::string& playerId) {
  return matches_ && running_ ? matches_->Left(playerId, room, match, Now()) : false;
}

BackendStats BackendService::Stats() const { return {requests_.load(), clientErrors_.load(), serverErrors_.load()}; }

// The reply may be called on another thread and after this returns. The posted task therefore
// copies the request, as the caller's reference may be gone by then.
void BackendService::HandleAsync(const net::HttpRequest& request, std::function<void(net::HttpResponse)> reply) {
  if (workers_ && running_) {
    // The transport reads no further request on this connection until the
    // reply, so what waits here is bounded by its connections.
    boost::asio::post(*workers_, [this, request, reply = std::move(reply)]() mutable { Serve(request, std::move(reply)); });
    return;
  }
  Serve(request, std::move(reply));
}

void BackendService::Serve(const net::HttpRequest& request, std::function<void(net::HttpResponse)> reply) {
  const auto started = std::chrono::steady_clock::now();
  // Taken before Answer runs, so the mark lies ahead of any write this request makes.
  const std::uint64_t mark = db_ ? db_->CommitMark() : 0;
  std::string failure;
  net::HttpResponse response = Answer(request, &failure);
  const auto answered = std::chrono::steady_clock::now();
  // Owns copies of all it needs, since it may run long after the request is gone. The path is cut
  // to 100 characters to keep log lines short.
  auto send = [this, method = request.method, path = request.target.substr(0, 100), started, answered,
               response = std::move(response), failure = std::move(failure),
               reply = std::move(reply)](const std::string& commitError) mutable {
    // The answer was prepared before the commit was known. If the commit failed, even a finished
    // 200 is replaced, so the client is not told of a write that was lost.
    if (!commitError.empty()) {
      failure = "commit failed: " + commitError;
      response = ErrorReply(ErrorCode::Internal, "Internal error");
    }
    using Ms = std::chrono::duration<double, std::milli>;
    const auto now = std::chrono::steady_clock::now();
    // Comes before the reply, which moves the response away. The time is split at the end of
    // Answer: 4 ms of work and 2 ms waiting for the commit are passed as 4 and 2.
    Finish(method, path, response, failure, Ms(answered - started).count(), Ms(now - answered).count());
    reply(std::move(response));
  };
  if (db_) {
    db_->AfterCommit(mark, std::move(send));
  } else {
    // Without a database there is no commit to wait for; the empty string stands for no error.
    send({});
  }
}

// Blocking form of HandleAsync. The callback refers to a promise on this stack, which holds
// because get() waits for the reply.
net::HttpResponse BackendService::Handle(const net::HttpRequest& request) {
  std::promise<net::HttpResponse> answer;
  std::future<net::HttpResponse> future = answer.get_future();
  HandleAsync(request, [&answer](net::HttpResponse response) { answer.set_value(std::move(response)); });
  if (db_) db_->Flush();  // nothing to do unless commits are deferred
  return future.get();
}

// Fills failure only for unexpected exceptions: their text goes to the log, while the client reads
// just "Internal error".
net::HttpResponse BackendService::Answer(const net::HttpRequest& request, std::string* failure) {
  if (!running_) return ErrorReply(ErrorCode::ServiceUnavailable, "Service is stopping");
  if (request.target == "/health") return Health();
  // A body of exactly maxBodyBytes still passes. The stats route never reads its body, so it is
  // exempt.
  if (request.target != "/v1/stats" && request.body.size() > options_.maxBodyBytes) {
    return ErrorReply(ErrorCode::BodyTooLarge,
                      "Request body is larger than " + std::to_string(options_.maxBodyBytes) + " bytes");
  }
  try {
    if (options_.followDatabaseClock && db_->Dialect() == SqlDialect::Postgres) {
      const std::int64_t local = LocalNow();
      std::int64_t sample = nextClockSample_.load();
      // Several threads may find the sample due, but only the one that wins the exchange takes it;
      // the rest carry on with the old offset. Due at 60000 and seen at 60005, the next one falls
      // at 120005.
      if (local >= sample && nextClockSample_.compare_exchange_strong(sample, local + kClockSampleEveryMs)) {
        SampleDatabaseClock();
      }
    }
    // Read after the sampling so that a fresh offset counts, then used for the whole request.
    const std::int64_t now = Now();
    // An empty operatorKey closes this route to everyone; otherwise a request without a token
    // would match it.
    if (request.target == "/v1/stats") {
      // How many accounts and sessions there are is the operator's business.
      if (options_.operatorKey.empty() || !Crypto::ConstantTimeEquals(request.BearerToken(), options_.operatorKey))
        return ErrorReply(ErrorCode::NotPermitted, "Operator key required");
      StoreCounts counts;
      {
        std::lock_guard lock(countsMutex_);
        // The query runs under the lock, so callers arriving together share one result. Counts
        // taken at 100000 are reused until 105000.
        if (now >= countsDue_) {
          counts_ = store_->Counts(now);
          countsDue_ = now + kCountsEveryMs;
        }
        counts = counts_;
      }
      return net::HttpResponse::Json(200, json::serialize(json::object{
          {"requests", requests_.load()}, {"clientErrors", clientErrors_.load()},
          {"serverErrors", serverErrors_.load()}, {"accounts", counts.accounts},
          {"activeSessions", counts.activeSessions}, {"supportMessages", counts.supportMessages}}));
    }
    // Requests drive this sweep, so none happens while there is no traffic. The exchange picks one
    // thread, as with the clock sample.
    std::int64_t due = nextSweep_.load();
    if (now >= due && nextSweep_.compare_exchange_strong(due, now + kSweepEveryMs)) {
      const std::int64_t swept = store_->SweepSessions(now);
      if (swept > 0) engine::Debug::Log("backend swept expired sessions count=" + std::to_string(swept));
    }
    return routes_->Handle(request, now);
  } catch (const ApiError& e) {
    // A deliberate refusal: its message goes to the client and failure stays empty, so Finish does
    // not log it as an error.
    return ErrorReply(e.Code(), e.Message());
  } catch (const std::exception& e) {
    *failure = e.what();
    return ErrorReply(ErrorCode::Internal, "Internal error");
  }
}

// Runs a trivial query, so "ok" means the database answered just now. The exception's text stays
// in the log and the client gets a fixed phrase.
net::HttpResponse BackendService::Health() {
  const char* database = db_->Dialect() == SqlDialect::Sqlite ? "sqlite" : "postgres";
  try {
    db_->Read([](SqlSession& session) { session.Exec("SELECT 1"); });
  } catch (const std::exception& e) {
    ++healthFailures_;
    engine::Debug::LogWarning(std::string("backend health check failed: ") + e.what());
    return net::HttpResponse::Json(503, json::serialize(json::object{
        {"status", "unavailable"}, {"database", database}, {"error", "the database does not answer"}}));
  }
  return net::HttpResponse::Json(200, json::serialize(json::object{{"status", "ok"}, {"database", database}}));
}

void BackendService::WriteMetrics(net::PrometheusText& out) const {
  metrics_->Write(out);
  // Metrics can be asked for before Start has made the database; the commit counters are then left
  // out.
  if (db_) {
    const Database::CommitCounts commits = db_->Commits();
    out.Counter("truco_backend_commits_total", "Transactions the database committed", double(commits.commits));
    out.Counter("truco_backend_committed_writes_total", "Writes those commits carried", double(commits.writes));
  }
  out.Counter("truco_backend_health_failures_total", "Health checks the database failed", double(healthFailures_.load()));
  out.Counter("truco_backend_server_errors_total", "Backend answers with a 5xx status", double(serverErrors_.load()));
  out.Counter("truco_backend_client_errors_total", "Backend answers with a 4xx status", double(clientErrors_.load()));
}

void BackendService::Finish(const std::string& method, const std::string& path, const net::HttpResponse& response,
                            const std::string& failure, double answerMs, double commitMs) {
  ++requests_;  // counted once answered, so a count seen means a reply made
  if (response.status >= 500) ++serverErrors_;
  else if (response.status >= 400) ++clientErrors_;
  // The routes exist once the service runs; a service that failed to start,
  // or is starting, still answers (503) what the transport hands it.
  const bool known = path == "/health" || path == "/v1/stats" || (running_ && routes_->HasRoute(path));
  // Clients can send any path, so unknown ones share the label "other" to keep the number of
  // series bounded. Times are recorded in seconds: 4 ms becomes 0.004.
  metrics_->Record(method, known ? path : "other", response.status, answerMs / 1000, commitMs / 1000);

  // Paths only: bodies and headers carry tokens and credentials.
  std::string line = "backend request method=" + method + " path=" + path +
                     " status=" + std::to_string(response.status) + " ms=" + std::to_string(answerMs + commitMs);
  if (!failure.empty()) {
    engine::Debug::LogError(line + " error=" + failure);
  } else if (response.status >= 400) {
    // A refusal says why: the message the client got (our words, not its data).
    boost::system::error_code ec;
    // The error_code form does not throw on a body that is not JSON. A missing piece only drops
    // the reason, as with Health's 503, whose "error" is a string and not an object.
    const json::value body = json::parse(response.body, ec);
    const json::value* errorValue = ec || !body.is_object() ? nullptr : body.as_object().if_contains("error");
    const json::object* error = errorValue ? errorValue->if_object() : nullptr;
    const json::value* message = error ? error->if_contains("message") : nullptr;
    if (message && message->is_string()) line += " reason=\"" + std::string(message->as_string()) + "\"";
    engine::Debug::Write(engine::LogSeverity::Info, line);
  } else {
    engine::Debug::Write(engine::LogSeverity::Verbose, line);
  }
}

}  // namespace cloud
