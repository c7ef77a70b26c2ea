#pragma once

namespace truco {

// Stored in the logging settings by value.
enum class LogLevel : int { Verbose = 0, Info = 1, Warn = 2, Error = 3 };

}  // namespace truco
