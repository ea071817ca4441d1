// The numeric services: the generator and its seeding, the clock, the roundings, storing into a
// number, and number texts, checked against an exact decimal expansion over many values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "services/graphics.h"
#include "services/number_text.h"
#include "services/numbers.h"
#include "services/screen.h"
#include "tests/harness.h"

namespace {

using namespace services;
using testing_support::ErrorOf;
using testing_support::RunOnTestHost;

TEST(Generator, StepsFromAKnownState) {
  struct Case {
    std::uint32_t before, after;
  };
  const Case cases[] = {
      {numbers::kInitialGeneratorState, 0xB58AA2}, {0xB58AA2, 0x9006DD}, {0x9006DD, 0x4F3E2C},
      {0, 0xC39EC3},  // the increment alone
      {0xFFFFFF, 0xC65AC6},
  };
  for (const auto& c : cases) {
    numbers::SetGeneratorState(c.before);
    const number value = RandomValue();
    EXPECT_EQ(numbers::GeneratorState(), c.after) << std::hex << c.before;
    EXPECT_EQ(value, static_cast<double>(c.after) / 16777216.0) << std::hex << c.before;
  }
}

TEST(Generator, FullPeriodGivesEveryValueOnceAndDifferencesOneTo126) {
  numbers::SetGeneratorState(0);
  std::vector<std::uint64_t> seen((1 << 24) / 64);  // one bit for each k of k / 2^24
  std::vector<int> differences(128);
  int outOfRange = 0, repeats = 0;
  for (int i = 0; i < (1 << 24); ++i) {
    const double value = RandomValue();
    if (!(value >= 0 && value < 1)) ++outOfRange;
    const auto k = static_cast<std::uint32_t>(value * 16777216.0) & 0xFFFFFF;
    if (seen[k / 64] >> (k % 64) & 1) ++repeats;
    seen[k / 64] |= std::uint64_t{1} << (k % 64);
    ++differences[std::clamp(static_cast<int>(Floor(value * 126) + 1), 0, 127)];
  }
  EXPECT_EQ(outOfRange, 0);
  EXPECT_EQ(repeats, 0) << "every k / 2^24 once in a period";
  EXPECT_EQ(numbers::GeneratorState(), 0u) << "the period is 2^24";
  EXPECT_EQ(differences[0] + differences[127], 0);
  for (int d = 1; d <= 126; ++d) EXPECT_GT(differences[d], 0) << d;
}

TEST(Generator, WholeDrawsAreTheFloorOfTheValueTimesTheBound) {
  // Every state of a period for the coder's bound, and a stretch of one for the others.
  for (const int n : {126, 1, 2, 127, 256, 1000, 1 << 29}) {
    const int draws = n == 126 ? 1 << 24 : 1 << 16;
    std::uint32_t state = 0x123456;
    int mismatches = 0;
    for (int i = 0; i < draws; ++i) {
      numbers::SetGeneratorState(state);
      const double expected = Floor(static_cast<double>(RandomValue()) * n);
      numbers::SetGeneratorState(state);
      const int whole = RandomWholeBelow(n);
      mismatches += whole != expected;
      state = numbers::GeneratorState();
    }
    EXPECT_EQ(mismatches, 0) << n;
  }
}

TEST(Generator, SeedingReplacesBits8To23ByTheXorOfTheUpperWords) {
  struct Case {
    double seed;
    std::uint32_t bits8To23;
  };
  const Case cases[] = {
      {1.0, 0x3FF0},      // words 0000 and 3FF0
      {43200.5, 0x58F5},  // noon and a half second: words 1810 and 40E5
      {-2.0, 0xC000},
      {0.0, 0},
      {std::bit_cast<double>(0x12341234ABCDEF01ull), 0},  // equal words
  };
  for (const auto& c : cases) {
    for (const std::uint32_t before : {0x000000u, 0xFFFFFFu, numbers::kInitialGeneratorState}) {
      numbers::SetGeneratorState(before);
      SeedRandom(c.seed);
      EXPECT_EQ(numbers::GeneratorState(), c.bits8To23 << 8 | (before & 0xFF)) << c.seed;
    }
  }
}

TEST(Clock, SecondsSinceMidnightAsTheNearestSinglePrecisionValue) {
  struct Case {
    host::TimeOfDay time;
    number seconds;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 0.0f},
      {{12, 0, 0, 0}, 43200.0f},
      {{0, 0, 0, 1}, 0.01f},
      {{23, 59, 59, 99}, 86399.99f},
      {{13, 7, 42, 37}, 47262.37f},
  };
  for (const auto& c : cases) {
    host::TestHost host;
    host.clock = c.time;
    number seconds = -1;
    RunOnTestHost(host, [&] { seconds = ClockSeconds(); });
    EXPECT_EQ(seconds, c.seconds) << c.time.hours << ":" << c.time.minutes << ":" << c.time.seconds;
  }
}

