/*
 * Parses client WebSocket frames out of whatever slices the socket reads deliver. Feed points a
 * cursor at the caller's bytes or, when an earlier read ended inside a frame, at the kept bytes
 * with the new ones appended; Next moves that cursor one frame at a time. The caller must loop
 * until Next returns false, because that last call saves the unread tail. Control frames may
 * arrive between fragments without disturbing the message being assembled.
 */
#include "platform/net/WebSocketFrameReader.h"

#include <cstring>

#include "platform/engine/core/Utf8.h"

namespace net {

namespace {

constexpr std::uint8_t kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA;

// The key is repeated twice to fill eight bytes, so the wide XOR works in either byte order, and
// memcpy avoids unaligned access. The tail stays in step because i is then a multiple of 8: with
// size 11, bytes 8 to 10 use key[0] to key[2].
void Unmask(char* data, std::size_t size, const char key[4]) {
  std::uint8_t pattern[8];
  for (int k = 0; k < 8; ++k) pattern[k] = static_cast<std::uint8_t>(key[k % 4]);
  std::uint64_t wide;
  std::memcpy(&wide, pattern, 8);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, data + i, 8);
    chunk ^= wide;
    std::memcpy(data + i, &chunk, 8);
  }
  for (; i < size; ++i) data[i] = static_cast<char>(data[i] ^ key[i % 4]);
}

// Codes a peer may send: the defined ones and the ranges for libraries and
// applications; 1005, 1006 and 1015 only ever describe a close, never travel.
bool IsSendableCloseCode(std::uint16_t code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

}  // namespace

void WebSocketFrameReader::Feed(char* data, std::size_t size) {
  if (!partial_.empty()) {
    partial_.append(data, size);
    // Taken after the append, which may have moved the string's storage.
    data_ = partial_.data();
    size_ = partial_.size();
    inPartial_ = true;
  } else {
    data_ = data;
    size_ = size;
    inPartial_ = false;
  }
  used_ = 0;
}

void WebSocketFrameReader::Clear() {
  // Swapping with an empty string releases the capacity, which clear() would keep. failed_ is left
  // set, so a failed reader stays failed.
  std::string().swap(partial_);
  std::string().swap(message_);
  messageOpcode_ = 0;
  data_ = nullptr;
  size_ = used_ = 0;
  inPartial_ = false;
}

void WebSocketFrameReader::KeepRest() {
  if (inPartial_) {
    if (used_ == partial_.size()) {
      std::string().swap(partial_);
    } else {
      partial_.erase(0, used_);
    }
  } else if (used_ < size_) {
    partial_.assign(data_ + used_, size_ - used_);
  }
  data_ = nullptr;
  size_ = used_ = 0;
  inPartial_ = false;
}

// The event only views what, so callers pass string literals.
bool WebSocketFrameReader::Fault(WebSocketFrameEvent& event, std::uint16_t code, std::string_view what) {
  failed_ = true;
  Clear();
  event = {WebSocketFrameEvent::Kind::Fault, what, code};
  return true;
}

bool WebSocketFrameReader::Next(WebSocketFrameEvent& event) {
  if (failed_) return false;
  // A fragmented message handed over by the last call is done with now.
  if (messageOpcode_ == 0 && !message_.empty()) std::string().swap(message_);
  for (;;) {
    char* frame = data_ + used_;
    std::size_t available = size_ - used_;
    // Each break for missing bytes leaves used_ at the frame's start, so its header is parsed
    // again once more bytes arrive.
    if (available < 2) break;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame);
    bool fin = bytes[0] & 0x80;
    std::uint8_t opcode = bytes[0] & 0x0F;
    bool control = opcode & 0x8;
    std::uint64_t length = bytes[1] & 0x7F;
    if (bytes[0] & 0x70) return Fault(event, kWsCloseProtocol, "reserved bits set");
    if (!(bytes[1] & 0x80)) return Fault(event, kWsCloseProtocol, "unmasked client frame");
    if (control ? opcode > kPong : opcode > kBinary) return Fault(event, kWsCloseProtocol, "unknown opcode");
    if (control && (!fin || length > 125)) return Fault(event, kWsCloseProtocol, "bad control frame");
    std::size_t header = 2;
    if (length == 126) {
      if (available < 4) break;
      length = (std::uint64_t{bytes[2]} << 8) | bytes[3];
      if (length < 126) return Fault(event, kWsCloseProtocol, "length not minimal");
      header = 4;
    } else if (length == 127) {
      if (available < 10) break;
      length = 0;
      for (int i = 2; i < 10; ++i) length = (length << 8) | bytes[i];
      if (length < 65536 || (length >> 63)) return Fault(event, kWsCloseProtocol, "bad length");
      header = 10;
    }
    if (!control) {
      bool continuation = opcode == kContinuation;
      // A continuation needs a message in progress, and a new text or binary frame must not start
      // inside one.
      if (continuation != (messageOpcode_ != 0)) return Fault(event, kWsCloseProtocol, "bad fragment order");
      std::uint64_t total = (continuation ? message_.size() : 0) + length;
      // Checked from the header alone, before the payload is buffered. With a limit of 1000 and
      // 600 bytes held, a 500-byte continuation faults at 1100.
      if (length > maxMessageBytes_ || total > maxMessageBytes_) return Fault(event, kWsCloseTooBig, "message too big");
    }
    if (available < header + 4 || available - header - 4 < length) break;
    char* payload = frame + header + 4;
    std::size_t size = static_cast<std::size_t>(length);
    // Only a whole frame gets here: unmasking in place twice would bring the masked bytes back.
    Unmask(payload, size, frame + header);
    used_ += header + 4 + size;
    std::string_view body(payload, size);

    if (opcode == kPing || opcode == kPong) {
      event = {opcode == kPing ? WebSocketFrameEvent::Kind::Ping : WebSocketFrameEvent::Kind::Pong, body, 0};
      return true;
    }
    if (opcode == kClose) {
      if (size == 1) return Fault(event, kWsCloseProtocol, "bad close frame");
      std::uint16_t code = kWsCloseNoStatus;
      if (size >= 2) {
        // The code is big-endian: 0x03 0xE8 gives 1000.
        code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(payload[0]) << 8) | static_cast<std::uint8_t>(payload[1]));
        if (!IsSendableCloseCode(code)) return Fault(event, kWsCloseProtocol, "bad close code");
        body.remove_prefix(2);
        if (!engine::Utf8::IsValid(body)) return Fault(event, kWsCloseBadData, "close reason is not UTF-8");
      }
      event = {WebSocketFrameEvent::Kind::Close, body, code};
      return true;
    }
    std::uint8_t messageOpcode = opcode;
    if (opcode == kContinuation || !fin) {
      if (opcode != kContinuation) {
        messageOpcode_ = opcode;
        message_.assign(body);
      } else {
        message_.append(body);
      }
      if (!fin) continue;
      messageOpcode = messageOpcode_;
      // Marks the message as finished while message_ still backs the payload; the following Next
      // frees it.
      messageOpcode_ = 0;
      body = message_;
    }
    bool text = messageOpcode == kText;
    // Checked on the joined message, since a character may be split between fragments.
    if (text && !engine::Utf8::IsValid(body)) return Fault(event, kWsCloseBadData, "text is not UTF-8");
    event = {text ? WebSocketFrameEvent::Kind::Text : WebSocketFrameEvent::Kind::Binary, body, 0};
    return true;
  }
  KeepRest();
  return false;
}

}  // namespace net
