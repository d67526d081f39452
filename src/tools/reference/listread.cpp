#include "tools/reference/listread.hpp"

#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

namespace createTRref {

namespace {

using freeform::kReadEnd;
using freeform::kReadError;
using freeform::kReadOK;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

struct Item {
  enum class Kind { Value, Null, Slash } kind = Kind::Value;
  std::string text;
  bool quoted = false;
  long long repeat = 1;
};

// Walks the items of one line.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  // False when the line holds no further item; `malformed` flags an item
  // that cannot be an item at all (an open quote, a zero repeat count).
  bool Next(Item& item, bool& malformed) {
    malformed = false;
    item = Item{};
    SkipBlanks();
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == ',') {
      ++pos_;
      item.kind = Item::Kind::Null;
      return true;
    }
    if (s_[pos_] == '/') {
      item.kind = Item::Kind::Slash;
      pos_ = s_.size();
      return true;
    }
    std::size_t k = pos_;
    while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') ++k;
    if (k > pos_ && k < s_.size() && s_[k] == '*') {
      long long r = 0;
      auto [ptr, ec] = std::from_chars(s_.data() + pos_, s_.data() + k, r);
      if (ec != std::errc() || ptr != s_.data() + k || r <= 0) {
        malformed = true;
        return true;
      }
      item.repeat = r;
      pos_ = k + 1;
      if (pos_ >= s_.size() || IsBlank(s_[pos_]) || s_[pos_] == ',') {
        item.kind = Item::Kind::Null;
        ConsumeSeparator();
        return true;
      }
    }
    const char q = s_[pos_];
    if (q == '\'' || q == '"') {
      item.quoted = true;
      ++pos_;
      bool closed = false;
      while (pos_ < s_.size()) {
        if (s_[pos_] == q) {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
            item.text += q;
            pos_ += 2;
            continue;
          }
          ++pos_;
          closed = true;
          break;
        }
        item.text += s_[pos_++];
      }
      if (!closed) malformed = true;
    } else {
      while (pos_ < s_.size() && !IsBlank(s_[pos_]) && s_[pos_] != ',' && s_[pos_] != '/') {
        item.text += s_[pos_++];
      }
    }
    ConsumeSeparator();
    return true;
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }
  void ConsumeSeparator() {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// Gives the item's value to the target; false when it is no value of the
// target's kind. Reals beyond the range of single precision are refused
// rather than turned into infinities.
bool Assign(const Item& item, const freeform::Target& target) {
  const std::string& t = item.text;
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *p = t;
          return true;
        } else if constexpr (std::is_same_v<T, bool>) {
          return !item.quoted && freeform::ParseLogical(t, *p);
        } else if constexpr (std::is_same_v<T, int>) {
          long long v = 0;
          if (item.quoted || !freeform::ParseInt(t, v) || v < INT_MIN || v > INT_MAX) return false;
          *p = static_cast<int>(v);
          return true;
        } else if constexpr (std::is_same_v<T, long long>) {
          return !item.quoted && freeform::ParseInt(t, *p);
        } else if constexpr (std::is_same_v<T, float>) {
          double v = 0.0;
          if (item.quoted || !freeform::ParseReal(t, v)) return false;
          if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX)) return false;
          *p = static_cast<float>(v);
          return true;
        } else {
          double v = 0.0;
          if (item.quoted || !freeform::ParseReal(t, v)) return false;
          *p = v;
          return true;
        }
      },
      target);
}

// Serves targets from `next` on with the items of one line: kReadOK when all
// are served or a slash ended the read (`ended`), kReadEnd when the line ran
// out first, kReadError on a malformed item.
int Feed(std::string_view line, std::span<const freeform::Target> targets, std::size_t& next, bool& ended) {
  Scanner scan(line);
  Item item;
  bool malformed = false;
  while (next < targets.size()) {
    if (!scan.Next(item, malformed)) return kReadEnd;
    if (malformed) return kReadError;
    if (item.kind == Item::Kind::Slash) {
      ended = true;
      return kReadOK;
    }
    for (long long r = 0; r < item.repeat && next < targets.size(); ++r) {
      if (item.kind == Item::Kind::Value && !Assign(item, targets[next])) return kReadError;
      ++next;
    }
  }
  return kReadOK;
}

}  // namespace

int ParseItems(std::string_view text, std::span<const freeform::Target> targets) {
  std::size_t next = 0;
  bool ended = false;
  return Feed(text, targets, next, ended);
}

int ReadItems(freeform::TextFile& file, std::span<const freeform::Target> targets) {
  std::size_t next = 0;
  bool ended = false;
  std::string line;
  do {
    if (file.ReadLine(line) != kReadOK) return kReadEnd;
    int status = Feed(line, targets, next, ended);
    if (status == kReadError) return status;
    if (ended) return kReadOK;
  } while (next < targets.size());
  return kReadOK;
}

}  // namespace createTRref
