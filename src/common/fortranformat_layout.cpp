// Layouts in FORMAT notation: the compiler of a layout text into a flat list
// of edits (groups and repeat counts unrolled, so applying a layout is one
// walk along a list), the writer that applies it to items, and the
// list-directed line.
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include "common/fortranformat.hpp"

namespace ffmt {

namespace {

// Widths and decimals beyond these are no report's; the limits keep every
// edit within the buffers of the numeric edits.
constexpr int kMaxWidth = 255;
constexpr int kMaxRepeat = 100000;
// Bounds the unrolled list, because nested groups multiply: in 1000(1000(I5)) both counts are
// within kMaxRepeat, yet the list would need 1000000 edits, so Add refuses it.
constexpr std::size_t kMaxEdits = 100000;

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Index of the ')' that closes the '(' at `open`, literals skipped; npos
// when it is missing.
std::size_t MatchingParenthesis(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (IsQuote(c)) {
      // A doubled quote inside a literal reads as two literals in a row.
      const std::size_t close = text.find(c, i + 1);
      // An open literal gives npos, so the constructor keeps the text whole and the parser then
      // reports the literal with its column.
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// Recursive descent over the body: List reads the items of a level, Item reads one and calls List
// again for a group, and Descriptor and Literal append edits through Add. They share the read
// position pos_. Errors throw out of the Format constructor, so no half-compiled layout comes into
// being.
class Format::Parser {
 public:
  Parser(Format& format, std::string_view body, std::size_t offset)
      : f_(format), body_(body), offset_(offset) {}

  void Run() {
    List(0);
    // List(0) stops at a ')' as well as at the end, so text left over here begins with a ')' that
    // no group opened, as in "I5)".
    if (pos_ < body_.size()) Fail("unbalanced ')'");
    f_.takesValues_ = std::any_of(f_.edits_.begin(), f_.edits_.end(), [](const Edit& e) { return TakesValue(e.kind); });
  }

 private:
  // Columns count from 1 in the whole text: for "(I5,Q3)" the body has offset 1 and the Q is at
  // pos_ 3, so the message says column 5.
  [[noreturn]] void Fail(std::string_view why) const {
    throw std::invalid_argument("Layout \"" + f_.text_ + "\": " + std::string(why) + " at column " +
                                std::to_string(offset_ + std::min(pos_, body_.size()) + 1));
  }

  void SkipBlanks() {
    while (pos_ < body_.size() && (body_[pos_] == ' ' || body_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() const { return pos_ >= body_.size(); }
  // Upper-casing here lets descriptors be written in either case; Literal reads body_ directly and
  // so keeps the case of its text.
  char Peek() const { return AtEnd() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(body_[pos_]))); }
  bool AtDigit() const { return !AtEnd() && std::isdigit(static_cast<unsigned char>(body_[pos_])) != 0; }

  // Blanks are skipped before the digits but not after them: "F 8.3" is read, "F8 .3" is refused.
  int Number(int limit, std::string_view what) {
    SkipBlanks();
    if (!AtDigit()) Fail(std::string(what) + " expected");
    long value = 0;
    while (AtDigit()) {
      value = value * 10 + (body_[pos_++] - '0');
      // Testing after each digit stops a long run of digits before value can overflow.
      if (value > limit) Fail(std::string(what) + " above " + std::to_string(limit));
    }
    return static_cast<int>(value);
  }

  void Add(const Edit& edit) {
    if (f_.edits_.size() >= kMaxEdits) Fail("layout too long");
    f_.edits_.push_back(edit);
  }

  // The items of one level, up to its ')' (left for the caller) or the end.
  // Commas separate the items; next to a '/' they may be left out.
  void List(int depth) {
    // The three flags hold what came just before. "I5/A" and "I5,/,A" pass, since a slash needs no
    // comma on either side; "I5,,A" fails at the second comma, and "I5," fails at the end because
    // afterComma still waits for an item.
    bool needSeparator = false;
    bool afterSlash = false;
    bool afterComma = false;
    for (;;) {
      SkipBlanks();
      if (AtEnd() || Peek() == ')') {
        if (afterComma) Fail("descriptor expected");
        if (AtEnd() && depth > 0) Fail("missing ')'");
        return;
      }
      if (Peek() == ',') {
        if (!needSeparator && !afterSlash) Fail("descriptor expected");
        ++pos_;
        needSeparator = afterSlash = false;
        afterComma = true;
        continue;
      }
      if (needSeparator && Peek() != '/') Fail("',' expected");
      afterSlash = Peek() == '/';
      needSeparator = Item(depth);
      afterComma = false;
    }
  }

  // One item; true when a comma must separate it from the next.
  bool Item(int depth) {
    int repeat = 1;
    // Kept apart from repeat, because a written count of 1 is refused before a slash or a literal
    // just as a larger one is.
    const bool counted = AtDigit();
    if (counted) repeat = Number(kMaxRepeat, "repeat count");
    SkipBlanks();
    const char c = Peek();
    if (c == '/') {
      if (counted) Fail("repeat count before '/'");
      ++pos_;
      Add({Kind::LineEnd, 0, 0});
      return false;
    }
    if (c == 'X') {
      if (!counted || repeat < 1 || repeat > kMaxWidth) Fail("X needs a count of blanks from 1 to 255");
      ++pos_;
      // The count becomes the width of a single edit, so 3X is one edit of three blanks and is not
      // unrolled.
      Add({Kind::Blanks, repeat, 0});
      return true;
    }
    if (IsQuote(c)) {
      if (counted) Fail("repeat count before a literal");
      Literal();
      return true;
    }
    if (counted && repeat < 1) Fail("repeat count below 1");
    const std::size_t first = f_.edits_.size();
    if (c == '(') {
      ++pos_;
      List(depth + 1);
      ++pos_;  // the ')'
      // Each group at the top level overwrites restart_, so the last one stands. "A,2(I5,F8.2)"
      // gives the edits A I F I F with restart_ 1: leftover items repeat the group with its count,
      // without the A.
      if (depth == 0) f_.restart_ = first;
    } else {
      Descriptor();
    }
    // The end is fixed before copying, since Add grows the same list. For 3I5 at the start, first
    // is 0 and last is 1, and two passes add the two missing copies.
    const std::size_t last = f_.edits_.size();
    for (int r = 1; r < repeat; ++r) {
      for (std::size_t k = first; k < last; ++k) Add(f_.edits_[k]);
    }
    return true;
  }

  void Literal() {
    const char quote = body_[pos_++];
    // Literals share one string and an edit keeps start and size, which stay valid while texts_
    // grows.
    const std::size_t start = f_.texts_.size();
    for (;;) {
      if (AtEnd()) Fail("unterminated literal");
      const char c = body_[pos_++];
      if (c == quote) {
        if (pos_ < body_.size() && body_[pos_] == quote) {
          f_.texts_ += quote;
          ++pos_;
          continue;
        }
        break;
      }
      f_.texts_ += c;
    }
    Add({Kind::Text, 0, 0, start, f_.texts_.size() - start});
  }

  void Descriptor() {
    const char c = Peek();
    ++pos_;
    switch (c) {
      case 'I': {
        const int w = Number(kMaxWidth, "width");
        // Without ".m" at least one digit is asked for: I5 is stored as width 5, digits 1, and
        // I5.3 as width 5, digits 3.
        int m = 1;
        if (Peek() == '.') {
          ++pos_;
          m = Number(kMaxWidth, "least digits");
          if (w > 0 && m > w) Fail("more least digits than width");
        }
        Add({Kind::I, w, m});
        return;
      }
      case 'F':
      case 'E': {
        Kind kind = c == 'F' ? Kind::F : Kind::E;
        if (kind == Kind::E && Peek() == 'S') {
          kind = Kind::ES;
          ++pos_;
        }
        const int w = Number(kMaxWidth, "width");
        if (w < 1) Fail("width below 1");
        if (Peek() != '.') Fail("'.' expected");
        ++pos_;
        const int d = Number(kMaxWidth, "decimals");
        if (kind != Kind::F && d < 1) Fail("E and ES need at least one decimal");
        // Without this test "E12.3E2" would still fail, but in List and with a misleading message
        // about a comma.
        if (Peek() == 'E') Fail("exponent widths are not supported");
        Add({kind, w, d});
        return;
      }
      case 'A': {
        // Width 0 marks an A without a width, for which Put shows the text at its full length.
        int w = 0;
        if (AtDigit()) {
          w = Number(kMaxWidth, "width");
          if (w < 1) Fail("width below 1");
        }
        Add({Kind::A, w, 0});
        return;
      }
      case 'L': {
        const int w = Number(kMaxWidth, "width");
        if (w < 1) Fail("width below 1");
        Add({Kind::L, w, 0});
        return;
      }
      default:
        // Steps back so that the column in the message is that of the unknown letter.
        --pos_;
        Fail("unknown descriptor");
    }
  }

  Format& f_;
  std::string_view body_;
  std::size_t offset_;  // of body_ in the whole text, for the messages
  std::size_t pos_ = 0;
};

Format::Format(std::string_view text) : text_(text) {
  // One pair of parentheses around the whole text belongs to the layout,
  // not to a group.
  std::string_view body = text;
  std::size_t offset = 0;
  const std::size_t open = body.find_first_not_of(" \t");
  if (open != std::string_view::npos && body[open] == '(') {
    const std::size_t close = MatchingParenthesis(body, open);
    // The pair is removed only when nothing but blanks follows it. "(A,(I5))" loses its outer
    // pair, which makes (I5) a top-level group and the restart; "(I5),(A)" stays whole as two
    // groups.
    if (close != std::string_view::npos && body.find_first_not_of(" \t", close + 1) == std::string_view::npos) {
      body = body.substr(open + 1, close - open - 1);
      offset = open + 1;
    }
  }
  Parser(*this, body, offset).Run();
}

void FormatWriter::WriteControl(const Format::Edit& edit) {
  switch (edit.kind) {
    case Format::Kind::Blanks:
      // Blanks are only counted here and written once a text or a value follows, so 3X,2X before a
      // value gives five blanks and before a line end none.
      pendingBlanks_ += static_cast<std::size_t>(edit.width);
      break;
    case Format::Kind::Text:
      WritePendingBlanks();
      out_.append(format_.texts_, edit.textStart, edit.textSize);
      break;
    default:  // LineEnd
      EndLine();
      break;
  }
}

void FormatWriter::WritePendingBlanks() {
  out_.append(pendingBlanks_, ' ');
  pendingBlanks_ = 0;
}

void FormatWriter::EndLine() {
  pendingBlanks_ = 0;  // blanks that nothing follows do not extend the line
  out_ += '\n';
}

// Carries out the control edits on the way to the next value edit and counts the item. The end of
// the list is handled only when a further item arrives, so items that exactly fill the layout
// start no extra line.
const Format::Edit& FormatWriter::NextValueEdit() {
  const auto& edits = format_.edits_;
  bool restarted = false;
  for (;;) {
    if (next_ == edits.size()) {
      // Items left over: a new line, and the layout again from its restart.
      if (!format_.takesValues_ || restarted) Mismatch(items_ + 1, "has no descriptor to take it");
      EndLine();
      next_ = format_.restart_;
      restarted = true;
      continue;
    }
    const Format::Edit& edit = edits[next_++];
    if (Format::TakesValue(edit.kind)) {
      WritePendingBlanks();
      ++items_;
      return edit;
    }
    WriteControl(edit);
  }
}

void FormatWriter::Mismatch(int item, std::string_view what) const {
  throw std::invalid_argument("Layout \"" + format_.text() + "\": item " + std::to_string(item) + " " +
                              std::string(what));
}

void FormatWriter::WrongKind(std::string_view kind) const {
  // items_ already includes the current item here, whereas NextValueEdit has to add 1.
  Mismatch(items_, "is " + std::string(kind) + ", which its descriptor does not take");
}

FormatWriter& FormatWriter::Put(long long value) {
  const Format::Edit& e = NextValueEdit();
  if (e.kind != Format::Kind::I) WrongKind("an integer");
  AppendI(out_, value, e.width, e.digits);
  return *this;
}

FormatWriter& FormatWriter::Put(double value) {
  const Format::Edit& e = NextValueEdit();
  switch (e.kind) {
    case Format::Kind::F:
      AppendF(out_, value, e.width, e.digits);
      break;
    case Format::Kind::E:
      AppendE(out_, value, e.width, e.digits);
      break;
    case Format::Kind::ES:
      AppendES(out_, value, e.width, e.digits);
      break;
    default:
      WrongKind("a real number");
  }
  return *this;
}

FormatWriter& FormatWriter::Put(bool value) {
  const Format::Edit& e = NextValueEdit();
  if (e.kind != Format::Kind::L) WrongKind("a logical value");
  // The parser refuses L widths below 1, so the subtraction cannot wrap; L5 gives four blanks and
  // the letter.
  out_.append(static_cast<std::size_t>(e.width - 1), ' ');
  out_ += value ? 'T' : 'F';
  return *this;
}

// Right-justifies in a wider field and keeps the left part in a narrower one. "ab" with declared
// length 4 counts as "ab" and two blanks: A6 puts two more blanks in front, A3 shows "ab" and one
// blank, and A shows all four characters. A declared length shorter than the text does not cut it.
FormatWriter& FormatWriter::Put(std::string_view text, int declaredLength) {
  const Format::Edit& e = NextValueEdit();
  if (e.kind != Format::Kind::A) WrongKind("a text");
  // The text counts as padded with blanks to its declared length.
  const std::size_t length = std::max(text.size(), static_cast<std::size_t>(std::max(declaredLength, 0)));
  std::size_t shown = length;
  if (e.width > 0) {
    const auto w = static_cast<std::size_t>(e.width);
    if (w > length) out_.append(w - length, ' ');
    shown = std::min(w, length);
  }
  const std::size_t fromText = std::min(shown, text.size());
  out_.append(text.substr(0, fromText));
  out_.append(shown - fromText, ' ');
  return *this;
}

// Finishes with the control edits up to the next value edit: "I5,' km',F8.2" given one item still
// writes " km" and stops before F8.2. The position is not reset.
void FormatWriter::End() {
  const auto& edits = format_.edits_;
  while (next_ < edits.size() && !Format::TakesValue(edits[next_].kind)) WriteControl(edits[next_++]);
  EndLine();
}

ListLine& ListLine::Put(long long value) {
  AppendListInt(out_, value);
  first_ = afterText_ = false;
  return *this;
}

ListLine& ListLine::Put(float value) {
  AppendListReal(out_, value);
  first_ = afterText_ = false;
  return *this;
}

ListLine& ListLine::Put(double value) {
  AppendListDouble(out_, value);
  first_ = afterText_ = false;
  return *this;
}

ListLine& ListLine::Put(bool value) {
  out_ += value ? " T" : " F";
  first_ = afterText_ = false;
  return *this;
}

ListLine& ListLine::Put(std::string_view text) {
  // Texts in a row run together, so "ab" and "cd" at the start give " abcd"; a text after a number
  // or a logical value gets its own blank.
  if (first_ || !afterText_) out_ += ' ';
  out_.append(text);
  first_ = false;
  afterText_ = true;
  return *this;
}

}  // namespace ffmt
