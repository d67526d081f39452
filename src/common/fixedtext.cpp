/*
 * Trims, pads and compares blank-padded text; trimmed results are views into the caller's
 * characters, which must outlive them.
 */
#include "common/fixedtext.hpp"

namespace ftext {

std::string_view TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view TrimLeft(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return s.substr(k);
}

std::string_view AdjustLTrim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string Pad(std::string_view s, std::size_t width) {
  // A shorter text passes substr whole, and resize then adds the blanks.
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string FromNetCDF(const char* chars, std::size_t count) {
  std::string out(chars, count);
  for (char& c : out) {
    // A NUL becomes a blank wherever it stands, so the length stays count.
    if (c == '\0') c = ' ';
  }
  return out;
}

bool EqualPadded(std::string_view a, std::string_view b) { return TrimRight(a) == TrimRight(b); }

}  // namespace ftext
