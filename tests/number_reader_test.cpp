// The number reader and TextToNumber: decimal forms with blanks inside, &H/&O whole numbers,
// exponents, 18 significant digits, overflow and the type marks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "services/number_reader.h"
#include "services/numbers.h"

namespace {

using namespace services;

struct Case {
  std::string text;
  double value;
  int error;              // 0: no error
  std::size_t end = 999;  // 999: not checked
};

// The reader's value and end, or the error it raised.
struct Outcome {
  NumberReading reading;
  int error = 0;
};

Outcome Read(const std::string& text) {
  try {
    return {ReadNumber(text), 0};
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, EndReason::runtimeError);
    return {{}, end.error};
  }
}

TEST(NumberReader, TableOfForms) {
  const Case cases[] = {
      // No digits at all give 0.
      {"", 0, 0, 0},
      {"abc", 0, 0, 0},
      {"-", 0, 0, 1},
      {".", 0, 0, 1},
      {"   ", 0, 0, 3},
      // Decimal forms, blanks ignored inside, letters of either case.
      {"12abc", 12, 0, 2},
      {" \t\n42", 42, 0},
      {"1 2 3", 123, 0},
      {"- 1 . 5 e 2", -150, 0},
      {"+7", 7, 0},
      {"0000012", 12, 0},
      {"-.25", -0.25, 0},
      {"1e3", 1000, 0},
      {"1D3", 1000, 0},
      {"1d-2", 0.01, 0},
      {"1E", 1, 0, 2},
      {"1E+", 1, 0, 3},
      {".5.5", 0.5, 0, 2},
      {"5,1", 5, 0, 1},
      {"1E5E", 100000, 0, 3},
      {"12\r\n3", 123, 0},
      // Other bases: no blanks after the ampersand's number.
      {"&H1F", 31, 0, 4},
      {"&h1f", 31, 0},
      {"&HFFFF", -1, 0},
      {"&H8000", -32768, 0},
      {"&H7FFF", 32767, 0},
      {"&H10000", 65536, 0},
      {"&HFFFFFFFF", -1, 0},
      {"&H80000000", -2147483648.0, 0},
      {"&H100000000", 0, 6},
      {"&O17", 15, 0, 4},
      {"&17", 15, 0, 3},
      {"&o", 0, 0, 2},
      {"&8", 0, 0, 1},
      {"&H 1F", 0, 0, 2},
      {"&HG", 0, 0, 2},
      // Overflow beyond the double range; an underflow is no error.
      {"1E999", 0, 6},
      {"-1E999", 0, 6},
      {"1.8E308", 0, 6},
      {"1E-999", 0, 0},
      {"0E999", 0, 0},
      {"0.0000000000000000000000000001E-300", 0, 0},
      // Type marks.
      {"1.5!", 1.5, 0, 4},
      {"1.5#", 1.5, 0, 4},
      {"1.5%", 0, 13},
      {"1E2%", 0, 13},
      {"32767%", 32767, 0, 6},
      {"-32768%", -32768, 0},
      {"32768%", 0, 13},
      {"5 %", 5, 0, 3},
      {"2147483647&", 2147483647.0, 0, 11},
      {"-2147483648&", -2147483648.0, 0},
      {"2147483648&", 0, 13},
      {"1.5&", 0, 13},
      {"&HFFFF%", -1, 0, 7},
      {"&H10000%", 0, 13},
      {"%", 0, 0, 0},
      {"12$", 12, 0, 2},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Read(c.text);
    EXPECT_EQ(outcome.error, c.error) << '"' << c.text << '"';
    if (c.error != 0) continue;
    EXPECT_EQ(outcome.reading.value, c.value) << '"' << c.text << '"';
    if (c.end != 999) {
      EXPECT_EQ(outcome.reading.end, c.end) << '"' << c.text << '"';
    }
  }
}

