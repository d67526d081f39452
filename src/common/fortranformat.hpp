// Numeric layouts of the suite's report lines, named after their edit codes:
//   I0      integer in as few characters as it needs
//   Iw[.m]  integer right-aligned in w characters (at least m digits)
//   Fw.d    fixed point, d decimals, right-aligned in w characters
//   ESw.d   scientific, one non-zero digit before the point (3.500000E+01)
//   Ew.d    scientific with a zero before the point (0.350000E+02)
//   Lw      "T" or "F" right-aligned in w characters
// A value that does not fit its field is written as w asterisks. The zero
// before the point of F and E is dropped when only that makes the value fit
// (-.50 in F4.2). Exponents beyond 99 lose their E (0.100+101). NaN and
// infinities are written as "NaN", "Infinity" or "Inf" in the field.
//
// The string functions serve single lines; the Append functions write into a
// buffer the caller reuses, so lines written every step cost no allocation.
// The List* functions give the default layouts of a list-directed line.
//
// Format, FormatWriter and ListLine write whole records from layouts and item
// lists, as the water-quality reports and time series are specified.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ffmt {

std::string I0(long long value);
std::string I(long long value, int width, int minDigits = 0);
std::string F(double value, int width, int decimals);
std::string ES(double value, int width, int decimals);
std::string E(double value, int width, int decimals);
std::string L(bool value, int width);

// The layouts above appended to out. A width of 0 writes the value in as few
// characters as it needs. AppendI takes at least minDigits digits (Iw.m; a
// zero with minDigits 0 is all blanks). ES and E with 0 decimals write no
// digit after the point (1E+01, 0.E+02); layouts do not take them.
void AppendI(std::string& out, long long value, int width, int minDigits = 1);
void AppendF(std::string& out, double value, int width, int decimals);
void AppendES(std::string& out, double value, int width, int decimals);
void AppendE(std::string& out, double value, int width, int decimals);
// ESw.d of each value, one field after another: the rows of a table.
void AppendES(std::string& out, std::span<const float> values, int width, int decimals);
// ESw.d of the n values into the n fields of `width` > 0 at `field`, which
// hold blanks.
void PutES(char* field, const float* values, std::size_t n, int width, int decimals);
// ESw.d of a value into the field of `width` > 0 at `field`, in place of
// what it held: a line laid out once takes each step's values so.
void PutES(char* field, double value, int width, int decimals);
// A table, one line per row: a blank, the row's ESw.d fields (width > 0)
// and a newline; the text grows once for all the lines. Made for rows of 3
// and 5 values, those of the morphometry tables.
template <std::size_t N>
void AppendESLines(std::string& out, std::span<const std::array<float, N>> rows, int width, int decimals);
extern template void AppendESLines<3>(std::string&, std::span<const std::array<float, 3>>, int, int);
extern template void AppendESLines<5>(std::string&, std::span<const std::array<float, 5>>, int, int);

// Right- or left-aligned text in a field (cut when longer).
std::string RightIn(std::string_view text, int width);
std::string LeftIn(std::string_view text, int width);

// List-directed items; each carries its own leading separator blank(s).
std::string ListInt(long long value);
std::string ListReal(float value);
std::string ListDouble(double value);
std::string ListLogical(bool value);
void AppendListInt(std::string& out, long long value);
void AppendListReal(std::string& out, float value);
void AppendListDouble(std::string& out, double value);

// A layout in the notation of a Fortran FORMAT, compiled once and applied to
// item lists many times. The text lists edit descriptors separated by commas,
// optionally inside one pair of parentheses:
//   Iw, Iw.m, I0, Fw.d, Ew.d, ESw.d, Lw   one value each (above; d >= 1
//               for E and ES)
//   Aw, A       a text: cut to its first w characters, or right-aligned
//               in w; A alone writes the text whole
//   nX          n blanks
//   "text"      the text itself ('text' too; a doubled quote stands for one)
//   /           the end of a line
//   r(...)      the group repeated r times; rI5 is I5 repeated r times
// Writing goes through the layout item by item; literals, blanks and line
// ends are written as they are met. After the last item the layout goes on
// writing its literals, blanks and line ends up to the next descriptor that
// takes a value, or to its end; there the line ends. Blanks (nX) only move
// the place of the next character: where nothing follows them on their line
// they write nothing, so no line ends in them ("3(E10.3,1X)" with three
// values ends with the third value). When a line has more items than the
// layout has descriptors, a new line begins and the layout restarts at its
// last top-level parenthesised group, repeat count included
// ("E11.4,25(1X,F10.4)" goes on with lines of 25(1X,F10.4)), or at its
// beginning when it has no such group.
//
// A malformed text is a fault of the calling code: the constructor throws
// std::invalid_argument naming the text and the place. Writing throws the
// same for an item whose kind its descriptor does not take (an integer for
// F, a real for I) and for items that no descriptor takes.
class Format {
 public:
  explicit Format(std::string_view text);

