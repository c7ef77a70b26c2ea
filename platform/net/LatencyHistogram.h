#pragma once
// A latency histogram with fixed buckets, from 0.25 ms to 2.5 s, as
// Prometheus reads one. Observe is lock-free; any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/net/PrometheusText.h"

namespace net {

class LatencyHistogram {
 public:
  static constexpr std::array<double, 13> kBounds = {0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                     0.05,    0.1,    0.25,  0.5,    1.0,   2.5};
  void Observe(double seconds);
  // The _bucket, _sum and _count samples of family `name` (written by the caller).
  void Write(PrometheusText& out, std::string_view name, const PrometheusText::Labels& labels = {}) const;

 private:
  std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> counts_{};
  std::atomic<std::uint64_t> sumMicros_{0};
};

}  // namespace net
