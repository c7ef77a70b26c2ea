#pragma once
// The backend's request metrics for /metrics: answers per route, method and
// status, the time to answer per route, and the time replies waited for the
// database's commit. Thread-safe.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/net/LatencyHistogram.h"
#include "platform/net/PrometheusText.h"

namespace cloud {

class BackendMetrics {
 public:
  // route: a known route's path, or "other" (so clients cannot grow the table).
  void Record(const std::string& method, const std::string& route, int status, double answerSeconds,
              double commitSeconds);
  void Write(net::PrometheusText& out) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, std::string, int>, std::uint64_t> answers_;
  std::map<std::string, std::unique_ptr<net::LatencyHistogram>> latency_;
  net::LatencyHistogram commit_;
};

}  // namespace cloud
