#pragma once
// TLS for the HTTP server, in front of it: accepts TLS connections on its own
// port with a certificate and key, and hands each one, decrypted, to the
// server as a local stream socket (HttpServer::Adopt) with the peer's real
// address. The server's sessions (HTTP, WebSocket) stay as they are on plain
// connections; the price is one copy through a socket pair per direction.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace net {

class HttpServer;

struct TlsTerminatorOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0 picks a free port
  std::string certificateFile;  // PEM, the chain from the server's certificate up
  std::string keyFile;          // PEM
  int threads = 1;
  std::chrono::milliseconds handshakeTimeout{10000};
};

class TlsTerminator {
 public:
  TlsTerminator(HttpServer& server, TlsTerminatorOptions options);
  ~TlsTerminator();
  TlsTerminator(const TlsTerminator&) = delete;
  TlsTerminator& operator=(const TlsTerminator&) = delete;

  // Loads the certificate and key and listens; false with *error in words.
  bool Start(std::string* error);
  void Stop();
  std::uint16_t Port() const;
  std::uint64_t HandshakesFailed() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
