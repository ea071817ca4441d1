// The whole-line shift against the character-by-character shift it stands for: every length
// through the block sizes it works in, with one code out of range at every place.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/shifted_text.h"

namespace {

using namespace services;

// CharFromCode(CharCode + shift) appended character by character; nothing when it fails.
std::optional<Text> Reference(const Text& output, const std::string& line, int shift) {
  Text result = output;
  for (const char c : line) {
    const int code = static_cast<unsigned char>(c) + shift;
    if (code < 0 || code > 255) return std::nullopt;
    result += static_cast<char>(code);
  }
  return result;
}

// The result of AppendShifted, or nullopt when it raised error 5 (and left `output` as it was).
std::optional<Text> Shifted(const Text& output, const std::string& line, int shift) {
  Text result = output;
  try {
    AppendShifted(result, line, shift);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.error, 5);
    EXPECT_EQ(result, output) << "a refused line leaves the output as it was";
    return std::nullopt;
  }
  return result;
}

// A line of `length` codes in [lowest, highest], varied so that every position differs.
std::string LineOf(std::size_t length, int lowest, int highest) {
  std::string line;
  for (std::size_t i = 0; i < length; ++i) {
    line += static_cast<char>(lowest + static_cast<int>(i * 37 % static_cast<std::size_t>(highest - lowest + 1)));
  }
  return line;
}

TEST(AppendShifted, MatchesTheCharacterByCharacterShiftAtEveryLengthAndPlace) {
  struct ShiftCase {
    int shift;
    int lowest;   // the codes a line may hold
    int highest;  // without leaving 0-255
  };
  for (const ShiftCase test : {ShiftCase{128, 0, 127}, {-128, 128, 255}, {1, 0, 254}, {-1, 1, 255}, {0, 0, 255}}) {
    for (std::size_t length = 0; length <= 200; ++length) {
      const std::string line = LineOf(length, test.lowest, test.highest);
      for (const Text& before : {Text(), Text("ab")}) {
        ASSERT_EQ(Shifted(before, line, test.shift), Reference(before, line, test.shift))
            << "shift " << test.shift << ", length " << length;
      }
      if (test.shift == 0) continue;
      // One code just out of range, in turn at every place of the line.
      const int outside = test.shift > 0 ? test.highest + 1 : test.lowest - 1;
      for (std::size_t at = 0; at < length; ++at) {
        std::string bad = line;
        bad[at] = static_cast<char>(outside);
        ASSERT_EQ(Shifted("ab", bad, test.shift), std::nullopt)
            << "shift " << test.shift << ", length " << length << ", at " << at;
      }
    }
  }
}

TEST(AppendShifted, RefusesAShiftBeyondAnyCodeAndAnOutputBeyond32767) {
  EXPECT_EQ(Shifted("", "a", 256), std::nullopt);
  EXPECT_EQ(Shifted("", "\xff", -256), std::nullopt);
  EXPECT_EQ(Shifted("", "", 300), Text()) << "an empty line has no code to refuse";
  const Text nearlyFull(limits::kMaxTextLength - 2, 'x');
  EXPECT_EQ(Shifted(nearlyFull, "ab", 1), nearlyFull + "bc");
  EXPECT_EQ(Shifted(nearlyFull, "abc", 1), std::nullopt);
}

TEST(RangeOf, GivesTheLowestAndHighestCodeAtEveryLengthAndPlace) {
  const CodeRange empty = RangeOf("");
  EXPECT_EQ(empty.lowest, 255);
  EXPECT_EQ(empty.highest, 0);
  for (std::size_t length = 1; length <= 160; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string low(length, 'm');
      std::string high(length, 'm');
      low[at] = 'a';
      high[at] = 'z';
      ASSERT_EQ(RangeOf(low).lowest, 'a') << length << " " << at;
      ASSERT_EQ(RangeOf(low).highest, length == 1 ? 'a' : 'm') << length << " " << at;
      ASSERT_EQ(RangeOf(high).lowest, length == 1 ? 'z' : 'm') << length << " " << at;
      ASSERT_EQ(RangeOf(high).highest, 'z') << length << " " << at;
    }
  }
  const CodeRange extremes = RangeOf(std::string("a\0\xff", 3));
  EXPECT_EQ(extremes.lowest, 0);
  EXPECT_EQ(extremes.highest, 255);
}

}  // namespace

#ifndef NDEBUG
// A shift into a part of its own line would repeat codes ("bbbbiiii..." for a shift by one
// byte): a debug build refuses it. Output just beside the line is no overlap.
TEST(ShiftCodesDeathTest, RefusesAnOutputOverlappingTheLine) {
  char buffer[40] = "abcdefghijklmnopqrst";
  EXPECT_DEATH(ShiftCodes(buffer, {buffer, 20}, 1), "overlaps");
  EXPECT_DEATH(ShiftCodes(buffer + 1, {buffer, 20}, 1), "overlaps");
  EXPECT_TRUE(ShiftCodes(buffer + 20, {buffer, 20}, 1));
  EXPECT_EQ(std::string(buffer + 20, 20), "bcdefghijklmnopqrstu");
}
#endif

// The shift with a lower bound too: the shifted codes when every code lies in [lowest, 255 -
// shift], else false, with one code just outside at every place of every length.
TEST(ShiftCodesFrom, RefusesACodeBelowTheBoundOrLiftedBeyond255) {
  for (const int shift : {1, 57, 126}) {
    for (std::size_t length = 1; length <= 140; ++length) {
      const std::string line = LineOf(length, 26, 255 - shift);
      std::string shifted(length, '\0');
      ASSERT_TRUE(ShiftCodesFrom(shifted.data(), line, shift, 26)) << shift << ", length " << length;
      ASSERT_EQ(std::optional<Text>(shifted), Reference("", line, shift)) << shift << ", length " << length;
      for (const int outside : {25, 256 - shift}) {
        for (std::size_t at = 0; at < length; ++at) {
          std::string bad = line;
          bad[at] = static_cast<char>(outside);
          ASSERT_FALSE(ShiftCodesFrom(shifted.data(), bad, shift, 26)) << outside << ", length " << length << ", at " << at;
        }
      }
    }
  }
#if ZOVAVERE_SSE2
  // The one-block shift of a short line: the bytes after it, out of range here, are not tested.
  for (std::size_t length = 0; length <= 16; ++length) {
    const std::string line = LineOf(length, 26, 200);
    const std::string read = line + std::string(16, '\xff');
    char shifted[16];
    ASSERT_TRUE(ShiftBlockFrom(shifted, std::string_view(read.data(), length), 55, 26)) << length;
    ASSERT_EQ(std::string(shifted, length), *Reference("", line, 55)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string bad = read;
      bad[at] = at % 2 ? '\x19' : '\xc9';
      ASSERT_FALSE(ShiftBlockFrom(shifted, std::string_view(bad.data(), length), 55, 26)) << length << ", at " << at;
    }
  }
#endif
  char to[4];
  EXPECT_FALSE(ShiftCodesFrom(to, "abc", 240, 26)) << "no code lies in 26-15";
  EXPECT_TRUE(ShiftCodesFrom(to, "", 240, 26));
}
