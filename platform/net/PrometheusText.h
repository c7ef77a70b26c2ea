#pragma once
// Writes metrics in the Prometheus text format (version 0.0.4): a family's
// HELP and TYPE lines, then its samples with their labels.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class PrometheusText {
 public:
  using Labels = std::vector<std::pair<std::string, std::string>>;
  static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

  // type: "counter", "gauge" or "histogram".
  void Family(std::string_view name, std::string_view type, std::string_view help);
  // name may carry a family's suffix (_bucket, _sum, _count).
  void Sample(std::string_view name, double value, const Labels& labels = {});
  // A family of one unlabelled sample.
  void Counter(std::string_view name, std::string_view help, double value);
  void Gauge(std::string_view name, std::string_view help, double value);

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace net
