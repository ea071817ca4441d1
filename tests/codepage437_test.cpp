// The code page 437 table: the code points of the characters the program relies on, the way
// back from Unicode, and the UTF-8 of runs of codes as the transcript writes them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/codepage437.h"

namespace {

using namespace base;

TEST(CodePage437, KnownCodesAndTheWayBack) {
  const std::pair<int, char32_t> table[] = {
      {0, U' '},      {1, U'\u263A'}, {31, U'\u25BC'}, {32, U' '},     {65, U'A'},
      {126, U'~'},    {127, U'\u2302'}, {128, U'\u00C7'}, {205, U'\u2550'}, {219, U'\u2588'},
      {225, U'\u00DF'}, {230, U'\u00B5'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& [code, point] : table) EXPECT_EQ(UnicodeOfCode(static_cast<std::uint8_t>(code)), point) << code;
  for (int code = 1; code < 256; ++code) {
    const auto back = CodeOfUnicode(UnicodeOfCode(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(CodeOfUnicode(U'\u20AC').has_value());  // the euro sign is not in the page
}

TEST(CodePage437, RunsOfCodesEncodeAsTheirCharactersOneByOne) {
  // Every length up to 40 with one code of each kind at every place: plain, control, 127, high.
  for (int length = 0; length <= 40; ++length) {
    for (const int odd : {7, 31, 127, 128, 205, 255}) {
      for (int place = 0; place <= length; ++place) {
        std::string codes;
        for (int i = 0; i < length; ++i) codes += static_cast<char>(i == place ? odd : 'a' + i % 26);
        std::string expected;
        for (const char c : codes) AppendUtf8OfCode(expected, static_cast<std::uint8_t>(c));
        std::string encoded(codes.size() * kLongestUtf8 + 1, '\0');
        encoded.resize(static_cast<std::size_t>(EncodeUtf8(codes, encoded.data()) - encoded.data()));
        ASSERT_EQ(encoded, expected) << "length " << length << ", code " << odd << " at " << place;
      }
    }
  }
}

// One UTF-8 character at the start of the bytes: its code point and length, or nothing for
// what is not a whole, shortest, non-surrogate sequence.
TEST(CodePage437, DecodesOneWholeUtf8CharacterOrNothing) {
  struct Case {
    std::string bytes;
    std::optional<Utf8Character> expected;
  };
  const Case cases[] = {
      {"A rest", Utf8Character{U'A', 1}},
      {"\xC3\xBC", Utf8Character{U'\u00FC', 2}},
      {"\xE2\x95\x90x", Utf8Character{U'\u2550', 3}},
      {"\xF0\x9F\x98\x80", Utf8Character{U'\U0001F600', 4}},
      {"", std::nullopt},
      {"\x80", std::nullopt},              // a continuation byte alone
      {"\xC3", std::nullopt},              // cut short
      {"\xE2\x95", std::nullopt},
      {"\xC3" "A", std::nullopt},           // a lead without its continuation
      {"\xC0\xBC", std::nullopt},          // overlong forms
      {"\xE0\x81\x81", std::nullopt},
      {"\xF0\x80\x81\x81", std::nullopt},
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = DecodeUtf8Character(c.bytes);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.bytes;
    if (got) {
      EXPECT_EQ(got->point, c.expected->point) << c.bytes;
      EXPECT_EQ(got->length, c.expected->length) << c.bytes;
    }
  }
}

}  // namespace
