/*
 * Keeps one process-wide service address and derives the room service's WebSocket address from it.
 * Set accepts only what IsValid passes, and Get falls back from the stored address to the
 * environment and then to the default. RoomsUrl builds on Get, so it follows a later Set or Clear
 * at its next call.
 */
#include "game/state/ServiceAddress.h"

#include <cctype>
#include <cstdlib>

namespace truco {
namespace {

// Empty text stands for "not set", which is what Get and IsSet test.
std::string& Stored() {
  static std::string address;
  return address;
}

// The result is a view into url, so url must outlive it. Without a matching lower-case scheme it
// is empty and *secure stays as it was.
std::string_view StripScheme(std::string_view url, bool* secure) {
  for (auto [scheme, isSecure] : {std::pair{std::string_view("https://"), true}, {std::string_view("http://"), false}})
    if (url.substr(0, scheme.size()) == scheme) {
      *secure = isSecure;
      return url.substr(scheme.size());
    }
  return {};
}

}  // namespace

std::string ServiceAddress::Get() {
  if (!Stored().empty()) return Stored();
  // An invalid environment value is passed over silently in favour of the default.
  if (const char* env = std::getenv("TRUCO_BACKEND_URL"); env && IsValid(env)) return env;
  return std::string(kDefault);
}

bool ServiceAddress::IsSet() { return !Stored().empty(); }

bool ServiceAddress::Set(const std::string& url) {
  if (!IsValid(url)) return false;
  Stored() = url.back() == '/' ? url.substr(0, url.size() - 1) : url;
  return true;
}

void ServiceAddress::Clear() { Stored().clear(); }

bool ServiceAddress::IsValid(std::string_view url) {
  bool secure = false;
  std::string_view rest = StripScheme(url, &secure);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty() || rest.size() > 253 + 6) return false;
  size_t colon = rest.rfind(':');
  std::string_view host = rest.substr(0, colon);
  if (host.empty()) return false;
  // Refusing other characters also keeps out paths, user names and bracketed IPv6 hosts:
  // "host/path" fails on its slash.
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
  if (colon == std::string_view::npos) return true;
  std::string_view port = rest.substr(colon + 1);
  // Five digits at most keep the value within a long; 99999 still fits and is refused by the range
  // below.
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

std::string ServiceAddress::RoomsUrl() {
  std::string address = Get();
  bool secure = false;
  std::string_view rest = StripScheme(address, &secure);
  return std::string(secure ? "wss://" : "ws://") + std::string(rest) + "/rooms";
}

}  // namespace truco
