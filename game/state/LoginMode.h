#pragma once

namespace truco {

// Stored in the local store ("LOGIN_TYPE") by value.
enum class LoginMode : int { None = 0, Facebook = 1, Guest = 2, Google = 3 };

}  // namespace truco
