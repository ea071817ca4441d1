// The xterm key sequences the stream host turns into PC scan codes.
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
  };
  for (const auto& [sequence, scan] : table) {
    const auto key = host::KeyOfSequence(sequence);
    ASSERT_TRUE(key.has_value()) << sequence;
    EXPECT_EQ(key->code, 0) << sequence;
    EXPECT_EQ(key->scan, scan) << sequence;
  }
}

TEST(StreamKeys, UnknownOrMalformedSequencesGiveNoKey) {
  for (const char* sequence : {"[", "[99~", "[1;5", "Ox", "[12345678~", "[1;2;3A?", "X1"}) {
    EXPECT_FALSE(host::KeyOfSequence(sequence).has_value()) << sequence;
  }
}

}  // namespace