TEST(Rounding, FloorGoesTowardMinusInfinity) {
  EXPECT_EQ(Floor(2.7), 2);
  EXPECT_EQ(Floor(-2.3), -3);
  EXPECT_EQ(Floor(5), 5);
  EXPECT_EQ(Floor(-0.5), -1);
  EXPECT_EQ(Floor(125.99999999999), 125);
}

TEST(Rounding, RoundToIntegerTakesHalvesToEvenAndOverflowsBeyondSixteenBits) {
  struct Case {
    double x;
    int result;  // when no error
    int error;
  };
  const Case cases[] = {
      {378.5, 378, 0},       {375.5, 376, 0},     {-2.5, -2, 0},         {0.5, 0, 0},
      {1.5, 2, 0},           {2.4999, 2, 0},      {-0.4, 0, 0},          {97.0, 97, 0},
      {32767.4, 32767, 0},   {32767.5, 0, 6},     {-32768.5, -32768, 0}, {-32768.6, 0, 6},
      {32767.99, 0, 6},      {-32768.9, 0, 6},    {-32769.0, 0, 6},      {32768.0, 0, 6},
      {1e300, 0, 6},         {-INFINITY, 0, 6},   {NAN, 0, 6},
  };
  for (const auto& c : cases) {
    int result = 0;
    EXPECT_EQ(ErrorOf([&] { result = RoundToInteger(c.x); }), c.error) << c.x;
    if (c.error == 0) {
      EXPECT_EQ(result, c.result) << c.x;
    }
  }
}

TEST(Rounding, StoringANumberRoundsToSinglePrecisionAndOverflowsBeyondItsRange) {
  const double justBelowOverflow = std::nextafter(0x1.ffffffp+127, 0.0);
  struct Case {
    double x;
    number stored;
    int error;
  };
  const Case cases[] = {
      {0.1, 0.1f, 0},
      {16777217.0, 16777216.0f, 0},  // a tie goes to the even significand
      {FLT_MAX, FLT_MAX, 0},
      {justBelowOverflow, FLT_MAX, 0},
      {-justBelowOverflow, -FLT_MAX, 0},
      {1e-50, 0.0f, 0},  // too small: zero, no error
      {1e-40, 1e-40f, 0},
      {0x1.ffffffp+127, 0, 6},
      {-1e39, 0, 6},
      {INFINITY, 0, 6},
      {NAN, 0, 6},
  };
  for (const auto& c : cases) {
    number stored = -1;
    EXPECT_EQ(ErrorOf([&] { stored = StoreNumber(c.x); }), c.error) << c.x;
    if (c.error == 0) {
      EXPECT_EQ(stored, c.stored) << c.x;
    }
  }
}

