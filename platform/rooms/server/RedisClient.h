#pragma once
// A small synchronous Redis client over hiredis, for the room directory. One
// connection, made again on the next call after a failure; every call is
// bounded by a timeout, so a Redis that is gone costs its caller at most that
// long. Not thread-safe: each thread that talks to Redis owns a client.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace rooms {

struct RedisUrl {
  std::string host = "127.0.0.1";
  int port = 6379;
  std::string password;  // sent with AUTH, never logged
  int database = 0;

  // redis://[:password@]host[:port][/database]
  static std::optional<RedisUrl> Parse(const std::string& url, std::string* error);
  // The address without the password, for logs.
  std::string Display() const;
};

struct RedisReply {
  enum class Kind { Nil, Integer, Text, Status, Error, Array };
  Kind kind = Kind::Nil;
  long long integer = 0;
  std::string text;
  std::vector<RedisReply> elements;

  bool IsError() const { return kind == Kind::Error; }
};

class RedisClient {
 public:
  RedisClient(RedisUrl url, int timeoutMs);
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  // Empty when Redis could not be reached or the connection broke (it is
  // dropped and made again on the next call). An error reply is a reply.
  std::optional<RedisReply> Command(const std::vector<std::string>& args);
  // Several commands in one round trip; empty on a connection failure.
  std::optional<std::vector<RedisReply>> Pipeline(const std::vector<std::vector<std::string>>& commands);
  // For a subscribed connection: the next message Redis pushes, waiting at
  // most waitMs. Empty on timeout (timedOut set) or failure (timedOut clear).
  std::optional<RedisReply> NextPush(int waitMs, bool* timedOut);

  bool Connected() const { return context_ != nullptr; }
  void Drop();
  const std::string& LastError() const { return lastError_; }

 private:
  bool Ensure();
  bool Append(const std::vector<std::string>& args);
  std::optional<RedisReply> Read();

  RedisUrl url_;
  int timeoutMs_;
  redisContext* context_ = nullptr;
  std::string lastError_;
};

}  // namespace rooms
