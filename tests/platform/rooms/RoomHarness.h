/*
 * Runs the room manager on the calling thread with no sockets, so a test sees the answers as soon
 * as a call returns. Typed requests are encoded by ClientCodec and enter through Raw, as
 * hand-written frames do, and Collect then sorts the manager's output into one inbox per session.
 * Time passes only in Advance. Reading an inbox through Take, Types or First also empties it, so
 * each batch can be read once.
 */
#pragma once
// Drives a RoomManager directly on a virtual clock: sessions send encoded
// messages, and what the manager answers is collected per session.

#include <boost/json.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/net/SignedToken.h"
#include "platform/rooms/protocol/ClientCodec.h"
#include "platform/rooms/server/RoomManager.h"

namespace rooms {

// The user goes into the JSON unescaped, so it must hold no quotes or backslashes. The default
// expiry lies 100,000,000 seconds past the harness's clock; a test can pass an earlier one.
inline std::string TestTicket(const std::string& user, const std::string& secret, std::int64_t exp = 1900000000) {
  return net::SignedToken::Sign(R"({"sub":")" + user + R"(","name":")" + user + R"(","exp":)" + std::to_string(exp) + "}",
                                secret);
}

class RoomHarness {
 public:
  static constexpr const char* kSecret = "harness-secret";

  explicit RoomHarness(RoomLimits limits = {}, std::uint64_t seed = 7)
      : manager(RoomManagerOptions{kSecret, limits, seed}) {
    now.ms = 1000;
    now.unixSeconds = 1800000000;
  }

  // Connects without a hello. Ids count up from 1 and are never reused, so a cut session's id
  // stays retired.
  std::uint64_t Open() {
    std::uint64_t id = nextId++;
    manager.Connect(id, now);
    return id;
  }
  // A session that said hello with a valid ticket for user.
  std::uint64_t Login(const std::string& user) {
    std::uint64_t id = Open();
    ClientMessage hello;
    hello.op = ClientOp::Hello;
    hello.ticket = TestTicket(user, kSecret);
    hello.nick = user;
    Send(id, hello);
    // Drops the replies to the hello, so a test starts with an empty inbox.
    Take(id);
    return id;
  }
  void Send(std::uint64_t id, const ClientMessage& m) { Raw(id, ClientCodec::Encode(m)); }
  void Raw(std::uint64_t id, std::string_view frame, bool binary = false) {
    Outbox out;
    manager.Receive(id, frame, binary, now, out);
    Collect(out);
  }
  void Cut(std::uint64_t id) {
    Outbox out;
    manager.Disconnect(id, now, out);
    Collect(out);
    // What the other sessions heard of the cut stays in their inboxes; only the cut session's
    // unread messages go.
    inbox.erase(id);
  }
  void Advance(std::int64_t ms) {
    // Only ms moves, not unixSeconds, so tickets don't age. The whole jump gets a single Tick:
    // Advance(700) from 1000 ticks once, at 1700.
    now.ms += ms;
    Outbox out;
    manager.Tick(now, out);
    Collect(out);
  }

  std::vector<boost::json::object> Take(std::uint64_t id) {
    auto messages = std::move(inbox[id]);
    inbox[id].clear();
    frames[id].clear();
    return messages;
  }
  // The types of what the session received, in order, then cleared.
  std::vector<std::string> Types(std::uint64_t id) {
    std::vector<std::string> out;
    for (const auto& m : Take(id)) out.emplace_back(m.at("t").as_string());
    return out;
  }
  // The first received message of that type (cleared with everything else).
  boost::json::object First(std::uint64_t id, const std::string& type) {
    for (const auto& m : Take(id))
      if (m.at("t").as_string() == type) return m;
    // An empty object means that no such message came. The others are gone by then, so use Take to
    // look at several types from one batch.
    return {};
  }

  // Convenience requests.
  void Create(std::uint64_t id, const std::string& name, RoomOptions options) {
    ClientMessage m;
    m.op = ClientOp::Create;
    m.rid = 1;
    m.roomName = name;
    m.options = std::move(options);
    Send(id, m);
  }
  void Join(std::uint64_t id, const std::string& name) {
    ClientMessage m;
    m.op = ClientOp::Join;
    m.rid = 2;
    m.roomName = name;
    Send(id, m);
  }
  void Leave(std::uint64_t id) {
    ClientMessage m;
    m.op = ClientOp::Leave;
    Send(id, m);
  }
  void Rpc(std::uint64_t id, int view, const std::string& method, Target target, int toActor = 0,
           ValueArray args = {}) {
    ClientMessage m;
    m.op = ClientOp::Rpc;
    m.view = view;
    m.method = method;
    m.target = target;
    m.toActor = toActor;
    m.data = std::move(args);
    Send(id, m);
  }
  void Spawn(std::uint64_t id, int view, const std::string& templ, ValueArray data = {}) {
    ClientMessage m;
    m.op = ClientOp::Spawn;
    m.view = view;
    m.templateName = templ;
    m.data = std::move(data);
    Send(id, m);
  }

  RoomManager manager;
  Now now;
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, std::vector<boost::json::object>> inbox;
  std::map<std::uint64_t, std::vector<std::string>> frames;  // the same, as sent
  std::set<std::uint64_t> closed;

 private:
  void Collect(Outbox& out) {
    for (auto& d : out) {
      // Noted before the frame is looked at, since a delivery may close a session and carry no
      // frame.
      if (d.close) closed.insert(d.session);
      auto frame = d.list ? d.list->Render() : d.frame;
      if (!frame) continue;
      // Throws if the manager sent invalid JSON, which fails the test.
      auto v = boost::json::parse(*frame);
      inbox[d.session].push_back(v.as_object());
      frames[d.session].push_back(*frame);
    }
  }
};

}  // namespace rooms
