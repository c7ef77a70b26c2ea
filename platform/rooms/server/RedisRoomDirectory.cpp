/*
 * Shares room entries between nodes through Redis. Publish, Remove and ReportLoad only change
 * memory; WriterLoop renews this node's lease and writes the rooms named in dirty_, while
 * SubscriberLoop fills remote_ from a full load and then from the change channel. Reserve alone
 * calls Redis on the caller's thread. available_ turns true once Announce and Rebuild have both
 * succeeded, and false when a write or renewal fails. Rising sequence numbers let receivers
 * discard stale changes, and mutex_, which guards the maps and counters, is never held across a
 * Redis call.
 */
#include "platform/rooms/server/RedisRoomDirectory.h"

#include <boost/json.hpp>

#include "platform/engine/core/Debug.h"

namespace rooms {
namespace json = boost::json;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kChunk = 256;  // commands per round trip when writing many

// Takes a free name, or one held by a node whose lease is gone.
// KEYS: room key. ARGV: prefix, node, name, seq.
constexpr const char* kReserve = R"LUA(
local owner = redis.call('HGET', KEYS[1], 'node')
if owner and owner ~= ARGV[2] then
  if redis.call('EXISTS', ARGV[1] .. 'node:' .. owner) == 1 then return 0 end
  redis.call('SREM', ARGV[1] .. 'noderooms:' .. owner, ARGV[3])
end
redis.call('HSET', KEYS[1], 'node', ARGV[2], 'seq', ARGV[4])
redis.call('SADD', ARGV[1] .. 'noderooms:' .. ARGV[2], ARGV[3])
return 1
)LUA";

// Writes an entry of this node's room and announces it; refused (0) when
// another node holds the name. KEYS: room, noderooms, channel. ARGV: node,
// seq, entry, name, message.
constexpr const char* kUpsert = R"LUA(
local owner = redis.call('HGET', KEYS[1], 'node')
if owner and owner ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'seq', ARGV[2], 'entry', ARGV[3])
redis.call('SADD', KEYS[2], ARGV[4])
redis.call('PUBLISH', KEYS[3], ARGV[5])
return 1
)LUA";

// Deletes a room of this node (only if still its own) and announces it.
// KEYS: room, noderooms, channel. ARGV: node, name, message.
constexpr const char* kRemove = R"LUA(
if redis.call('HGET', KEYS[1], 'node') == ARGV[1] then redis.call('DEL', KEYS[1]) end
redis.call('SREM', KEYS[2], ARGV[2])
if ARGV[3] ~= '' then redis.call('PUBLISH', KEYS[3], ARGV[3]) end
return 1
)LUA";

// Used both for the stored hash and for the announced message. The node is left out because both
// carry it in a field of their own.
std::string EntryJson(const DirectoryEntry& e) {
  return json::serialize(json::object{{"name", e.name},
                                      {"players", e.players},
                                      {"max", e.maxPlayers},
                                      {"open", e.open},
                                      {"visible", e.visible},
                                      {"props", MapToJson(e.properties)}});
}

// Reverses EntryJson, with the node supplied by the caller. One missing or mistyped field rejects
// the whole entry, so no half-filled one reaches remote_.
std::optional<DirectoryEntry> EntryFrom(const json::value& v, const std::string& node) {
  if (!v.is_object()) return std::nullopt;
  const auto& o = v.get_object();
  auto name = o.if_contains("name");
  auto players = o.if_contains("players");
  auto max = o.if_contains("max");
  auto open = o.if_contains("open");
  auto visible = o.if_contains("visible");
  auto props = o.if_contains("props");
  if (!name || !name->is_string() || !players || !players->is_int64() || !max || !max->is_int64() || !open ||
      !open->is_bool() || !visible || !visible->is_bool() || !props)
    return std::nullopt;
  auto map = MapFromJson(*props);
  if (!map) return std::nullopt;
  DirectoryEntry e;
  e.name = std::string(name->get_string());
  e.node = node;
  e.players = static_cast<int>(players->get_int64());
  e.maxPlayers = static_cast<int>(max->get_int64());
  e.open = open->get_bool();
  e.visible = visible->get_bool();
  e.properties = std::move(*map);
  return e;
}

