// List-directed reading: the free-form reader (freeform.hpp) for readers that
// must know where a read stopped and why, as the water-quality text inputs do.
//
// One read takes values for a list of targets, value by value:
//  - it starts on the next line and takes further lines while values are
//    missing (a blank line gives none); what is left on the last line it
//    used is ignored ("7 8 9 words" read into three integers gives 7, 8, 9);
//  - blanks, tabs and commas separate values; a word ends at a blank, a comma
//    or a slash unless it is quoted ('...' or "...", a doubled quote stands
//    for itself), so a quoted text may hold blanks and commas;
//  - a slash ends the read: the targets not yet reached keep their values
//    ("5 /" read into three targets changes only the first);
//  - an empty field (two commas in a row, a comma first on a line) and "r*"
//    leave their targets unchanged; "r*v" gives r targets the value v;
//  - logical values are T or F, optionally after a point (".TRUE.", "f");
//  - a read with no targets passes over one line.
// Conversions and range checks are those of the free-form reader, through
// its tokenizer (freeformscan.hpp), so every text input of the suite splits
// and converts values the same way.
//
// Targets reached before a read stops keep what they were given, also when
// the read then fails. A ReadResult says how far the read got, on which line
// it stopped and, for a malformed value, the value's text and the kind of
// value that was expected, so a reader can name file, line and value.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/freeform.hpp"

namespace listdirected {

using freeform::Target;

// What one read did.
struct ReadResult {
  int status = freeform::kReadOK;  // 0; negative: the file ended; positive: a malformed value
  std::size_t reached = 0;         // targets given a value or passed by an empty field
  bool slash = false;              // a slash ended the read
  int line = 0;                    // number of the line the read stopped on (0: no line read)
  std::string value;               // the malformed value's text
  std::string_view expected;       // the kind of value its target wanted ("integer", ...)
  // A text target given an unquoted word that a slash cut: the whole word as
  // written ("./a.txt" where the target got "."); empty when none was cut.
  std::string cutWord;
  bool ok() const { return status == freeform::kReadOK; }
};

// A sequential text input file read by list-directed reads and line skips.
class Input {
 public:
  // 0, or the system's error number when the file cannot be opened for
  // reading (a folder cannot).
  int Open(const std::string& path);
  bool isOpen() const { return file_.isOpen(); }
  void Close() { file_.Close(); }
  const std::string& name() const { return file_.name(); }
  // Number of the line read last (1-based; 0 before the first read).
  int lineNumber() const { return file_.lineNumber(); }

  ReadResult Read(std::span<const Target> targets);
  ReadResult Read(std::initializer_list<Target> targets) {
    return Read(std::span<const Target>(targets.begin(), targets.size()));
  }
  // Passes over n whole lines, whatever they hold: 0, or freeform::kReadEnd
  // when the file ends first.
  int Skip(int n = 1);
  // The next line as text, without its line end: 0, or freeform::kReadEnd.
  int ReadLine(std::string& line) { return file_.ReadLine(line); }

  // A failed read that no reader tests for: ends the program with a
  // diagnostic on standard error naming the file, the line, the value and
  // what was being read (zlt::StopUntested).
  [[noreturn]] void Untested(const ReadResult& result, std::string_view what) const;

 private:
  freeform::TextFile file_;
};

// One target per element of `values`, in order (for lists whose length is
// known only at run time). The targets point into `values`, which must not
// be resized while they are in use.
template <class T>
std::vector<Target> TargetsFor(std::vector<T>& values) {
  std::vector<Target> targets;
  targets.reserve(values.size());
  for (T& v : values) targets.emplace_back(&v);
  return targets;
}

// The kind of value a target takes, as messages name it.
std::string_view KindOf(const Target& target);

}  // namespace listdirected
