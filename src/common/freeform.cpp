#include "common/freeform.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace freeform {

bool TextFile::Open(const std::string& path) {
  Close();
  name_ = path;
  lineNumber_ = 0;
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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One item of a list: a value text, a null value, or the end of the read.
struct Item {
  enum class Kind { Value, Null, Slash, EndOfText } kind = Kind::EndOfText;
  std::string text;
  bool quoted = false;
  long long repeat = 1;
};

// Scans items of one line. Follows the list-directed rules: separators are
// blanks or one comma with optional blanks around it.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  // Returns false when the text holds no further item.
  bool Next(Item& item, bool& malformed) {
    malformed = false;
    item = Item{};
    SkipBlanks();
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == ',') {
      // The separator after a value is eaten with the value, so a comma
      // here has no value before it: a null value.
      ++pos_;
      item.kind = Item::Kind::Null;
      return true;
    }
    return NextValue(item, malformed);
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }

  bool NextValue(Item& item, bool& malformed) {
    if (s_[pos_] == '/') {
      item.kind = Item::Kind::Slash;
      pos_ = s_.size();
      return true;
    }
    // Repeat count r* in front of a value.
    std::size_t k = pos_;
    while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') ++k;
    if (k > pos_ && k < s_.size() && s_[k] == '*') {
      long long r = 0;
      std::from_chars(s_.data() + pos_, s_.data() + k, r);
      if (r <= 0) {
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
    item.kind = Item::Kind::Value;
    char q = s_[pos_];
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

  // Eats the blanks and at most one comma that follow a value.
  void ConsumeSeparator() {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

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

bool ParseInt(std::string_view token, long long& value) {
  if (token.empty()) return false;
  std::size_t k = 0;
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
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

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

}  // namespace freeform
