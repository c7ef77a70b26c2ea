/*
 * Builds raw WebSocket frames byte by byte, feeds them to the frame reader and compares the events
 * that come out. Read() drains the reader after each piece of input and turns events into short
 * strings such as "close:4000:bye", so a whole stream is checked as one ordered list. The tests
 * cover a table of single rules, very large lengths, cuts at different places and randomly damaged
 * streams. The limit given to the reader caps a whole message, not just one frame.
 */
#include "platform/net/WebSocketFrameReader.h"
#include "platform/engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace net {
namespace {

// Codes with the 0x8 bit are control frames, which may come between the fragments of a message but
// may not be fragmented themselves.
constexpr std::uint8_t kCont = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9;

// One client frame: masked with a fixed key unless told otherwise.
std::string Frame(std::uint8_t opcode, const std::string& payload, bool fin = true, bool masked = true) {
  std::string out;
  out += static_cast<char>((fin ? 0x80 : 0) | opcode);
  // The mask bit shares a byte with the short length, so a masked 5-byte payload gives 0x85.
  std::uint8_t mask = masked ? 0x80 : 0;
  // The shortest length form that fits must be used. 5 goes into the byte itself, 300 becomes 126
  // then 0x01 0x2C, and 70000 becomes 127 then eight bytes, high byte first.
  if (payload.size() < 126) {
    out += static_cast<char>(mask | payload.size());
  } else if (payload.size() < 65536) {
    out += static_cast<char>(mask | 126);
    out += static_cast<char>(payload.size() >> 8);
    out += static_cast<char>(payload.size() & 0xFF);
  } else {
    out += static_cast<char>(mask | 127);
    for (int i = 7; i >= 0; --i) out += static_cast<char>((std::uint64_t{payload.size()} >> (8 * i)) & 0xFF);
  }
  const char key[4] = {'\x12', '\x34', '\x56', '\x78'};
  if (masked) out.append(key, 4);
  // The key index restarts at 0 for each frame, fragments included. The first byte of "hi" goes
  // out as 0x68 ^ 0x12 = 0x7A.
  for (std::size_t i = 0; i < payload.size(); ++i) out += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
  return out;
}

std::string CloseFrame(std::uint16_t code, const std::string& reason) {
  // The code goes high byte first, so 4000 is sent as 0x0F 0xA0. A close without a code has to be
  // built with Frame() and an empty payload.
  std::string payload{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return Frame(kClose, payload + reason);
}

std::string Describe(const WebSocketFrameEvent& e) {
  using Kind = WebSocketFrameEvent::Kind;
  // Copied, because the event's payload may point into a buffer that Read() overwrites after the
  // events are drained.
  std::string payload(e.payload);
  switch (e.kind) {
    case Kind::Text: return "text:" + payload;
    case Kind::Binary: return "binary:" + payload;
    case Kind::Ping: return "ping:" + payload;
    case Kind::Pong: return "pong:" + payload;
    case Kind::Close: return "close:" + std::to_string(e.code) + ":" + payload;
    case Kind::Fault: return "fault:" + std::to_string(e.code);
  }
  return "?";
}

// Feeds the stream in pieces of `piece` bytes (0: all at once), the way
// reads would, and lists what came out.
std::vector<std::string> Read(const std::string& stream, std::size_t limit, std::size_t piece = 0) {
  WebSocketFrameReader reader(limit);
  std::vector<std::string> events;
  std::string bytes = stream;  // the reader unmasks in place
  // A step of 0 would never move the loop forward. For an empty stream the step stays 0, but then
  // the loop does not run.
  if (piece == 0) piece = bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    // Each read lands in a fresh buffer, as in a shared per-thread one.
    std::string chunk = bytes.substr(at, piece);
    reader.Feed(chunk.data(), chunk.size());
    WebSocketFrameEvent event;
    while (reader.Next(event)) events.push_back(Describe(event));
    chunk.assign(chunk.size(), '\xEE');  // anything the reader kept a pointer into is gone
  }
  return events;
}

using Events = std::vector<std::string>;

TEST(WebSocketFrameReaderTest, FramesGiveMessagesControlFramesAndFaults) {
  // In order: '/' stretched to two bytes, the surrogate U+D800, and a text that stops after the
  // first byte of a two-byte character.
  const std::string overlong = "\xC0\xAF", surrogate = "\xED\xA0\x80", cut = "caf\xC3";
  struct Case {
    const char* what;
    std::string stream;
    // The complete list in order, so an extra event after a fault fails the case as well.
    Events expected;
  } cases[] = {
      {"text and binary", Frame(kText, "olá") + Frame(kBinary, "\x01\x02"), {"text:olá", "binary:\x01\x02"}},
      {"empty text", Frame(kText, ""), {"text:"}},
      {"fragmented text", Frame(kText, "TRES-", false) + Frame(kCont, "CO", false) + Frame(kCont, "PAS"),
       {"text:TRES-COPAS"}},
      {"control frames between fragments", Frame(kBinary, "ab", false) + Frame(kPing, "p") + Frame(kCont, "cd", false) +
           Frame(0xA, "q") + Frame(kCont, "ef"),
       {"ping:p", "pong:q", "binary:abcdef"}},
      {"UTF-8 split across fragments", Frame(kText, "caf\xC3", false) + Frame(kCont, "\xA9"), {"text:café"}},
      {"16-bit length", Frame(kText, std::string(300, 'x')), {"text:" + std::string(300, 'x')}},
      {"close with code and reason", CloseFrame(4000, "bye"), {"close:4000:bye"}},
      {"close without code", Frame(kClose, ""), {"close:1005:"}},
      {"unmasked client frame", Frame(kText, "hi", true, false), {"fault:1002"}},
      {"nothing after a fault", Frame(kText, "hi", true, false) + Frame(kText, "again"), {"fault:1002"}},
      {"reserved bit", std::string(1, '\xC1') + Frame(kText, "x").substr(1), {"fault:1002"}},
      {"reserved opcode", Frame(0x3, "x"), {"fault:1002"}},
      {"continuation with nothing to continue", Frame(kCont, "x"), {"fault:1002"}},
      {"new message inside a fragmented one", Frame(kText, "a", false) + Frame(kText, "b"), {"fault:1002"}},
      {"fragmented ping", Frame(kPing, "p", false), {"fault:1002"}},
      {"ping above 125 bytes", Frame(kPing, std::string(126, 'p')), {"fault:1002"}},
      {"length not in its shortest form", std::string("\x81\xFE\x00\x05", 4) + "\x01\x02\x03\x04" + "hello",
       {"fault:1002"}},
      {"one-byte close", Frame(kClose, "x"), {"fault:1002"}},
      {"close code that never travels", CloseFrame(1005, ""), {"fault:1002"}},
      {"close code below 1000", CloseFrame(999, ""), {"fault:1002"}},
      {"close reason not UTF-8", CloseFrame(1000, "\xFF"), {"fault:1007"}},
      {"text not UTF-8", Frame(kText, "ok") + Frame(kText, "\xFF"), {"text:ok", "fault:1007"}},
      {"overlong UTF-8", Frame(kText, overlong), {"fault:1007"}},
      {"surrogate in UTF-8", Frame(kText, surrogate), {"fault:1007"}},
      {"text ending inside a character", Frame(kText, cut), {"fault:1007"}},
      {"fragmented text not UTF-8 at the end", Frame(kText, "caf\xC3", false) + Frame(kCont, "!"), {"fault:1007"}},
      {"message above the limit", Frame(kBinary, std::string(513, 'x')), {"fault:1009"}},
      {"message at the limit", Frame(kBinary, std::string(512, 'x')), {"binary:" + std::string(512, 'x')}},
      {"fragments adding up above the limit", Frame(kBinary, std::string(400, 'x'), false) + Frame(kCont, std::string(113, 'y')),
       {"fault:1009"}},
  };
  // The limit of 512 sets the sizes in the table: 512 bytes pass, 513 fault, and so do fragments
  // of 400 and 113 because their sum is 513.
  for (const auto& c : cases) EXPECT_EQ(Read(c.stream, 512), c.expected) << c.what;
}

TEST(WebSocketFrameReaderTest, ALengthAbove16BitsAndAHugeOneRefusedBeforeItsPayloadArrives) {
  // Above 65535, so Frame() uses the eight-byte length.
  std::string big(70000, 'z');
  EXPECT_EQ(Read(Frame(kBinary, big), 1 << 20), Events{"binary:" + big});
  // Only the header of a frame claiming 2^40 bytes: refused at once, not buffered.
  std::string header("\x82\xFF\x00\x00\x01\x00\x00\x00\x00\x00\x01\x02\x03\x04", 14);
  // The 14 bytes are two header bytes, eight length bytes and the four-byte key. The fault has to
  // come from the length alone, as no payload follows.
  EXPECT_EQ(Read(header, 1 << 20), Events{"fault:1009"});
}

TEST(WebSocketFrameReaderTest, FramesSplitAcrossReadsAtAnyPointReadTheSame) {
  std::string stream = Frame(kText, "um", false) + Frame(kPing, "p") + Frame(kCont, std::string(200, 'd')) +
                       Frame(kBinary, "tres") + CloseFrame(1000, "fim");
  Events whole = Read(stream, 1024);
  // Pins the uncut result first; otherwise the cut reads could match it and all be wrong. The ping
  // comes before the text because the text is complete only with its last fragment.
  ASSERT_EQ(whole, (Events{"ping:p", "text:um" + std::string(200, 'd'), "binary:tres", "close:1000:fim"}));
  // Pieces of one byte split headers, lengths and keys. With pieces of 100 the 200-byte fragment
  // still spans three reads.
  for (std::size_t piece : {1, 2, 3, 7, 100}) EXPECT_EQ(Read(stream, 1024, piece), whole) << "pieces of " << piece;
}

// Damaged streams, cut anywhere: the reader never reads outside what it was
// given (the sanitizer build checks), hands over only valid text, and stays
// silent after a fault.
TEST(WebSocketFrameReaderTest, DamagedStreamsNeverBreakTheReader) {
  // The fixed seed makes the sequence repeat, so the round number in a failure message leads back
  // to the same stream.
  std::mt19937 rng(7);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Joined at random, these can break the rules without any damage, for example a continuation
  // with nothing before it. The 300-byte frame is above this test's limit of 256.
  const std::string parts[] = {Frame(kText, "TRES-COPAS", false), Frame(kCont, "REI"), Frame(kPing, "p"),
                               Frame(kBinary, std::string(300, 'b')), CloseFrame(1000, "fim"), Frame(kText, "\xC3\xA9")};
  for (int round = 0; round < 3000; ++round) {
    std::string stream;
    for (std::size_t i = 0, n = 1 + below(6); i < n; ++i) stream += parts[below(std::size(parts))];
    // Overwrites up to three bytes, so some streams stay as they were built. The stream has at
    // least one part, so below() never gets 0 here.
    for (std::size_t i = 0, n = below(4); i < n; ++i) stream[below(stream.size())] = static_cast<char>(rng());
    WebSocketFrameReader reader(256);
    bool faulted = false;
    for (std::size_t at = 0; at < stream.size();) {
      std::size_t piece = 1 + below(64);
      std::string chunk = stream.substr(at, piece);
      // Moves by what substr() returned, which is less than piece at the end of the stream.
      at += chunk.size();
      reader.Feed(chunk.data(), chunk.size());
      WebSocketFrameEvent event;
      while (reader.Next(event)) {
        // faulted is kept across reads, so later input must not bring out another event, not even
        // a second fault.
        ASSERT_FALSE(faulted) << "round " << round;
        if (event.kind == WebSocketFrameEvent::Kind::Fault) faulted = true;
        if (event.kind == WebSocketFrameEvent::Kind::Text) {
          ASSERT_TRUE(engine::Utf8::IsValid(event.payload)) << "round " << round;
        }
        ASSERT_LE(event.payload.size(), 256u) << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace net
