// Free-form reading of the suite's text input files.
//
// Values are separated by blanks, tabs or commas; a word ends at a blank or a
// comma unless it is quoted ('...' or "...", a doubled quote stands for
// itself); a slash ends the read, leaving the remaining targets unchanged;
// two commas in a row give a null value, which also leaves its target
// unchanged; "r*v" repeats a value r times. Logical values are T or F,
// optionally after a point (".TRUE.", "t", "F").
//
// Two ways to read, as the files need them:
//  - ReadValues: one read from a file, value by value. It starts on the next
//    line, takes further lines while values are missing (blank lines give
//    none) and ignores what is left on the last line it used.
//  - ParseValues: one line already taken as text. Too few values on the line
//    are a read error.
// Read status: 0 success, negative end of data, positive a read error.
// Reals beyond the range of a single-precision target are read errors, not
// infinities.
#pragma once

#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace freeform {

inline constexpr int kReadOK = 0;
inline constexpr int kReadEnd = -1;
inline constexpr int kReadError = 5010;

using Target = std::variant<int*, long long*, float*, double*, bool*, std::string*>;

// A sequential text input file. Windows line ends and a last line without a
// newline read the same as clean ones.
class TextFile {
 public:
  TextFile() = default;
  explicit TextFile(const std::string& path) { Open(path); }
  bool Open(const std::string& path);
  bool isOpen() const { return in_.is_open(); }
  void Close();
  // Reads the next line, without its line end. 0, or kReadEnd at end of file.
  int ReadLine(std::string& line);
  // Number of the line read last (1-based; 0 before the first read).
  int lineNumber() const { return lineNumber_; }
  const std::string& name() const { return name_; }

 private:
  std::ifstream in_;
  std::string name_;
  int lineNumber_ = 0;
};

int ParseValues(std::string_view text, std::initializer_list<Target> targets);
int ReadValues(TextFile& file, std::initializer_list<Target> targets);

// The same for target lists whose length is known only at run time (one name
// per outlet, one value per device, ...). ParseItems tells running out of
// values (kReadEnd) from a malformed value (kReadError), for readers that
// report the two differently. With no targets, ReadItems takes one line.
int ParseItems(std::string_view text, std::span<const Target> targets);
int ReadItems(TextFile& file, std::span<const Target> targets);

// Parses one value of the given kind from a token (no separators in it).
bool ParseInt(std::string_view token, long long& value);
bool ParseReal(std::string_view token, double& value);
bool ParseLogical(std::string_view token, bool& value);

}  // namespace freeform
