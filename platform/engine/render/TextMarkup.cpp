/*
 * Markup is read in one pass from left to right: plain characters gather in a buffer, and a known
 * tag closes the buffer into a span before it changes the colour or bold state. Colours are kept
 * on a stack and bold as a depth count, so a closing tag restores what was in force around it.
 * Tags left open last to the end of the text.
 */
#include "platform/engine/render/TextMarkup.h"

#include <cctype>

namespace engine {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
  // The size check keeps a lone quote from being taken as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value[0] == '#') {
    value.remove_prefix(1);
    if (value.size() != 6 && value.size() != 8) return std::nullopt;
    // Alpha stays 255 with six digits: "#ff8000" gives 255, 128, 0, 255.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < value.size(); i += 2) {
      int hi = Hex(value[i]), lo = Hex(value[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      bytes[i / 2] = hi * 16 + lo;
    }
    return Color::Rgb8(bytes[0], bytes[1], bytes[2], bytes[3]);
  }
  std::string name;
  for (char c : value) name += char(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, Color> kNames[] = {
      {"red", Color::Red()},          {"green", Color::Rgb8(0, 128, 0)},
      {"lime", Color::Green()},       {"blue", Color::Blue()},
      {"yellow", Color::Rgb8(255, 255, 0)}, {"white", Color::White()},
      {"black", Color::Black()},      {"orange", Color::Rgb8(255, 165, 0)},
      {"grey", Color::Rgb8(128, 128, 128)}, {"gray", Color::Rgb8(128, 128, 128)},
      {"cyan", Color::Rgb8(0, 255, 255)},   {"magenta", Color::Rgb8(255, 0, 255)},
      {"purple", Color::Rgb8(128, 0, 128)}, {"brown", Color::Rgb8(165, 42, 42)},
  };
  for (auto& [n, c] : kNames)
    if (name == n) return c;
  return std::nullopt;
}

std::vector<TextSpan> ParseMarkup(std::string_view text, bool bold) {
  std::vector<TextSpan> spans;
  // The bottom entry stands for the Text's own colour and is never popped, so colors.back() stays
  // valid.
  std::vector<std::optional<Color>> colors{std::nullopt};
  // A caller's bold counts as one level that no closing tag can undo; a surplus closing tag shows
  // as text.
  int boldDepth = bold ? 1 : 0;
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    spans.push_back({current, colors.back(), boldDepth > 0});
    current.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag.starts_with("color=")) {
          auto c = ParseColor(tag.substr(6));
          if (c) {
            flush();
            colors.push_back(c);
          } else {
            known = false;
          }
        } else if (tag == "/color" && colors.size() > 1) {
          flush();
          colors.pop_back();
        } else if (tag == "b") {
          flush();
          ++boldDepth;
        } else if (tag == "/b" && boldDepth > (bold ? 1 : 0)) {
          flush();
          --boldDepth;
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // A rejected tag gives up only its first character here, and scanning goes on right after it,
    // so a real tag that starts before the same closing bracket is still found.
    current += text[i++];
  }
  flush();
  return spans;
}

}  // namespace engine
