// The page's keys: browser keydown events (key, code, modifiers) to the PC's character codes
// and scan codes through the hosts' key table, and the characters of the user's layout.
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::Key;
using host::KeyAction;
using host::web::DomModifiers;
using host::web::TranslateKeyDown;
using Kind = KeyAction::Kind;

constexpr DomModifiers kNothing{};
constexpr DomModifiers kShift{.shift = true};
constexpr DomModifiers kCtrl{.ctrl = true};
constexpr DomModifiers kCtrlShift{.shift = true, .ctrl = true};
constexpr DomModifiers kAlt{.leftAlt = true};
constexpr DomModifiers kMeta{.meta = true};
constexpr DomModifiers kCtrlHeld{.ctrl = true, .repeat = true};
constexpr DomModifiers kAltHeld{.leftAlt = true, .repeat = true};
// AltGr as Windows reports it: Ctrl and Alt held, and the AltGraph state.
constexpr DomModifiers kAltGr{.ctrl = true, .leftAlt = true, .altGraph = true};

KeyAction Code(std::uint8_t code) { return {Kind::typed, {code, 0}}; }
KeyAction Scan(std::uint8_t scan) { return {Kind::typed, {0, scan}}; }

TEST(WebKeys, KeyDownsBecomeThePcCodes) {
  struct Case {
    const char* key;
    const char* code;
    DomModifiers held;
    KeyAction expected;
  };
  const Case cases[] = {
      {"Enter", "Enter", kNothing, Code(13)},
      {"Enter", "NumpadEnter", kNothing, Code(13)},
      {"Enter", "Enter", kCtrl, Code(10)},
      {"Escape", "Escape", kNothing, Code(27)},
      {"Backspace", "Backspace", kNothing, Code(8)},
      {"Tab", "Tab", kShift, Scan(15)},
      {"ArrowUp", "ArrowUp", kNothing, Scan(72)},
      {"ArrowLeft", "ArrowLeft", kCtrl, Scan(115)},
      {"Home", "Numpad7", kNothing, Scan(71)},  // the keypad without Num Lock
      {"PageDown", "PageDown", kCtrl, Scan(118)},
      {"Delete", "Delete", kNothing, Scan(83)},
      {"Insert", "Insert", kAlt, Scan(162)},
      {"F1", "F1", kNothing, Scan(59)},
      {"F10", "F10", kCtrl, Scan(103)},
      {"F12", "F12", kShift, Scan(136)},
      {"F13", "F13", kNothing, {}},
      {"c", "KeyC", kCtrl, Code(3)},
      {"C", "KeyC", kCtrlShift, Code(3)},
      {"\xD1\x81", "KeyC", kCtrl, Code(3)},  // Ctrl with the C key of a Cyrillic layout
      {"@", "Digit2", kCtrlShift, Scan(3)},
      {"[", "BracketLeft", kCtrl, Code(27)},
      {"a", "KeyA", kAlt, Scan(30)},
      {"\xC3\xA5", "KeyA", kAlt, Scan(30)},  // Alt+A where the layout gives å
      {"1", "Digit1", kAlt, Scan(120)},
      {"1", "Digit1", kCtrl, {}},
      {"Enter", "Enter", kAlt, {Kind::toggleFullScreen, {}}},
      {"Pause", "Pause", kCtrl, {Kind::breakKey, {}}},
      {"Cancel", "Pause", kCtrl, {Kind::breakKey, {}}},
      {"ScrollLock", "ScrollLock", kCtrl, {Kind::breakKey, {}}},
      {"Pause", "Pause", kNothing, {}},
      // A held Ctrl+Break is one break, a held Alt+Enter one change; other keys repeat.
      {"Pause", "Pause", kCtrlHeld, {}},
      {"Enter", "Enter", kAltHeld, {}},
      {"ArrowLeft", "ArrowLeft", kCtrlHeld, Scan(115)},
      {"Shift", "ShiftLeft", kShift, {}},
      {"Control", "ControlLeft", kCtrl, {}},
      {"Dead", "Quote", kNothing, {}},
      {"c", "KeyC", kMeta, {}},
  };
  for (const Case& c : cases) {
    const auto got = TranslateKeyDown(c.key, c.code, c.held);
    EXPECT_EQ(got.action, c.expected) << c.key << " " << c.code << ": kind " << int(got.action.kind) << ", code "
                                      << int(got.action.key.code) << ", scan " << int(got.action.key.scan);
    EXPECT_TRUE(got.text.empty()) << c.key;
    EXPECT_EQ(got.used(), c.expected.kind != Kind::none) << c.key;
  }
}

TEST(WebKeys, CharacterKeysTypeTheirTextInCodePage437) {
  struct Case {
    const char* key;
    const char* code;
    DomModifiers held;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {
      {"a", "KeyA", kNothing, {'a'}},
      {"A", "KeyA", kShift, {'A'}},
      {" ", "Space", kNothing, {' '}},
      {"7", "Numpad7", kNothing, {'7'}},  // the keypad with Num Lock
      {"\xC3\xA9", "Digit2", kNothing, {130}},  // é
      {"@", "KeyQ", kAltGr, {'@'}},
      {"\xE2\x82\xAC", "KeyE", kAltGr, {}},  // € is not in code page 437
  };
  for (const Case& c : cases) {
    const auto got = TranslateKeyDown(c.key, c.code, c.held);
    EXPECT_EQ(got.action.kind, Kind::none) << c.key;
    std::vector<std::uint8_t> codes;
    for (const Key key : got.text) codes.push_back(key.code);
    EXPECT_EQ(codes, c.codes) << c.key;
    EXPECT_EQ(got.used(), !c.codes.empty()) << c.key;
  }
}

}  // namespace
