#pragma once
// The server side's reader of WebSocket frames: it turns the bytes a client
// sends into whole messages, control frames and protocol faults, with no
// socket in sight. Frames are unmasked in place in the bytes given to Feed,
// so a message in one read is handed over without a copy; only the bytes of
// an unfinished frame or of a fragmented message are kept between reads.
// Strict: clients must mask, no extensions, control frames short and whole,
// text is UTF-8, a message above the limit is a fault (close code 1009).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::uint16_t kWsCloseNormal = 1000;
inline constexpr std::uint16_t kWsCloseProtocol = 1002;
inline constexpr std::uint16_t kWsCloseNoStatus = 1005;  // received only: the close frame had no code
inline constexpr std::uint16_t kWsCloseBadData = 1007;
inline constexpr std::uint16_t kWsCloseTooBig = 1009;

struct WebSocketFrameEvent {
  enum class Kind { Text, Binary, Ping, Pong, Close, Fault };
  Kind kind = Kind::Fault;
  // The message or control payload (Close: the reason); valid until the next
  // call to Next or Feed.
  std::string_view payload;
  // Close: the peer's code (kWsCloseNoStatus when it sent none). Fault: the
  // code to close with; payload then says what was wrong.
  std::uint16_t code = 0;
};

class WebSocketFrameReader {
 public:
  explicit WebSocketFrameReader(std::size_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

  // Gives the bytes of one read; they must stay put until Next returns false.
  void Feed(char* data, std::size_t size);
  // The next event from what was fed. False when more bytes are needed; the
  // rest of an unfinished frame is kept then. After a Fault it stays false.
  bool Next(WebSocketFrameEvent& event);

  // Drops what is kept (an idle connection then holds nothing).
  void Clear();
  bool Failed() const { return failed_; }

 private:
  bool Fault(WebSocketFrameEvent& event, std::uint16_t code, std::string_view what);
  void KeepRest();

  std::size_t maxMessageBytes_;
  char* data_ = nullptr;  // what Feed gave, or partial_ when bytes were kept
  std::size_t size_ = 0;
  std::size_t used_ = 0;
  bool inPartial_ = false;
  std::string partial_;  // bytes of a frame not yet whole
  std::string message_;  // a fragmented message being assembled
  std::uint8_t messageOpcode_ = 0;  // 0: no fragmented message in progress
  bool failed_ = false;
};

}  // namespace net
