// backend-load: a load generator for the game backend service. N clients,
// each with one request in flight at a time over a kept-alive connection,
// run one scenario for T seconds; the last line holds name=value pairs.
//   backend-load --url http://127.0.0.1:8080 --scenario login --clients 32 --seconds 10

#include <CLI/CLI.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"
#include "platform/rooms/protocol/SeatProof.h"

namespace json = boost::json;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the backend with closed loops: set-up signs in the accounts with blocking calls, a
// Scenario then describes how each request is made, and next sends one request per client, its
// reply starting the following one. All that differs between clients sits in ClientState, whose
// counter decides what a client sends next. After the deadline each client reports itself
// finished, main stops the I/O and merges the latencies and errors into one line. A Reply is what
// the blocking calls of the set-up return.
struct Reply {
  int status = 0;
  json::object body;
};

// A blocking request for the set-up phase.
Reply SendWait(net::HttpClient& http, const std::string& method, const std::string& url, const json::object* body,
               const std::string& token) {
  net::HttpClientRequest request;
  request.method = method;
  request.url = url;
  // A null body sends neither content nor a content type, and an empty token below sends no
  // authorization header.
  if (body) {
    request.body = json::serialize(*body);
    request.headers["content-type"] = "application/json";
  }
  if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  Reply reply;
  http.Send(std::move(request), [&](const net::HttpClientResult& r) {
    std::lock_guard lock(mutex);
    // A transport failure becomes status 0, so a caller that compares with 200 sees it as a
    // failure without a second check.
    reply.status = r.transportOk ? r.status : 0;
    boost::system::error_code ec;
    json::value v = json::parse(r.body, ec);
    // A reply that is not a JSON object leaves the body empty; the status is still passed on.
    if (!ec && v.is_object()) reply.body = v.as_object();
    finished = true;
    // Notified under the lock because mutex and condition variable are locals of the waiting
    // function, which must not return before this call is done.
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished; });
  return reply;
}

// One per client and touched by one callback at a time, since a client never has two measured
// requests in flight; that is why it has no lock even with several I/O threads.
struct ClientState {
  std::string token;
  std::string partnerToken, playerId, partnerId;  // settle: the two players of each match
  // The position in the client's sequence of requests. Some scenarios advance it in their body
  // function; settle and open leave that to next, because there the address and the token depend
  // on it too.
  std::int64_t counter = 0;
  std::vector<double> latencies;
  std::uint64_t errors = 0;
  std::uint64_t topUps = 0;
  // Counts only the replies to a match's second report that say the pot was paid, not each report.
  std::uint64_t settlements = 0;
};

// How one kind of request is made. The functions get the ClientState by reference and may change
// it, so body is to be called once per request.
struct Scenario {
  std::string method;
  std::string path;
  // False for the sign-in scenarios, which are sent without an authorization header.
  bool session = true;
  std::function<json::object(ClientState&)> body;
  // The session a request is sent with; null: the client's own.
  std::function<std::string(ClientState&)> token;
};

}  // namespace

