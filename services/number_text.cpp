// The text of a number: a sign place, at most seven significant digits rounded from the exact
// decimal expansion (halves away from zero), in plain or exponent notation.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "services/number_text.h"

namespace services {
namespace {

constexpr int kSignificantDigits = 7;
constexpr int kPlainLimit = 7;         // n + e at most this: plain notation
constexpr int kSmallestPlainPower = -7;

// The exact decimal digits of a positive single-precision value: value = digits × 10^power.
// The value is m × 2^q with m below 2^24; for q < 0 it is m × 5^-q × 10^q, so in both cases the
// digits are those of a whole number of at most 112 digits, built here in base 10^9 limbs.
struct Expansion {
  std::string digits;
  int power = 0;
};

Expansion ExactExpansion(float magnitude) {
  int exponent = 0;
  const float fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction × 2^exponent
  auto significand = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  int q = exponent - 24;
  while (q < 0 && significand % 2 == 0) {  // fewer steps below; the value is unchanged
    significand /= 2;
    ++q;
  }
  constexpr std::uint32_t kLimbBase = 1000000000;
  std::vector<std::uint32_t> limbs{significand % kLimbBase, significand / kLimbBase};  // lowest first
  auto multiply = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product % kLimbBase);
      carry = product / kLimbBase;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
      carry /= kLimbBase;
    }
  };
  // Factors of 2^22 and 5^12 keep every limb product below 2^64.
  for (int steps = q; steps > 0; steps -= 22) multiply(1u << std::min(steps, 22));
  for (int steps = -q; steps > 0; steps -= 12) {
    std::uint32_t factor = 1;
    for (int i = 0; i < std::min(steps, 12); ++i) factor *= 5;
    multiply(factor);
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();

  Expansion expansion;
  expansion.digits = std::to_string(limbs.back());
  for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
    const std::string part = std::to_string(*limb);
    expansion.digits.append(9 - part.size(), '0');
    expansion.digits += part;
  }
  expansion.power = q < 0 ? q : 0;
  return expansion;
}

// At most seven significant digits, the last not 0: value = digits × 10^power.
struct Rounded {
  char digits[kSignificantDigits];
  int count = 0;
  int power = 0;
};

// Keeps seven significant digits of `digits` × 10^power, adding one when the eighth is 5 or
// more, and drops trailing zeros.
Rounded RoundToSignificantDigits(std::string_view digits, int power) {
  Rounded rounded;
  rounded.count = std::min(static_cast<int>(digits.size()), kSignificantDigits);
  rounded.power = power + static_cast<int>(digits.size()) - rounded.count;
  std::memcpy(rounded.digits, digits.data(), static_cast<std::size_t>(rounded.count));
  if (static_cast<int>(digits.size()) > kSignificantDigits && digits[kSignificantDigits] >= '5') {
    int i = kSignificantDigits - 1;
    while (i >= 0 && rounded.digits[i] == '9') rounded.digits[i--] = '0';
    if (i >= 0) {
      ++rounded.digits[i];
    } else {
      rounded.digits[0] = '1';  // 9999999 + 1: one digit, seven places higher
      rounded.count = 1;
      rounded.power += kSignificantDigits;
    }
  }
  while (rounded.count > 1 && rounded.digits[rounded.count - 1] == '0') {
    --rounded.count;
    ++rounded.power;
  }
  return rounded;
}

char* PlainNotation(const Rounded& rounded, char* out) {
  const int n = rounded.count;
  const int whole = n + rounded.power;  // digits before the point
  if (whole <= 0) {
    *out++ = '.';
    out = std::fill_n(out, -whole, '0');
    return std::copy_n(rounded.digits, n, out);
  }
  if (whole >= n) return std::fill_n(std::copy_n(rounded.digits, n, out), whole - n, '0');
  out = std::copy_n(rounded.digits, whole, out);
  *out++ = '.';
  return std::copy_n(rounded.digits + whole, n - whole, out);
}

