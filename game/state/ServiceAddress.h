#pragma once
// Where the game services answer: the game backend's HTTP routes and the
// room service's WebSocket endpoint share one address ("http://host:port",
// as `truco --server` takes it). The client sets it at start; whatever
// connects to a service reads it here. Main thread only.

#include <string>
#include <string_view>

namespace truco {

class ServiceAddress {
 public:
  static constexpr std::string_view kDefault = "http://127.0.0.1:8080";

  // The address set at start, else TRUCO_BACKEND_URL, else kDefault.
  static std::string Get();
  // Whether Set was called (the player named a server).
  static bool IsSet();
  // False, keeping the old address, unless `url` is an http or https
  // address with a host and nothing after the port but an optional "/".
  static bool Set(const std::string& url);
  static void Clear();

  // The same check, without setting anything.
  static bool IsValid(std::string_view url);
  // The room service's endpoint at the same address: "ws://host:port/rooms".
  static std::string RoomsUrl();
};

}  // namespace truco
