/*
 * Counts latencies in a fixed array of atomic counters and reads percentiles back by walking it in
 * order. Bucket turns a time into an index and BucketMicros turns the index into that bucket's
 * lower edge, so the two must change together. Reads take no snapshot, so figures taken during
 * Adds are approximate.
 */
#include "bench/rooms/LatencyHistogram.h"

LatencyHistogram::LatencyHistogram() : buckets_(new std::atomic<std::uint64_t>[kBuckets]) { Reset(); }

// Negative times count as 0, and 60 s or more shares the last bucket. 12345 us gives 10000 + 23 =
// 10023, which reads back as 12300 us.
int LatencyHistogram::Bucket(std::int64_t us) {
  if (us < 0) us = 0;
  if (us < 10000) return static_cast<int>(us);
  if (us < 1000000) return 10000 + static_cast<int>((us - 10000) / 100);
  if (us < 60000000) return 19900 + static_cast<int>((us - 1000000) / 10000);
  return kBuckets - 1;
}

double LatencyHistogram::BucketMicros(int b) {
  if (b < 10000) return b;
  if (b < 19900) return 10000.0 + (b - 10000) * 100.0;
  if (b < kBuckets - 1) return 1000000.0 + (b - 19900) * 10000.0;
  return 60000000.0;
}

void LatencyHistogram::Add(std::int64_t micros) { buckets_[Bucket(micros)].fetch_add(1, std::memory_order_relaxed); }

void LatencyHistogram::Reset() {
  for (int i = 0; i < kBuckets; ++i) buckets_[i].store(0, std::memory_order_relaxed);
}

std::uint64_t LatencyHistogram::Count() const {
  std::uint64_t n = 0;
  for (int i = 0; i < kBuckets; ++i) n += buckets_[i].load(std::memory_order_relaxed);
  return n;
}

double LatencyHistogram::PercentileMs(double p) const {
  std::uint64_t total = Count();
  if (total == 0) return 0;
  // Ranks start at 1: 100 samples at p 0.99 give 98 + 1 = 99.
  auto rank = static_cast<std::uint64_t>(p * static_cast<double>(total - 1)) + 1;
  std::uint64_t seen = 0;
  for (int i = 0; i < kBuckets; ++i) {
    seen += buckets_[i].load(std::memory_order_relaxed);
    if (seen >= rank) return BucketMicros(i) / 1000.0;
  }
  return BucketMicros(kBuckets - 1) / 1000.0;
}
