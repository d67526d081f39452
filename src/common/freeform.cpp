/*
 * Turns separated words of text into typed values stored through a list of target pointers.
 * ReadItems takes lines from a TextFile and ParseItems a single text, and both hand them to Feed,
 * which draws items from a Scanner and stores them with Assign. The index of the next target lives
 * in the caller of Feed, so a read can go on over several lines. Targets served before an error or
 * the end of data keep their new values.
 */
#include "common/freeform.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "common/freeformscan.hpp"

namespace freeform {

bool TextFile::Open(const std::string& path) {
  Close();
  name_ = path;
  lineNumber_ = 0;
  // Binary mode leaves line ends as they are in the file, so ReadLine has to drop the '\r' itself.
  in_.open(path, std::ios::in | std::ios::binary);
  return in_.is_open();
}

void TextFile::Close() {
  if (in_.is_open()) in_.close();
  in_.clear();
}

int TextFile::ReadLine(std::string& line) {
  if (!in_.is_open() || !std::getline(in_, line)) {
    line.clear();
    return kReadEnd;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return kReadOK;
}

namespace {

// Converts by the pointer type held in the target. Quoted text suits only a string target, so '12'
// in quotes is an error for an int. On failure the target is left as it was.
bool Assign(const Item& item, const Target& target) {
  const std::string& t = item.text;
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *p = t;
          return true;
        } else if constexpr (std::is_same_v<T, bool>) {
          return !item.quoted && ParseLogical(t, *p);
        } else if constexpr (std::is_same_v<T, int>) {
          long long v = 0;
          if (item.quoted || !ParseInt(t, v) || v < INT_MIN || v > INT_MAX) return false;
          *p = static_cast<int>(v);
          return true;
        } else if constexpr (std::is_same_v<T, long long>) {
          return !item.quoted && ParseInt(t, *p);
        } else if constexpr (std::is_same_v<T, float>) {
          double v = 0;
          if (item.quoted || !ParseReal(t, v)) return false;
          // A written "inf" or "nan" passes on to the float; a finite number such as 1e39 is
          // refused.
          if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX)) return false;
          *p = static_cast<float>(v);
          return true;
        } else {
          double v = 0;
          if (item.quoted || !ParseReal(t, v)) return false;
          *p = static_cast<T>(v);
          return true;
        }
      },
      target);
}

// Feeds the items of one line to the targets from index `next` on. Returns
// 0 when all targets are served or the read ended (slash), kReadEnd when the
// line ran out first, or kReadError. Repeat counts may span the targets.
int Feed(std::string_view line, std::span<const Target> targets, std::size_t& next, bool& ended) {
  Scanner scan(line);
  Item item;
  bool malformed = false;
  while (next < targets.size()) {
    if (!scan.Next(item, malformed)) return kReadEnd;
    // Tested before the kind, because a bad repeat count such as 0* returns an item without one.
    if (malformed) return kReadError;
    if (item.kind == Item::Kind::Slash) {
      ended = true;
      return kReadOK;
    }
    // Repeats beyond the last target are dropped: 5*0 with three targets left fills three. A null
    // item moves next on without storing, so "1,,3" skips the second target.
    for (long long r = 0; r < item.repeat && next < targets.size(); ++r) {
      if (item.kind == Item::Kind::Value && !Assign(item, targets[next])) return kReadError;
      ++next;
    }
  }
  return kReadOK;
}

}  // namespace

bool ParseInt(std::string_view token, long long& value) {
  if (token.empty()) return false;
  std::size_t k = 0;
  // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
  if (token[0] == '+') k = 1;
  if (k >= token.size()) return false;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(token.data() + k, token.data() + token.size(), v);
  if (ec != std::errc() || ptr != token.data() + token.size()) return false;
  value = v;
  return true;
}

bool ParseReal(std::string_view token, double& value) {
  if (token.empty() || token.size() > 128) return false;
  // The copy gives strtod its terminating NUL and lets the exponent letter be changed: 1.5D3
  // becomes 1.5e3, which is 1500.
  std::string t(token);
  for (char& c : t) {
    if (c == 'd' || c == 'D' || c == 'q' || c == 'Q') c = 'e';
  }
  // Hexadecimal forms are no numbers in these files.
  for (char c : t) {
    if (c == 'x' || c == 'X') return false;
  }
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return false;
  // ERANGE also reports underflow, which is accepted with the tiny or zero result; only overflow
  // to infinity fails.
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

// Only the first letter after an optional point decides, so any word beginning with T or F is
// taken.
bool ParseLogical(std::string_view token, bool& value) {
  std::size_t k = 0;
  if (k < token.size() && token[k] == '.') ++k;
  if (k >= token.size()) return false;
  char c = token[k];
  if (c == 'T' || c == 't') {
    value = true;
    return true;
  }
  if (c == 'F' || c == 'f') {
    value = false;
    return true;
  }
  return false;
}

int ParseItems(std::string_view text, std::span<const Target> targets) {
  std::size_t next = 0;
  bool ended = false;
  return Feed(text, targets, next, ended);
}

int ReadItems(TextFile& file, std::span<const Target> targets) {
  std::size_t next = 0;
  bool ended = false;
  std::string line;
  do {
    if (file.ReadLine(line) != kReadOK) return kReadEnd;
    // kReadEnd from Feed is no failure here: the loop takes another line and goes on at the same
    // target.
    int status = Feed(line, targets, next, ended);
    if (status == kReadError) return status;
    if (ended) return kReadOK;
  } while (next < targets.size());
  return kReadOK;
}

int ParseValues(std::string_view text, std::initializer_list<Target> targets) {
  // A line taken as text that holds too few values is an error of that line.
  int status = ParseItems(text, std::span<const Target>(targets.begin(), targets.size()));
  return status == kReadEnd ? kReadError : status;
}

int ReadValues(TextFile& file, std::initializer_list<Target> targets) {
  return ReadItems(file, std::span<const Target>(targets.begin(), targets.size()));
}

bool AssignItem(const Item& item, const Target& target) { return Assign(item, target); }

}  // namespace freeform
