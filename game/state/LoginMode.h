#pragma once

namespace truco {

// Stored in the local store ("LOGIN_TYPE") by value.
enum class LoginMode : int { None = 0, Facebook = 1, Guest = 2, Google = 3 };

// "Facebook", "Guest", "Google" or "None": how logs and analytics name it.
inline const char* LoginModeName(LoginMode mode) {
  switch (mode) {
    case LoginMode::Facebook: return "Facebook";
    case LoginMode::Guest: return "Guest";
    case LoginMode::Google: return "Google";
    case LoginMode::None: break;
  }
  return "None";
}

}  // namespace truco
