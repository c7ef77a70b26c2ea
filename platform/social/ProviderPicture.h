#pragma once
// The picture of an account at the local identity provider: a round badge in
// a colour drawn from the account's id with the name's initial, as PNG bytes.
// The same account always gets the same picture. Thread-safe.

#include <string>

namespace social {

class ProviderPicture {
 public:
  static std::string Png(const std::string& name, const std::string& subject, int size);
};

}  // namespace social
