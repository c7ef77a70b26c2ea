/*
 * Turns client requests between ClientMessage and their JSON text, one object per message with its
 * kind under "t". Decode parses the frame, finds the op by name, then reads that op's fields
 * through a Reader that remembers the first bad one, so one check at the end decides success.
 * Encode writes the same field names from the message. The two are not mirror images for rpc and
 * event: Decode puts the payload in relayed as JSON text, while Encode builds it from data or
 * content. No state is kept between calls.
 */
#include "platform/rooms/protocol/ClientCodec.h"

#include <boost/json.hpp>
#include <limits>

#include "platform/rooms/protocol/RawJson.h"

namespace rooms {
namespace json = boost::json;

namespace {

struct OpEntry {
  ClientOp op;
  const char* name;
};

// The one list of wire names, searched by op in OpName and by text in Decode. An op missing here
// would be written as "?" and could not be decoded.
constexpr OpEntry kOps[] = {
    {ClientOp::Hello, "hello"},         {ClientOp::Ping, "ping"},
    {ClientOp::Nick, "nick"},           {ClientOp::LobbyJoin, "lobby.join"},
    {ClientOp::LobbyLeave, "lobby.leave"}, {ClientOp::Create, "create"},
    {ClientOp::Join, "join"},           {ClientOp::Rejoin, "rejoin"},
    {ClientOp::JoinRandom, "joinRandom"},
    {ClientOp::Leave, "leave"},         {ClientOp::Props, "props"},
    {ClientOp::RoomState, "roomState"}, {ClientOp::Spawn, "spawn"},
    {ClientOp::Destroy, "destroy"},     {ClientOp::Own, "own"},
    {ClientOp::Rpc, "rpc"},             {ClientOp::Event, "event"},
};

// Reads of optional fields: absent is fine, a wrong type is an error.
class Reader {
 public:
  explicit Reader(const json::object& o) : o_(o) {}
  // Sticky: reads go on after a failure and return fallbacks, so values are only usable once this
  // has been checked.
  bool failed = false;
  std::string failedField;

