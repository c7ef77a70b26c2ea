#pragma once
// Adds to and subtracts from the account's virtual-currency balance. The
// device keeps its own copy and changes it first; these calls mirror the
// change without waiting, their failures are only logged, and the backend
// balance replaces the device's at the next sign-in. A change that gets no
// answer is sent again a couple of times under the same change id, so it is
// applied once however many of the attempts reached the backend. Main thread only.

#include <functional>
#include <string>

namespace truco {

class BackendCurrency {
 public:
  static constexpr const char* Tag = "BackendCurrency";
  static constexpr const char* kCoins = "GO";

  // Nothing is sent for 0 or while signed out. A negative amount is sent as
  // the matching subtraction, so a caller's sign slip cannot be lost.
  static void AddCurrency(int amount, const std::string& currency, std::function<void()> onsucceed = nullptr);
  static void SubtractCurrency(int amount, const std::string& currency, std::function<void()> onsucceed = nullptr);
  static void AddCurrencyCredits(int amount) { AddCurrency(amount, kCoins); }
  static void SubtractCurrencyCredits(int amount) { SubtractCurrency(amount, kCoins); }
};

}  // namespace truco
