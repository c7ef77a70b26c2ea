/*
 * Converts between ISO 8601 text and UTC instants in milliseconds. Parsing moves one cursor from
 * left to right and each step consumes what it accepts, so the order of the checks is the grammar:
 * a required date, then an optional time, then an optional zone. Any text left over rejects the
 * whole input. Writing splits the instant into a day and a time of day and prints both.
 */
#include "game/util/DateTimeExtensions.h"

#include <cctype>
#include <cstdio>

#include "game/util/TextParse.h"

namespace truco {
namespace {

using namespace std::chrono;

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` digits.
  bool Digits(int count, int& out) {
    // The result is stored only on success, but digits already consumed are not given back, so a
    // failed call has to end the parse.
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
      value = value * 10 + (text_[pos_++] - '0');
    }
    out = value;
    return true;
  }
  // One or more digits read as a fraction of a second, in milliseconds
  // (digits past the third are dropped, never rounded up into the next second).
  bool Fraction(int& millis) {
    int digits = 0;
    millis = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      if (digits < 3) millis = millis * 10 + (text_[pos_] - '0');
      ++digits;
      ++pos_;
    }
    // Scales short fractions up: ".25" leaves 25 after two digits and becomes 250, while ".2509"
    // stops adding at 250.
    for (int i = digits; i < 3; ++i) millis *= 10;
    return digits > 0;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<DateTime> DateTimeExtensions::ToDateTime(std::string_view targetString) {
  const auto text = TextParse::Trim(targetString);
  if (text.empty()) return std::nullopt;
  Cursor in(text);

  int y = 0, mo = 0, d = 0;
  if (!in.Digits(4, y) || !in.Take('-') || !in.Digits(2, mo) || !in.Take('-') || !in.Digits(2, d))
    return std::nullopt;
  const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  // Rejects days the month does not have, such as 2026-02-30.
  if (!date.ok()) return std::nullopt;

  int h = 0, mi = 0, s = 0, ms = 0;
  if (in.Take('T') || in.Take(' ')) {
    if (!in.Digits(2, h) || !in.Take(':') || !in.Digits(2, mi)) return std::nullopt;
    if (in.Take(':')) {
      if (!in.Digits(2, s)) return std::nullopt;
      if ((in.Take('.') || in.Take(',')) && !in.Fraction(ms)) return std::nullopt;
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  }

  minutes offset{0};
  if (in.Take('Z') || in.Take('z')) {
  } else if (in.Peek() == '+' || in.Peek() == '-') {
    const bool negative = in.Peek() == '-';
    in.Take(in.Peek());
    int oh = 0, om = 0;
    if (!in.Digits(2, oh)) return std::nullopt;
    // After the offset hours, a colon requires minutes, the end of the text means whole hours, and
    // anything else must be two minute digits.
    if (in.Take(':')) {
      if (!in.Digits(2, om)) return std::nullopt;
    } else if (!in.AtEnd() && !in.Digits(2, om)) {
      return std::nullopt;
    }
    if (oh > 23 || om > 59) return std::nullopt;
    offset = minutes(oh * 60 + om) * (negative ? -1 : 1);
  }
  if (!in.AtEnd()) return std::nullopt;

  // The offset says how far local time is ahead of UTC, so it is subtracted: 18:05 at +03:00 is
  // 180 minutes ahead and gives 15:05 UTC.
  return DateTime(sys_days(date)) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms) - offset;
}

std::string DateTimeExtensions::ToStringParsed(DateTime dateTime) {
  // Rounds down rather than towards zero, so instants before 1970 still have a time of day that is
  // not negative.
  const auto dayPoint = floor<days>(dateTime);
  const year_month_day date{dayPoint};
  const hh_mm_ss time{dateTime - dayPoint};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()), int(time.subseconds().count()));
  return text;
}

DateTime DateTimeExtensions::Zero() { return DateTime(sys_days(year{1} / January / 1)); }

}  // namespace truco