std::map<std::string, std::string> HashFrom(const RedisReply& r) {
  std::map<std::string, std::string> out;
  // HGETALL answers with a flat array of field, value, field, value. A key that does not exist
  // gives an empty array and so an empty map.
  for (size_t i = 0; i + 1 < r.elements.size(); i += 2) out[r.elements[i].text] = r.elements[i + 1].text;
  return out;
}

std::int64_t ToInt(const std::string& text) {
  try {
    return std::stoll(text);
  } catch (...) {
    // stoll throws on empty, non-numeric or out-of-range text; all of these count as 0.
    return 0;
  }
}

// This holds while the node averages less than one change per microsecond and its clock is not set
// back.
std::uint64_t StartSeq() {
  // Counting from the start time (in microseconds) keeps a restarted node's
  // changes newer than anything it wrote before.
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

}  // namespace

RedisRoomDirectory::RedisRoomDirectory(RedisDirectoryOptions options)
    : options_(std::move(options)), seq_(StartSeq()), reserveClient_(options_.redis, options_.timeoutMs) {
  stats_.shared = true;
  stats_.available = false;
}

RedisRoomDirectory::~RedisRoomDirectory() { Stop(); }

void RedisRoomDirectory::Start() {
  if (writer_.joinable()) return;
  stopping_ = false;
  writer_ = std::thread([this] { WriterLoop(); });
  subscriber_ = std::thread([this] { SubscriberLoop(); });
}

// Ends both threads without writing to Redis, so this node's rooms stay there until its lease runs
// out and another node clears them. Stop adds the tidy departure on top.
void RedisRoomDirectory::Abandon() {
  stopping_ = true;
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (subscriber_.joinable()) subscriber_.join();
  available_ = false;
}

void RedisRoomDirectory::Stop() {
  // Read before Abandon joins the thread, after which joinable is false. It makes a second Stop,
  // such as the destructor's, do nothing more.
  const bool running = writer_.joinable();
  Abandon();
  if (!running) return;
  // Leave at once rather than after the lease: the rooms go with the node.
  RedisClient redis(options_.redis, options_.timeoutMs);
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> names;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [name, e] : own_) names.push_back(name);
  }
  for (const auto& name : names) {
    const std::string removed = json::serialize(json::object{{"n", options_.nodeId}, {"q", ++seq_}, {"r", name}});
    commands.push_back({"EVAL", kRemove, "3", Key("room:", name), Key("noderooms:", options_.nodeId),
                        options_.prefix + "changes", options_.nodeId, name, removed});
  }
  commands.push_back({"DEL", Key("noderooms:", options_.nodeId), Key("node:", options_.nodeId)});
  commands.push_back({"SREM", options_.prefix + "nodes", options_.nodeId});
  // The result is not needed: if this fails, the lease lapses and another node's Announce does the
  // same removal.
  redis.Pipeline(commands);
}

bool RedisRoomDirectory::WaitAvailable(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, timeout, [&] { return available_.load(); });
}

// Returns false when the directory is stopping. Other users of wake_ also notify it, and the
// predicate sends the wait back to sleep for those.
bool RedisRoomDirectory::Sleep(std::chrono::milliseconds ms) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, ms, [&] { return stopping_.load(); });
  return !stopping_;
}

void RedisRoomDirectory::MarkLost(const std::string& why) {
  // The exchange lets only the first caller through, so an outage noticed by both the writer and
  // Reserve is counted and logged once. The mutex is taken below, so callers must not hold it.
  if (!available_.exchange(false)) return;
  {
    std::lock_guard lock(mutex_);
    ++stats_.failures;
  }
  engine::Debug::LogWarning("rooms directory unreachable, new rooms are refused: " + why);
}

