// The tokenizer of the free-form reader: the items of one line as
// list-directed input sees them. Readers that drive lines themselves (the
// list-directed reader, listdirected.hpp) use it with AssignItem so that every
// text input of the suite splits and converts values the same way.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

#include "common/freeform.hpp"

namespace freeform {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One item of a list: a value text, a null value, or the end of the read.
struct Item {
  enum class Kind { Value, Null, Slash, EndOfText } kind = Kind::EndOfText;
  std::string text;
  bool quoted = false;
  long long repeat = 1;
  // An unquoted word that a slash cut short: the word as written up to the
  // next blank or comma ("./a.txt" for the value "."; empty for "a.txt/",
  // which the slash only ends). A reader of names tells from it that a name
  // was cut.
  std::string cutWord;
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
      const std::size_t start = pos_;
      while (pos_ < s_.size() && !IsBlank(s_[pos_]) && s_[pos_] != ',' && s_[pos_] != '/') {
        item.text += s_[pos_++];
      }
      if (pos_ < s_.size() && s_[pos_] == '/') {
        std::size_t end = pos_;
        while (end < s_.size() && !IsBlank(s_[end]) && s_[end] != ',') ++end;
        // "name/" is a whole name that ends the read; "./name" is cut.
        if (end > pos_ + 1) item.cutWord.assign(s_.substr(start, end - start));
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

// Gives a value item to a target: the conversions and range checks of the
// free-form reader. False when the text is not a value of the target's kind.
bool AssignItem(const Item& item, const Target& target);

}  // namespace freeform
