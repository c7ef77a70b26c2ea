/*
 * Turns command-line flags into the limits of the room service and of the HTTP server that carries
 * its WebSockets. Add binds the private fields, parsing fills them, and the two ApplyTo overloads
 * then copy them into the options of each server. Both must therefore run after parsing and before
 * the server they configure is constructed.
 */
#include "apps/truco-server/RoomFlags.h"

#include <algorithm>

void RoomFlags::Add(CLI::App& app) {
  // Adds one option and derives its variable from the flag: --rooms-max-rate loses its two dashes,
  // gains the prefix and becomes TRUCO_ROOMS_MAX_RATE. It returns the CLI11 option so that a check
  // can be chained, and value is bound by reference, so it has to be a field and not a local.
  auto option = [&app](const std::string& flag, auto& value, const std::string& help) {
    std::string env = "TRUCO_" + flag.substr(2);
    std::transform(env.begin(), env.end(), env.begin(), [](char c) { return c == '-' ? '_' : static_cast<char>(std::toupper(c)); });
    return app.add_option(flag, value, help)->envname(env)->capture_default_str();
  };
  option("--rooms-max-rate", messagesPerSecond_, "messages per second per room connection (bursts of twice that)")
      ->check(CLI::PositiveNumber);
  option("--rooms-max-rooms", limits_.maxRooms, "rooms per server")->check(CLI::PositiveNumber);
  option("--rooms-max-players", limits_.maxPlayersPerRoom, "members per room")->check(CLI::Range(1, 1000));
  option("--rooms-hello-timeout-ms", limits_.helloTimeoutMs, "a connection without hello is closed after this")
      ->check(CLI::Range(1, 600000));
  option("--rooms-max-list-rooms", limits_.maxListRooms, "rooms in one lobby list")->check(CLI::PositiveNumber);
  // From 1,024 bytes to 1 MiB (1,048,576).
  option("--rooms-max-list-bytes", limits_.maxListBytes, "bytes of one lobby list message")
      ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 20));
  option("--rooms-lobby-refresh-ms", limits_.lobbyRefreshMs, "lobby members get a fresh list at most this often")
      ->check(CLI::Range(10, 600000));
  option("--rooms-max-lobby-properties", limits_.maxLobbyProperties, "lobby-visible properties per room")
      ->check(CLI::PositiveNumber);
  option("--rooms-max-lobby-value-bytes", limits_.maxLobbyValueBytes, "encoded bytes of one lobby-visible value")
      ->check(CLI::PositiveNumber);
  option("--rooms-max-master-keys", limits_.maxMasterKeys, "room keys (or key prefixes) a room may reserve to its master")
      ->check(CLI::PositiveNumber);
  option("--rooms-max-account-rooms", limits_.maxRoomsPerAccount,
         "rooms one account made that may exist at once, open or lingering")->check(CLI::PositiveNumber);
  option("--rooms-max-room-bytes", limits_.maxRoomBytes, "bytes one room may hold (properties, objects)")
      ->check(CLI::PositiveNumber);
  option("--rooms-max-account-bytes", limits_.maxAccountBytes,
         "bytes charged to one account (its rooms' properties, its own, its objects)")->check(CLI::PositiveNumber);
  option("--rooms-max-total-bytes", limits_.maxTotalBytes, "bytes all rooms together may hold")
      ->check(CLI::PositiveNumber);
  // From one minute to seven days, which is 604,800 seconds; the bounds are spelled as
  // std::int64_t so that both have one type.
  option("--rooms-seat-proof-seconds", limits_.seatProofSeconds,
         "how long the proof of a seat, which the backend asks of a stake, holds after the member entered")
      ->check(CLI::Range(std::int64_t{60}, std::int64_t{7} * 24 * 3600));
  option("--rooms-backend-url", backendUrl_,
         "the game backend (http://host:port) a room service without one in its process tells who left a match");
  option("--rooms-leave-wait-ms", limits_.maxLeaveWaitMs,
         "longest wait for a member cut off from a match before the backend is told it left (keep it under "
         "--match-report-window-ms)")->check(CLI::Range(0, 5 * 60 * 1000));
  option("--rooms-leave-queue", leaveOptions_.maxQueued, "leave notices waiting for the backend at most")
      ->check(CLI::Range(std::size_t{1}, std::size_t{10000000}));
  option("--rooms-leave-attempts", leaveOptions_.maxAttempts, "tries to hand a leave notice to the backend")
      ->check(CLI::Range(1, 100));
  // Because the pause doubles, a value of 1000 gives waits of 1000, 2000 and 4000 ms before the
  // second, third and fourth tries.
  option("--rooms-leave-retry-ms", leaveOptions_.retryMs, "pause before the second try of a leave notice; each next doubles")
      ->check(CLI::Range(1, 600000));
  option("--rooms-max-pings", pingsPerSecond_, "WebSocket pings per second per connection (bursts of twice that)")
      ->check(CLI::PositiveNumber);
  option("--rooms-max-backlog-bytes", backlogBytes_, "outgoing bytes a connection may leave unread before it is dropped")
      ->check(CLI::Range(std::size_t{4096}, std::size_t{1} << 30));
  option("--rooms-max-per-address", perAddress_, "WebSocket connections per remote address (0: no cap)");
  // A switch without a value, so it goes through add_flag instead of the helper and spells out its
  // variable by the same pattern.
  app.add_flag("--rooms-limit-loopback", limitLoopback_, "apply the per-address cap to loopback too")
      ->envname("TRUCO_ROOMS_LIMIT_LOOPBACK");
  option("--rooms-descriptor-reserve", descriptorReserve_,
         "descriptors kept for requests and signed-in players: new WebSockets are refused within this of the limit "
         "(0: a tenth of the limit, at least 64)");
}

void RoomFlags::ApplyTo(net::HttpServerOptions& http, rlim_t descriptors) const {
  http.webSocketPingsPerSecond = pingsPerSecond_;
  http.webSocketPingBurst = pingsPerSecond_ * 2;
  http.maxWebSocketBacklogBytes = backlogBytes_;
  http.maxWebSocketsPerAddress = perAddress_;
  http.limitLoopback = limitLoopback_;
  // Without a finite, known limit there is nothing to keep a reserve under, so the connection
  // limit stays as http had it. Zero is what main's RaiseDescriptorLimit returns when the limit
  // cannot be read.
  if (descriptors == RLIM_INFINITY || descriptors == 0) return;
  std::size_t limit = static_cast<std::size_t>(descriptors);
  // With no reserve set, a limit of 1024 keeps max(64, 102) = 102 and leaves 922 WebSockets; a
  // limit of 500 keeps 64 and leaves 436.
  std::size_t reserve = descriptorReserve_ ? descriptorReserve_ : std::max<std::size_t>(64, limit / 10);
  // The comparison comes before the subtraction because the values are unsigned: a reserve above
  // the limit would wrap to a huge number. One connection is the floor.
  http.webSocketConnectionLimit = limit > reserve ? limit - reserve : 1;
}

void RoomFlags::ApplyTo(rooms::RoomServerOptions& rooms) const {
  // The whole struct is copied first; the rate and burst are set after it, or the copy would
  // overwrite them. A rate of 100 gives a burst of 200.
  rooms.limits = limits_;
  rooms.limits.messagesPerSecond = messagesPerSecond_;
  rooms.limits.messageBurst = messagesPerSecond_ * 2;
}
