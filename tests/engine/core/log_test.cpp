/*
 * Checks row by row that engine::LogValue writes control bytes, backslashes and non-ASCII bytes as
 * \xNN, and cuts values longer than the given limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

TEST(CoreLogValue, EscapesWhatCouldForgeALineAndCutsLongValuesWithTheirLength) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  // The explicit length of 8 keeps the zero byte, where a plain literal would end.
  const Case cases[] = {
      {"https://a.example/x?y=1", 200, "https://a.example/x?y=1"},
      {"https://a.example/\ninfo: opened https://forged", 200, "https://a.example/\\x0ainfo: opened https://forged"},
      {std::string("a\0b\r\x1b[2J", 8), 200, "a\\x00b\\x0d\\x1b[2J"},
      {"\xc3\xa9\x7f back\\slash", 200, "\\xc3\\xa9\\x7f back\\x5cslash"},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef...(7 bytes)"},
      {std::string(7'800'000, 'x'), 4, "xxxx...(7800000 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::LogValue(c.in, c.max), c.out);
}
