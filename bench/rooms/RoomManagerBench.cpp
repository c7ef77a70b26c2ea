// The room rules alone, without sockets: what one relayed remote call costs
// (decode, checks, encode, outbox) in a room of four, and what the lobby's
// list costs with 20,000 listed rooms: a join under the lock, a tick that
// publishes a changed directory, and a list rendered off the lock.

#include <benchmark/benchmark.h>

#include "platform/net/SignedToken.h"
#include "platform/rooms/protocol/ClientCodec.h"
#include "platform/rooms/server/RoomManager.h"

namespace {

using namespace rooms;

void BM_RelayRemoteCall(benchmark::State& state) {
  RoomLimits limits;
  limits.messagesPerSecond = 1e12;
  limits.messageBurst = 1e12;
  RoomManager manager(RoomManagerOptions{"bench", limits, 1});
  Now now{1000, 1800000000};
  Outbox out;
  for (std::uint64_t id = 1; id <= 4; ++id) {
    manager.Connect(id, now);
    std::string user = "u" + std::to_string(id);
    manager.Receive(id,
                    R"({"t":"hello","v":1,"ticket":")" +
                        net::SignedToken::Sign(R"({"sub":")" + user + R"(","exp":1900000000})", "bench") + "\"}",
                    false, now, out);
    manager.Receive(id, id == 1 ? R"({"t":"create","name":"mesa","maxPlayers":4})" : R"({"t":"join","name":"mesa"})",
                    false, now, out);
  }
  manager.Receive(2, R"({"t":"spawn","view":2001,"template":"Seat"})", false, now, out);
  const std::string call = R"({"t":"rpc","view":2001,"m":"RpcPlayCard","to":"others","args":[{"s":"12 345"}]})";
  for (auto _ : state) {
    out.clear();
    manager.Receive(2, call, false, now, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelayRemoteCall);

void BM_DecodeRemoteCall(benchmark::State& state) {
  const std::string call = R"({"t":"rpc","view":2001,"m":"RpcPlayCard","to":"others","args":[{"i":2}]})";
  for (auto _ : state) benchmark::DoNotOptimize(ClientCodec::Decode(call));
}
BENCHMARK(BM_DecodeRemoteCall);

}  // namespace

// 20,000 rooms of one account-free server, each showing ten lobby values.
struct Lobby {
  Lobby() : manager(RoomManagerOptions{"bench", Limits(), 1}) {
    for (std::uint64_t id = 1; id <= 20000; ++id) {
      manager.Connect(id, now);
      std::string user = "u" + std::to_string(id);
      manager.Receive(id,
                      R"({"t":"hello","v":1,"ticket":")" +
                          net::SignedToken::Sign(R"({"sub":")" + user + R"(","exp":1900000000})", "bench") + "\"}",
                      false, now, out);
      std::string props, keys;
      for (int k = 0; k < 10; ++k) {
        props += (k ? "," : "") + std::string(R"("k)") + std::to_string(k) + R"(":{"s":")" + std::string(100, 'v') + "\"}";
        keys += (k ? "," : "") + std::string(R"("k)") + std::to_string(k) + "\"";
      }
      manager.Receive(id,
                      R"({"t":"create","name":"r)" + std::to_string(id) + R"(","maxPlayers":4,"props":{"m":{"i":)" +
                          std::to_string(id % 3) + "}," + props + R"(},"lobbyProps":["m",)" + keys + "]}",
                      false, now, out);
    }
    Tick();
    watcher = 20001;
    manager.Connect(watcher, now);
    manager.Receive(watcher,
                    R"({"t":"hello","v":1,"ticket":")" +
                        net::SignedToken::Sign(R"({"sub":"watcher","exp":1900000000})", "bench") + "\"}",
                    false, now, out);
  }
  static RoomLimits Limits() {
    RoomLimits limits;
    limits.messagesPerSecond = 1e12;
    limits.messageBurst = 1e12;
    return limits;
  }
  void Tick() {
    now.ms += 50;
    out.clear();
    manager.Tick(now, out);
  }
  RoomManager manager;
  Now now{1000, 1800000000};
  Outbox out;
  std::uint64_t watcher = 0;
};

Lobby& SharedLobby() {
  static Lobby lobby;
  return lobby;
}

void BM_LobbyJoinUnderTheLock(benchmark::State& state) {
  auto& lobby = SharedLobby();
  const std::string join = R"({"t":"lobby.join","filter":{"m":{"i":1}}})";
  for (auto _ : state) {
    lobby.out.clear();
    lobby.manager.Receive(lobby.watcher, join, false, lobby.now, lobby.out);
    benchmark::DoNotOptimize(lobby.out.data());
  }
}
BENCHMARK(BM_LobbyJoinUnderTheLock);

void BM_LobbyTickPublishingOneChange(benchmark::State& state) {
  auto& lobby = SharedLobby();
  std::uint64_t member = 1;
  for (auto _ : state) {
    lobby.out.clear();
    lobby.manager.Receive(member, R"({"t":"props","actor":0,"set":{"k0":{"s":"changed"}}})", false, lobby.now, lobby.out);
    lobby.now.ms += 150;  // a publishing tick every time
    lobby.Tick();
  }
}
BENCHMARK(BM_LobbyTickPublishingOneChange);

void BM_LobbyRenderOffTheLock(benchmark::State& state) {
  auto& lobby = SharedLobby();
  lobby.out.clear();
  lobby.manager.Receive(lobby.watcher, R"({"t":"lobby.join","filter":{"m":{"i":1}}})", false, lobby.now, lobby.out);
  auto query = lobby.out.back().list;
  state.counters["rooms"] = static_cast<double>(query->snapshot->Size());
  static int miss = 0;  // across repetitions too: every render is a miss
  for (auto _ : state) {
    // A filter new to the snapshot each time: the walk over every room.
    auto q = *query;
    q.filter.maxPlayers = 4;
    q.filter.limit = static_cast<std::size_t>(1000 + miss++);
    benchmark::DoNotOptimize(q.Render());
  }
}
BENCHMARK(BM_LobbyRenderOffTheLock);

BENCHMARK_MAIN();