  // The pointer refers into the parsed object, so it is valid only while that object lives. A JSON
  // null counts as present and then fails the typed reads.
  const json::value* Find(const char* key) const {
    auto it = o_.find(key);
    return it == o_.end() ? nullptr : &it->value();
  }
  void Fail(const char* key) {
    // Keeps the first failing field, so the error text names it even if later fields fail too.
    if (!failed) failedField = key;
    failed = true;
  }
  // maxLength counts bytes, not characters, and is inclusive. Absent text comes back empty, just
  // like "", so callers that need a value test for empty.
  std::string Text(const char* key, size_t maxLength = 256) {
    auto v = Find(key);
    if (!v) return {};
    if (!v->is_string() || v->get_string().size() > maxLength) {
      Fail(key);
      return {};
    }
    return std::string(v->get_string());
  }
  // The bounds are inclusive and apply only to a value that is present; the fallback is not
  // checked against them. An absent "view" with lo 1 therefore gives 0 without failing, which is
  // why required numbers also get a Find check. A number written as 5.0 is parsed as a double and
  // fails.
  std::int64_t Int(const char* key, std::int64_t lo, std::int64_t hi, std::int64_t fallback = 0) {
    auto v = Find(key);
    if (!v) return fallback;
    std::int64_t x;
    if (v->is_int64()) x = v->get_int64();
    else if (v->is_uint64() && v->get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      x = static_cast<std::int64_t>(v->get_uint64());
    else {
      Fail(key);
      return fallback;
    }
    if (x < lo || x > hi) {
      Fail(key);
      return fallback;
    }
    return x;
  }
  // Keeps absent apart from false, so the caller can choose its own default or leave the setting
  // alone.
  std::optional<bool> Bool(const char* key) {
    auto v = Find(key);
    if (!v) return std::nullopt;
    if (!v->is_bool()) {
      Fail(key);
      return std::nullopt;
    }
    return v->get_bool();
  }
  ValueMap Map(const char* key) {
    auto v = Find(key);
    if (!v) return {};
    auto m = MapFromJson(*v);
    if (!m) {
      Fail(key);
      return {};
    }
    // The move takes the map out of the optional; returning *m alone would copy it.
    return std::move(*m);
  }
  ValueArray Array(const char* key) {
    auto v = Find(key);
    if (!v) return {};
    auto a = ArrayFromJson(*v);
    if (!a) {
      Fail(key);
      return {};
    }
    return std::move(*a);
  }
  std::vector<std::string> TextList(const char* key) {
    auto v = Find(key);
    std::vector<std::string> out;
    if (!v) return out;
    if (!v->is_array()) {
      Fail(key);
      return out;
    }
    for (const auto& e : v->get_array()) {
      if (!e.is_string()) {
        Fail(key);
        // One element that is not a string discards the whole list, including the strings already
        // read.
        return {};
      }
      out.emplace_back(e.get_string());
    }
    return out;
  }
  // "to": "all" | "others" | "master" | actor number
  void ReadTarget(ClientMessage& m, bool allowMaster) {
    auto v = Find("to");
    if (!v) {
      m.target = Target::All;
      return;
    }
    if (v->is_string()) {
      auto s = v->get_string();
      if (s == "all") m.target = Target::All;
      else if (s == "others") m.target = Target::Others;
      else if (s == "master" && allowMaster) m.target = Target::Master;
      else Fail("to");
      return;
    }
    m.target = Target::Actor;
    // Anything but a string must be an actor number from 1 up; true or 0 fails on "to" here.
    m.toActor = static_cast<int>(Int("to", 1, std::numeric_limits<std::int32_t>::max()));
  }

 private:
  const json::object& o_;
};

// One day, 86,400,000 ms, which fits an int, so the narrowing casts of the ttl fields lose
// nothing.
constexpr int kMaxTtlMs = 24 * 3600 * 1000;

// A relayed value as it came in; as parsed when the text does not say which
// member the parser took.
std::string RelayedText(std::string_view frame, const char* key, const json::value& parsed) {
  // Taking the member's text from the frame avoids writing the value out again, which could change
  // its spelling, such as how a number is written. The result is an owned string, so it does not
  // depend on the frame's buffer.
  auto raw = RawMember(frame, key);
  return raw ? std::string(*raw) : json::serialize(parsed);
}

}  // namespace

const char* ClientCodec::OpName(ClientOp op) {
  for (const auto& e : kOps)
    if (e.op == op) return e.name;
  return "?";
}

DecodeResult ClientCodec::Decode(std::string_view frame) {
  DecodeResult r;
  json::error_code ec;
  json::parse_options po;
  // Nesting deeper than this makes the parser stop with an error, which is reported as "not JSON"
  // below.
  po.max_depth = 24;
  json::value root = json::parse(frame, ec, {}, po);
  if (ec || !root.is_object()) {
    r.errorCode = "bad_message";
    r.errorText = ec ? "not JSON" : "not a JSON object";
    return r;
  }
  const auto& o = root.get_object();
  Reader in(o);
  // Read before the type is checked, so results for a missing or unknown type still carry the
  // request id.
  r.rid = in.Int("rid", 0, std::numeric_limits<std::int64_t>::max());
  // A bad rid does not reject the message. With "rid": -5 the read gives 0 and sets the flag;
  // clearing it lets decoding go on as if no rid had been sent.
  in.failed = false;
  auto t = in.Find("t");
  if (!t || !t->is_string()) {
    r.errorCode = "bad_message";
    r.errorText = "missing type";
    return r;
  }
  // Only this copy is cut to 32 bytes; the lookup below compares the full text, so a long name
  // cannot match by its beginning.
  r.opName = std::string(std::string_view(t->get_string()).substr(0, 32));
  const OpEntry* entry = nullptr;
  for (const auto& e : kOps)
    if (t->get_string() == e.name) entry = &e;
  if (!entry) {
    r.errorCode = "unknown_type";
    r.errorText = "unknown message type";
    return r;
  }
  ClientMessage& m = r.message;
  m.op = entry->op;
  m.rid = r.rid;
  switch (m.op) {
    case ClientOp::Hello:
      // A hello without "v" is taken to speak this build's kProtocolVersion.
      m.version = static_cast<int>(in.Int("v", 0, 1 << 20, kProtocolVersion));
      m.ticket = in.Text("ticket", 4096);
      m.nick = in.Text("nick", 64);
      break;
    case ClientOp::Ping:
      m.pingId = in.Int("id", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
      break;
    case ClientOp::Nick:
      m.nick = in.Text("nick", 64);
      break;
    case ClientOp::LobbyJoin:
      m.filter = in.Map("filter");
      m.filterMaxPlayers = static_cast<int>(in.Int("maxPlayers", 0, 1 << 16));
      m.listLimit = static_cast<int>(in.Int("limit", 0, 1 << 16));
      break;
    case ClientOp::LobbyLeave:
    case ClientOp::Leave:
      break;
    case ClientOp::Create:
      m.roomName = in.Text("name", 128);
      m.options.maxPlayers = static_cast<int>(in.Int("maxPlayers", 0, 1 << 16));
      m.options.isVisible = in.Bool("visible").value_or(true);
      m.options.isOpen = in.Bool("open").value_or(true);
      m.options.playerTtlMs = static_cast<int>(in.Int("playerTtl", 0, kMaxTtlMs));
      m.options.emptyRoomTtlMs = static_cast<int>(in.Int("emptyTtl", 0, kMaxTtlMs));
      m.options.returnTtlMs = static_cast<int>(in.Int("returnTtl", 0, kMaxTtlMs));
      m.options.keepObjectsOfLeaver = in.Bool("keepObjects").value_or(false);
      m.options.customProperties = in.Map("props");
      m.options.lobbyProperties = in.TextList("lobbyProps");
      m.options.masterKeys = in.TextList("masterKeys");
      break;
    case ClientOp::Join:
    case ClientOp::Rejoin:
      m.roomName = in.Text("name", 128);
      // Unlike create, where an empty name passes, these need a room name; absent and empty are
      // refused alike.
      if (m.roomName.empty()) in.Fail("name");
      break;
    case ClientOp::JoinRandom:
      m.filter = in.Map("filter");
      m.filterMaxPlayers = static_cast<int>(in.Int("maxPlayers", 0, 1 << 16));
      break;
    case ClientOp::Props:
      m.actor = static_cast<int>(in.Int("actor", 0, std::numeric_limits<std::int32_t>::max()));
      m.properties = in.Map("set");
      break;
    case ClientOp::RoomState:
      m.open = in.Bool("open");
      m.visible = in.Bool("visible");
      break;
    case ClientOp::Spawn:
      m.view = static_cast<int>(in.Int("view", 1, std::numeric_limits<std::int32_t>::max()));
      m.templateName = in.Text("template", 128);
      m.data = in.Array("data");
      // Int lets an absent view through as 0, so presence is tested separately. These checks come
      // after the reads, so a bad "data" is the field named even when the template is missing as
      // well.
      if (!in.Find("view")) in.Fail("view");
      if (m.templateName.empty()) in.Fail("template");
      break;
    case ClientOp::Destroy:
      m.view = static_cast<int>(in.Int("view", 1, std::numeric_limits<std::int32_t>::max()));
      if (!in.Find("view")) in.Fail("view");
      break;
    case ClientOp::Own:
      m.view = static_cast<int>(in.Int("view", 1, std::numeric_limits<std::int32_t>::max()));
      // Here "to" is only ever an actor number; words such as "all" fail, because ReadTarget is
      // not used.
      m.toActor = static_cast<int>(in.Int("to", 1, std::numeric_limits<std::int32_t>::max()));
      if (!in.Find("view")) in.Fail("view");
      if (!in.Find("to")) in.Fail("to");
      break;
    case ClientOp::Rpc:
      m.view = static_cast<int>(in.Int("view", 1, std::numeric_limits<std::int32_t>::max()));
      m.method = in.Text("m", 128);
      if (auto v = in.Find("args")) {
        // The arguments are checked but not converted: m.data is left alone and the text goes into
        // relayed. Without "args", relayed becomes "[]", so it holds a JSON array either way.
        if (IsTypedArray(*v)) m.relayed = RelayedText(frame, "args", *v);
        else in.Fail("args");
      } else {
        m.relayed = "[]";
      }
      in.ReadTarget(m, true);
      if (!in.Find("view")) in.Fail("view");
      if (m.method.empty()) in.Fail("m");
      break;
    case ClientOp::Event: {
      m.code = static_cast<int>(in.Int("code", 0, 255));
      // 0 is a valid code and also what Int returns for an absent one, so only Find can tell them
      // apart.
      if (!in.Find("code")) in.Fail("code");
      if (auto v = in.Find("data")) {
        if (IsTypedValue(*v)) m.relayed = RelayedText(frame, "data", *v);
        else in.Fail("data");
      } else {
        m.relayed = "null";
      }
      // An event addressed to "master" is refused as a bad "to"; rpc accepts it.
      in.ReadTarget(m, false);
      break;
    }
  }
  // The single check for all the reads above. On failure r.message may be partly filled, so
  // callers must look at ok first.
  if (in.failed) {
    r.errorCode = "bad_message";
    r.errorText = "bad field " + in.failedField;
    return r;
  }
  r.ok = true;
  return r;
}

std::string ClientCodec::Encode(const ClientMessage& m) {
  json::object o;
  o["t"] = OpName(m.op);
  // 0 stands for no request id; it is left out, and Decode reads the absence back as 0.
  if (m.rid) o["rid"] = m.rid;
  // The counterpart of ReadTarget: groups are written as words and an actor as a number, and that
  // JSON type is how the reader tells them apart.
  auto target = [&](json::object& out) {
    switch (m.target) {
      case Target::All: out["to"] = "all"; break;
      case Target::Others: out["to"] = "others"; break;
      case Target::Master: out["to"] = "master"; break;
      case Target::Actor: out["to"] = m.toActor; break;
    }
  };
  switch (m.op) {
    case ClientOp::Hello:
      o["v"] = m.version;
      o["ticket"] = m.ticket;
      o["nick"] = m.nick;
      break;
    case ClientOp::Ping: o["id"] = m.pingId; break;
    case ClientOp::Nick: o["nick"] = m.nick; break;
    case ClientOp::LobbyJoin:
      // Empty or zero settings are left out, since Decode reads their absence as the same empty
      // map or 0.
      if (!m.filter.empty()) o["filter"] = MapToJson(m.filter);
      if (m.filterMaxPlayers) o["maxPlayers"] = m.filterMaxPlayers;
      if (m.listLimit) o["limit"] = m.listLimit;
      break;
    case ClientOp::LobbyLeave:
    case ClientOp::Leave: break;
    case ClientOp::Create: {
      const auto& opt = m.options;
      o["name"] = m.roomName;
      o["maxPlayers"] = opt.maxPlayers;
      o["visible"] = opt.isVisible;
      o["open"] = opt.isOpen;
      o["playerTtl"] = opt.playerTtlMs;
      o["emptyTtl"] = opt.emptyRoomTtlMs;
      if (opt.returnTtlMs) o["returnTtl"] = opt.returnTtlMs;
      o["keepObjects"] = opt.keepObjectsOfLeaver;
      o["props"] = MapToJson(opt.customProperties);
      json::array lobby;
      for (const auto& k : opt.lobbyProperties) lobby.push_back(json::string(k));
      o["lobbyProps"] = std::move(lobby);
      if (!opt.masterKeys.empty()) {
        json::array guarded;
        for (const auto& k : opt.masterKeys) guarded.push_back(json::string(k));
        o["masterKeys"] = std::move(guarded);
      }
      break;
    }
    case ClientOp::Join:
    case ClientOp::Rejoin: o["name"] = m.roomName; break;
    case ClientOp::JoinRandom:
      o["filter"] = MapToJson(m.filter);
      o["maxPlayers"] = m.filterMaxPlayers;
      break;
    case ClientOp::Props:
      o["actor"] = m.actor;
      o["set"] = MapToJson(m.properties);
      break;
    case ClientOp::RoomState:
      // Only the flags that are set are sent. An unset one stays absent, so changing open says
      // nothing about visible.
      if (m.open) o["open"] = *m.open;
      if (m.visible) o["visible"] = *m.visible;
      break;
    case ClientOp::Spawn:
      o["view"] = m.view;
      o["template"] = m.templateName;
      o["data"] = ArrayToJson(m.data);
      break;
    case ClientOp::Destroy: o["view"] = m.view; break;
    case ClientOp::Own:
      o["view"] = m.view;
      o["to"] = m.toActor;
      break;
    case ClientOp::Rpc:
      o["view"] = m.view;
      o["m"] = m.method;
      target(o);
      // Built from data, not relayed, so a decoded rpc passed back in here would lose its
      // arguments. Event below likewise uses content.
      o["args"] = ArrayToJson(m.data);
      break;
    case ClientOp::Event:
      o["code"] = m.code;
      o["data"] = m.content.ToJson();
      target(o);
      break;
  }
  return json::serialize(o);
}

}  // namespace rooms
