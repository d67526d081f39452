/*
 * Finds and counts blank-separated fields, and rewrites word symbols so that netCDF accepts them
 * in variable names. The field functions share one test for the separator, so they agree on what a
 * field is. The rewriting takes its spellings and its test for special characters from a single
 * switch. Bad positions and oversized symbols are explained on the console before the stop is
 * thrown.
 */
#include "common/stringops.hpp"

#include <ostream>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/stop.hpp"

namespace stringops {

namespace {

// The replacement of one character in a netCDF-safe name.
struct Spelling {
  char chars[2];
  int length;
};

// A length of 2 is also what IsSpecial tests, so a new case added here is picked up by the search
// in AlphaNumString without further change.
Spelling Digraph(char c) {
  switch (c) {
    case '(': return {{'_', 'X'}, 2};
    case ')': return {{'_', 'Y'}, 2};
    case '+': return {{'_', 'p'}, 2};
    case '-': return {{'_', 'm'}, 2};
    default: return {{c, ' '}, 1};
  }
}

bool IsSpecial(char c) { return Digraph(c).length == 2; }

}  // namespace

bool IsHorizWhiteSpace(char c) { return c == ' '; }

// In "ab cd", start 1 meets the blank at position 3 and gives 2, while start 4 meets none and
// gives 5. An empty text has no valid start, so every call with one stops.
int LastLocnOfField(std::string_view text, int startLocn) {
  const int length = static_cast<int>(text.size());
  if (startLocn > length) {
    zlt::Out() << "    LastLocnOfField:  given start location > string length\n"
               << "      strLen = " << length << "   startLocn = " << startLocn << '\n';
    zlt::Stop("LastLocnOfField:  start locn > str len");
  }
  if (startLocn <= 0) {
    zlt::Out() << "    LastLocnOfField:  given start location <= 0\n"
               << "      startLocn = " << startLocn << '\n';
    zlt::Stop("LastLocnOfField:  start locn <= 0");
  }
  // Position p (1-based) is text[p - 1].
  for (int p = startLocn + 1; p <= length; ++p) {
    if (IsHorizWhiteSpace(text[static_cast<std::size_t>(p) - 1])) return p - 1;
  }
  return length;
}

int NumberOfFields(std::string_view text) {
  int count = 0;
  bool inField = false;
  for (char c : text) {
    if (IsHorizWhiteSpace(c)) {
      inField = false;
    } else if (!inField) {
      inField = true;
      ++count;
    }
  }
  return count;
}

std::string AlphaNumString(std::string_view text) {
  if (ftext::TrimRight(text).size() > kAlphaNumWidth) {
    zlt::Out() << " AlphaNumString: input string is longer than can be handled.\n"
               << "    A programming change is required in this procedure to increase the "
                  "length of\n"
               << "    the result string.\n";
    zlt::Stop("AlphaNumString:  string variable too small for holding result. [1]");
  }
  const std::string adjusted = ftext::Pad(ftext::TrimLeft(text), kAlphaNumWidth);

  // first == adjusted.size() means that no special character was found. For "Fe(OH)3" first
  // becomes 2 and last becomes 5, so "Fe" is copied unchanged and only "(OH)" goes through
  // Digraph.
  std::size_t first = adjusted.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < adjusted.size(); ++i) {
    if (!IsSpecial(adjusted[i])) continue;
    if (first == adjusted.size()) first = i;
    last = i;
  }
  if (first == adjusted.size()) return adjusted;

  std::string result(adjusted, 0, first);
  result.reserve(kAlphaNumWidth);
  for (std::size_t i = first; i <= last; ++i) {
    const Spelling s = Digraph(adjusted[i]);
    if (result.size() + static_cast<std::size_t>(s.length) > kAlphaNumWidth) {
      zlt::Out() << " AlphaNumString: modified string too large for string variable. "
                    "An adjustment to this\n"
                 << "    procedure is required to increase the length of the result string.\n";
      zlt::Stop("AlphaNumString: string variable too small for holding result. [2]");
    }
    result.append(s.chars, static_cast<std::size_t>(s.length));
  }
  // The tail is blanks after a short symbol; only a spelled-out form that
  // nearly fills the width loses characters here.
  result.append(adjusted, last + 1);
  return ftext::Pad(result, kAlphaNumWidth);
}

}  // namespace stringops
