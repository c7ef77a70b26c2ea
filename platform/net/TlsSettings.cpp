/*
 * Keeps the process-wide CA path and the client TLS context built from it, both under one mutex.
 * Get builds the context on first use and hands out the same one until SetCaFile names a different
 * path. Prepare belongs before a connection's handshake, Describe after a failed one.
 */
#include "platform/net/TlsSettings.h"

#include <mutex>

#include "platform/net/TlsClientContext.h"

namespace net {
namespace {

std::mutex mutex;
std::string caFile;
std::shared_ptr<boost::asio::ssl::context> context;  // made from caFile

}  // namespace

void TlsSettings::SetCaFile(std::string path) {
  std::lock_guard lock(mutex);
  // Connections holding the old context keep it through their shared_ptr; the next Get builds a
  // new one.
  if (path != caFile) context.reset();
  caFile = std::move(path);
}

std::string TlsSettings::CaFile() {
  std::lock_guard lock(mutex);
  return caFile;
}

std::shared_ptr<boost::asio::ssl::context> TlsClientContext::Get(std::string* error) {
  namespace ssl = boost::asio::ssl;
  std::lock_guard lock(mutex);
  if (context) return context;
  auto made = std::make_shared<ssl::context>(ssl::context::tls_client);
  boost::system::error_code ec;
  made->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                    ec);
  made->set_default_verify_paths(ec);  // the system's store
  if (!caFile.empty()) {
    made->load_verify_file(caFile, ec);
    if (ec) {
      *error = "cannot use the CA file " + caFile + ": " + ec.message();
      // Nothing is cached on failure, so a later Get tries the file again.
      return nullptr;
    }
  }
  made->set_verify_mode(ssl::verify_peer);
  context = made;
  return context;
}

bool TlsClientContext::Prepare(SSL* ssl, const std::string& host) {
  if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) return false;
  // The certificate must name the host (a DNS name or an IP address).
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // Refuses patterns such as w*.example.com; *.example.com can still match.
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  boost::system::error_code ec;
  // Parsing serves as the test: a literal IP is checked against the certificate's IP addresses,
  // and a host that fails to parse is checked as a DNS name.
  boost::asio::ip::make_address(host, ec);
  if (!ec) return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
  return X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
}

std::string TlsClientContext::Describe(SSL* ssl, const std::string& what) {
  const long result = SSL_get_verify_result(ssl);
  if (result != X509_V_OK)
    return "the server's certificate is not trusted: " + std::string(X509_verify_cert_error_string(result));
  return "TLS handshake failed: " + what;
}

}  // namespace net