// Prepares the accounts that the chosen scenario needs, then runs the measured part and prints the
// result. The set-up is finished before the clock starts, so its requests count neither in the
// latencies nor in the rate.
int main(int argc, char** argv) {
  CLI::App app{"backend-load: load generator for the game backend service"};
  std::string url = "http://127.0.0.1:8080";
  std::string scenarioName = "login";
  int clients = 16;
  double seconds = 5;
  int ioThreads = 1;
  app.add_option("--url", url, "service address");
  std::string roomsSecret;
  app.add_option("--rooms-secret", roomsSecret, "settle: the server's --rooms-secret, to sign the players' seat proofs");
  app.add_option("--scenario", scenarioName, "signup|login|currency|purchase|lb-write|lb-read|settle|claim|open")
      ->check(CLI::IsMember({"signup", "login", "currency", "purchase", "lb-write", "lb-read", "settle", "claim", "open"}));
  app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 4096));
  app.add_option("--seconds", seconds, "duration of the measured run")->check(CLI::PositiveNumber);
  app.add_option("--io-threads", ioThreads, "client I/O threads")->check(CLI::Range(1, 64));
  CLI11_PARSE(app, argc, argv);
  while (!url.empty() && url.back() == '/') url.pop_back();

  net::IoThread io(ioThreads);
  io.Start();
  net::HttpClientOptions httpOptions;
  // An idle connection for each client and a few to spare, so that the run can reuse connections
  // instead of timing new ones.
  httpOptions.maxIdlePerHost = static_cast<std::size_t>(clients) + 8;
  net::HttpClient http(io, nullptr, httpOptions);

  // Ids of this run, so repeated runs against one database do not collide.
  std::mt19937_64 random{std::random_device{}()};
  const std::string run = std::to_string(random() % 1000000000ULL);
  // Never resized after this: the scenarios find a client's number as &s - states.data(), and the
  // callbacks refer to the elements while the run lasts.
  std::vector<ClientState> states(clients);

  // A second result of signIn, overwritten by each call, so it has to be copied before the next
  // sign-in.
  std::string signedInId;
  // Creates the account when it does not exist and returns its session token. Any status but 200
  // ends the program, as the run would have no account to work with.
  auto signIn = [&](const std::string& id) {
    json::object body{{"androidId", id}, {"createAccount", true}};
    Reply r = SendWait(http, "POST", url + "/v1/login/android", &body, "");
    if (r.status != 200) {
      std::cerr << "sign-in failed status=" << r.status << " " << json::serialize(r.body) << "\n";
      std::exit(1);
    }
    signedInId = std::string(r.body.at("playerId").as_string());
    return std::string(r.body.at("sessionToken").as_string());
  };

  const int loginPool = 4;  // accounts per client for the login scenario
  Scenario scenario;
  if (scenarioName == "signup") {
    scenario = {"POST", "/v1/login/android", false, [&, run](ClientState& s) {
                  // The counter gives each request an id not used before, so each one creates an
                  // account: client 3's second request uses "load", the run's number and "_3_1".
                  const std::int64_t n = s.counter++;
                  return json::object{{"androidId", "load" + run + "_" + std::to_string(&s - states.data()) + "_" + std::to_string(n)},
                                      {"createAccount", true}};
                }};
  } else if (scenarioName == "login") {
    for (int c = 0; c < clients; ++c) {
      // The accounts must exist beforehand because the measured requests say createAccount false.
      // The id is put together the same way in both places and has to stay so.
      for (int k = 0; k < loginPool; ++k) signIn("login" + run + "_" + std::to_string(c) + "_" + std::to_string(k));
    }
    scenario = {"POST", "/v1/login/android", false, [&, run](ClientState& s) {
                  // Goes round the client's four accounts: counter 5 signs in account 1.
                  const std::int64_t n = s.counter++ % loginPool;
                  return json::object{{"androidId", "login" + run + "_" + std::to_string(&s - states.data()) + "_" + std::to_string(n)},
                                      {"createAccount", false},
                                      {"infoRequest", {{"userDataKeys", json::array{"descPoints", "customAvatar", "unlocked_avatars", "volume", "SoundOn"}},
                                                       {"titleData", true}, {"accountInfo", true}, {"balances", true},
                                                       {"profile", true}, {"statistics", json::array{"Leaderboard"}}}}};
                }};
  } else if (scenarioName == "settle") {
    // Each client plays whole two-player matches: both stakes, then both
    // reports, the second of which pays the pot; the winner alternates so
    // neither runs out of coins.
    for (int c = 0; c < clients; ++c) {
      states[c].token = signIn("settleA" + run + "_" + std::to_string(c));
      // Read right after the first sign-in; the partner's sign-in on the next line replaces
      // signedInId.
      states[c].playerId = signedInId;
      states[c].partnerToken = signIn("settleB" + run + "_" + std::to_string(c));
      states[c].partnerId = signedInId;
    }
    // The path stays empty because it changes from request to request; next works it out from the
    // counter.
    scenario = {"POST", "", true,
                [&, run](ClientState& s) {
                  // Four requests make a match: steps 0 and 1 are the two stakes, 2 and 3 the two
                  // reports. Counter 6 is step 2 of match 1, the first player's report, since even
                  // counters use the client's own token and odd ones the partner's.
                  const std::int64_t step = s.counter % 4, match = s.counter / 4;
                  json::object body{{"room", "load" + run + "_" + std::to_string(&s - states.data())},
                                    {"match", "m" + std::to_string(match)}};
                  if (step < 2) {
                    body["bestOf"] = 1;
                    // The room service's word that the player sits at the room, as a room node gives it.
                    body["seatProof"] = rooms::SeatProof::Issue(
                        {std::string(body["room"].as_string()), step == 0 ? s.playerId : s.partnerId, 2, 4000000000},
                        roomsSecret);
                  } else {
                    // Both players send the same digest and the same winner, so their two reports
                    // agree on the match.
                    body["digest"] = "0123456789abcdef";
                    // Even matches go to the first player, odd ones to the partner.
                    body["winners"] = json::array{json::string(match % 2 ? s.partnerId : s.playerId)};
                  }
                  return body;
                },
                [](ClientState& s) { return s.counter % 2 ? s.partnerToken : s.token; }};
  } else {
    // The remaining scenarios need a session, so each client gets one account of its own before
    // the run.
    for (int c = 0; c < clients; ++c) states[c].token = signIn("user" + run + "_" + std::to_string(c));
    if (scenarioName == "currency") {
      // With a change id, as the game sends it.
      scenario = {"POST", "/v1/currency/add", true, [&](ClientState& s) {
                    // The counter makes each changeId new for the client: client 2 sends l2_0,
                    // then l2_1.
                    return json::object{{"currency", "GO"}, {"amount", 1}, {"reason", "load"},
                                        {"changeId", "l" + std::to_string(&s - states.data()) + "_" +
                                                         std::to_string(s.counter++)}};
                  }};
    } else if (scenarioName == "claim") {
      // The free coins, on a server whose refill interval is 0 (--free-coins-ms 0): every claim pays.
      scenario = {"POST", "/v1/rewards/free-coins/claim", true, [](ClientState&) { return json::object{}; }};
    } else if (scenarioName == "open") {
      // A pack bought and opened in turn; the openings are every other request.
      scenario = {"POST", "", true, [](ClientState& s) {
                    // Even counters buy the pack, odd ones open it. next picks the address by the
                    // same test, so the two have to be changed together.
                    return s.counter % 2 == 0
                               ? json::object{{"catalog", "Catalog"}, {"itemId", "tradiciona01"}, {"currency", "GO"},
                                              {"price", 500}}
                               : json::object{{"itemId", "tradiciona01"}};
                  }};
    } else if (scenarioName == "purchase") {
      scenario = {"POST", "/v1/inventory/purchase", true, [](ClientState&) {
                    return json::object{{"catalog", "Catalog"}, {"itemId", "tradiciona01"}, {"currency", "GO"}, {"price", 500}};
                  }};
    } else if (scenarioName == "lb-write") {
      scenario = {"POST", "/v1/statistics/update", true, [](ClientState& s) {
                    // The value goes up by one with each request, beginning at 1, so no write
                    // repeats the client's previous score.
                    return json::object{{"statistics", json::array{{{"name", "Leaderboard"}, {"value", ++s.counter}}}}};
                  }};
    } else {  // lb-read: a board with entries first
      for (int c = 0; c < clients; ++c) {
        for (int k = 0; k < 10; ++k) {
          const std::string token = signIn("board" + run + "_" + std::to_string(c) + "_" + std::to_string(k));
          // Ten accounts per client with scores from 0 to 96. The remainder makes scores repeat on
          // larger boards: client 9 with k = 8 gives 98 % 97 = 1, the same as client 0 with k = 1.
          json::object body{{"statistics", json::array{{{"name", "Leaderboard"}, {"value", (c * 10 + k) % 97}}}}};
          SendWait(http, "POST", url + "/v1/statistics/update", &body, token);
        }
      }
      scenario = {"POST", "/v1/leaderboard", true, [](ClientState&) {
                    return json::object{{"statistic", "Leaderboard"}, {"startPosition", 0}, {"maxResults", 20}};
                  }};
    }
  }

  // Guards finished alone; the clients' own results are not shared during the run.
  std::mutex mutex;
  std::condition_variable allDone;
  int finished = 0;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

  // Sends client c's next request, and its callback calls next again, so each client is a chain
  // that ends at the deadline. The chain must go on after errors as well: if a callback left
  // without calling next, finished would never reach the number of clients and main would wait
  // forever.
  std::function<void(int)> next = [&](int c) {
    ClientState& s = states[c];
    // Tested only before a new request; one that is under way at the deadline is completed and
    // measured.
    if (Clock::now() >= deadline) {
      std::lock_guard lock(mutex);
      ++finished;
      allDone.notify_one();
      return;
    }
    net::HttpClientRequest request;
    request.method = scenario.method;
    const bool settle = scenarioName == "settle";
    // Worked out before the counter moves and captured by value, because by the time the reply
    // arrives the counter already points at the next step. Remainder 3 is the second report, the
    // one that pays.
    const bool settles = settle && s.counter % 4 == 3;
    request.url = url + (settle ? (s.counter % 4 < 2 ? "/v1/match/stake" : "/v1/match/report") : scenario.path);
    if (scenarioName == "open") request.url = url + (s.counter % 2 == 0 ? "/v1/inventory/purchase" : "/v1/packs/open");
    if (scenario.session) request.headers["authorization"] = "Bearer " + (scenario.token ? scenario.token(s) : s.token);
    request.body = json::serialize(scenario.body(s));
    // Comes after the address, the token and the body, which must all see the same counter. A
    // settle request that fails is not repeated: the client goes on with the following step.
    if (settle || scenarioName == "open") ++s.counter;
    request.headers["content-type"] = "application/json";
    // Taken once the request is complete, so building the body and signing a seat proof are not
    // part of the latency.
    const auto sent = Clock::now();
    http.Send(std::move(request), [&, c, sent, settles](const net::HttpClientResult& r) {
      ClientState& st = states[c];
      if (settles && r.status == 200 && r.body.find("\"state\":\"paid\"") != std::string::npos) ++st.settlements;
      st.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      if (!r.transportOk || r.status != 200) {
        // Running out of coins is expected here, as each purchase offers 500, so this reply is not
        // counted as an error.
        if ((scenarioName == "purchase" || scenarioName == "open") && r.status == 400 && r.body.find("InsufficientFunds") != std::string::npos) {
          // Out of coins: top up (not measured) and carry on.
          st.latencies.pop_back();
          ++st.topUps;
          if (scenarioName == "open") --st.counter;  // the purchase again after the top-up
          json::object body{{"currency", "GO"}, {"amount", 5000}, {"reason", "load top-up"}};
          net::HttpClientRequest topUp{"POST", url + "/v1/currency/add", {{"content-type", "application/json"},
                                                                          {"authorization", "Bearer " + st.token}},
                                       json::serialize(body)};
          // The result of the top-up is not looked at: if it failed, the next purchase is refused
          // again and leads back here. 5000 coins pay for ten packs at 500. Its time still lies
          // within the elapsed seconds and so lowers the rate.
          http.Send(std::move(topUp), [&, c](const net::HttpClientResult&) { next(c); });
          return;
        }
        ++st.errors;
      }
      next(c);
    });
  };
  // Starts one chain per client; from here on the replies keep them going and this thread only
  // waits.
  for (int c = 0; c < clients; ++c) next(c);
  {
    std::unique_lock lock(mutex);
    allDone.wait(lock, [&] { return finished == clients; });
  }
  // Measured when the last client is done, so it can be longer than --seconds and matches the
  // requests that were really completed.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // Stopped before the states are read, so no callback can be writing to them during the merge.
  io.Stop();

  std::vector<double> all;
  std::uint64_t errors = 0, settlements = 0;
  for (const ClientState& s : states) {
    all.insert(all.end(), s.latencies.begin(), s.latencies.end());
    errors += s.errors;
    settlements += s.settlements;
  }
  std::sort(all.begin(), all.end());
  auto percentile = [&](double p) {
    if (all.empty()) return 0.0;
    // With 10 sorted samples, p 0.50 picks index 5 and p 0.99 picks 9.9 cut to 9; the min keeps p
    // = 1 from pointing past the end.
    const size_t i = std::min(all.size() - 1, static_cast<size_t>(p * static_cast<double>(all.size())));
    return all[i];
  };
  double mean = 0;
  for (double v : all) mean += v;
  // Without samples the mean stays 0 instead of becoming 0 / 0.
  if (!all.empty()) mean /= static_cast<double>(all.size());
  std::string settled;
  // Two requests in each match are stakes, so the request rate alone does not tell how many
  // matches were paid; this scenario prints that as well. For the others the text stays empty and
  // the line ends after errors.
  if (scenarioName == "settle") {
    char text[96];
    std::snprintf(text, sizeof text, " settlements=%llu settlements_per_s=%.0f",
                  static_cast<unsigned long long>(settlements), static_cast<double>(settlements) / elapsed);
    settled = text;
  }
  std::printf("scenario=%s clients=%d seconds=%.2f requests=%zu rps=%.0f p50_ms=%.3f p99_ms=%.3f mean_ms=%.3f errors=%llu%s\n",
              scenarioName.c_str(), clients, elapsed, all.size(), static_cast<double>(all.size()) / elapsed,
              percentile(0.50), percentile(0.99), mean, static_cast<unsigned long long>(errors), settled.c_str());
  // A single failed request makes the exit code 1; top-ups for missing coins do not.
  return errors == 0 ? 0 : 1;
}
