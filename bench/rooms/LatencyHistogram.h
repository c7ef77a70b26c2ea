#pragma once
// A lock-free latency histogram: 1 us steps below 10 ms, 100 us steps below
// 1 s, 10 ms steps below 60 s. Add from any thread.

#include <atomic>
#include <cstdint>
#include <memory>

class LatencyHistogram {
 public:
  LatencyHistogram();
  void Add(std::int64_t micros);
  void Reset();
  std::uint64_t Count() const;
  // p in [0, 1]; milliseconds, 0 when empty.
  double PercentileMs(double p) const;

 private:
  static constexpr int kBuckets = 10000 + 9900 + 5900 + 1;
  static int Bucket(std::int64_t micros);
  static double BucketMicros(int bucket);
  std::unique_ptr<std::atomic<std::uint64_t>[]> buckets_;
};