// Works in two modes. While unavailable it repeats Announce and Rebuild until both succeed; while
// available it flushes changed rooms and renews the lease. A failure in the second mode leads back
// to the first, whose Rebuild writes every own room again.
void RedisRoomDirectory::WriterLoop() {
  RedisClient redis(options_.redis, options_.timeoutMs);
  // With a lease of 8000 ms this renews every 2000 ms and retries every 250; with 800 ms both are
  // 200.
  const auto renewEvery = std::chrono::milliseconds(std::max(1, options_.leaseMs / 4));
  const auto retryEvery = std::min(renewEvery, std::chrono::milliseconds(250));
  auto nextAnnounce = Clock::now();
  bool warned = false;  // once per outage, from the start too
  while (!stopping_) {
    if (!available_) {
      // The lease must exist before the rooms are written, because kReserve lets other nodes take
      // names whose owner has no node key.
      if (Announce(redis) && Rebuild(redis)) {
        warned = false;
        nextAnnounce = Clock::now() + renewEvery;
        {
          std::lock_guard lock(mutex_);
          // Set under the mutex so that WaitAvailable cannot miss the notification between its
          // test and its wait.
          available_ = true;
        }
        wake_.notify_all();
        engine::Debug::Log("rooms directory available node=" + options_.nodeId + " redis=" + options_.redis.Display());
        continue;
      }
      if (!warned) {
        // An error reply is not a connection failure and leaves LastError alone, so Announce keeps
        // its text in refusal_. It is cleared after use, or a later outage would show it again.
        engine::Debug::LogWarning("rooms directory cannot reach " + options_.redis.Display() + " (" +
                                  (refusal_.empty() ? redis.LastError() : refusal_) +
                                  "); new rooms are refused until it answers");
        refusal_.clear();
        warned = true;
      }
      if (!Sleep(retryEvery)) break;
      continue;
    }
    {
      std::unique_lock lock(mutex_);
      // Wakes for changed rooms or when the renewal is due. Changes made while a flush is running
      // gather in dirty_ and go out together in the next one.
      wake_.wait_until(lock, nextAnnounce, [&] { return stopping_ || !dirty_.empty() || !available_; });
    }
    if (stopping_) break;
    if (!FlushDirty(redis)) {
      MarkLost(redis.LastError());
      // MarkLost has reported this outage, so the warning in the unavailable branch is held back.
      warned = true;
      continue;
    }
    if (Clock::now() >= nextAnnounce) {
      if (!Announce(redis)) {
        MarkLost(redis.LastError());
        warned = true;
        continue;
      }
      nextAnnounce = Clock::now() + renewEvery;
    }
  }
}

