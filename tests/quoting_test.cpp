// Names in messages: plain when the shell needs no quotes, else quoted so that a message stays
// one line and no byte of a name reaches the terminal raw.
#include "app/quoting.h"

#include <gtest/gtest.h>

namespace {

TEST(QuotedName, QuotesAsTheShellWouldReadTheNameBack) {
  struct Case {
    const char* name;
    const char* quoted;
  };
  const Case cases[] = {
      {"notes.txt", "notes.txt"},
      {"dir/sub-1_2,3+4=5@6%7^8:9.c11", "dir/sub-1_2,3+4=5@6%7^8:9.c11"},
      {"Gr\xC3\xBC\xC3\x9F" "e.txt", "Gr\xC3\xBC\xC3\x9F" "e.txt"},  // UTF-8 letters need no quotes
      {"", "''"},
      {"Smith, John.txt", "'Smith, John.txt'"},
      {"it's", "'it'\\''s'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\x1b[2J", "$'\\033''[2J'"},
      {"end\t", "'end'$'\\t'"},
      {"del\x7f", "'del'$'\\177'"},
      {"caf\xC3.txt", "'caf'$'\\303''.txt'"},      // a byte that is no UTF-8
      {"c1\xC2\x9B", "'c1'$'\\302\\233'"},          // a C1 control, as its two bytes
  };
  for (const Case& c : cases) EXPECT_EQ(app::QuotedName(c.name), c.quoted) << c.name;
}

}  // namespace
