/*
 * Checks the JSON form of client messages and of the typed values inside them. Values and messages
 * are encoded, decoded and compared with what went in, while malformed text must be refused with
 * an error code instead of being partly accepted. Values carry their type in the key, as in
 * {"i":1}, which is why bare JSON numbers and arrays are refused.
 */
#include "platform/rooms/protocol/ClientCodec.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace rooms {
namespace {

TEST(ClientCodecTest, EveryValueTypeKeepsItsTypeThroughJson) {
  ValueMap nested{{"k", Value(std::vector<std::string>{"a", "b"})}};
  // Holds both ends of the 32-bit range. The lowest is written as a subtraction because 2147483648
  // does not fit in an int. 1.5f has an exact binary form, so the trip through text cannot round
  // it.
  ValueArray values = {Value(),
                       Value(-2147483647 - 1),
                       Value(2147483647),
                       Value(1.5f),
                       Value(true),
                       Value("texto com acentuação"),
                       Value(std::vector<std::int32_t>{1, -2, 3}),
                       Value(std::vector<std::string>{"QUATRO-OUROS", ""}),
                       Value(ValueArray{Value(1), Value("x"), Value()}),
                       Value(nested)};
  for (const auto& v : values) {
    // Goes through text and not just the JSON tree, so a type lost in writing or parsing would
    // show.
    auto text = boost::json::serialize(v.ToJson());
    auto back = Value::FromJson(boost::json::parse(text));
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, v) << text;
  }
  // An int is not a float, and an absent bool is not false.
  EXPECT_NE(Value(1), Value(1.0f));
  // No value has to stay distinct from false, so the caller can tell that nothing was given.
  EXPECT_FALSE(Value().AsOptionalBool().has_value());
}

TEST(ClientCodecTest, MalformedValuesAreRefused) {
  // Each text is well-formed JSON, so the refusal comes from FromJson() and not from the parser.
  // They cover an integer one above the maximum, a type that does not match its key, an unknown
  // key, two keys at once and a bare number or array.
  const char* bad[] = {
      R"({"i":2147483648})", R"({"i":1.5})", R"({"i":"1"})",  R"({"f":"x"})",
      R"({"b":1})",          R"({"s":3})",   R"({"ia":[1,"2"]})", R"({"sa":[1]})",
      R"({"x":1})",          R"({"i":1,"s":"a"})", R"(5)",    R"([1])",
  };
  for (const char* text : bad) EXPECT_FALSE(Value::FromJson(boost::json::parse(text))) << text;
  // Nesting is bounded, so a hostile document cannot recurse without end.
  std::string deep = R"({"i":1})";
  // Twelve wraps of two objects around the innermost one make 25 levels. That stays under the
  // default depth limit of 32 in Boost.JSON, so parse() succeeds and FromJson() has to refuse.
  // Sixteen wraps would make 33 and parse() would throw.
  for (int i = 0; i < 12; ++i) deep = R"({"m":{"k":)" + deep + "}}";
  EXPECT_FALSE(Value::FromJson(boost::json::parse(deep)));
}

TEST(ClientCodecTest, EncodedMessagesDecodeToTheSameMessage) {
  ClientMessage create;
  create.op = ClientOp::Create;
  create.rid = 9;
  create.roomName = "mesa";
  create.options.maxPlayers = 4;
  create.options.playerTtlMs = 5000;
  create.options.emptyRoomTtlMs = 2000;
  create.options.keepObjectsOfLeaver = true;
  create.options.customProperties = {{"modalidade", Value(2)}, {"player", Value("Zé")}};
  create.options.lobbyProperties = {"modalidade"};
  auto d = ClientCodec::Decode(ClientCodec::Encode(create));
  ASSERT_TRUE(d.ok) << d.errorText;
  EXPECT_EQ(d.message.rid, 9);
  EXPECT_EQ(d.message.options.maxPlayers, 4);
  EXPECT_EQ(d.message.options.playerTtlMs, 5000);
  EXPECT_TRUE(d.message.options.keepObjectsOfLeaver);
  EXPECT_EQ(d.message.options.customProperties, create.options.customProperties);
  EXPECT_EQ(d.message.options.lobbyProperties, create.options.lobbyProperties);

  for (Target target : {Target::All, Target::Others, Target::Master, Target::Actor}) {
    ClientMessage rpc;
    rpc.op = ClientOp::Rpc;
    rpc.view = 1001;
    rpc.method = "RpcPlayCard";
    rpc.target = target;
    // Only Target::Actor names a receiver; for the other targets the number must come back as 0.
    rpc.toActor = target == Target::Actor ? 3 : 0;
    rpc.data = {Value(2), Value(std::vector<std::int32_t>{4, 5})};
    auto r = ClientCodec::Decode(ClientCodec::Encode(rpc));
    ASSERT_TRUE(r.ok) << r.errorText;
    EXPECT_EQ(r.message.target, target);
    EXPECT_EQ(r.message.toActor, rpc.toActor);
    // The decoded message holds the arguments as JSON text in relayed, so they are parsed again
    // before the comparison.
    EXPECT_EQ(ArrayFromJson(boost::json::parse(r.message.relayed)), rpc.data);
  }
}

TEST(ClientCodecTest, BadFramesAreRefusedWithACodeAndTheRequestIdWhenKnown) {
  struct Case {
    const char* frame;
    const char* code;
    // The rid expected in the result, 0 when none could be read. The truncated frame contains rid
    // 4 but still expects 0, because the text does not parse as a whole.
    std::int64_t rid;
  } cases[] = {
      {"", "bad_message", 0},
      {"{\"t\":\"join\",\"rid\":4,\"name\":\"a\"", "bad_message", 0},  // truncated
      {"[1,2]", "bad_message", 0},
      {R"({"rid":5})", "bad_message", 5},
      {R"({"t":"teleport","rid":6})", "unknown_type", 6},
      {R"({"t":"join","rid":7})", "bad_message", 7},
      {R"({"t":"join","rid":8,"name":5})", "bad_message", 8},
      {R"({"t":"rpc","view":1001,"m":"X","to":"master2"})", "bad_message", 0},
      {R"({"t":"rpc","view":-1,"m":"X"})", "bad_message", 0},
      {R"({"t":"event","code":256})", "bad_message", 0},
      {R"({"t":"event","code":1,"to":"master"})", "bad_message", 0},
      {R"({"t":"create","maxPlayers":-1})", "bad_message", 0},
      {R"({"t":"props","set":{"a":7}})", "bad_message", 0},
      {R"({"t":"spawn","view":1001})", "bad_message", 0},
  };
  for (const auto& c : cases) {
    auto d = ClientCodec::Decode(c.frame);
    EXPECT_FALSE(d.ok) << c.frame;
    EXPECT_EQ(d.errorCode, c.code) << c.frame;
    // Checked on failures too, since a refusal can be matched to its request only if the rid
    // survives the error.
    EXPECT_EQ(d.rid, c.rid) << c.frame;
  }
}

}  // namespace
}  // namespace rooms
