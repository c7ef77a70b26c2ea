/*
 * Runs Redis commands over one hiredis connection, where a null context_ means not connected.
 * Command is a Pipeline of one; Pipeline connects through Ensure, queues every command with Append
 * and then calls Read once per command, so replies come back in command order. Convert copies each
 * reply into plain values, which lets the hiredis object be freed at once. NextPush sends nothing
 * and does not connect: the caller must have subscribed through Command first.
 */
#include "platform/rooms/server/RedisClient.h"

#include <hiredis/hiredis.h>
#include <poll.h>

#include <charconv>

namespace rooms {
namespace {

timeval Timeval(int ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  // The remainder becomes microseconds: 2500 ms gives 2 s and 500000 us.
  tv.tv_usec = (ms % 1000) * 1000;
  return tv;
}

RedisReply Convert(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
      out.kind = RedisReply::Kind::Text;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::Status;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::Error;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      // Arrays may nest, so each element goes through the same conversion.
      for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(Convert(r->element[i]));
      break;
    // Nil and the reply types not handled above keep the default kind, Nil.
    default: break;
  }
  return out;
}

bool ParseInt(std::string_view text, int* out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  // from_chars stops at the first character that is no digit; requiring the end of the text turns
  // down "63x" instead of reading it as 63.
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::optional<RedisUrl> RedisUrl::Parse(const std::string& url, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<RedisUrl> {
    if (error) *error = why;
    return std::nullopt;
  };
  constexpr std::string_view kScheme = "redis://";
  if (url.rfind(kScheme, 0) != 0) return fail("the cluster URL must start with redis://");
  std::string_view rest = std::string_view(url).substr(kScheme.size());
  RedisUrl out;
  // Splitting at the last '@' lets a password contain one: ":p@ss@host" gives "p@ss" and "host".
  // Text before the first colon is ignored, and without a colon the whole part is the password.
  // Nothing is percent-decoded.
  if (auto at = rest.rfind('@'); at != std::string_view::npos) {
    std::string_view user = rest.substr(0, at);
    auto colon = user.find(':');
    out.password = std::string(colon == std::string_view::npos ? user : user.substr(colon + 1));
    rest = rest.substr(at + 1);
  }
  if (auto slash = rest.find('/'); slash != std::string_view::npos) {
    std::string_view db = rest.substr(slash + 1);
    // A trailing slash with no number after it keeps database 0.
    if (!db.empty() && (!ParseInt(db, &out.database) || out.database < 0)) return fail("bad database number");
    rest = rest.substr(0, slash);
  }
  if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    if (!ParseInt(rest.substr(colon + 1), &out.port) || out.port <= 0 || out.port > 65535) return fail("bad port");
    rest = rest.substr(0, colon);
  }
  if (!rest.empty()) out.host = std::string(rest);
  return out;
}

std::string RedisUrl::Display() const {
  return "redis://" + host + ":" + std::to_string(port) + "/" + std::to_string(database);
}

RedisClient::RedisClient(RedisUrl url, int timeoutMs) : url_(std::move(url)), timeoutMs_(timeoutMs) {}

RedisClient::~RedisClient() { Drop(); }

void RedisClient::Drop() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

bool RedisClient::Ensure() {
  if (context_) return true;
  redisContext* c = redisConnectWithTimeout(url_.host.c_str(), url_.port, Timeval(timeoutMs_));
  if (!c || c->err) {
    lastError_ = c ? c->errstr : "cannot allocate a Redis context";
    if (c) redisFree(c);
    return false;
  }
  redisSetTimeout(c, Timeval(timeoutMs_));
  // Set before the checks below, because Command comes back through Ensure and must find a
  // connection there.
  context_ = c;
  auto check = [&](std::vector<std::string> args) {
    auto r = Command(args);
    if (!r || r->IsError()) {
      // The reply may quote the command; say only which step failed.
      lastError_ = r ? "Redis refused " + args[0] : lastError_;
      Drop();
      return false;
    }
    return true;
  };
  if (!url_.password.empty() && !check({"AUTH", url_.password})) return false;
  if (url_.database != 0 && !check({"SELECT", std::to_string(url_.database)})) return false;
  return true;
}

bool RedisClient::Append(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  // Explicit lengths let arguments hold spaces, quotes or zero bytes. This only fills the output
  // buffer; the commands go out when the first reply is asked for.
  return redisAppendCommandArgv(context_, static_cast<int>(args.size()), argv.data(), lengths.data()) == REDIS_OK;
}

std::optional<RedisReply> RedisClient::Read() {
  void* raw = nullptr;
  if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
    // Copied before Drop, which frees the context that owns the text.
    lastError_ = context_->errstr;
    Drop();
    return std::nullopt;
  }
  RedisReply reply = Convert(static_cast<redisReply*>(raw));
  freeReplyObject(raw);
  return reply;
}

std::optional<RedisReply> RedisClient::Command(const std::vector<std::string>& args) {
  auto replies = Pipeline({args});
  if (!replies) return std::nullopt;
  return std::move(replies->front());
}

std::optional<std::vector<RedisReply>> RedisClient::Pipeline(const std::vector<std::vector<std::string>>& commands) {
  // A connection idle since Redis went away fails on first use: one more try
  // on a fresh one. The directory's commands may run twice (they are
  // idempotent); a fresh connection that fails is a Redis that is gone.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool fresh = !context_;
    if (!Ensure()) return std::nullopt;
    bool queued = true;
    for (const auto& c : commands) queued = queued && Append(c);
    if (!queued) {
      lastError_ = "cannot queue a Redis command";
      // Commands queued before the failure are discarded with the connection, so no part of the
      // batch is sent later.
      Drop();
      return std::nullopt;
    }
    std::vector<RedisReply> out;
    out.reserve(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
      auto r = Read();
      if (!r) break;
      out.push_back(std::move(*r));
    }
    // Fewer replies than commands means Read has dropped the connection, so a second pass starts
    // by connecting again.
    if (out.size() == commands.size()) return out;
    if (fresh) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<RedisReply> RedisClient::NextPush(int waitMs, bool* timedOut) {
  *timedOut = false;
  if (!context_) return std::nullopt;
  void* raw = nullptr;
  // A reply already read into the buffer comes first.
  if (redisGetReplyFromReader(context_, &raw) != REDIS_OK) {
    Drop();
    return std::nullopt;
  }
  while (!raw) {
    pollfd fd{context_->fd, POLLIN, 0};
    const int ready = poll(&fd, 1, waitMs);
    if (ready == 0) {
      *timedOut = true;
      return std::nullopt;
    }
    // One read may bring only part of a reply; raw then stays null and the loop waits for the
    // rest.
    if (ready < 0 || redisBufferRead(context_) != REDIS_OK || redisGetReplyFromReader(context_, &raw) != REDIS_OK) {
      // A failed poll sets no error in the context, hence the fallback text.
      lastError_ = context_->err ? context_->errstr : "Redis connection lost";
      Drop();
      return std::nullopt;
    }
  }
  RedisReply reply = Convert(static_cast<redisReply*>(raw));
  freeReplyObject(raw);
  return reply;
}

}  // namespace rooms
