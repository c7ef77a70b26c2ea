// Random and mutated frames fed to the decoder and the room manager, with
// random cuts and clock jumps in between: nothing may crash, and the rooms
// must stay consistent (a master that is an active member, unique view ids).
// Run it under the asan preset to catch memory errors too: there
// TRUCO_FUZZ_SECONDS gives each test a time budget, spent past the fixed count.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>

#include "platform/rooms/protocol/ClientCodec.h"
#include "platform/rooms/server/RoomManager.h"
#include "tests/platform/rooms/RoomHarness.h"

namespace rooms {
namespace {

const char* kSeeds[] = {
    R"({"t":"create","rid":1,"name":"r1","maxPlayers":4,"playerTtl":500,"emptyTtl":300,"keepObjects":true,"props":{"a":{"i":1}},"lobbyProps":["a"]})",
    R"({"t":"create","rid":1,"name":"","maxPlayers":2})",
    R"({"t":"join","rid":2,"name":"r1"})",
    R"({"t":"joinRandom","rid":3,"filter":{"a":{"i":1}}})",
    R"({"t":"leave"})",
    R"({"t":"lobby.join"})",
    R"({"t":"lobby.join","filter":{"a":{"i":1}},"maxPlayers":4,"limit":3})",
    R"({"t":"lobby.leave"})",
    R"({"t":"props","actor":0,"set":{"k":{"sa":["x","y"]},"a":null}})",
    R"({"t":"props","actor":2,"set":{"m":{"m":{"z":{"b":true}}}}})",
    R"({"t":"roomState","open":false,"visible":true})",
    R"({"t":"spawn","view":1001,"template":"Seat","data":[{"i":1},null,{"s":"n"}]})",
    R"({"t":"spawn","view":2001,"template":"Seat","data":[]})",
    R"({"t":"destroy","view":1001})",
    R"({"t":"own","view":2001,"to":1})",
    R"({"t":"rpc","view":1001,"m":"RpcPlayCard","to":"others","args":[{"i":2}]})",
    R"({"t":"rpc","view":2001,"m":"RpcSync","to":2,"args":[{"ia":[1,2,3]}]})",
    R"({"t":"rpc","view":2001,"m":"RpcAsk","to":"master"})",
    R"({"t":"event","code":1,"data":{"i":3},"to":"all"})",
    R"({"t":"nick","nick":"novo"})",
    R"({"t":"ping","id":42})",
};

// True while round i is within the count, or the time budget lasts.
class Budget {
 public:
  explicit Budget(int count) : count_(count), start_(std::chrono::steady_clock::now()) {
    if (const char* text = std::getenv("TRUCO_FUZZ_SECONDS")) seconds_ = std::atof(text);
  }
  bool More(int i) const {
    if (i < count_) return true;
    return seconds_ > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() < seconds_;
  }

 private:
  int count_;
  double seconds_ = 0;
  std::chrono::steady_clock::time_point start_;
};

std::string Mutate(std::string s, std::mt19937& rng) {
  const char kBytes[] = "{}[]\",:0123456789-.aetrnulsfiabm\\ \x01\xff";
  int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits && !s.empty(); ++e) {
    size_t at = rng() % s.size();
    switch (rng() % 4) {
      case 0: s[at] = kBytes[rng() % (sizeof(kBytes) - 1)]; break;
      case 1: s.erase(at, 1 + rng() % 8); break;
      case 2: s.insert(at, 1, kBytes[rng() % (sizeof(kBytes) - 1)]); break;
      case 3: s = s.substr(0, at); break;  // truncated
    }
  }
  return s;
}

void CheckConsistent(const RoomManager& manager, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    const Room* room = manager.FindRoom(name);
    if (!room) continue;
    if (room->master != 0) {
      auto it = room->members.find(room->master);
      ASSERT_NE(it, room->members.end()) << name;
      ASSERT_TRUE(it->second.active) << name;
    }
    std::set<int> views;
    for (const auto& o : room->objects) ASSERT_TRUE(views.insert(o.view).second) << name;
    // The ledger's count of the room is what the room holds.
    std::size_t bytes = RoomLedger::MapBytes(room->options.customProperties);
    for (const auto& [a, m] : room->members) bytes += RoomLedger::MapBytes(m.properties);
    for (const auto& o : room->objects) bytes += RoomLedger::ObjectBytes(o);
    ASSERT_EQ(room->bytes, bytes) << name;
    ASSERT_LE(static_cast<int>(room->members.size()), room->options.maxPlayers) << name;
  }
}

TEST(RoomFuzzTest, DecoderSurvivesRandomAndMutatedFrames) {
  std::mt19937 rng(1234);
  int decoded = 0;
  Budget budget(20000);
  for (int i = 0; budget.More(i); ++i) {
    std::string frame;
    if (i % 3 == 0) {
      size_t n = rng() % 200;
      for (size_t k = 0; k < n; ++k) frame.push_back(static_cast<char>(rng()));
    } else {
      frame = Mutate(kSeeds[rng() % std::size(kSeeds)], rng);
    }
    auto result = ClientCodec::Decode(frame);
    if (result.ok) ++decoded;
    else ASSERT_FALSE(result.errorCode.empty());
  }
  EXPECT_GT(decoded, 0);  // some mutations stay valid and reach the manager below
}

TEST(RoomFuzzTest, ManagerSurvivesRandomTrafficCutsAndTime) {
  RoomLimits limits;
  limits.messagesPerSecond = 1e9;
  limits.messageBurst = 1e9;
  limits.maxRooms = 8;
  limits.maxObjectsPerRoom = 16;
  RoomHarness h(limits, 99);
  std::mt19937 rng(4321);
  std::vector<std::uint64_t> sessions;
  const std::vector<std::string> users = {"u1", "u2", "u3", "u4", "u5"};
  for (const auto& u : users) sessions.push_back(h.Login(u));
  Budget budget(30000);
  for (int i = 0; budget.More(i); ++i) {
    int action = static_cast<int>(rng() % 100);
    size_t who = rng() % sessions.size();
    if (action < 3) {
      h.Cut(sessions[who]);
      sessions[who] = h.Login(users[who]);
    } else if (action < 8) {
      h.Advance(rng() % 700);
    } else if (action < 10) {
      h.Raw(sessions[who], "\x00\x01garbage", rng() % 2 == 0);
    } else {
      std::string frame = kSeeds[rng() % std::size(kSeeds)];
      // Aim view ids at the sender's actor now and then, so spawns succeed.
      if (rng() % 3 == 0) frame = Mutate(frame, rng);
      h.Raw(sessions[who], frame);
    }
    for (auto id : sessions) h.Take(id);
    if (i % 500 == 0) {
      std::vector<std::string> names{"r1"};
      CheckConsistent(h.manager, names);
    }
  }
  auto stats = h.manager.Stats();
  EXPECT_GT(stats.messagesIn, 20000u);
  // Everything gone, nothing left booked.
  for (auto id : sessions) h.Cut(id);
  h.Advance(10 * 60 * 1000);  // members time out, then their empty rooms
  h.Advance(10 * 60 * 1000);
  EXPECT_EQ(h.manager.Stats().rooms, 0u);
  EXPECT_EQ(h.manager.Stats().bytes, 0u);
}

}  // namespace
}  // namespace rooms
