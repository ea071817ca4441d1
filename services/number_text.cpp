// The text of a number: a sign place, at most seven significant digits rounded from the exact
// decimal expansion (halves away from zero), in plain or exponent notation.
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "services/numbers.h"
#include "services/screen.h"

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

// Keeps seven significant digits, adding one when the eighth is 5 or more, and drops trailing
// zeros: afterwards value = digits × 10^power with 1 to 7 digits, the last not 0.
void RoundToSignificantDigits(Expansion& expansion) {
  std::string& digits = expansion.digits;
  if (static_cast<int>(digits.size()) > kSignificantDigits) {
    const bool roundUp = digits[kSignificantDigits] >= '5';
    expansion.power += static_cast<int>(digits.size()) - kSignificantDigits;
    digits.resize(kSignificantDigits);
    if (roundUp) {
      int i = kSignificantDigits - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.assign(1, '1');  // 9999999 + 1: one digit, seven places higher
        expansion.power += kSignificantDigits;
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++expansion.power;
  }
}

Text PlainNotation(const Expansion& expansion) {
  const std::string& digits = expansion.digits;
  const int n = static_cast<int>(digits.size());
  const int whole = n + expansion.power;  // digits before the point
  Text text;
  if (whole <= 0) {
    text.append(1, '.').append(static_cast<std::size_t>(-whole), '0').append(digits);
  } else if (whole >= n) {
    text.append(digits).append(static_cast<std::size_t>(whole - n), '0');
  } else {
    text.append(digits, 0, static_cast<std::size_t>(whole)).append(1, '.').append(digits, static_cast<std::size_t>(whole));
  }
  return text;
}

Text ExponentNotation(const Expansion& expansion) {
  const std::string& digits = expansion.digits;
  const int decimalExponent = static_cast<int>(digits.size()) + expansion.power - 1;
  Text text(1, digits[0]);
  if (digits.size() > 1) text.append(1, '.').append(digits, 1);
  text += decimalExponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(decimalExponent);
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

}  // namespace

Text NumberText(number x) {
  assert(std::isfinite(x) && "a stored number is always finite");
  const char sign = x < 0 ? '-' : ' ';
  const float magnitude = std::fabs(x);
  // Whole numbers below 10^7, the counts and line numbers, need no rounding and no exponent
  // (zero among them: its text is a blank and the digit 0).
  if (magnitude < 1e7f && magnitude == std::floor(magnitude)) {
    char text[8] = {sign};
    const auto written = std::to_chars(text + 1, text + sizeof text, static_cast<std::int32_t>(magnitude));
    return Text(text, written.ptr);
  }
  const Text text(1, sign);
  Expansion expansion = ExactExpansion(magnitude);
  RoundToSignificantDigits(expansion);
  const int n = static_cast<int>(expansion.digits.size());
  const bool plain = expansion.power >= kSmallestPlainPower && n + expansion.power <= kPlainLimit;
  return text + (plain ? PlainNotation(expansion) : ExponentNotation(expansion));
}

namespace {

// The number's text with its trailing blank, printed as one text.
Text PrintedText(number x) {
  Text text = NumberText(x);
  text += ' ';
  return text;
}

}  // namespace

void PrintNumber(number x) { PrintText(PrintedText(x)); }

void PrintNumberLine(number x) { PrintLine(PrintedText(x)); }

}  // namespace services
