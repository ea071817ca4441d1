// The number reader's rules written out a second way, as the oracle of the targets that read
// numbers: the text is taken as a stream of the characters that are not blanks, the decimal
// form is matched on it, and the value is the one strtod gives for the first 18 significant
// digits with the rest counted as zeros.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ModelNumber {
  int error = 0;  // 6 or 13, else 0
  double value = 0;
  std::size_t end = 0;  // the first character not taken
};

inline ModelNumber ModelReadNumber(std::string_view text) {
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) ++start;

  if (start < text.size() && text[start] == '&') {  // &H, &O or & and digits, nothing between
    std::size_t pos = start + 1;
    unsigned base = 8;
    if (pos < text.size() && upper(text[pos]) == 'H') {
      base = 16;
      ++pos;
    } else if (pos < text.size() && upper(text[pos]) == 'O') {
      ++pos;
    }
    std::uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
      const char c = upper(text[pos]);
      unsigned digit = 99;
      if (isDigit(c)) digit = static_cast<unsigned>(c - '0');
      if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
      if (digit >= base) break;
      magnitude = magnitude * base + digit;
      if (magnitude > 0xFFFFFFFFull) return {6, 0, 0};
    }
    double value = 0;
    if (magnitude <= 0xFFFF) {
      value = magnitude >= 0x8000 ? static_cast<double>(magnitude) - 65536.0 : static_cast<double>(magnitude);
    } else {
      value = magnitude >= 0x80000000ull ? static_cast<double>(magnitude) - 4294967296.0 : static_cast<double>(magnitude);
    }
    if (pos < text.size()) {
      const char mark = text[pos];
      if (mark == '%' && (value < -32768 || value > 32767)) return {13, 0, 0};
      if (mark == '%' || mark == '&' || mark == '!' || mark == '#') ++pos;
    }
    return {0, value, pos};
  }

  // The characters that are not blanks, with their places in the text.
  std::vector<std::size_t> places;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') places.push_back(i);
  }
  std::size_t next = 0;  // index into places
  auto peek = [&]() -> char { return next < places.size() ? text[places[next]] : '\0'; };
  auto endHere = [&] { return next < places.size() ? places[next] : text.size(); };

  bool taken = false, negative = false, point = false, exponentMark = false;
  std::string digits;          // every mantissa digit, in order
  std::size_t beforePoint = 0;  // how many of them stand before the point
  if (peek() == '+' || peek() == '-') {
    negative = peek() == '-';
    taken = true;
    ++next;
  }
  for (;; ++next) {
    const char c = peek();
    if (next < places.size() && isDigit(c)) {
      digits += c;
      if (!point) ++beforePoint;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    taken = true;
  }
  if (!point) beforePoint = digits.size();
  std::int64_t exponent = 0;
  if (upper(peek()) == 'E' || upper(peek()) == 'D') {
    exponentMark = taken = true;
    ++next;
    bool negativeExponent = false;
    if (peek() == '+' || peek() == '-') {
      negativeExponent = peek() == '-';
      ++next;
    }
    while (next < places.size() && isDigit(peek())) {
      if (exponent < 1000000000) exponent = exponent * 10 + (peek() - '0');
      ++next;
    }
    if (negativeExponent) exponent = -exponent;
  }

  // value = 0.<significant digits> x 10^(places before the point - leading zeros + exponent)
  std::size_t leadingZeros = 0;
  while (leadingZeros < digits.size() && digits[leadingZeros] == '0') ++leadingZeros;
  double value = 0;
  if (leadingZeros < digits.size()) {
    const std::string significant = digits.substr(leadingZeros, 18);
    const std::int64_t power = static_cast<std::int64_t>(beforePoint) - static_cast<std::int64_t>(leadingZeros) + exponent;
    const std::string written = std::string(negative ? "-" : "") + "0." + significant + "e" + std::to_string(power);
    value = std::strtod(written.c_str(), nullptr);
    if (std::isinf(value)) return {6, 0, 0};
  }

  std::size_t end = endHere();
  if (taken && next < places.size()) {
    const char mark = peek();
    const bool digitsAlone = !point && !exponentMark;
    if (mark == '%' && !(digitsAlone && value >= -32768 && value <= 32767)) return {13, 0, 0};
    if (mark == '&' && !(digitsAlone && value >= -2147483648.0 && value <= 2147483647.0)) return {13, 0, 0};
    if (mark == '%' || mark == '&' || mark == '!' || mark == '#') end = places[next] + 1;
  }
  return {0, value, end};
}

}  // namespace fuzz
