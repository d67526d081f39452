// What reaches the terminal: echoed input cannot send control sequences or
// stray bytes to it, while text and well-formed UTF-8 pass unchanged.
#include <gtest/gtest.h>

#include <string>

#include "common/console.hpp"

namespace {

TEST(TerminalSafe, EscapesWhatATerminalWouldActOnAndKeepsText) {
  struct Case {
    const char* what;
    // Held as std::string so that a row can carry a NUL: the row with one passes its length, 6 for
    // a, CR, b, NUL, c and DEL, since a plain literal would end at the NUL.
    std::string text;
    // A doubled backslash is one printed backslash, so "\\x1b" expects four visible characters,
    // with two lower-case hex digits per byte. Literals are split before a C or a 2 because a hex
    // escape would otherwise take these as further digits.
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, tabs and line ends", "a 1.5\tb\n", "a 1.5\tb\n"},
      {"UTF-8 letters and symbols", "Lough F\xc3\xa9ile, 4 \xc2\xb0" "C, \xe2\x82\xac, \xf0\x9f\x8c\x8a",
       "Lough F\xc3\xa9ile, 4 \xc2\xb0" "C, \xe2\x82\xac, \xf0\x9f\x8c\x8a"},
      {"escape sequence", "x\x1b[2J\x1b]0;title\x07y", "x\\x1b[2J\\x1b]0;title\\x07y"},
      {"carriage return, NUL, DEL", std::string("a\rb\0c\x7f", 6), "a\\x0db\\x00c\\x7f"},
      {"stray continuation and invalid lead bytes", "\x80\xff\xc0\xc1", "\\x80\\xff\\xc0\\xc1"},
      {"a character cut short by another byte", "\xc3z\xe2\x82", "\\xc3z\\xe2\\x82"},
      {"a character cut short by a control", "\xe2\x82\x1b", "\\xe2\\x82\\x1b"},
      {"a C1 control in UTF-8 (CSI)", "a\xc2\x9b" "2Jb", "a\\xc2\\x9b" "2Jb"},
      {"no-break space, the first character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"an overlong form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(zlt::TerminalSafe(c.text), c.shown);
  }
}

}  // namespace
