// The one-character text of CharFromCode.
#include <gtest/gtest.h>

#include <string>

#include "services/text.h"
#include "tests/harness.h"

namespace {

using namespace services;
using testing_support::ErrorOf;

// Codes 0 to 255 each go to a text and back through CharCode, while 256 and -1, just outside that
// range, end with error 5. Comparing with a one-character string checks the length too, even for
// code 0.
TEST(CharFromCode, GivesTheOneCharacterTextOfEveryCodeAndRefusesOthers) {
  for (int code = 0; code < 256; ++code) {
    const Text text = CharFromCode(code);
    const std::string_view view = CharFromCode(code);
    ASSERT_EQ(text, std::string(1, static_cast<char>(code))) << code;
    ASSERT_EQ(view, text) << code;
    ASSERT_EQ(CharCode(CharFromCode(code)), code);
  }
  EXPECT_EQ(JoinText("a", CharFromCode(66)), "aB");
  EXPECT_EQ(ErrorOf([] { CharFromCode(256); }), 5);
  EXPECT_EQ(ErrorOf([] { CharFromCode(-1); }), 5);
}

}  // namespace
