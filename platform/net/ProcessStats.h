#pragma once
// What the operating system says about this process: CPU time, resident
// memory, open descriptors.

#include <cstdint>

namespace net {

struct ProcessStats {
  double cpuSeconds = 0;           // user and system
  std::uint64_t residentBytes = 0;
  std::uint64_t openDescriptors = 0;
  std::uint64_t maxDescriptors = 0;

  static ProcessStats Now();
};

}  // namespace net
