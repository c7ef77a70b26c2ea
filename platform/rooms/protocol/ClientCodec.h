#pragma once
// Turns client messages into JSON frames and back. Decoding never trusts its
// input: anything malformed, of the wrong type or out of range is refused with
// an error code, and the request id is recovered when it can be.

#include <string>
#include <string_view>

#include "platform/rooms/protocol/ClientMessage.h"

namespace rooms {

struct DecodeResult {
  bool ok = false;
  ClientMessage message;
  std::string errorCode;  // "bad_message", "unknown_type"
  std::string errorText;
  std::string opName;     // the "t" field, when it could be read
  std::int64_t rid = 0;
};

class ClientCodec {
 public:
  static std::string Encode(const ClientMessage& message);
  static DecodeResult Decode(std::string_view frame);
  static const char* OpName(ClientOp op);
};

}  // namespace rooms