// Renews this node's lease, refreshes nodes_ from the other nodes' hashes and removes the rooms of
// nodes whose lease is gone. Returns false when the connection fails or Redis refuses one of the
// first four commands.
bool RedisRoomDirectory::Announce(RedisClient& redis) {
  std::int64_t rooms, members, connections;
  {
    std::lock_guard lock(mutex_);
    rooms = rooms_;
    members = members_;
    connections = connections_;
  }
  const std::string me = Key("node:", options_.nodeId);
  // The replies are read by position further down: index 1 is the HSET, index 3 the SMEMBERS.
  auto replies = redis.Pipeline({
      {"SADD", options_.prefix + "nodes", options_.nodeId},
      {"HSET", me, "url", options_.publicUrl, "rooms", std::to_string(rooms), "members", std::to_string(members),
       "connections", std::to_string(connections)},
      {"PEXPIRE", me, std::to_string(options_.leaseMs)},
      {"SMEMBERS", options_.prefix + "nodes"},
  });
  if (!replies) return false;
  for (const auto& r : *replies) {
    if (r.IsError()) {
      refusal_ = r.text.substr(0, 120);  // "NOAUTH ...": Redis's words, no secret in them
      return false;
    }
  }
  // Every field new: the lease had lapsed, and other nodes may have taken
  // this node's rooms out of the directory.
  const bool lapsed = (*replies)[1].integer == 4;
  std::vector<std::string> others;
  for (const auto& e : (*replies)[3].elements)
    if (e.text != options_.nodeId) others.push_back(e.text);
  std::vector<std::vector<std::string>> reads;
  // Two reads for each node put the hash of others[i] at 2 * i and its remaining time at 2 * i +
  // 1; for i = 3 these are 6 and 7.
  for (const auto& id : others) {
    reads.push_back({"HGETALL", Key("node:", id)});
    reads.push_back({"PTTL", Key("node:", id)});
  }
  std::map<std::string, NodeInfo> live;
  std::vector<std::string> gone;
  if (!reads.empty()) {
    auto info = redis.Pipeline(reads);
    if (!info) return false;
    for (size_t i = 0; i < others.size(); ++i) {
      const auto hash = HashFrom((*info)[2 * i]);
      const long long ttl = (*info)[2 * i + 1].integer;
      // PTTL gives -2 for a key that does not exist.
      if (ttl == -2 || hash.empty()) {
        gone.push_back(others[i]);
        continue;
      }
      // Less than a quarter left: three renewals missed, the node is taken as dead.
      if (ttl >= 0 && ttl < options_.leaseMs / 4) continue;
      NodeInfo n;
      n.id = others[i];
      n.url = hash.count("url") ? hash.at("url") : "";
      n.rooms = hash.count("rooms") ? ToInt(hash.at("rooms")) : 0;
      n.members = hash.count("members") ? ToInt(hash.at("members")) : 0;
      n.connections = hash.count("connections") ? ToInt(hash.at("connections")) : 0;
      live[n.id] = std::move(n);
    }
  }
  {
    std::lock_guard lock(mutex_);
    nodes_ = live;
    std::set<std::string> ids;
    for (const auto& [id, n] : live) ids.insert(id);
    // Rooms of a node missing from live leave remote_ in the same locked step, so no reader sees a
    // room whose node has just been dropped.
    DropNodeRooms(ids);
    stats_.commands += 4 + reads.size();
  }
  for (const auto& id : gone) {
    // The first node to see a lease gone deletes that node's rooms.
    auto names = redis.Command({"SMEMBERS", Key("noderooms:", id)});
    if (!names) return false;
    // kRemove deletes a room key only while it still names the gone node, so a name taken over
    // through Reserve survives. The empty message suppresses the announcement: other nodes drop
    // these rooms through their own DropNodeRooms.
    std::vector<std::vector<std::string>> cleanup;
    for (const auto& n : names->elements)
      cleanup.push_back({"EVAL", kRemove, "3", Key("room:", n.text), Key("noderooms:", id), options_.prefix + "changes",
                         id, n.text, ""});
    cleanup.push_back({"DEL", Key("noderooms:", id)});
    cleanup.push_back({"SREM", options_.prefix + "nodes", id});
    if (!redis.Pipeline(cleanup)) return false;
    engine::Debug::Log("rooms directory removed a node whose lease ended node=" + id +
                       " rooms=" + std::to_string(names->elements.size()));
  }
  // While unavailable, WriterLoop calls Rebuild itself right after this.
  if (lapsed && available_) return Rebuild(redis);
  return true;
}

