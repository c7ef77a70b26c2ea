// truco-server: the room service (WebSocket) and the game backend service
// (HTTP/JSON) on one port; --rooms or --backend runs one of them alone.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "apps/cli/CommandLine.h"
#include "apps/truco-server/SecretFile.h"
#include "apps/truco-server/ServerMetrics.h"
#include "platform/engine/core/Debug.h"
#include "platform/net/HttpServer.h"
#include "platform/net/PrometheusText.h"
#include "platform/net/SignedToken.h"
#include "platform/net/TlsTerminator.h"
#ifdef TRUCO_HAVE_SOCIAL
#include "platform/social/IdentityProvider.h"
#endif
#ifdef TRUCO_HAVE_ROOMS
#include "apps/truco-server/ClusterFlags.h"
#include "apps/truco-server/RoomFlags.h"
#include "platform/rooms/server/BackendLeaveSender.h"
#include "platform/rooms/server/RoomServer.h"
#endif
#ifdef TRUCO_HAVE_BACKEND
#include "apps/truco-server/BackendLimitFlags.h"
#include "apps/truco-server/RewardFlags.h"
#include "platform/ads/server/RewardedAdServer.h"
#include "platform/cloud/server/BackendService.h"
#endif

namespace {

// The number of the last signal received, or 0 while none has come; main polls it to know when to
// stop.
std::atomic<int> gSignal{0};

// Only stores the number. Logging, locking and stopping servers are not allowed inside a signal
// handler, so main does that work once it sees the value.
void OnSignal(int signal) { gSignal = signal; }

// Accepts lower-case names only, with debug and warn as second spellings. On an unknown name it
// returns false and leaves *out unset, so the caller must not use it.
bool ParseLogLevel(const std::string& text, engine::LogSeverity* out) {
  if (text == "verbose" || text == "debug") *out = engine::LogSeverity::Verbose;
  else if (text == "info") *out = engine::LogSeverity::Info;
  else if (text == "warning" || text == "warn") *out = engine::LogSeverity::Warning;
  else if (text == "error") *out = engine::LogSeverity::Error;
  else return false;
  return true;
}

// Every client holds a descriptor, and the soft limit is often 1,024: take
// what the hard limit allows. Returns the limit in force.
rlim_t RaiseDescriptorLimit() {
  rlimit limit{};
  // Zero stands for unknown; RoomFlags::ApplyTo then leaves the connection limit alone.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // The new values are taken over only if the system accepted them, so a refused raise still
    // returns the old soft limit.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur;
}

// Never the current directory: systemd's state directory, else the user's XDG data home.
std::string DefaultDataDirectory() {
  if (const char* state = std::getenv("STATE_DIRECTORY"); state && *state) {
    std::string first(state);  // a list when the unit names several
    // For /var/lib/a:/var/lib/b this gives /var/lib/a. Without a colon find returns npos and
    // substr keeps the whole string.
    return first.substr(0, first.find(':'));
  }
  // A variable that is set but empty counts as unset, here and for the other two, or the path
  // would start at the root directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/truco-server";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/truco-server";
  // The empty result is no directory; main turns it into a usage error unless --data-dir names
  // one.
  return {};
}

}  // namespace

