#pragma once
// The title data the backend delivers at sign-in: named JSON texts that
// configure the game remotely. The backend session hands them over here;
// ConfigData reads them. Main thread only.

#include <map>
#include <optional>
#include <string>

namespace truco {

class TitleData {
 public:
  static void Deliver(std::map<std::string, std::string> entries);
  // Back to "not delivered" (sign-out, tests).
  static void Clear();
  static bool IsDelivered();
  // The entry named `name`; "" when delivered without it, nothing when no
  // title data has been delivered.
  static std::optional<std::string> Entry(const std::string& name);
};

}  // namespace truco