// Makes Redis match own_: names still listed for this node but no longer in own_ are removed, and
// every own room is written again under a fresh sequence number.
bool RedisRoomDirectory::Rebuild(RedisClient& redis) {
  auto listed = redis.Command({"SMEMBERS", Key("noderooms:", options_.nodeId)});
  if (!listed || listed->IsError()) return false;
  std::map<std::string, DirectoryEntry> own;
  {
    std::lock_guard lock(mutex_);
    own = own_;
    // Cleared in the same lock as the copy: earlier changes are in the copy, and later ones mark
    // their name again for the next flush.
    dirty_.clear();
  }
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> upserted;
  for (const auto& e : listed->elements) {
    if (own.count(e.text)) continue;
    const std::string removed = json::serialize(json::object{{"n", options_.nodeId}, {"q", ++seq_}, {"r", e.text}});
    commands.push_back({"EVAL", kRemove, "3", Key("room:", e.text), Key("noderooms:", options_.nodeId),
                        options_.prefix + "changes", options_.nodeId, e.text, removed});
    // Keeps upserted parallel to commands. An empty name marks a removal, whose reply is not
    // examined.
    upserted.push_back("");
  }
  for (const auto& [name, entry] : own) {
    const std::uint64_t seq = ++seq_;
    const std::string text = EntryJson(entry);
    // Assembled by hand so that the text from EntryJson is reused as it is. The message and the
    // stored hash carry the same number, so a receiver that loaded the hash can tell the message
    // is no news.
    const std::string message = "{\"n\":" + json::serialize(json::string(options_.nodeId)) +
                                ",\"q\":" + std::to_string(seq) + ",\"e\":" + text + "}";
    commands.push_back({"EVAL", kUpsert, "3", Key("room:", name), Key("noderooms:", options_.nodeId),
                        options_.prefix + "changes", options_.nodeId, std::to_string(seq), text, name, message});
    upserted.push_back(name);
  }
  for (size_t at = 0; at < commands.size(); at += kChunk) {
    // 600 commands go out as 256, 256 and 88.
    std::vector<std::vector<std::string>> chunk(commands.begin() + static_cast<std::ptrdiff_t>(at),
                                                commands.begin() + static_cast<std::ptrdiff_t>(std::min(commands.size(), at + kChunk)));
    auto replies = redis.Pipeline(chunk);
    if (!replies) {
      std::lock_guard lock(mutex_);
      for (const auto& [name, e] : own) dirty_.insert(name);
      return false;
    }
    for (size_t i = 0; i < replies->size(); ++i) {
      // Replies count from the start of the chunk: reply 3 of the second chunk belongs to command
      // 259.
      const std::string& name = upserted[at + i];
      if (!name.empty() && (*replies)[i].integer == 0) {
        // Another node took the name while this one was away: the room
        // keeps its members here but is not listed.
        engine::Debug::LogWarning("rooms directory name held by another node, room not listed name=" + name);
      }
    }
  }
  std::lock_guard lock(mutex_);
  ++stats_.rebuilds;
  stats_.updatesOut += own.size();
  stats_.commands += commands.size() + 1;
  return true;
}

// Writes the present state of each changed name: an upsert if own_ has it, a removal if not.
// Several changes to one room between two flushes therefore cost one write.
bool RedisRoomDirectory::FlushDirty(RedisClient& redis) {
  std::vector<std::vector<std::string>> commands;
  std::set<std::string> names;
  {
    std::lock_guard lock(mutex_);
    names.swap(dirty_);
    for (const auto& name : names) {
      const std::uint64_t seq = ++seq_;
      auto it = own_.find(name);
      if (it == own_.end()) {
        const std::string removed = json::serialize(json::object{{"n", options_.nodeId}, {"q", seq}, {"r", name}});
        commands.push_back({"EVAL", kRemove, "3", Key("room:", name), Key("noderooms:", options_.nodeId),
                            options_.prefix + "changes", options_.nodeId, name, removed});
      } else {
        const std::string text = EntryJson(it->second);
        const std::string message = "{\"n\":" + json::serialize(json::string(options_.nodeId)) +
                                    ",\"q\":" + std::to_string(seq) + ",\"e\":" + text + "}";
        commands.push_back({"EVAL", kUpsert, "3", Key("room:", name), Key("noderooms:", options_.nodeId),
                            options_.prefix + "changes", options_.nodeId, std::to_string(seq), text, name, message});
      }
    }
  }
  for (size_t at = 0; at < commands.size(); at += kChunk) {
    std::vector<std::vector<std::string>> chunk(commands.begin() + static_cast<std::ptrdiff_t>(at),
                                                commands.begin() + static_cast<std::ptrdiff_t>(std::min(commands.size(), at + kChunk)));
    if (!redis.Pipeline(chunk)) {
      // Written again, all of them, when Redis is back.
      std::lock_guard lock(mutex_);
      // Merged rather than assigned, because more names may have been marked during the round
      // trip.
      dirty_.insert(names.begin(), names.end());
      return false;
    }
  }
  std::lock_guard lock(mutex_);
  stats_.updatesOut += commands.size();
  stats_.commands += commands.size();
  return true;
}

