// social-load: social sign-ins against truco-server with its identity
// provider. N clients, one request in flight each over a kept-alive
// connection, for T seconds; the last line holds name=value pairs.
//   social-load --url http://127.0.0.1:8080 --mode login --clients 16 --seconds 5
// Modes: "login" signs in with Facebook tokens issued once at set-up (what a
// start with a stored social account costs the backend); "full" asks the
// provider for a token first each time, then signs in (both on the server).

#include <CLI/CLI.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/IoThread.h"

namespace json = boost::json;
using Clock = std::chrono::steady_clock;

namespace {

// Measures social sign-ins by running a closed loop per client: each reply starts that client's
// next request until the deadline passes. Set-up first obtains a token for every provider account,
// one blocking call at a time, and ends the program if one is missing. The measured run then lives
// in two callbacks, next and signIn, which call each other on the I/O threads while main waits for
// all clients to finish. Each client writes only its own State, and the results are merged after
// the I/O has stopped. This object is the infoRequest sent with each sign-in.
const json::object kInfo{{"userDataKeys", json::array{"descPoints", "customAvatar", "unlocked_avatars", "volume", "SoundOn"}},
                         {"titleData", true},
                         {"accountInfo", true},
                         {"balances", true},
                         {"profile", true},
                         {"statistics", json::array{"Leaderboard"}}};

// Turns the asynchronous Send into a blocking call by waiting on a condition variable. It creates
// the account if needed and returns an empty string when the reply is not a JSON object with an
// accessToken.
std::string Authorize(net::HttpClient& http, const std::string& url, const std::string& name) {
  net::HttpClientRequest r{"POST", url + "/idp/v1/authorize", {{"content-type", "application/json"}},
                           json::serialize(json::object{{"provider", "facebook"}, {"name", name}, {"create", true}})};
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::string token;
  http.Send(std::move(r), [&](const net::HttpClientResult& res) {
    std::lock_guard lock(m);
    boost::system::error_code ec;
    json::value v = json::parse(res.body, ec);
    if (!ec && v.is_object() && v.as_object().contains("accessToken")) token = std::string(v.at("accessToken").as_string());
    done = true;
    // Notified with the mutex still held, so the waiter cannot return and destroy cv, a local of
    // this function, while the call is running.
    cv.notify_one();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return done; });
  return token;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"social-load: social sign-ins against the backend and its identity provider"};
  std::string url = "http://127.0.0.1:8080", mode = "login";
  int clients = 16, accounts = 200;
  double seconds = 5;
  app.add_option("--url", url, "truco-server address");
  app.add_option("--mode", mode, "login|full")->check(CLI::IsMember({"login", "full"}));
  app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 1024));
  app.add_option("--accounts", accounts, "provider accounts used")->check(CLI::Range(1, 1000));
  app.add_option("--seconds", seconds, "run time")->check(CLI::Range(0.1, 3600.0));
  CLI11_PARSE(app, argc, argv);

  net::IoThread io(2);
  io.Start();
  net::HttpClientOptions options;
  // Room for more idle connections than there are clients, so that connections can be kept for the
  // next request instead of being opened anew.
  options.maxIdlePerHost = static_cast<std::size_t>(clients) * 2;
  net::HttpClient http(io, nullptr, options);
  std::vector<std::string> names, tokens;
  for (int i = 0; i < accounts; ++i) {
    names.push_back("Load " + std::to_string(i + 1));
    tokens.push_back(Authorize(http, url, names.back()));
    if (tokens.back().empty()) {
      std::fprintf(stderr, "the identity provider gave no token (is --identity-provider on?)\n");
      return 1;
    }
  }

  // A client has one request in flight, so its callbacks follow one another and its State needs no
  // lock.
  struct State {
    std::int64_t counter = 0;
    std::vector<double> latencies;
    std::uint64_t errors = 0;
  };
  std::vector<State> states(static_cast<size_t>(clients));
  std::mutex mutex;
  std::condition_variable allDone;
  int finished = 0;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

  // Declared before signIn, which calls it, and assigned after it, since the two refer to each
  // other. It must be assigned before the first request is sent.
  std::function<void(int)> next;
  auto signIn = [&](int c, const std::string& token, Clock::time_point sent) {
    net::HttpClientRequest r{"POST", url + "/v1/login/facebook", {{"content-type", "application/json"}},
                             json::serialize(json::object{{"accessToken", token}, {"infoRequest", kInfo}})};
    http.Send(std::move(r), [&, c, sent](const net::HttpClientResult& res) {
      State& s = states[static_cast<size_t>(c)];
      // The time runs from the caller's sent: in login mode that covers the sign-in alone, in full
      // mode the provider's request as well. Failed sign-ins are timed too.
      s.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      if (!res.transportOk || res.status != 200) ++s.errors;
      next(c);
    });
  };
  next = [&](int c) {
    State& s = states[static_cast<size_t>(c)];
    // The deadline is looked at only between requests, so one in flight is still completed and
    // counted. Each client gets here once, as nothing calls next for it afterwards.
    if (Clock::now() >= deadline) {
      std::lock_guard lock(mutex);
      ++finished;
      allDone.notify_one();
      return;
    }
    // The factor spreads the clients' starting accounts and the counter walks on from there. With
    // 200 accounts, client 1 starts at 7919 % 200 = 119 and goes on to 120; client 2 starts at 38.
    const size_t pick = static_cast<size_t>((c * 7919 + s.counter++) % accounts);
    const auto sent = Clock::now();
    if (mode == "login") return signIn(c, tokens[pick], sent);
    net::HttpClientRequest r{"POST", url + "/idp/v1/authorize", {{"content-type", "application/json"}},
                             json::serialize(json::object{{"provider", "facebook"}, {"name", names[pick]}})};
    http.Send(std::move(r), [&, c, sent](const net::HttpClientResult& res) {
      boost::system::error_code ec;
      json::value v = json::parse(res.body, ec);
      if (ec || !v.is_object() || !v.as_object().contains("accessToken")) {
        // Without a token there is no sign-in, so this adds an error but no latency and is not
        // part of signins in the result.
        ++states[static_cast<size_t>(c)].errors;
        return next(c);
      }
      signIn(c, std::string(v.at("accessToken").as_string()), sent);
    });
  };
  for (int c = 0; c < clients; ++c) next(c);
  {
    std::unique_lock lock(mutex);
    allDone.wait(lock, [&] { return finished == clients; });
  }
  // Taken after the last client has finished, so it includes the requests that ran past the
  // deadline, and the rate is computed over that longer time.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  io.Stop();

  std::vector<double> all;
  std::uint64_t errors = 0;
  for (const State& s : states) {
    all.insert(all.end(), s.latencies.begin(), s.latencies.end());
    errors += s.errors;
  }
  std::sort(all.begin(), all.end());
  auto percentile = [&](double p) {
    if (all.empty()) return 0.0;
    // With 10 samples, p 0.5 gives index 5 and p 0.99 gives 9.9, cut to 9. The min keeps the index
    // inside the vector for p = 1.
    return all[std::min(all.size() - 1, static_cast<size_t>(p * static_cast<double>(all.size())))];
  };
  std::printf("mode=%s clients=%d seconds=%.2f signins=%zu rps=%.0f p50_ms=%.3f p99_ms=%.3f errors=%llu\n",
              mode.c_str(), clients, elapsed, all.size(), static_cast<double>(all.size()) / elapsed, percentile(0.5),
              percentile(0.99), static_cast<unsigned long long>(errors));
  return errors == 0 ? 0 : 1;
}
