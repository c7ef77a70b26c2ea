#pragma once
// The game's side of the analytics service: set up once per sign-in with the
// account's id and the real sign-up method, a 30-minute session timeout, and
// events converted to the service's three kinds of parameter. The service is
// the JSON-lines file in the data directory unless another was installed.
// Events are sent whether or not the set-up has run. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "platform/analytics/AnalyticsService.h"

namespace truco {

class AnalyticsServiceManager {
 public:
  static constexpr const char* Tag = "AnalyticsServiceManager";
  static constexpr std::int64_t kSessionTimeoutSeconds = 30 * 60;
  static constexpr const char* kSignUpMethod = "sign_up_method";

  using Args = std::map<std::string, analytics::ParameterValue>;

  // Replaces the service (null: back to the data directory's file).
  static void Install(std::unique_ptr<analytics::AnalyticsService> service);
  static analytics::AnalyticsService& Service();

  // False, with the reason logged, when the service cannot be reached.
  static bool Initialize(const std::string& userId, const std::string& signUpMethod);
  static void Raise(const std::string& eventName, const Args& args);
  // A parameter's value as text (the backend's copy, the log).
  static std::string Text(const analytics::ParameterValue& value);
};

}  // namespace truco