void RedisRoomDirectory::SubscriberLoop() {
  RedisClient subscription(options_.redis, options_.timeoutMs);
  // A second connection is needed because a subscribed one does not take ordinary commands.
  RedisClient reader(options_.redis, options_.timeoutMs);
  while (!stopping_) {
    if (!subscription.Connected()) {
      auto r = subscription.Command({"SUBSCRIBE", options_.prefix + "changes"});
      // Subscribing comes before loading. A change made during the load then waits on the
      // subscription and is applied afterwards, with Accept discarding it if the load already
      // covered it; in the other order it could be lost.
      if (!r || r->IsError() || !LoadRemote(reader)) {
        // Leaves the client unconnected, so the next pass subscribes and loads again.
        subscription.Drop();
        if (!Sleep(std::chrono::milliseconds(100))) break;
        continue;
      }
    }
    bool timedOut = false;
    // Notifying wake_ does not interrupt this wait, so its length limits how late stopping_ is
    // noticed.
    auto message = subscription.NextPush(100, &timedOut);
    if (!message) continue;  // timed out, or lost: subscribed and loaded again
    // A published message arrives as three elements: the word "message", the channel and the
    // payload. Other pushes are ignored.
    if (message->kind == RedisReply::Kind::Array && message->elements.size() == 3 &&
        message->elements[0].text == "message") {
      ApplyChange(message->elements[2].text);
    }
  }
}

bool RedisRoomDirectory::LoadRemote(RedisClient& redis) {
  auto ids = redis.Command({"SMEMBERS", options_.prefix + "nodes"});
  if (!ids || ids->IsError()) return false;
  std::vector<std::string> others;
  std::vector<std::vector<std::string>> lists;
  for (const auto& e : ids->elements) {
    if (e.text == options_.nodeId) continue;
    others.push_back(e.text);
    lists.push_back({"SMEMBERS", Key("noderooms:", e.text)});
  }
  std::vector<std::string> names;
  if (!lists.empty()) {
    auto replies = redis.Pipeline(lists);
    if (!replies) return false;
    for (const auto& r : *replies)
      for (const auto& n : r.elements) names.push_back(n.text);
  }
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> hashes;
  for (size_t at = 0; at < names.size(); at += kChunk) {
    std::vector<std::vector<std::string>> reads;
    for (size_t i = at; i < std::min(names.size(), at + kChunk); ++i) reads.push_back({"HGETALL", Key("room:", names[i])});
    auto replies = redis.Pipeline(reads);
    if (!replies) return false;
    for (size_t i = 0; i < replies->size(); ++i) hashes.emplace_back(names[at + i], HashFrom((*replies)[i]));
  }
  std::lock_guard lock(mutex_);
  // Marks all names known so far, so that a room that vanished while the subscription was down is
  // reported as changed. Accept adds the names that are loaded below.
  for (const auto& [name, r] : remote_) changes_.insert(name);
  remote_.clear();
  for (const auto& [name, hash] : hashes) {
    // A name that is only reserved has a node and a number but no entry yet, and is not shown as a
    // room.
    if (!hash.count("node") || !hash.count("entry")) continue;
    json::error_code ec;
    auto v = json::parse(hash.at("entry"), ec);
    if (ec) continue;
    auto entry = EntryFrom(v, hash.at("node"));
    // Both scripts that set node also set seq, so at() finds it.
    if (entry) Accept(&*entry, name, hash.at("node"), static_cast<std::uint64_t>(ToInt(hash.at("seq"))));
  }
  stats_.commands += 1 + lists.size() + names.size();
  return true;
}

