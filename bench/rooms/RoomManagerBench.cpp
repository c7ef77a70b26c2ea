// The room rules alone, without sockets: what one relayed remote call costs
// (decode, checks, encode, outbox) in a room of four.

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

BENCHMARK_MAIN();
