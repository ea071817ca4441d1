// The one-character text of CharFromCode and the text builder the coders' output lines use.
#include <gtest/gtest.h>

#include <string>

#include "services/text.h"

namespace {

using namespace services;

// Runs the call and gives the error number carried by the ProgramEnd it throws, or 0 when the call
// returns normally, so an expected 5 also fails when nothing is refused. The parameter is a plain
// function pointer, so a lambda passed here cannot capture.
int ErrorOf(void (*call)()) {
  try {
    call();
  } catch (const ProgramEnd& end) {
    return end.error;
  }
  return 0;
}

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

TEST(TextBuilder, BuildsUpTo32767CharactersAndStartsAgainWhenEmptied) {
  TextBuilder line;
  AppendText(line, "ab");
  AppendText(line, CharFromCode(0));
  AppendText(line, CharFromCode(255));
  // The explicit length of 4 keeps the zero character from ending the expected text after "ab".
  EXPECT_EQ(std::string_view(line), std::string_view("ab\0\xff", 4));
  line = "";
  EXPECT_EQ(TextLength(line), 0);
  for (int i = 0; i < limits::kMaxTextLength; ++i) AppendText(line, CharFromCode('x'));
  EXPECT_EQ(std::string_view(line), std::string(limits::kMaxTextLength, 'x'));
  // The lambdas below cannot capture the local builder and still convert to function pointers; a
  // static pointer needs no capture.
  static TextBuilder* full = &line;
  EXPECT_EQ(ErrorOf([] { AppendText(*full, CharFromCode('y')); }), 5);
  EXPECT_EQ(ErrorOf([] { AppendText(*full, "yz"); }), 5);
  EXPECT_EQ(TextLength(line), limits::kMaxTextLength) << "a refused append leaves the text as it was";
}

}  // namespace
