#pragma once
// The game services for as long as one engine runs: with a server named at
// start (ServiceAddress::IsSet), the game backend is connected there through
// the engine's dispatcher, and disconnected before the engine goes. Online
// play finds the room service at the same address. Main thread only.

namespace engine {
class Engine;
}

namespace truco {

class ClientServices {
 public:
  explicit ClientServices(engine::Engine& engine);
  ~ClientServices();
  ClientServices(const ClientServices&) = delete;
  ClientServices& operator=(const ClientServices&) = delete;
};

}  // namespace truco