// Runs in fixed stages: declare flags, parse, read secrets, check settings, build the services,
// start the HTTP server, start TLS, announce the node, wait for a signal, stop. Failures in the
// settings return 2 through UsageError, and failures to start something return 1. The order of the
// local variables matters too, since they are destroyed in reverse.
int main(int argc, char** argv) {
  CLI::App app{"truco-server: room service and game backend service"};
  // Comes before the options, because the defaults it sets in CLI11 apply only to options added
  // afterwards.
  truco::CommandLine::Prepare(app, "truco-server");
  bool roomsOnly = false;
  bool backendOnly = false;
  int port = 8080;
  std::string address = "127.0.0.1";
  std::string dataDir = DefaultDataDirectory();
  std::string databaseUrl;
  std::string seedFile;
  std::string logLevel = "info";
  std::string roomsSecret;
  int threads = 1;
  app.add_flag("--rooms", roomsOnly, "run the room service")->envname("TRUCO_ROOMS");
  app.add_flag("--backend", backendOnly, "run the game backend service")->envname("TRUCO_BACKEND");
  app.add_option("--port", port, "TCP port (0 picks a free one)")->envname("TRUCO_PORT");
  app.add_option("--address", address, "address to listen on")->envname("TRUCO_ADDRESS");
  app.add_option("--data-dir", dataDir, "data directory (default: $STATE_DIRECTORY under systemd, else $XDG_DATA_HOME/truco-server)")->envname("TRUCO_DATA_DIR");
  app.add_option("--database", databaseUrl, "database URL (default: SQLite in the data directory)")
      ->envname("TRUCO_DATABASE_URL");
  app.add_option("--seed", seedFile, "seed file for the backend")->envname("TRUCO_SEED_FILE");
  app.add_option("--log-level", logLevel, "verbose, info, warning or error")->envname("TRUCO_LOG_LEVEL");
  std::string logFile;
  int logMaxMegabytes = 64;
  app.add_option("--log-file", logFile, "append the log to this file instead of stderr")->envname("TRUCO_LOG_FILE");
  app.add_option("--log-max-mb", logMaxMegabytes, "with --log-file: size at which the file moves to .1 (.2, .3) and a new one begins")
      ->envname("TRUCO_LOG_MAX_MB")->check(CLI::Range(1, 100000));
  app.add_option("--rooms-secret", roomsSecret, "secret shared with the backend for room tickets")
      ->envname("TRUCO_ROOMS_SECRET");
  std::string identitySecret;
  std::string operatorKey;
  bool noClientGrants = false;
  long long maxGrant = 5000;
  app.add_option("--identity-secret", identitySecret, "secret that verifies social sign-in credentials")
      ->envname("TRUCO_IDENTITY_SECRET");
  bool identityProvider = false;
  app.add_flag("--identity-provider", identityProvider,
               "run the local identity provider (social sign-in on this machine, loopback callers only)")
      ->envname("TRUCO_IDENTITY_PROVIDER");
  app.add_option("--operator-key", operatorKey, "bearer key of the backend's operator routes")
      ->envname("TRUCO_OPERATOR_KEY");
  app.add_flag("--no-client-grants", noClientGrants, "refuse currency additions from clients")
      ->envname("TRUCO_NO_CLIENT_GRANTS");
  app.add_option("--max-grant", maxGrant, "largest currency addition per call")
      ->envname("TRUCO_MAX_GRANT")->check(CLI::Range(1LL, 1000000000LL));
  app.add_option("--threads", threads, "server I/O threads")->envname("TRUCO_THREADS");
#ifdef TRUCO_HAVE_ROOMS
  // CLI11 writes into this object's fields during parsing, so it is declared at function level and
  // outlives the parse.
  RoomFlags roomFlags;
  roomFlags.Add(app);
#endif
#ifdef TRUCO_HAVE_BACKEND
  cloud::BackendOptions backendOptions;
  AddBackendLimitFlags(app, backendOptions);
  RewardFlags rewardFlags;
  rewardFlags.Add(app, backendOptions.rewards);
#endif
  std::string tlsCertificate, tlsKey;
  app.add_option("--tls-cert", tlsCertificate, "PEM certificate chain: serve TLS (https, wss) on --port")
      ->envname("TRUCO_TLS_CERT");
  app.add_option("--tls-key", tlsKey, "PEM private key of --tls-cert")->envname("TRUCO_TLS_KEY");
  std::string roomsSecretFile, identitySecretFile, operatorKeyFile;
  app.add_option("--rooms-secret-file", roomsSecretFile, "read the rooms secret from this file")
      ->envname("TRUCO_ROOMS_SECRET_FILE");
  app.add_option("--identity-secret-file", identitySecretFile, "read the identity secret from this file")
      ->envname("TRUCO_IDENTITY_SECRET_FILE");
  app.add_option("--operator-key-file", operatorKeyFile, "read the operator key from this file")
      ->envname("TRUCO_OPERATOR_KEY_FILE");
#ifdef TRUCO_HAVE_ROOMS
  ClusterFlags cluster;
  cluster.Add(app);
#endif
  // Until this call the bound variables hold their defaults. A status of 0 or more means help,
  // version or a usage error and ends the program; -1 lets it go on.
  if (int status = truco::CommandLine::Parse(app, argc, argv); status >= 0) return status;
  {
    std::string secretError;
    // Has to follow parsing, which supplies both the secrets and the file names. The chain stops
    // at the first failure, so secretError holds that one message.
    if (!truco::SecretFile::Read("rooms-secret", roomsSecretFile, &roomsSecret, &secretError) ||
        !truco::SecretFile::Read("identity-secret", identitySecretFile, &identitySecret, &secretError) ||
        !truco::SecretFile::Read("operator-key", operatorKeyFile, &operatorKey, &secretError))
      return truco::CommandLine::UsageError(app, secretError);
#ifdef TRUCO_HAVE_BACKEND
    if (!truco::SecretFile::Read("reward-secret", rewardFlags.secretFile, &backendOptions.rewards.rewardTokenSecret,
                                 &secretError))
      return truco::CommandLine::UsageError(app, secretError);
#endif
  }

  // Neither flag runs both services, and so do both flags together; one flag alone runs just its
  // own. With only --rooms, runRooms is true and runBackend is !roomsOnly, which is false.
  bool runRooms = roomsOnly || !backendOnly;
  bool runBackend = backendOnly || !roomsOnly;

  engine::LogSeverity threshold;
  if (!ParseLogLevel(logLevel, &threshold)) {
    return truco::CommandLine::UsageError(app, "--log-level: unknown log level " + logLevel);
  }
  engine::Debug::SetThreshold(threshold);
  if (!logFile.empty()) {
    // The shift turns megabytes into bytes, 64 becoming 67,108,864. The 3 matches the .1, .2 and
    // .3 files that the flag's help names.
    if (!engine::Debug::OpenFile(logFile, std::size_t(logMaxMegabytes) << 20, 3))
      return truco::CommandLine::UsageError(app, "--log-file: cannot write " + logFile);
    // Stderr is switched off only after the file has opened, so the log has somewhere to go at
    // every moment.
    engine::Debug::SetStderrEnabled(false);
  }
  // Checked while port is still an int: the later cast to 16 bits would quietly turn 65536 into 0,
  // which means any free port.
  if (port < 0 || port > 65535) {
    return truco::CommandLine::UsageError(app, "--port: bad port " + std::to_string(port));
  }
  // True when exactly one of the two is given; the message then names the missing one. Both empty
  // means no TLS.
  if (tlsCertificate.empty() != tlsKey.empty())
    return truco::CommandLine::UsageError(app, tlsKey.empty() ? "--tls-key: needed with --tls-cert" : "--tls-cert: needed with --tls-key");
  if (dataDir.empty()) return truco::CommandLine::UsageError(app, "--data-dir: no default without HOME; name one");
  std::error_code fsError;
  // Makes missing parents as well and reports no error for a directory that already exists, so
  // restarts pass through here unharmed.
  std::filesystem::create_directories(dataDir, fsError);
  if (fsError) {
    std::cerr << "cannot create data directory " << dataDir << ": " << fsError.message() << "\n";
    return 1;
  }
  if (roomsSecret.empty()) {
    // Both services in one process share a secret that lives only in memory.
    // Alone, the room service then accepts no ticket from anyone else.
    if (runRooms && !runBackend) {
      engine::Debug::LogWarning("no --rooms-secret set: room tickets from other processes will be refused");
    }
    // Has to be settled before the room server, the leave sender and the backend are given the
    // secret below, or they would disagree on it.
    roomsSecret = net::SignedToken::RandomSecret();
  }

  if (identityProvider && identitySecret.empty()) {
    // The provider and the backend in one process share a secret that lives
    // only in memory; a backend elsewhere needs the same --identity-secret.
    if (!runBackend) engine::Debug::LogWarning("no --identity-secret set: no other backend will accept its tokens");
    identitySecret = net::SignedToken::RandomSecret();
  }

  // Raised before the room limits are applied, since the number of WebSockets allowed is worked
  // out from the limit in force.
  const rlim_t descriptors = RaiseDescriptorLimit();
  net::HttpServerOptions options;
  const bool tls = !tlsCertificate.empty();
  // With TLS the plain server is reached only through the terminator (and
  // on loopback, on a port of its own).
  options.address = tls ? "127.0.0.1" : address;
  // Port 0 lets the system choose a free port for the inner server. The port the user asked for is
  // left to the terminator, which could not bind it otherwise.
  options.port = tls ? 0 : static_cast<std::uint16_t>(port);
  options.threads = threads;
#ifdef TRUCO_HAVE_ROOMS
  if (runRooms) roomFlags.ApplyTo(options, descriptors);
#endif
  // Takes the options as they stand, so limits must be applied above. It is started much further
  // down, after the services and the request handler are in place.
  net::HttpServer server(options);

#ifdef TRUCO_HAVE_BACKEND
  // Links the leave notifier, built first, with the backend, built later. It stays null until the
  // backend has started, and being declared before both it outlives them.
  std::atomic<cloud::BackendService*> localBackend{nullptr};
#endif
#ifdef TRUCO_HAVE_ROOMS
  std::shared_ptr<rooms::RoomServer> roomServer;
  std::shared_ptr<rooms::RedisRoomDirectory> directory;
  std::shared_ptr<rooms::LeaveNotifier> leaves;
  std::shared_ptr<rooms::BackendLeaveSender> leaveSender;
  // When this service is not wanted the four pointers stay null, and the code below tests them
  // instead of the flags.
  if (runRooms) {
    rooms::RoomServerOptions roomOptions;
    roomFlags.ApplyTo(roomOptions);
    // Who left a match for good goes to the backend, which counts it lost: a
    // client killed before its end sends nothing itself.
    rooms::LeaveNotifier::Send send;
#ifdef TRUCO_HAVE_BACKEND
    // A backend in this process is called directly, without HTTP. The lambda holds a reference to
    // the atomic and looks the pointer up for each notice, because there is no backend yet at this
    // point.
    if (runBackend) {
      send = [&localBackend](const rooms::LeaveNotice& n) {
        cloud::BackendService* backend = localBackend.load();
        // A notice that arrives during startup is kept for another try instead of being lost.
        if (!backend) return rooms::LeaveDelivery::Retry;
        // An exception must not escape into the notifier that calls this; it is logged and becomes
        // a retry, limited by --rooms-leave-attempts.
        try {
          backend->RecordLeave(n.room, n.match, n.account);
          return rooms::LeaveDelivery::Done;
        } catch (const std::exception& e) {
          engine::Debug::LogWarning(std::string("rooms leave notice failed: ") + e.what());
          return rooms::LeaveDelivery::Retry;
        }
      };
    }
#endif
    // The URL counts only when no local backend took the job, so with both services in one process
    // --rooms-backend-url has no effect.
    if (!send && !roomFlags.BackendUrl().empty()) {
      leaveSender = std::make_shared<rooms::BackendLeaveSender>(roomFlags.BackendUrl(), roomsSecret);
      // The lambda keeps its own shared pointer, so the sender lives for as long as the notifier
      // may call it.
      send = [leaveSender](const rooms::LeaveNotice& n) { return leaveSender->Send(n); };
    }
    if (send) {
      leaves = std::make_shared<rooms::LeaveNotifier>(std::move(send), roomFlags.LeaveOptions());
      leaves->Start();
      roomOptions.leaves = leaves;
    } else {
      engine::Debug::LogWarning("no --rooms-backend-url set: the backend is not told who left a match");
    }
    roomOptions.ticketSecret = roomsSecret;
    // The directory is created here but not started. The room server needs it in its options,
    // while its public address needs a port that is not known yet.
    if (cluster.Enabled()) {
      std::string clusterError;
      directory = cluster.MakeDirectory(&clusterError);
      if (!directory) return truco::CommandLine::UsageError(app, "--cluster: " + clusterError);
      roomOptions.directory = directory;
      roomOptions.limits.maxRoomsTotal = cluster.MaxRoomsTotal();
    }
    roomServer = std::make_shared<rooms::RoomServer>(roomOptions);
    roomServer->Start();
    server.SetWebSocketHandler("/rooms", roomServer);
  }
#else
  // Only an explicit --rooms is an error in such a build; with no flags given, the program carries
  // on with what it has.
  if (runRooms && roomsOnly) {
    return truco::CommandLine::UsageError(app, "--rooms: this build has no room service");
  }
#endif

#ifdef TRUCO_HAVE_BACKEND
  // Declared outside the block below so that it lives until main returns, for the request handler
  // and the shutdown code.
  std::unique_ptr<cloud::BackendService> backend;
#ifdef TRUCO_HAVE_ROOMS
  // Declared after the backend, so gone before it on every way out: no leave
  // notice reaches a backend already destroyed.
  struct StopFirst {
    std::shared_ptr<rooms::LeaveNotifier>& leaves;
    // Covers the early returns further down, such as a backend or a port that fails to start,
    // where the ordinary shutdown at the end of main is skipped.
    ~StopFirst() {
      if (leaves) leaves->Stop();
    }
  } stopLeavesFirst{leaves};
#endif
  if (runBackend) {
    backendOptions.dataDir = dataDir;
    backendOptions.databaseUrl = databaseUrl;
    backendOptions.seedFile = seedFile;
    backendOptions.roomsSecret = roomsSecret;
    backendOptions.identitySecret = identitySecret;
    backendOptions.operatorKey = operatorKey;
    backendOptions.allowClientGrants = !noClientGrants;
    // The ads stand-in beside it shares a secret that lives only in memory.
    if (backendOptions.rewards.rewardTokenSecret.empty()) {
      // Must happen before the ad server is made, since that copies the secret from these options.
      backendOptions.rewards.rewardTokenSecret = net::SignedToken::RandomSecret();
    }
    backendOptions.maxGrantPerCall = maxGrant;
    // A request holds its thread until the database answers: with fewer
    // connections than threads, threads would wait for a connection.
    if (backendOptions.postgresPoolSize == 0) {
      // With 1 thread on an 8-core machine with 8 hardware threads the pool is 8, and workers are
      // used as 1 < 8. With 100 threads it is capped at 64 and they are not. hardware_concurrency
      // may return 0 when it cannot tell; the number of threads then decides.
      backendOptions.postgresPoolSize =
          std::min(64, std::max(threads, static_cast<int>(std::thread::hardware_concurrency())));
    }
    // With fewer threads than connections, workers keep every connection busy;
    // with as many, the threads do, without the hop to a worker and back.
    backendOptions.postgresWorkers = threads < backendOptions.postgresPoolSize;
    // Several nodes on one PostgreSQL agree on the week and on expiries.
    backendOptions.followDatabaseClock = true;
    // Holds a reference to the server, which is declared earlier and so is destroyed after the
    // backend.
    backendOptions.schedule = [&server](std::function<void()> task) { server.PostAfterAll(std::move(task)); };
#ifdef TRUCO_HAVE_ROOMS
    // A stake needs its player at the table; with rooms on several nodes the
    // table may live elsewhere, so only a single node checks.
    if (roomServer && !cluster.Enabled()) {
      // The callback owns a share of the room server, so the object exists for as long as the
      // backend keeps the callback.
      backendOptions.roomSeats = [rooms = roomServer](const std::string& room, const std::string& player) {
        return rooms->SeatsFor(room, player);
      };
    }
#endif
    backend = std::make_unique<cloud::BackendService>(backendOptions);
    std::string error;
    if (!backend->Start(&error)) {
      std::cerr << "backend failed to start: " << error << "\n";
      return 1;
    }
    // Published only after Start succeeded; from here on leave notices are delivered instead of
    // being put off.
    localBackend = backend.get();
  }
#else
  if (runBackend && backendOnly) {
    return truco::CommandLine::UsageError(app, "--backend: this build has no backend service");
  }
#endif

#ifdef TRUCO_HAVE_BACKEND
  // The rewarded-video stand-in rides along the backend and shares its reward secret.
  std::unique_ptr<ads::RewardedAdServer> adServer;
  if (runBackend) {
    ads::RewardedAdServerOptions adOptions;
    // Both sides need the same value: tokens made with one secret do not verify with another.
    adOptions.rewardSecret = backendOptions.rewards.rewardTokenSecret;
    adServer = std::make_unique<ads::RewardedAdServer>(adOptions);
  }
#endif

#ifdef TRUCO_HAVE_SOCIAL
  std::unique_ptr<social::IdentityProvider> provider;
  if (identityProvider) {
    social::IdentityProviderOptions providerOptions;
    providerOptions.secret = identitySecret;
    providerOptions.dataDir = dataDir;
    provider = std::make_unique<social::IdentityProvider>(providerOptions);
    std::string error;
    // Loaded before the server accepts requests, so a failure ends the program without a client
    // having been answered.
    if (!provider->Load(&error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
#else
  if (identityProvider) {
    return truco::CommandLine::UsageError(app, "--identity-provider: this build has no identity provider");
  }
#endif

  // Declared in every build, because the handler passes them to ServerMetrics::Text whatever was
  // compiled in. Null means the service is not running.
  const rooms::RoomServer* roomsForMetrics = nullptr;
  const cloud::BackendService* backendForMetrics = nullptr;
#ifdef TRUCO_HAVE_ROOMS
  roomsForMetrics = roomServer.get();
#endif
#ifdef TRUCO_HAVE_BACKEND
  backendForMetrics = backend.get();
#endif
  // Routes are tried from the top and the first match answers and returns, so specific paths must
  // stand above the general ones. Each path uses respond once, either directly or by handing it to
  // the backend.
  server.SetAsyncRequestHandler([&](const net::HttpRequest& request, net::HttpServer::Responder respond) {
#ifdef TRUCO_HAVE_SOCIAL
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    if (provider && request.target.rfind(social::IdentityProvider::kPathPrefix, 0) == 0) {
      return respond(provider->Handle(request));
    }
#endif
    if (request.target == "/metrics") {
      net::HttpResponse metrics;
      metrics.status = 200;
      metrics.contentType = net::PrometheusText::kContentType;
      metrics.body = truco::ServerMetrics::Text(server, roomsForMetrics, backendForMetrics);
      return respond(std::move(metrics));
    }
#ifdef TRUCO_HAVE_ROOMS
    if (roomServer && request.target == "/rooms/stats") {
      return respond(net::HttpResponse::Json(200, roomServer->StatsJson()));
    }
#endif
#ifdef TRUCO_HAVE_BACKEND
    if (adServer && request.target.rfind(ads::RewardedAdServer::kPathPrefix, 0) == 0) {
      // Wall-clock time in milliseconds since 1970, taken anew for each request.
      const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::system_clock::now().time_since_epoch()).count();
      return respond(adServer->Handle(request, now));
    }
    // Backend replies wait for the commit of what they wrote.
    if (backend && (request.target == "/health" || request.target.rfind("/v1/", 0) == 0)) {
      return backend->HandleAsync(request, std::move(respond));
    }
#endif
    // Reached only without a backend, which otherwise answers /health itself in the branch above.
    if (request.target == "/health") return respond(net::HttpResponse::Json(200, R"({"status":"ok"})"));
    respond(net::HttpResponse::Error(404, "not_found", "no such route"));
  });

  std::string error;
  // From here on requests can arrive, so the handler and the services it refers to have been set
  // up before.
  if (!server.Start(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::unique_ptr<net::TlsTerminator> terminator;
  if (tls) {
    net::TlsTerminatorOptions tlsOptions;
    tlsOptions.address = address;
    tlsOptions.port = static_cast<std::uint16_t>(port);
    tlsOptions.certificateFile = tlsCertificate;
    tlsOptions.keyFile = tlsKey;
    tlsOptions.threads = threads;
    // Made after the server has started, because the inner port was picked by the system and is
    // known only now.
    terminator = std::make_unique<net::TlsTerminator>(server, tlsOptions);
    if (!terminator->Start(&error)) {
      std::cerr << "truco-server: " << error << "\n";
      return 1;
    }
  }
  // Asks the listener instead of using the flag: with --port 0 only the listener knows the number
  // it got.
  const std::uint16_t publicPort = terminator ? terminator->Port() : server.Port();
#ifdef TRUCO_HAVE_SOCIAL
  if (provider) {
    // A wildcard address can be listened on but is no destination for a client; callers are on
    // this machine, so loopback takes its place.
    const std::string host = address == "0.0.0.0" || address == "::" ? "127.0.0.1" : address;
    provider->SetPublicUrl(std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(publicPort));
  }
#endif
#ifdef TRUCO_HAVE_ROOMS
  // Announced once clients can reach the port.
  if (directory) cluster.Start(*directory, address, server.Port());
#endif
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a connection the peer has closed raises SIGPIPE, which ends a process by default.
  // Ignored, the write fails with EPIPE and only that connection is affected.
  std::signal(SIGPIPE, SIG_IGN);
  engine::Debug::Log("truco-server started rooms=" + std::to_string(runRooms) +
                     " backend=" + std::to_string(runBackend) + " identity_provider=" + std::to_string(identityProvider) + " port=" + std::to_string(publicPort) + " tls=" + std::to_string(tls) +
                     " descriptors=" + (descriptors == RLIM_INFINITY ? std::string("unlimited")
                                                                     : std::to_string(descriptors)));
  // Goes to stdout, apart from the log, and std::endl flushes it, so a script that started the
  // server with port 0 can read the port at once.
  std::cout << "listening port=" << publicPort << std::endl;

  while (gSignal == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));

  // The loop above wakes every 50 ms, so a stop request is noticed after about that long at most.
  engine::Debug::Log("truco-server stopping signal=" + std::to_string(gSignal.load()));
  // Stops from the outside in: first the TLS entrance, then the HTTP server, so that no new work
  // reaches the services while they shut down.
  if (terminator) terminator->Stop();
  server.Stop();
#ifdef TRUCO_HAVE_ROOMS
  if (roomServer) roomServer->Stop();
  // Stopped after the rooms, which hand it notices, and before the backend, which receives them.
  if (leaves) leaves->Stop();
  if (directory) directory->Stop();  // its rooms leave the directory now, not after the lease
#endif
#ifdef TRUCO_HAVE_BACKEND
  // Last, since the parts stopped above may still call it until they are done.
  if (backend) backend->Stop();
#endif
  return 0;
}
