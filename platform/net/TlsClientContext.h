#pragma once
// Internal to the clients (HttpClient.cpp, WebSocketClient.cpp): the TLS
// context made from TlsSettings, and the checks of one connection.

#include <boost/asio/ssl.hpp>
#include <memory>
#include <string>

namespace net {

class TlsClientContext {
 public:
  // Shared by every connection made while the settings stay the same; null
  // with *error when the CA file cannot be used.
  static std::shared_ptr<boost::asio::ssl::context> Get(std::string* error);
  // Names the host for SNI and checks its certificate against it.
  static bool Prepare(SSL* ssl, const std::string& host);
  // Why a handshake failed, in words ("certificate verify failed: self-signed
  // certificate"), from the connection's verification result.
  static std::string Describe(SSL* ssl, const std::string& what);
};

}  // namespace net
