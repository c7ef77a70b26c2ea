#pragma once
// What the game asks of an analytics service: set up for a user, user
// properties, the session timeout, and events with named parameters of three
// kinds. A hosted service's client would stand behind the same contract; the
// game's own is JsonLinesAnalytics. Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace analytics {

using ParameterValue = std::variant<std::int64_t, double, std::string>;
using Parameters = std::vector<std::pair<std::string, ParameterValue>>;

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // False when the service cannot take events (its storage cannot be written).
  virtual bool Available() = 0;
  virtual void SetCollectionEnabled(bool enabled) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void SetSessionTimeout(std::int64_t seconds) = 0;
  virtual void LogEvent(const std::string& name, const Parameters& parameters) = 0;
};

}  // namespace analytics
