/*
 * Counts and times answers in Record and prints the totals as Prometheus families in Write, both
 * holding the same mutex while they use the two maps.
 */
#include "platform/cloud/server/BackendMetrics.h"

namespace cloud {

void BackendMetrics::Record(const std::string& method, const std::string& route, int status, double answerSeconds,
                            double commitSeconds) {
  commit_.Observe(commitSeconds);
  std::lock_guard lock(mutex_);
  ++answers_[{route, method, status}];
  // operator[] leaves a null pointer for a route seen for the first time, so its histogram is made
  // here; Write relies on no entry being null.
  auto& histogram = latency_[route];
  if (!histogram) histogram = std::make_unique<net::LatencyHistogram>();
  // With 10 ms to answer and 5 ms of commit wait, the route's histogram gets 15 ms and commit_
  // only the 5.
  histogram->Observe(answerSeconds + commitSeconds);
}

void BackendMetrics::Write(net::PrometheusText& out) const {
  std::lock_guard lock(mutex_);
  out.Family("truco_backend_requests_total", "counter", "Backend answers by route, method and status");
  for (const auto& [key, count] : answers_) {
    const auto& [route, method, status] = key;
    out.Sample("truco_backend_requests_total", double(count),
               {{"route", route}, {"method", method}, {"status", std::to_string(status)}});
  }
  out.Family("truco_backend_request_seconds", "histogram", "Time from a request to its answer, by route");
  for (const auto& [route, histogram] : latency_) histogram->Write(out, "truco_backend_request_seconds", {{"route", route}});
  out.Family("truco_backend_commit_wait_seconds", "histogram", "Time answers waited for the database's commit");
  commit_.Write(out, "truco_backend_commit_wait_seconds");
}

}  // namespace cloud
