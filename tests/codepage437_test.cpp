// The code page 437 table: the code points of the characters the program relies on, the way
// back from Unicode, and the UTF-8 of runs of codes as the transcript writes them.
#include <gtest/gtest.h>

#include <string>

#include "services/codepage437.h"

namespace {

using namespace services;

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

}  // namespace
