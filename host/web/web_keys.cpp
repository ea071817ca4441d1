// The browser's key names as the hosts' key names. The browser has already applied Num Lock:
// the keypad arrives as its digits or as the cursor keys it stands for.
#include "host/web/web_keys.h"

#include <array>
#include <utility>

namespace host::web {
namespace {

using Name = KeyPress::Name;

// A single character in UTF-8 (the key's text), as opposed to a key name like "Enter".
bool IsOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  std::size_t leads = 0;
  for (const char c : key) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++leads;
  }
  return leads == 1;
}

bool IsTableCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("-=[]\\;'`,./ ").find(c) != std::string_view::npos;
}

// The character of a character key from its place on the keyboard (KeyboardEvent.code), for
// Ctrl and Alt combinations whose key text is shifted or not a Latin character.
char CharacterOfCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  static constexpr std::pair<std::string_view, char> kSigns[] = {
      {"Minus", '-'},     {"Equal", '='},     {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},      {"Backquote", '`'},
      {"Comma", ','},     {"Period", '.'},    {"Slash", '/'},       {"Space", ' '},
  };
  for (const auto& [name, character] : kSigns) {
    if (name == code) return character;
  }
  return 0;
}

KeyPress NamedKey(std::string_view key, std::string_view code) {
  static constexpr std::pair<std::string_view, Name> kNames[] = {
      {"Escape", Name::escape},     {"Backspace", Name::backspace}, {"Tab", Name::tab},
      {"Home", Name::home},         {"ArrowUp", Name::up},          {"PageUp", Name::pageUp},
      {"ArrowLeft", Name::left},    {"ArrowRight", Name::right},    {"End", Name::end},
      {"ArrowDown", Name::down},    {"PageDown", Name::pageDown},   {"Insert", Name::insert},
      {"Delete", Name::deleteKey},  {"Pause", Name::pause},         {"ScrollLock", Name::scrollLock},
  };
  if (key == "Enter") return {code == "NumpadEnter" ? Name::keypadEnter : Name::enter};
  // Ctrl+Pause is reported as "Cancel" by some systems; its place is still the Pause key.
  if (key == "Cancel" && code == "Pause") return {Name::pause};
  for (const auto& [name, value] : kNames) {
    if (name == key) return {value};
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int number = 0;
    for (const char c : key.substr(1)) number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : 100;
    if (number >= 1 && number <= 12) return {Name::function, 0, number};
  }
  return {};
}

}  // namespace

WebKey TranslateKeyDown(std::string_view key, std::string_view code, DomModifiers held) {
  WebKey result;
  if (held.meta) return result;
  // AltGr (or Ctrl+Alt where it stands for AltGr) types the character the key shows.
  const Modifiers modifiers{held.shift, held.ctrl && !held.altGraph, held.leftAlt && !held.altGraph, false};
  if (!IsOneCharacter(key)) {
    result.action = host::TranslateKeyDown(NamedKey(key, code), modifiers);
    const bool once = result.action.kind == KeyAction::Kind::breakKey || result.action.kind == KeyAction::Kind::toggleFullScreen;
    if (once && held.repeat) result.action = {};
    return result;
  }
  if (modifiers.ctrl || modifiers.alt) {
    char character = key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z' ? static_cast<char>(key[0] - 'A' + 'a') : key[0];
    if (key.size() != 1 || !IsTableCharacter(character)) character = CharacterOfCode(code);
    if (character != 0) result.action = host::TranslateKeyDown({Name::character, character, 0}, modifiers);
    return result;  // a combination types no text
  }
  result.action = host::TranslateKeyDown({Name::character, key.size() == 1 ? key[0] : '\0', 0}, modifiers);
  if (result.action.kind == KeyAction::Kind::none) result.text = KeysOfText(key);
  return result;
}

}  // namespace host::web