  const std::string& text() const { return text_; }

  // Appends the lines that the items give (each line with its '\n').
  template <typename... Items>
  void Write(std::string& out, const Items&... items) const;

 private:
  friend class FormatWriter;

  enum class Kind : unsigned char { I, F, E, ES, A, L, Blanks, Text, LineEnd };
  struct Edit {
    Kind kind;
    int width;   // field width; blanks for Blanks; 0 for I0 and A alone
    int digits;  // decimals (F, E, ES) or least digits (I)
    std::size_t textStart = 0;  // literal: its place in texts_
    std::size_t textSize = 0;
  };

  class Parser;
  static bool TakesValue(Kind kind) { return kind < Kind::Blanks; }

  std::string text_;
  std::vector<Edit> edits_;  // groups and repeat counts unrolled
  std::string texts_;        // the literals, one after another
  std::size_t restart_ = 0;  // where a layout with items left over goes on
  bool takesValues_ = false;
};

// One write of a compiled Format into a buffer: items one by one, then End().
// Nothing allocates beyond the growth of the buffer.
class FormatWriter {
 public:
  FormatWriter(const Format& format, std::string& out) : format_(format), out_(out) {}
  FormatWriter(const Format&& format, std::string& out) = delete;  // the layout must outlive the writer
  FormatWriter(const FormatWriter&) = delete;
  FormatWriter& operator=(const FormatWriter&) = delete;

  FormatWriter& Put(int value) { return Put(static_cast<long long>(value)); }
  FormatWriter& Put(long value) { return Put(static_cast<long long>(value)); }
  FormatWriter& Put(long long value);
  FormatWriter& Put(float value) { return Put(static_cast<double>(value)); }
  FormatWriter& Put(double value);
  FormatWriter& Put(bool value);
  FormatWriter& Put(std::string_view text) { return Put(text, 0); }
  FormatWriter& Put(const char* text) { return Put(std::string_view(text)); }
  FormatWriter& Put(const std::string& text) { return Put(std::string_view(text)); }
  // A text of a declared length: shorter texts count as padded with blanks.
  FormatWriter& Put(std::string_view text, int declaredLength);
  template <typename T>
  FormatWriter& Put(std::span<const T> values) {
    for (const T& v : values) Put(v);
    return *this;
  }
  template <typename T>
  FormatWriter& operator<<(const T& item) {
    return Put(item);
  }

  // Writes what the layout holds up to its next value, and the line end.
  void End();

 private:
  const Format::Edit& NextValueEdit();
  void WriteControl(const Format::Edit& edit);
  void WritePendingBlanks();
  void EndLine();
  [[noreturn]] void Mismatch(int item, std::string_view what) const;
  [[noreturn]] void WrongKind(std::string_view kind) const;

  const Format& format_;
  std::string& out_;
  std::size_t next_ = 0;  // the next edit of the layout
  std::size_t pendingBlanks_ = 0;  // of nX, written when something follows them
  int items_ = 0;                  // items taken, for the messages
};

template <typename... Items>
void Format::Write(std::string& out, const Items&... items) const {
  FormatWriter w(*this, out);
  (w.Put(items), ...);
  w.End();
}

// One list-directed line appended to a buffer: it begins with a blank and
// its items follow one another, each number in its default layout (above),
// logical values as T or F, texts as they are. A blank separates the items,
// except two texts in a row, which join.
class ListLine {
 public:
  explicit ListLine(std::string& out) : out_(out) {}
  ListLine(const ListLine&) = delete;
  ListLine& operator=(const ListLine&) = delete;

  ListLine& Put(int value) { return Put(static_cast<long long>(value)); }
  ListLine& Put(long value) { return Put(static_cast<long long>(value)); }
  ListLine& Put(long long value);
  ListLine& Put(float value);
  ListLine& Put(double value);
  ListLine& Put(bool value);
  ListLine& Put(std::string_view text);
  ListLine& Put(const char* text) { return Put(std::string_view(text)); }
  ListLine& Put(const std::string& text) { return Put(std::string_view(text)); }
  template <typename T>
  ListLine& operator<<(const T& item) {
    return Put(item);
  }

  // Ends the line ('\n'); a line without items is an empty line.
  void End() { out_ += '\n'; }

 private:
  std::string& out_;
  bool first_ = true;
  bool afterText_ = false;
};

}  // namespace ffmt
