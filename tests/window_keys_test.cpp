// The window's keys: SDL keycodes and modifiers to the PC's character codes and scan codes,
// and typed text to code page 437.
#include "host/window/window_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::Key;
using host::KeyAction;
using host::KeysOfText;
using host::window::TranslateKeyDown;
using Kind = KeyAction::Kind;

KeyAction Code(std::uint8_t code) { return {Kind::typed, {code, 0}}; }
KeyAction Scan(std::uint8_t scan) { return {Kind::typed, {0, scan}}; }
const KeyAction kNone{};

struct KeyCase {
  const char* name;
  SDL_Keycode keycode;
  std::uint16_t modifiers;
  KeyAction expected;
};

TEST(WindowKeys, KeyDownsBecomeThePcCodes) {
  const KeyCase cases[] = {
      // The editor's keys.
      {"Enter", SDLK_RETURN, 0, Code(13)},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, Code(13)},
      {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, Code(10)},
      {"Esc", SDLK_ESCAPE, 0, Code(27)},
      {"Backspace", SDLK_BACKSPACE, 0, Code(8)},
      {"Tab", SDLK_TAB, 0, Code(9)},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Scan(15)},
      {"Home", SDLK_HOME, 0, Scan(71)},
      {"Up", SDLK_UP, 0, Scan(72)},
      {"PgUp", SDLK_PAGEUP, 0, Scan(73)},
      {"Left", SDLK_LEFT, 0, Scan(75)},
      {"Right", SDLK_RIGHT, KMOD_NUM, Scan(77)},
      {"End", SDLK_END, 0, Scan(79)},
      {"Down", SDLK_DOWN, 0, Scan(80)},
      {"PgDn", SDLK_PAGEDOWN, 0, Scan(81)},
      {"Insert", SDLK_INSERT, 0, Scan(82)},
      {"Delete", SDLK_DELETE, 0, Scan(83)},
      {"Ctrl+Left", SDLK_LEFT, KMOD_RCTRL, Scan(115)},
      {"Ctrl+Right", SDLK_RIGHT, KMOD_LCTRL, Scan(116)},
      {"Ctrl+End", SDLK_END, KMOD_LCTRL, Scan(117)},
      {"Ctrl+PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, Scan(118)},
      {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, Scan(119)},
      {"Alt+Up", SDLK_UP, KMOD_LALT, Scan(152)},
      // The keypad without Num Lock moves; with it, its digits come as text.
      {"keypad 7, no Num Lock", SDLK_KP_7, 0, Scan(71)},
      {"keypad point, no Num Lock", SDLK_KP_PERIOD, 0, Scan(83)},
      {"keypad 4 with Ctrl, no Num Lock", SDLK_KP_4, KMOD_LCTRL, Scan(115)},
      {"keypad 7 with Num Lock", SDLK_KP_7, KMOD_NUM, kNone},
      // Function keys, alone and with Shift, Ctrl, Alt.
      {"F1", SDLK_F1, 0, Scan(59)},
      {"F10", SDLK_F10, 0, Scan(68)},
      {"F11", SDLK_F11, 0, Scan(133)},
      {"F12", SDLK_F12, 0, Scan(134)},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, Scan(84)},
      {"Ctrl+F10", SDLK_F10, KMOD_LCTRL, Scan(103)},
      {"Alt+F1", SDLK_F1, KMOD_LALT, Scan(104)},
      {"Shift+F12", SDLK_F12, KMOD_RSHIFT, Scan(136)},
      {"Alt+F12", SDLK_F12, KMOD_LALT, Scan(140)},
      // Ctrl with letters and signs gives control codes; Ctrl+C is code 3.
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, Code(1)},
      {"Ctrl+C", SDLK_c, KMOD_LCTRL, Code(3)},
      {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Code(26)},
      {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, Code(27)},
      {"Ctrl+-", SDLK_MINUS, KMOD_LCTRL, Code(31)},
      {"Ctrl+2", SDLK_2, KMOD_LCTRL, Scan(3)},
      {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, Code(127)},
      // Alt with a letter or a digit gives the key's scan code.
      {"Alt+Q", SDLK_q, KMOD_LALT, Scan(16)},
      {"Alt+A", SDLK_a, KMOD_LALT, Scan(30)},
      {"Alt+M", SDLK_m, KMOD_LALT, Scan(50)},
      {"Alt+Z", SDLK_z, KMOD_LALT, Scan(44)},
      {"Alt+1", SDLK_1, KMOD_LALT, Scan(120)},
      {"Alt+0", SDLK_0, KMOD_LALT, Scan(129)},
      {"Alt+=", SDLK_EQUALS, KMOD_LALT, Scan(131)},
      // Printable keys alone, AltGr and modifiers alone are no key here.
      {"a", SDLK_a, 0, kNone},
      {"Shift+a", SDLK_a, KMOD_LSHIFT, kNone},
      {"7", SDLK_7, 0, kNone},
      {"AltGr+q", SDLK_q, KMOD_RALT, kNone},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, kNone},
      {"Ctrl alone", SDLK_LCTRL, KMOD_LCTRL, kNone},
      {"Pause without Ctrl", SDLK_PAUSE, 0, kNone},
      // The window's own keys.
      {"Ctrl+Pause", SDLK_PAUSE, KMOD_LCTRL, {Kind::breakKey, {}}},
      {"Ctrl+Scroll Lock", SDLK_SCROLLLOCK, KMOD_RCTRL, {Kind::breakKey, {}}},
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, {Kind::toggleFullScreen, {}}},
  };
  for (const KeyCase& c : cases) {
    const KeyAction got = TranslateKeyDown(c.keycode, c.modifiers);
    EXPECT_EQ(got, c.expected) << c.name << ": kind " << int(got.kind) << ", code " << int(got.key.code)
                               << ", scan " << int(got.key.scan);
  }
}

TEST(WindowKeys, TypedTextBecomesCodePage437) {
  struct TextCase {
    const char* text;
    std::vector<std::uint8_t> codes;
  };
  const TextCase cases[] = {
      {"a7 ", {'a', '7', ' '}},
      {"\xC3\xA9", {130}},                // é
      {"\xC3\x9F\xC2\xB5", {225, 230}},   // ß µ
      {"\xE2\x95\x90", {205}},            // ═
      {"\xE2\x8C\x82", {127}},            // ⌂
      {"\xC2\xA0", {255}},                // no-break space
      {"\xE2\x82\xAC", {}},               // € is not in code page 437
      {"\xE2\x99\xAA", {}},               // ♪ would be code 13: control codes come from Ctrl only
      {"\xF0\x9F\x98\x80x", {'x'}},       // an emoji dropped, the rest kept
      {"\xC3" "b", {'b'}},                // a broken sequence dropped
  };
  for (const TextCase& c : cases) {
    std::vector<std::uint8_t> got;
    for (const Key key : KeysOfText(c.text)) {
      EXPECT_EQ(key.scan, 0) << c.text;
      got.push_back(key.code);
    }
    EXPECT_EQ(got, c.codes) << c.text;
  }
}

}  // namespace