char* ExponentNotation(const Rounded& rounded, char* out) {
  const int decimalExponent = rounded.count + rounded.power - 1;
  *out++ = rounded.digits[0];
  if (rounded.count > 1) {
    *out++ = '.';
    out = std::copy_n(rounded.digits + 1, rounded.count - 1, out);
  }
  *out++ = 'E';
  *out++ = decimalExponent < 0 ? '-' : '+';
  const int magnitude = std::abs(decimalExponent);
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The digits of 0 to 127 in the first bytes of a (little-endian) word, and how many they are:
// the usual differences of the v1.1 coder, taken from here without any arithmetic.
struct SmallText {
  std::uint32_t digits;
  int count;
};
constexpr auto kSmallTexts = [] {
  std::array<SmallText, 128> texts{};
  for (std::uint32_t i = 0; i < 128; ++i) {
    const int count = i >= 100 ? 3 : i >= 10 ? 2 : 1;
    std::uint32_t digits = 0;
    for (std::uint32_t rest = i, at = static_cast<std::uint32_t>(count); at-- > 0; rest /= 10) {
      digits |= ('0' + rest % 10) << (8 * at);
    }
    texts[i] = {digits, count};
  }
  return texts;
}();

using number_places::kDigitZeros;
using number_places::kPlacePairs;

// The eight decimal places of a whole number below 10^8 in one word, the first place in the
// lowest byte, each as its value 0-9; adding kDigitZeros makes them digits.
std::uint64_t EightPlaces(std::uint32_t whole) {
  static_assert(std::endian::native == std::endian::little, "the places are kept as a little-endian word");
  const std::uint32_t high = whole / 10000;
  const std::uint32_t low = whole % 10000;
  return std::uint64_t{kPlacePairs[high / 100]} | std::uint64_t{kPlacePairs[high % 100]} << 16 |
         std::uint64_t{kPlacePairs[low / 100]} << 32 | std::uint64_t{kPlacePairs[low % 100]} << 48;
}

// A whole number of eight digits (every float from 10^7 to 10^8 is one: the line numbers of a
// long file), rounded to seven digits with a half away from zero, in exponent notation. The
// largest float below 10^8 is 99,999,992, so the rounding never reaches 10^8.
char* WriteEightDigitWhole(std::uint32_t whole, char* out) {
  const std::uint64_t places = EightPlaces((whole + 5) / 10) >> 8;  // seven places from the lowest byte on
  const int kept = 8 - __builtin_clzll(places) / 8;                 // without the trailing zeros
  const std::uint64_t digits = places | kDigitZeros;
  *out++ = static_cast<char>(digits);
  if (kept > 1) {
    *out++ = '.';
    const std::uint64_t rest = digits >> 8;
    std::memcpy(out, &rest, sizeof rest);
    out += kept - 1;
  }
  std::memcpy(out, "E+07", 4);
  return out + 4;
}

constexpr std::uint32_t kPlainWholeLimit = 10000000;  // whole numbers below it are written as their digits

// The text of a magnitude that is not a whole number below 10^7, at `out`; returns its end.
[[gnu::noinline]] char* WriteOtherMagnitude(float magnitude, char* out) {
  if (magnitude >= 1e7f && magnitude < 1e8f) return WriteEightDigitWhole(static_cast<std::uint32_t>(magnitude), out);
  if (magnitude == std::floor(magnitude) && magnitude < 0x1p64f) {
    // Whole numbers from 10^8 on: the digits of the integer are the exact expansion.
    char digits[20];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(magnitude));
    const std::string_view wholeDigits(digits, static_cast<std::size_t>(written.ptr - digits));
    return ExponentNotation(RoundToSignificantDigits(wholeDigits, 0), out);
  }
  const Expansion expansion = ExactExpansion(magnitude);
  const Rounded rounded = RoundToSignificantDigits(expansion.digits, expansion.power);
  const bool plain = rounded.power >= kSmallestPlainPower && rounded.count + rounded.power <= kPlainLimit;
  return plain ? PlainNotation(rounded, out) : ExponentNotation(rounded, out);
}

// The digits of a whole number below 10^7 (zero as the digit 0), at `out`, which has room for
// eight; returns their end. Its places with the leading zeros shifted out, the word stored
// whole: four places for a number below 10^4 (the usual count line), else eight, with no branch
// on the number of digits.
char* WriteDigits(std::uint32_t whole, char* out) {
  if (whole < 10000) return number_places::WriteFourPlaces(whole, out);
  const std::uint64_t places = EightPlaces(whole);
  const int leadingZeros = __builtin_ctzll(places | std::uint64_t{1} << 56) / 8;  // the last place always stays
  const std::uint64_t word = (places | kDigitZeros) >> (8 * leadingZeros);
  std::memcpy(out, &word, sizeof word);
  return out + 8 - leadingZeros;
}

// The same, for the numbers the program prints most (a difference of the v1.1 coder) from a
// table; the others as WriteDigits.
char* WriteSmallDigits(std::uint32_t whole, char* out) {
  if (whole >= kSmallTexts.size()) return WriteDigits(whole, out);
  std::memcpy(out, &kSmallTexts[whole].digits, sizeof kSmallTexts[whole].digits);
  return out + kSmallTexts[whole].count;
}

}  // namespace

char* WriteNumberText(number x, char* out) {
  assert(std::isfinite(x) && "a stored number is always finite");
  *out++ = x < 0 ? '-' : ' ';
  const float magnitude = std::fabs(x);
  const auto whole = static_cast<std::uint32_t>(std::min(magnitude, 1e7f));
  if (magnitude >= 1e7f || static_cast<float>(whole) != magnitude) return WriteOtherMagnitude(magnitude, out);
  return WriteSmallDigits(whole, out);  // the usual whole number, written as it is
}

char* WriteLargerWholeNumberText(std::uint32_t whole, char* out) {
  // Below 10^7 the number stores exactly and its text is a blank and its digits.
  if (whole >= kPlainWholeLimit) return WriteNumberText(StoreNumber(whole), out);
  *out = ' ';
  return WriteDigits(whole, out + 1);
}

Text NumberText(number x) { return Text(HeldNumberText(x)); }

HeldNumberText::HeldNumberText(number x)
    : length_(static_cast<std::size_t>(WriteNumberText(x, text_) - text_)) {}

char* WritePrintedNumber(number x, char* out) {
  char* const end = WriteNumberText(x, out);
  *end = ' ';
  return end + 1;
}

PrintedNumber::PrintedNumber(number x)
    : length_(static_cast<std::size_t>(WritePrintedNumber(x, text_) - text_)) {}

CountedNumber::CountedNumber(number start) : value_(start), textValue_(start) { writeText(); }

void CountedNumber::catchUp() const {
  const bool oneMore = value_ == static_cast<number>(textValue_ + 1.0);
  textValue_ = value_;
  if (oneMore) {
    // From 10^7 on the text shows eight digits rounded to seven, so it changes only when the
    // number reaches one ending in 5.
    if (value_ > 1e7f && value_ < 1e8f && static_cast<std::uint32_t>(value_) % 10 != 5) return;
    if (digitsOnly_ && value_ < 1e7f && AddOneToDigits(text_ + length_ - 2)) return;  // before the ending blank
  }
  writeText();  // one digit more, another form, or several counts on
}

void CountedNumber::writeText() const {
  length_ = static_cast<std::size_t>(WritePrintedNumber(value_, text_) - text_);
  const std::string_view digits(text_ + 1, length_ - 2);
  digitsOnly_ = text_[0] == ' ' && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace services
