#pragma once
// The names accounts have at the identity provider: 3 to 25 letters, digits
// and single inner spaces. The provider checks them; the question's dialog
// says so before asking it.

#include <string>

namespace social {

class AccountName {
 public:
  // Empty when the name is fit for an account, else why not.
  static std::string Check(const std::string& name);
};

}  // namespace social