TEST(NumberReader, RoundsToDoubleFromTheFirstEighteenSignificantDigits) {
  // 72057594037927944 lies halfway between the doubles 2^56 and 2^56 + 16. A 19th digit is
  // not looked at, so the reading is that tie and goes to the even double, 2^56.
  EXPECT_EQ(Read("72057594037927944.01").reading.value, 72057594037927936.0);
  // The 18th digit still counts and lifts the value above the tie.
  EXPECT_EQ(Read("72057594037927944.1").reading.value, 72057594037927952.0);
  // Digits beyond the 18th count as zeros but keep the magnitude.
  EXPECT_EQ(Read("1234567890123456789012").reading.value, std::strtod("123456789012345678e4", nullptr));
  EXPECT_EQ(Read("0.000000000000000000001234").reading.value, std::strtod("1.234e-21", nullptr));
  EXPECT_EQ(Read("0.1").reading.value, 0.1);
  EXPECT_EQ(Read("1.7976931348623157E308").reading.value, DBL_MAX);
  // A very long run of digits is no danger: it only sets the magnitude.
  EXPECT_EQ(Read(std::string(400, '9')).error, 6);
  EXPECT_EQ(Read("." + std::string(400, '0') + "1").reading.value, 0.0);
}

TEST(TextToNumber, ReadsTheStartOfTheTextAndReportsReaderFailures) {
  EXPECT_EQ(TextToNumber(" 4128254"), 4128254.0);  // a count line as the coder writes it
  EXPECT_EQ(TextToNumber("12abc"), 12.0);
  EXPECT_EQ(TextToNumber(""), 0.0);
  const auto errorOf = [](std::string_view text) {
    try {
      TextToNumber(text);
    } catch (const ProgramEnd& end) {
      return end.error;
    }
    return 0;
  };
  EXPECT_EQ(errorOf("1E999"), 6);
  EXPECT_EQ(errorOf("1.5%"), 13);
}

// The count line's form against a plain loop: a blank and one to nine digits, at every length,
// with a byte just outside the digits (or far from them) at every place.
TEST(PlainCount, TakesABlankAndOneToNineDigitsAndNothingElse) {
  auto reference = [](const std::string& text) -> std::optional<std::uint32_t> {
    if (text.size() < 2 || text.size() > 10 || text[0] != ' ') return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    }
    return value;
  };
  // Alone, and in a buffer with its line end and digits after it (which are read, and must
  // play no part).
  auto expectReference = [&](const std::string& text) {
    ASSERT_EQ(PlainCount(text), reference(text)) << '"' << text << '"';
    const std::string buffer = text + "\r\n87654321";
    ASSERT_EQ(PlainCount(std::string_view(buffer).substr(0, text.size()), buffer.size()), reference(text))
        << '"' << text << "\" in a buffer";
  };
  for (std::size_t length = 0; length <= 12; ++length) {
    std::string text(length, ' ');
    for (std::size_t i = 1; i < length; ++i) text[i] = static_cast<char>('0' + (i * 7 + length) % 10);
    expectReference(text);
    for (std::size_t at = 0; at < length; ++at) {
      for (const char other : {'/', ':', '\0', ' ', '\xb0', '\xb9', 'y', '\x10'}) {
        std::string changed = text;
        changed[at] = other;
        expectReference(changed);
      }
    }
  }
  EXPECT_EQ(PlainCount(" 999999999"), 999999999u);
  EXPECT_EQ(PlainCount(" 000000004"), 4u);
}

// Up to seven digits the count line is read as one word: whole numbers written so (every one
// up to five digits, then a spread to 9999999), with and without leading zeros, read back as
// themselves.
TEST(PlainCount, ReadsNumbersOfUpToSevenDigits) {
  EXPECT_EQ(PlainCount(" 9999999"), 9999999u);
  char text[9] = " 0000000";
  for (std::uint32_t value = 0; value <= 9999999; value += value < 100000 ? 1 : 97) {
    const int digits = std::snprintf(text + 1, sizeof text - 1, "%u", value);
    ASSERT_EQ(PlainCount(std::string_view(text, static_cast<std::size_t>(digits) + 1)), value) << text;
    if (value % 7 == 0) {
      std::snprintf(text + 1, sizeof text - 1, "%07u", value);
      ASSERT_EQ(PlainCount(text), value) << text;
    }
  }
}

// Count lines as the coder writes them take a short way; it must give what the reader gives,
// for them and for the texts just beside them.
TEST(TextToNumber, CountLinesGiveWhatTheReaderGives) {
  const char* texts[] = {" 0", " 7", " 570", " 4128642", " 999999999", " 9999999999", " 12a", " 1 2", "  12",
                         " 12%", " 12&", " 1E3", " .5", " -3", " ", "12", " 0012", " 123456789", " 4294967295"};
  for (const char* text : texts) {
    EXPECT_EQ(TextToNumber(text), ReadNumber(text).value) << '"' << text << '"';
  }
}

}  // namespace
