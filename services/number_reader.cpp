// The number reader and TextToNumber. Decimal numbers keep their first 18 significant digits
// and are rounded to double precision by strtod, which rounds correctly.
#include "services/number_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/limits.h"
#include "services/numbers.h"

namespace services {
namespace {

constexpr std::size_t kSignificantDigits = limits::kSignificantDigits;
// Exponents are counted up to this size; any larger one already overflows or underflows.
constexpr std::int64_t kExponentCap = 100000000;

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsInsideBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// &H (hexadecimal), &O or a bare & (octal): a whole number, no blanks after it.
NumberReading ReadBasedNumber(std::string_view text, std::size_t pos, const Where& where) {
  ++pos;  // the ampersand
  int base = 8;
  if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
    base = 16;
    ++pos;
  } else if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) {
    ++pos;
  }
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) break;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude > 0xFFFFFFFFu) RaiseRuntimeError(6, where);
  }
  // Up to FFFF a signed 16-bit quantity, above it a signed 32-bit one.
  const std::int64_t value = magnitude <= 0xFFFFu ? static_cast<std::int16_t>(magnitude)
                                                  : static_cast<std::int32_t>(magnitude);
  if (pos < text.size()) {
    const char mark = text[pos];
    if (mark == '%' && (value < -32768 || value > 32767)) RaiseRuntimeError(13, where);
    if (mark == '!' || mark == '#' || mark == '%' || mark == '&') ++pos;
  }
  return {static_cast<double>(value), pos};
}

// What a decimal number was written as: its significant digits and the power of ten that
// scales them, and whether a point or an exponent appeared.
struct DecimalForm {
  bool negative = false;
  std::string digits;      // at most 18, no leading zeros
  std::int64_t scale = 0;  // value = digits * 10^scale
  bool point = false;
  bool exponent = false;
  bool anything = false;   // a sign, digit, point or exponent mark was taken
};

void TakeMantissaDigit(DecimalForm& form, char digit) {
  if (form.digits.empty() && digit == '0') {
    if (form.point) --form.scale;  // a leading zero after the point only sets the magnitude
    return;
  }
  if (form.digits.size() < kSignificantDigits) {
    form.digits += digit;
    if (form.point) --form.scale;
  } else if (!form.point) {
    ++form.scale;  // a digit beyond the 18th counts as a zero
  }
}

// Powers of ten that double precision holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kLargestExactPower = 22;
constexpr std::size_t kExactDigits = 15;

double DecimalValue(const DecimalForm& form, const Where& where) {
  if (form.digits.empty()) return 0.0;
  // Up to 15 digits are exact in double precision, and so is a power of ten up to 10^22: one
  // multiplication or division then rounds exactly once, as strtod would (the common case of
  // the count lines of a .c11 file).
  if (form.digits.size() <= kExactDigits && form.scale >= -kLargestExactPower &&
      form.scale <= kLargestExactPower) {
    double mantissa = 0.0;
    for (const char digit : form.digits) mantissa = mantissa * 10.0 + (digit - '0');
    const double value = form.scale >= 0 ? mantissa * kExactPowersOfTen[form.scale]
                                         : mantissa / kExactPowersOfTen[-form.scale];
    return form.negative ? -value : value;
  }
  std::int64_t power = form.scale;
  if (power > kExponentCap) power = kExponentCap;
  if (power < -kExponentCap) power = -kExponentCap;
  std::string normalised = form.negative ? "-" : "";
  normalised += form.digits;
  normalised += 'e';
  normalised += std::to_string(power);
  const double value = std::strtod(normalised.c_str(), nullptr);
  if (std::isinf(value)) RaiseRuntimeError(6, where);
  return value;  // an underflow gives a subnormal value or zero, without an error
}

NumberReading ReadDecimalNumber(std::string_view text, std::size_t pos, const Where& where) {
  DecimalForm form;
  auto skipBlanks = [&] {
    while (pos < text.size() && IsInsideBlank(text[pos])) ++pos;
  };
  skipBlanks();
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    form.negative = text[pos] == '-';
    form.anything = true;
    ++pos;
  }
  for (;;) {
    skipBlanks();
    if (pos >= text.size()) break;
    const char c = text[pos];
    if (IsDigit(c)) {
      TakeMantissaDigit(form, c);
    } else if (c == '.' && !form.point) {
      form.point = true;
    } else {
      break;
    }
    form.anything = true;
    ++pos;
  }
  skipBlanks();
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    form.exponent = true;
    form.anything = true;
    ++pos;
    skipBlanks();
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    std::int64_t exponent = 0;
    for (;;) {
      skipBlanks();
      if (pos >= text.size() || !IsDigit(text[pos])) break;
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[pos] - '0');
      ++pos;
    }
    form.scale += negativeExponent ? -exponent : exponent;
  }
  skipBlanks();
  const double value = DecimalValue(form, where);
  if (form.anything && pos < text.size()) {
    const char mark = text[pos];
    const bool digitsAlone = !form.point && !form.exponent;
    if (mark == '%' && !(digitsAlone && value >= -32768.0 && value <= 32767.0)) RaiseRuntimeError(13, where);
    if (mark == '&' && !(digitsAlone && value >= -2147483648.0 && value <= 2147483647.0)) {
      RaiseRuntimeError(13, where);
    }
    if (mark == '!' || mark == '#' || mark == '%' || mark == '&') ++pos;
  }
  return {value, pos};
}

}  // namespace

NumberReading ReadNumber(std::string_view text, const Where& where) {
  std::size_t pos = 0;
  while (pos < text.size() && IsLeadingBlank(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '&') return ReadBasedNumber(text, pos, where);
  return ReadDecimalNumber(text, pos, where);
}

double TextToNumber(std::string_view text, const Where& where) {
  if (const std::optional<std::uint32_t> count = PlainCount(text)) return *count;
  return ReadNumber(text, where).value;
}

}  // namespace services
