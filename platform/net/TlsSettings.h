#pragma once
// The TLS settings of this process's clients (https://, wss://): servers'
// certificates are verified against the system's trust store, and also
// against a private CA when one is named (the client's --ca-file).

#include <string>

namespace net {

class TlsSettings {
 public:
  // PEM file of a CA to trust besides the system's; empty: the system's only.
  static void SetCaFile(std::string path);
  static std::string CaFile();
};

}  // namespace net