TEST(NumberText, ExampleTableAndEdgeCases) {
  struct Case {
    number x;
    const char* text;
  };
  const Case cases[] = {
      {7, " 7"},
      {-7, "-7"},
      {12.5f, " 12.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {0.1f, " .1"},
      {2.0f / 3.0f, " .6666667"},
      {9999999, " 9999999"},
      {1e7f, " 1E+07"},
      {1.23456789e8f, " 1.234568E+08"},
      {1e-7f, " .0000001"},
      {1e-8f, " 1E-08"},
      {0.0123456f, " .0123456"},
      {0.01234567f, " 1.234567E-02"},
      {FLT_MAX, " 3.402823E+38"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {0.4f, " .4"},
      {1e6f, " 1000000"},
      {1234566.5f, " 1234567"},  // a half goes away from zero
      {-1234566.5f, "-1234567"},
      {32767.0f * 126, " 4128642"},
      {570, " 570"},
      {16777216.0f, " 1.677722E+07"},
      {99999.99609375f, " 100000"},  // the carry runs through every digit
      {123456.7f, " 123456.7"},
      {1.2e-7f, " 1.2E-07"},
      {1e-45f, " 1.401298E-45"},  // the smallest subnormal value
      {FLT_MIN, " 1.175494E-38"},
      {-1.5e-8f, "-1.5E-08"},
      {1e10f, " 1E+10"},
      {0.3f, " .3"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.x), c.text) << c.x;
}

// The reference: the exact decimal expansion from a 121-digit conversion (every single-precision
// value's expansion is shorter), then the digit rule applied to it digit by digit.
std::string ReferenceText(float x) {
  const std::string sign = x < 0 ? "-" : " ";
  if (x == 0) return sign + "0";
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%.120e", std::fabs(static_cast<double>(x)));
  const std::string expansion = buffer;
  const std::size_t mark = expansion.find('e');
  const std::string exact = expansion.substr(0, 1) + expansion.substr(2, mark - 2);
  EXPECT_EQ(exact.find_first_not_of('0', 112), std::string::npos) << "expansion not exact: " << x;
  int leadingPower = std::atoi(expansion.c_str() + mark + 1);  // value = exact[0].exact[1..] × 10^this

  long kept = std::stol(exact.substr(0, 7));
  if (exact[7] >= '5') ++kept;
  if (kept == 10000000) {
    kept = 1000000;
    ++leadingPower;
  }
  int power = leadingPower - 6;  // value = kept × 10^power
  while (kept % 10 == 0) {
    kept /= 10;
    ++power;
  }
  const std::string digits = std::to_string(kept);
  const int n = static_cast<int>(digits.size());
  if (power >= -7 && n + power <= 7) {
    if (power >= 0) return sign + digits + std::string(power, '0');
    std::string padded = digits;
    if (static_cast<int>(padded.size()) < -power) padded.insert(0, -power - padded.size(), '0');
    const std::size_t pointAt = padded.size() + power;
    return sign + padded.substr(0, pointAt) + "." + padded.substr(pointAt);
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", n + power - 1 < 0 ? '-' : '+', std::abs(n + power - 1));
  return sign + digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + exponent;
}

void ExpectSameAsReference(const std::vector<float>& values, const char* sample) {
  int mismatches = 0;
  for (const float x : values) {
    const std::string expected = ReferenceText(x);
    const std::string text = NumberText(x);
    if (text != expected && ++mismatches <= 10) {
      ADD_FAILURE() << sample << ": " << std::hexfloat << x << " gives \"" << text << "\", expected \""
                    << expected << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0) << sample;
}

// A counted number's text is the printed text of its value, asked for at every count or now
// and then: through the carries, from a negative or a fraction, at 10^7 where the text turns to
// exponent notation, and at 2^24 where adding one no longer changes the value.
TEST(NumberText, ACountedNumberKeepsThePrintedTextOfItsValue) {
  const std::pair<number, int> runs[] = {{0.0f, 120000}, {9990.0f, 20}, {-3.0f, 8},     {2.5f, 5},
                                         {9999990.0f, 20}, {99999.0f, 3}, {12345670.0f, 30}, {16777200.0f, 40}};
  for (const int askedEvery : {1, 3, 7}) {
    for (const auto& [start, counts] : runs) {
      CountedNumber counted(start);
      for (int i = 0; i <= counts; ++i) {
        if (i % askedEvery == 0) {
          ASSERT_EQ(counted.printed(), std::string_view(PrintedNumber(counted.value())))
              << start << " + " << i << ", asked every " << askedEvery;
        }
        const number before = counted.value();
        counted.countOne();
        ASSERT_EQ(counted.value(), StoreNumber(before + 1.0)) << start << " + " << i;
      }
    }
  }
}

// The text of a whole number made from the integer is the text of the number it stores as: at
// the bounds of the digit table, of eight places, of plain notation (10^7), of exactness (2^24)
// and of the integer.
TEST(NumberText, AWholeNumberHasTheTextOfTheNumberItStoresAs) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t i = 0; i <= 20000; ++i) values.push_back(i);
  for (const std::int64_t bound : {128LL, 10000000LL, 16777216LL, 100000000LL, 0xFFFFFFFFLL}) {
    for (std::int64_t v = bound - 3; v <= std::min<std::int64_t>(bound + 3, 0xFFFFFFFF); ++v) {
      values.push_back(static_cast<std::uint32_t>(v));
    }
  }
  std::mt19937 random(20261225);
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<std::uint32_t>(random()) >> (random() % 32));
  int mismatches = 0;
  for (const std::uint32_t whole : values) {
    char text[kLongestNumberText + 8];
    const std::string_view written(text, static_cast<std::size_t>(WriteWholeNumberText(whole, text) - text));
    const std::string expected = NumberText(StoreNumber(whole));
    if (written != expected && ++mismatches <= 10) ADD_FAILURE() << whole << " gives \"" << written << "\"";
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberText, AgreesWithTheExactExpansionOverManyValues) {
  std::mt19937 random(20261223);
  std::vector<float> whole, halves, powers, nearMidpoints, bitPatterns;
  for (int i = 0; i <= 20000; ++i) whole.push_back(static_cast<float>(i));
  for (int i = 0; i < 30000; ++i) whole.push_back(static_cast<float>(random() % (1u << 25)));
  for (int i = 0; i < 30000; ++i) halves.push_back(static_cast<float>(random() % (1u << 23)) + 0.5f);
  for (int k = -45; k <= 38; ++k) {
    const float power = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
    for (const float base : {power, 5 * power, 9.999999f * power}) {
      for (const float x : {base, std::nextafter(base, 0.0f), std::nextafter(base, INFINITY)}) {
        if (std::isfinite(x)) powers.push_back(x);
      }
    }
  }
  // The floats nearest to a seven-digit value and a half, where the eighth digit decides.
  for (int i = 0; i < 30000; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "%07u5e%d", 1000000 + static_cast<unsigned>(random() % 9000000),
                  static_cast<int>(random() % 84) - 52);
    const float near = std::strtof(text, nullptr);
    for (const float x : {near, std::nextafter(near, 0.0f), std::nextafter(near, INFINITY)}) {
      if (std::isfinite(x)) nearMidpoints.push_back(x);
    }
  }
  while (bitPatterns.size() < 100000) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(x)) bitPatterns.push_back(x);
  }
  ExpectSameAsReference(whole, "whole numbers");
  ExpectSameAsReference(halves, "halves");
  ExpectSameAsReference(powers, "powers of ten");
  ExpectSameAsReference(nearMidpoints, "near seven-digit halves");
  ExpectSameAsReference(bitPatterns, "random bit patterns");
}