void RedisRoomDirectory::ApplyChange(const std::string& message) {
  json::error_code ec;
  auto v = json::parse(message, ec);
  if (ec || !v.is_object()) return;
  const auto& o = v.get_object();
  auto node = o.if_contains("n");
  auto seq = o.if_contains("q");
  if (!node || !node->is_string() || !seq || !(seq->is_uint64() || seq->is_int64())) return;
  const std::string from(node->get_string());
  // The JSON parser stores a number as signed when it fits and as unsigned only beyond that, so
  // both kinds must be taken.
  const std::uint64_t q = seq->is_uint64() ? seq->get_uint64() : static_cast<std::uint64_t>(seq->get_int64());
  std::lock_guard lock(mutex_);
  ++stats_.updatesIn;
  if (auto e = o.if_contains("e")) {
    auto entry = EntryFrom(*e, from);
    if (entry) Accept(&*entry, entry->name, from, q);
  } else if (auto r = o.if_contains("r"); r && r->is_string()) {
    Accept(nullptr, std::string(r->get_string()), from, q);
  }
}

// Decides for loads and announcements alike whether news about a remote room counts; the caller
// holds mutex_. Numbers are compared only within one node, since each node counts for itself.
bool RedisRoomDirectory::Accept(const DirectoryEntry* entry, const std::string& name, const std::string& node,
                                std::uint64_t seq) {
  // This node's own announcements come back to it on the channel.
  if (node == options_.nodeId) return false;
  auto it = remote_.find(name);
  if (entry) {
    // A name moves to another node only once its old node let it go.
    if (it != remote_.end() && it->second.entry.node == node && it->second.seq >= seq) return false;
    // If the same node's entry is held at 12, news numbered 11 or 12 has been turned away above
    // and 13 gets here.
    remote_[name] = {*entry, seq};
  } else {
    // A late removal from a former owner must not erase the new owner's room. For an entry held at
    // 12, a removal numbered 11 is stale while 12 or higher applies.
    if (it == remote_.end() || it->second.entry.node != node || it->second.seq > seq) return false;
    remote_.erase(it);
  }
  changes_.insert(name);
  return true;
}

// The caller holds mutex_. Each dropped name goes into changes_, as a removal announced by its
// node would.
void RedisRoomDirectory::DropNodeRooms(const std::set<std::string>& liveNodes) {
  for (auto it = remote_.begin(); it != remote_.end();) {
    if (!liveNodes.count(it->second.entry.node)) {
      changes_.insert(it->first);
      it = remote_.erase(it);
    } else {
      ++it;
    }
  }
}

// Redis runs a script as one step, so two nodes asking for the same name cannot both get it. The
// caller waits for the round trip.
Reservation RedisRoomDirectory::Reserve(const std::string& name) {
  if (!available_) return Reservation::Unavailable;
  std::optional<RedisReply> reply;
  {
    // A lock of its own serialises the single client, while readers of the maps go on under mutex_
    // during a slow call.
    std::lock_guard lock(reserveMutex_);
    reply = reserveClient_.Command({"EVAL", kReserve, "1", Key("room:", name), options_.prefix, options_.nodeId, name,
                                    std::to_string(++seq_)});
    if (!reply) {
      // Later calls then return at the first test instead of each waiting out the timeout.
      MarkLost(reserveClient_.LastError());
      return Reservation::Unavailable;
    }
  }
  if (reply->IsError()) {
    engine::Debug::LogWarning("rooms directory reservation refused by Redis: " + reply->text);
    return Reservation::Unavailable;
  }
  if (reply->integer == 0) return Reservation::Taken;
  std::lock_guard lock(mutex_);
  ++stats_.commands;
  // Held here until the room's first entry, so a rebuild keeps the name.
  DirectoryEntry placeholder;
  placeholder.name = name;
  placeholder.node = options_.nodeId;
  placeholder.visible = false;
  // emplace leaves an existing entry alone, so reserving a name this node already holds does not
  // hide its room.
  own_.emplace(name, std::move(placeholder));
  return Reservation::Reserved;
}

