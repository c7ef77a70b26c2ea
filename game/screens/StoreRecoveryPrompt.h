#pragma once
// Tells the player, once per start, that the data saved on this device was
// damaged (the store set it aside and started empty), and offers the copy
// of its last save back when there is one. Taking it restarts through the
// loading screen, so every screen reads the restored values. Main thread only.

namespace engine {
class KeyValueStore;
}

namespace truco {

class StoreRecoveryPrompt {
 public:
  // Shows the question, or the notice when no copy is there, when `store`
  // was damaged at its load; true when something was shown.
  static bool ShowIfDamaged(engine::KeyValueStore& store);
  // The answers, as the question's buttons give them.
  static void Restore(engine::KeyValueStore& store);
  static void Decline(engine::KeyValueStore& store);
};

}  // namespace truco
