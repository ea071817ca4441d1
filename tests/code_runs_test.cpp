// The scans and short moves of runs of codes, in whichever form this build compiles (sixteen
// codes at a time, or eight in a word with ZOVAVERE_NO_SIMD), against plain loops.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/code_runs.h"

namespace {

// The code tests against a plain loop: every length up to 80, with the deciding code at every
// place.
TEST(CodeScans, AgreeWithAPlainLoopAtEveryLengthAndPlace) {
  std::mt19937 random(5);
  for (std::size_t length = 0; length <= 80; ++length) {
    for (int trial = 0; trial < 300; ++trial) {
      std::string text(length, ' ');
      for (char& c : text) c = static_cast<char>(random() % 95 + 32);  // 32-126
      if (length > 0 && trial % 3 != 0) text[random() % length] = static_cast<char>(random() % 256);
      if (trial % 5 == 4) {  // codes above 127 among them, which a signed comparison would misread
        for (char& c : text) c = static_cast<char>(random() % 2 ? random() % 128 + 128 : random() % 95 + 32);
      }
      bool below = false, outside = false;
      for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        below = below || code < 32;
        outside = outside || code < 32 || code > 126;
      }
      ASSERT_EQ(base::AnyCodeBelow(text, 32), below) << length << " " << trial;
      ASSERT_EQ(base::AnyCodeOutside(text, 32, 126), outside) << length << " " << trial;
    }
  }
}

TEST(CodeScans, ShortCopiesAndFillsTouchExactlyTheirBytes) {
  for (std::size_t length = 0; length <= 80; ++length) {
    std::string from(length, ' ');
    for (std::size_t i = 0; i < length; ++i) from[i] = static_cast<char>('a' + i % 26);
    std::string to(90, '.');
    base::CopyCodes(to.data() + 3, from);
    EXPECT_EQ(to, std::string(3, '.') + from + std::string(87 - length, '.')) << length;
    std::string filled(90, '.');
    base::FillCodes(filled.data() + 3, 'x', length);
    EXPECT_EQ(filled, std::string(3, '.') + std::string(length, 'x') + std::string(87 - length, '.')) << length;
  }
}

}  // namespace
