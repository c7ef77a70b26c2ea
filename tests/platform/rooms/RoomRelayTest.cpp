// Remote calls and events are relayed as the bytes their sender wrote, after
// the same checks as any typed value.
#include <gtest/gtest.h>

#include "tests/platform/rooms/RoomHarness.h"

namespace rooms {
namespace {

// Ana (actor 1, master) and Bia (actor 2) in one room; Bia owns view 2001.
struct RelayRoom {
  RoomHarness h;
  std::uint64_t ana = h.Login("ana"), bia = h.Login("bia");

  RelayRoom() {
    RoomOptions options;
    options.maxPlayers = 4;
    h.Create(ana, "mesa", options);
    h.Join(bia, "mesa");
    h.Spawn(bia, 2001, "Seat");
    h.Take(ana), h.Take(bia);
  }
  // What Ana received, as the bytes the server sent, then cleared.
  std::vector<std::string> AnaFrames() {
    auto out = h.frames[ana];
    h.Take(ana);
    return out;
  }
};

TEST(RoomRelayTest, ArgumentsAndEventDataArriveByteForByteAsSent) {
  struct Case {
    const char* sent;
    const char* relayed;
  } cases[] = {
      {R"({"t":"rpc","view":2001,"m":"RpcPlayCard","to":"others","args":[{"i":2}]})",
       R"({"t":"rpc","view":2001,"m":"RpcPlayCard","args":[{"i":2}],"from":2})"},
      // Spacing, number forms and escapes a re-encoder would normalise.
      {"{\"t\":\"rpc\",\"view\":2001,\"m\":\"X\",\"args\" : [ {\"f\" : 1.50E+0} ,\n\t{\"i\":-0}, {\"s\":\"\\u00e9\\/\\\"x\\\\\"},"
       "{\"f\":1e-3},{\"ia\":[ 1 ,2 ]} ,null ] ,\"to\":\"all\"}",
       "{\"t\":\"rpc\",\"view\":2001,\"m\":\"X\",\"args\":[ {\"f\" : 1.50E+0} ,\n\t{\"i\":-0}, {\"s\":\"\\u00e9\\/\\\"x\\\\\"},"
       "{\"f\":1e-3},{\"ia\":[ 1 ,2 ]} ,null ],\"from\":2}"},
      // Nesting up to the limit, a map with keys in the sender's order, brackets inside text.
      {R"({"t":"rpc","view":2001,"m":"Deep","args":[{"a":[{"a":[{"a":[{"a":[{"a":[{"a":[{"a":[{"i":1}]}]}]}]}]}]}]},{"m":{"z":{"b":true},"a":{"sa":["]}","[{\""]}}}]})",
       R"({"t":"rpc","view":2001,"m":"Deep","args":[{"a":[{"a":[{"a":[{"a":[{"a":[{"a":[{"a":[{"i":1}]}]}]}]}]}]}]},{"m":{"z":{"b":true},"a":{"sa":["]}","[{\""]}}}],"from":2})"},
      {R"({"t":"rpc","view":2001,"m":"NoArgs"})", R"({"t":"rpc","view":2001,"m":"NoArgs","args":[],"from":2})"},
      // The method name is text of its own, escaped as JSON wants it.
      {R"({"t":"rpc","view":2001,"m":"Rpc\u0041\"q","args":[]})", R"({"t":"rpc","view":2001,"m":"RpcA\"q","args":[],"from":2})"},
      {R"({"t":"event","code":7,"data":{"m":{"k":{"f":2.50},"j":null}},"to":"others"})",
       R"({"t":"event","code":7,"data":{"m":{"k":{"f":2.50},"j":null}},"from":2})"},
      {R"({"t":"event","code":3})", R"({"t":"event","code":3,"data":null,"from":2})"},
  };
  RelayRoom room;
  for (const auto& c : cases) {
    room.h.Raw(room.bia, c.sent);
    EXPECT_EQ(room.AnaFrames(), std::vector<std::string>{c.relayed}) << c.sent;
  }
}

TEST(RoomRelayTest, AFrameThatDoesNotSayWhichArgumentsItMeantIsRelayedAsParsed) {
  RelayRoom room;
  // A repeated key, or one spelt with escapes, leaves the parser's choice.
  room.h.Raw(room.bia, R"({"t":"rpc","view":2001,"m":"X","args":[{"i":1}],"args":[{"i":2}]})");
  room.h.Raw(room.bia, R"({"t":"rpc","view":2001,"m":"X","\u0061rgs":[ {"i":3} ]})");
  auto got = room.AnaFrames();
  ASSERT_EQ(got.size(), 2u);
  auto a0 = boost::json::parse(got[0]).as_object().at("args");
  auto a1 = boost::json::parse(got[1]).as_object().at("args");
  EXPECT_EQ(ArrayFromJson(a0), (ValueArray{Value(2)}));
  EXPECT_EQ(ArrayFromJson(a1), (ValueArray{Value(3)}));
}

TEST(RoomRelayTest, WhatTheProtocolRefusesIsStillRefusedAndRelaysNothing) {
  std::string tooLarge = R"({"t":"rpc","view":2001,"m":"X","args":[{"s":")" + std::string(17000, 'x') + R"("}]})";
  struct Case {
    std::string frame;
    const char* code;
  } cases[] = {
      {R"({"t":"rpc","view":2001,"m":"X","args":{"i":1}})", "bad_message"},          // not an array
      {R"({"t":"rpc","view":2001,"m":"X","args":[5]})", "bad_message"},              // untyped
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"q":1}]})", "bad_message"},        // unknown type
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"i":1,"f":2}]})", "bad_message"},  // two types
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"i":2147483648}]})", "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"i":1.0}]})", "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"f":1e39}]})", "bad_message"},     // beyond a float
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"b":1}]})", "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"s":5}]})", "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"ia":[1,"2"]}]})", "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"sa":["a",1]}]})", "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"m":{"k":7}}]})", "bad_message"},
      // One level deeper than the limit of 8.
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"a":[{"a":[{"a":[{"a":[{"a":[{"a":[{"a":[{"a":[{"i":1}]}]}]}]}]}]}]}]})",
       "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"m":{"a":{"m":{"a":{"m":{"a":{"m":{"a":{"m":{"a":{"m":{"a":{"m":{"a":{"m":{"a":{"i":1}}}}}}}}}}}}}}}}}]})",
       "bad_message"},
      {R"({"t":"rpc","view":2001,"m":"X","args":[{"i":1}]  trailing})", "bad_message"},
      {tooLarge, "too_large"},
      {R"({"t":"event","code":1,"data":[{"i":1}]})", "bad_message"},
      {R"({"t":"event","code":1,"data":{"i":"1"}})", "bad_message"},
      {R"({"t":"event","code":1,"data":{"f":-1e39}})", "bad_message"},
  };
  RelayRoom room;
  for (const auto& c : cases) {
    room.h.Raw(room.bia, c.frame);
    auto answer = room.h.Take(room.bia);
    ASSERT_EQ(answer.size(), 1u) << c.frame;
    EXPECT_EQ(answer[0].at("t").as_string(), "error") << c.frame;
    EXPECT_EQ(answer[0].at("code").as_string(), c.code) << c.frame;
    EXPECT_TRUE(room.AnaFrames().empty()) << c.frame;
  }
}

}  // namespace
}  // namespace rooms
