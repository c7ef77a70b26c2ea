/*
 * Holds the one analytics service behind the game's events and passes sign-in settings and events
 * to it. The service is built on first need, so Initialize and Raise work in either order, and
 * installing another one swaps it for all later calls.
 */
#include "game/backend/AnalyticsServiceManager.h"

#include "game/util/Logg.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/engine/store/DataDirectory.h"

namespace truco {
namespace {

// A function-local static is made on the first call, so use during start-up does not depend on the
// order in which globals are built.
std::unique_ptr<analytics::AnalyticsService>& Current() {
  static std::unique_ptr<analytics::AnalyticsService> service;
  return service;
}

}  // namespace

// Doubles print with six decimals, so 0.5 becomes "0.500000".
std::string AnalyticsServiceManager::Text(const analytics::ParameterValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return std::to_string(*d);
  return std::get<std::string>(value);
}

// The previous service is destroyed here, so a reference obtained earlier from Service() must not
// be kept across this call.
void AnalyticsServiceManager::Install(std::unique_ptr<analytics::AnalyticsService> service) {
  Current() = std::move(service);
}

analytics::AnalyticsService& AnalyticsServiceManager::Service() {
  if (!Current()) {
    analytics::JsonLinesOptions options;
    options.path = engine::DataDirectory::Path() + "/" + analytics::JsonLinesAnalytics::kFileName;
    Current() = std::make_unique<analytics::JsonLinesAnalytics>(options);
  }
  return *Current();
}

bool AnalyticsServiceManager::Initialize(const std::string& userId, const std::string& signUpMethod) {
  analytics::AnalyticsService& service = Service();
  // An unavailable service is left untouched: no setting reaches it before the false return.
  if (!service.Available()) {
    Logg::LogError(Tag, "Could not resolve all dependencies: Unavailable");
    return false;
  }
  service.SetCollectionEnabled(true);
  service.SetUserProperty(kSignUpMethod, signUpMethod);
  service.SetUserId(userId);
  service.SetSessionTimeout(kSessionTimeoutSeconds);
  return true;
}

void AnalyticsServiceManager::Raise(const std::string& eventName, const Args& args) {
  // The try also covers building the default service, so a standard exception there is logged and
  // does not reach the game code that raised the event.
  try {
    analytics::Parameters parameters(args.begin(), args.end());
    std::string line = eventName;
    for (const auto& [name, value] : args) line += " " + name + "=" + Text(value);
    Logg::LogInfo(Tag, "LogEvent=" + line);
    Service().LogEvent(eventName, parameters);
  } catch (const std::exception& e) {
    Logg::LogError(Tag, std::string("Failed to LogEvent=") + e.what());
  }
}

}  // namespace truco
