#pragma once
// The player's sound settings (the stored volume and sound switch) applied
// to the process's sound output: at start, and again whenever the stored
// values change (the settings screen, an account's settings at sign-in).
// Main thread only.

namespace truco {

class SoundSettings {
 public:
  static void Apply();
};

}  // namespace truco
