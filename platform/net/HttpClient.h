#pragma once
// An asynchronous HTTP/1.1 client (http:// and https://, the latter checked
// against the system's CAs and TlsSettings' private one) on an IoThread, with keep-alive connections reused per host.
// Send may be called from any thread. With a dispatcher, callbacks are
// posted to it and so run on the main thread when it drains; without one
// they run on the I/O thread (tools, load generators). Destroying the client
// drops the callbacks of requests still in flight: none runs afterwards, so
// an owner may capture itself. Beast stays in the .cpp.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Dispatcher;
}

namespace net {

class IoThread;

struct HttpClientOptions {
  std::chrono::milliseconds timeout{10000};  // whole request, connect to last byte
  std::size_t maxResponseBytes = 8 << 20;
  std::size_t maxIdlePerHost = 16;
};

struct HttpClientRequest {
  std::string method = "GET";
  std::string url;  // http(s)://host:port/path?query
  std::map<std::string, std::string> headers;
  std::string body;
};

struct HttpClientResult {
  bool transportOk = false;  // an answer arrived (any status)
  int status = 0;
  std::string body;
  std::string error;  // why no answer arrived
};

class HttpClient {
 public:
  using Callback = std::function<void(const HttpClientResult&)>;

  HttpClient(IoThread& io, engine::Dispatcher* dispatcher, HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void Send(HttpClientRequest request, Callback callback);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
