#pragma once
// The question a social service puts to the person when it signs them in:
// which account (or a new one) at the identity provider. The program that
// hosts the services answers it: a dialog in a window, a fixed name in a
// headless run (--idp-user). With no one installed to answer, a sign-in
// that needs the question fails with kNoOneToAsk. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace social {

struct AccountQuestion {
  std::string provider;  // "facebook" or "google"
  std::string issuer;    // the provider's name, to show
  std::vector<std::string> accounts;  // the names it knows, oldest first
};

struct AccountChoice {
  std::string name;
  bool create = false;  // make the account when it does not exist yet
};

class AccountPrompt {
 public:
  static constexpr const char* kNoOneToAsk = "No one can answer the identity provider here";
  static constexpr const char* kCancelled = "Sign-in cancelled";
  // Answered once: a choice, or nothing when the person cancelled.
  using Answer = std::function<void(std::optional<AccountChoice>)>;
  using Asker = std::function<void(const AccountQuestion&, Answer)>;

  static void Install(Asker asker) { asker_ = std::move(asker); }
  static bool Installed() { return static_cast<bool>(asker_); }
  // An asker that always picks `name`, creating it on first use.
  static Asker Fixed(const std::string& name);
  static void Ask(const AccountQuestion& question, Answer answer);

 private:
  inline static Asker asker_;
};

}  // namespace social