void RedisRoomDirectory::Publish(const DirectoryEntry& entry) {
  {
    std::lock_guard lock(mutex_);
    DirectoryEntry e = entry;
    e.node = options_.nodeId;
    own_[e.name] = std::move(e);
    // Takes the name from entry because e has been moved from.
    dirty_.insert(entry.name);
  }
  wake_.notify_all();
}

// Also gives back a reservation that never received an entry. The name becomes free in Redis with
// the writer's next successful flush.
void RedisRoomDirectory::Remove(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    own_.erase(name);
    dirty_.insert(name);
  }
  wake_.notify_all();
}

// Does not wake the writer; the figures go out with the next lease renewal.
void RedisRoomDirectory::ReportLoad(std::int64_t rooms, std::int64_t members, std::int64_t connections) {
  std::lock_guard lock(mutex_);
  rooms_ = rooms;
  members_ = members;
  connections_ = connections;
}

std::vector<DirectoryEntry> RedisRoomDirectory::RemoteRooms() const {
  std::lock_guard lock(mutex_);
  std::vector<DirectoryEntry> out;
  out.reserve(remote_.size());
  for (const auto& [name, r] : remote_) out.push_back(r.entry);
  return out;
}

std::optional<DirectoryEntry> RedisRoomDirectory::FindRemote(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = remote_.find(name);
  if (it == remote_.end()) return std::nullopt;
  return it->second.entry;
}

std::optional<NodeInfo> RedisRoomDirectory::FindNode(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return std::nullopt;
  return it->second;
}

std::optional<NodeInfo> RedisRoomDirectory::LessLoadedNode(std::int64_t ownRooms) const {
  std::lock_guard lock(mutex_);
  const NodeInfo* best = nullptr;
  for (const auto& [id, n] : nodes_) {
    // A node without an address cannot be offered to a client.
    if (n.url.empty()) continue;
    if (!best || n.rooms < best->rooms || (n.rooms == best->rooms && n.id < best->id)) best = &n;
  }
  if (!best) return std::nullopt;
  // The larger of the fixed and the proportional margin applies. With a margin of 10, a share of
  // 0.25 and 100 own rooms it is 25, so the other node qualifies with 75 rooms or fewer.
  const auto margin = std::max<std::int64_t>(options_.placementMargin,
                                             static_cast<std::int64_t>(options_.placementShare * static_cast<double>(ownRooms)));
  if (best->rooms + margin > ownRooms) return std::nullopt;
  // best points into nodes_, so the copy is made while the lock is held.
  return *best;
}

// A name appears once however often it changed since the last call. It does not say what happened:
// FindRemote gives the present state, empty for a room that left.
std::vector<std::string> RedisRoomDirectory::TakeRemoteChanges() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out(changes_.begin(), changes_.end());
  changes_.clear();
  return out;
}

DirectoryStats RedisRoomDirectory::Stats() const {
  std::lock_guard lock(mutex_);
  DirectoryStats s = stats_;
  s.available = available_;
  // nodes_ leaves out this node, hence the 1.
  s.nodes = static_cast<std::int64_t>(nodes_.size()) + 1;
  s.remoteRooms = static_cast<std::int64_t>(remote_.size());
  s.totalRooms = rooms_;
  // Other nodes' counts are as old as the last Announce that read them.
  for (const auto& [id, n] : nodes_) s.totalRooms += n.rooms;
  return s;
}

}  // namespace rooms