struct Printed {
  std::string row;
  int cursorRow, cursorColumn;
};

Printed PrintAt(int column, const std::function<void()>& print) {
  Printed printed{};
  host::TestHost host;
  RunOnTestHost(host, [&] {
    SetGraphicsMode(12);
    PlaceCursor(1, column);
    print();
    printed = {testing_support::ScreenRow(1), screen::CursorRow(), screen::CursorColumn()};
  });
  return printed;
}

TEST(PrintNumber, PrintsTheTextAndABlankUnderTheRowFitRule) {
  const Printed onEmptyRow = PrintAt(1, [] { PrintNumber(12); });
  EXPECT_EQ(onEmptyRow.row, " 12");
  EXPECT_EQ(onEmptyRow.cursorRow, 1);
  EXPECT_EQ(onEmptyRow.cursorColumn, 5);

  // Four characters with three columns left: the number goes to the next row whole.
  const Printed atRowEnd = PrintAt(78, [] { PrintNumber(-12); });
  EXPECT_EQ(atRowEnd.row, "");
  EXPECT_EQ(atRowEnd.cursorRow, 2);
  EXPECT_EQ(atRowEnd.cursorColumn, 5);

  // Exactly four left: it fits, and the trailing blank leaves the cursor hanging.
  const Printed fitting = PrintAt(77, [] { PrintNumber(12); });
  EXPECT_EQ(fitting.row, std::string(76, ' ') + " 12");
  EXPECT_EQ(fitting.cursorRow, 1);

  const Printed line = PrintAt(1, [] {
    PrintText("Line ");
    PrintNumber(12);
    PrintText(" difference = ");
    PrintNumberLine(7);
  });
  EXPECT_EQ(line.row, "Line  12  difference =  7");
  EXPECT_EQ(line.cursorRow, 2);
  EXPECT_EQ(line.cursorColumn, 1);
}

}  // namespace
