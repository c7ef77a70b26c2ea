#pragma once
// Secrets read from files, so they never sit in a command line (seen by
// every user in ps) or in the environment: a --NAME-file flag, or the
// systemd credential NAME in $CREDENTIALS_DIRECTORY (LoadCredential=).

#include <string>

namespace truco {

class SecretFile {
 public:
  // Fills *secret from `file`, else from the credential `name` when one is
  // there and *secret is still empty. False, with *error naming the flag,
  // when the file cannot be read, is empty, or the secret is given twice.
  static bool Read(const std::string& name, const std::string& file, std::string* secret, std::string* error);
};

}  // namespace truco
