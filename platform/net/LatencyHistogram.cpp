/*
 * Counts durations into fixed buckets with relaxed atomics and prints them as cumulative samples.
 */
#include "platform/net/LatencyHistogram.h"

#include <cstdio>
#include <string>

namespace net {

void LatencyHistogram::Observe(double seconds) {
  // Finds the first bound not below the value: 0.003 s passes 0.0025 and lands under 0.005, while
  // 3 s passes them all and takes the extra last slot.
  size_t i = 0;
  while (i < kBounds.size() && seconds > kBounds[i]) ++i;
  counts_[i].fetch_add(1, std::memory_order_relaxed);
  sumMicros_.fetch_add(static_cast<std::uint64_t>(seconds > 0 ? seconds * 1e6 : 0), std::memory_order_relaxed);
}

void LatencyHistogram::Write(PrometheusText& out, std::string_view name, const PrometheusText::Labels& labels) const {
  const std::string bucket = std::string(name) + "_bucket";
  // The slots hold separate counts and are summed here: 2, 0, 1 print as 2, 2, 3.
  std::uint64_t total = 0;
  for (size_t i = 0; i <= kBounds.size(); ++i) {
    total += counts_[i].load(std::memory_order_relaxed);
    PrometheusText::Labels withBound = labels;
    char bound[32] = "+Inf";
    if (i < kBounds.size()) std::snprintf(bound, sizeof bound, "%g", kBounds[i]);
    withBound.emplace_back("le", bound);
    out.Sample(bucket, static_cast<double>(total), withBound);
  }
  out.Sample(std::string(name) + "_sum", static_cast<double>(sumMicros_.load(std::memory_order_relaxed)) / 1e6, labels);
  // Reusing total keeps _count equal to the +Inf bucket even while other threads observe.
  out.Sample(std::string(name) + "_count", static_cast<double>(total), labels);
}

}  // namespace net
