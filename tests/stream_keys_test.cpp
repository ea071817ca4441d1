// The xterm key sequences the stream host turns into PC scan codes, and its UTF-8 keys.
#include <gtest/gtest.h>

#include "host/stream/key_sequences.h"

namespace {

TEST(StreamKeys, SequencesGiveTheirScanCodes) {
  const std::pair<const char*, int> table[] = {
      {"[A", 72},    {"[B", 80},    {"[C", 77},    {"[D", 75},    {"[H", 71},    {"[F", 79},
      {"OH", 71},    {"OF", 79},    {"[1~", 71},   {"[2~", 82},   {"[3~", 83},   {"[4~", 79},
      {"[5~", 73},   {"[6~", 81},   {"OP", 59},    {"OQ", 60},    {"OR", 61},    {"OS", 62},
      {"[15~", 63},  {"[17~", 64},  {"[18~", 65},  {"[19~", 66},  {"[20~", 67},  {"[21~", 68},
      {"[23~", 133}, {"[24~", 134}, {"[1;5D", 115}, {"[1;5C", 116}, {"[1;5H", 119},
      {"[1;5F", 117}, {"[6;5~", 118}, {"[5;5~", 132}, {"[Z", 15},
      {"[[A", 59},   {"[[E", 63},   {"[7~", 71},   {"[8~", 79},   {"[11~", 59},  {"[14~", 62},
  };
  for (const auto& [sequence, scan] : table) {
    const auto key = host::KeyOfSequence(sequence);
    ASSERT_TRUE(key.has_value()) << sequence;
    EXPECT_EQ(key->code, 0) << sequence;
    EXPECT_EQ(key->scan, scan) << sequence;
  }
}

TEST(StreamKeys, UnknownOrMalformedSequencesGiveNoKey) {
  for (const char* sequence : {"[", "[99~", "[1;5", "Ox", "[12345678~", "[1;2;3A?", "X1", "[[F", "[[1"}) {
    EXPECT_FALSE(host::KeyOfSequence(sequence).has_value()) << sequence;
  }
}

TEST(StreamKeys, Utf8CharactersOfCodePage437AreOneKeyEach) {
  const std::pair<const char*, int> table[] = {
      {"\u00FC", 129}, {"\u00DF", 225}, {"\u00E9", 130}, {"\u00A0", 255}, {"\u2550", 205},
      {"\u2302", 127}, {"\u263A", 1},   {"\u25BA", 16},  {"\u00B7", 250}, {"\u03C0", 227},
  };
  for (const auto& [bytes, code] : table) {
    const auto key = host::KeyOfUtf8(bytes);
    ASSERT_TRUE(key.has_value()) << bytes;
    EXPECT_EQ(key->code, code) << bytes;
    EXPECT_EQ(key->scan, 0) << bytes;
  }
}

TEST(StreamKeys, OtherBytesAreNoUtf8Key) {
  const char* const table[] = {
      "\x81",          // a lone continuation byte, typed as code 129
      "\xC3",          // a lead without its continuation
      "\xC3\x41",      // ... or with a byte that continues nothing
      "\xC0\xBC",      // an overlong "<"
      "\xE0\x80\xBC",  // an overlong "<" in three bytes
      "\xED\xA0\x80",  // a surrogate
      "\u20AC",        // a character code page 437 does not hold
      "\xC3\xBC\xBC",  // a whole character and one byte more
      "\xF0\x9F\x98\x80", // beyond the plane of code page 437's characters
      "a",
  };
  for (const char* bytes : table) EXPECT_FALSE(host::KeyOfUtf8(bytes).has_value()) << bytes;
  EXPECT_EQ(host::Utf8LengthOfLead(0xC3), 2u);
  EXPECT_EQ(host::Utf8LengthOfLead(0xE2), 3u);
  for (const int lead : {0x41, 0x81, 0xC0, 0xC1, 0xF0, 0xFF}) EXPECT_EQ(host::Utf8LengthOfLead(lead), 0u) << lead;
}

}  // namespace
