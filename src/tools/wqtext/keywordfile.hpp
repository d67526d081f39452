// Reading the keyword-structured water-quality text files (the biological
// constants, geochemistry and sediment files): the keyword walker, the way a
// section reader reads its lines, and the diagnostics the three files share
// word for word.
//
// The walker goes through a file in two-word steps. Each step reads two words
// (ReadTwoWords), echoes the first unless it is a comment word (one whose
// first non-blank character is "!", which discards the step), and ends the
// file at "EOF", "ENDFILE" or the end of the text. The words of every other
// step are matched against the file's section table; a match passes over the
// next line, runs the section's reader and stops the program through
// InputAndCheck when the reader fails. Words that match nothing are passed
// over in silence.
//
// How a file plugs in: its reader opens the file, builds a table of Section
// rows (keyword, rule for the second word, and a function that reads the
// section into the reader's store) and calls WalkSections. A section reader
// reads its lines through a SectionInput, which reports a value it cannot
// read with REPORTDATAREADERRORINFO under the section's group label.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/listdirected.hpp"

namespace keywordfile {

// ---- the walker ------------------------------------------------------------

// Reads the two words of one step, free-form from the next line on (blank
// lines are passed over; a line with one word takes the second from the
// following lines; the rest of the line of the second word is passed over; a
// slash or the end of the file leaves the words not yet read blank). Carriage
// returns in the second word become blanks. Returns the step state: 2 when
// the second word is not blank, else 1 when the first is not blank, else 0.
// A read error other than the end of the file (an unclosed quote) ends the
// program as an untested failure.
int ReadTwoWords(listdirected::Input& file, std::string& first, std::string& second);

// How a section keyword treats the second word of its step.
enum class SecondWord : std::uint8_t {
  Any,       // anything, or none
  Required,  // exactly `second`
  NoneOr,    // none, or exactly `second`
};

// What a section reader reports back.
enum class SectionResult : std::uint8_t {
  Read,       // the section was read
  Failed,     // a value could not be read (reported): the program stops
  EndOfFile,  // the section ended the file: the walk ends
};

struct Section {
  std::string_view first;
  std::string_view second = {};
  SecondWord rule = SecondWord::Any;
  std::function<SectionResult()> read;
};

// Walks the open file in two-word steps until its end; `fileName` is the name
// InputAndCheck reports. Sections are compared in table order, exactly and
// with case, trailing blanks aside; the first match is read.
void WalkSections(listdirected::Input& file, std::string_view fileName, std::span<const Section> sections);

// ---- reading a section -------------------------------------------------------

class SectionInput {
 public:
  SectionInput(listdirected::Input& file, std::string_view group) : file_(file), group_(group) {}

  // Passes over n lines, whatever they hold; the end of the file is an
  // untested failure.
  void Skip(int n);
  // Passes over n lines; a failure is ignored and reading goes on.
  void SkipIgnoringFailure(int n);
  // Passes over n lines; on a failure writes `text` (REPORTSKIPLINEERRORINFO)
  // and where the file ended, and returns false.
  bool SkipOrReport(int n, std::string_view text);
  // One value line: one read of the targets, from the next line on. When it
  // fails, REPORTDATAREADERRORINFO names the group, `label` and the
  // iteration (when given), a detail line names the file, the line and the
  // text found (sectionreading::ReportWhere), and the result is false.
  bool Values(std::string_view label, std::initializer_list<listdirected::Target> targets,
              std::optional<int> iteration = std::nullopt);
  bool Values(std::string_view label, std::span<const listdirected::Target> targets,
              std::optional<int> iteration = std::nullopt);

  listdirected::Input& file() { return file_; }

 private:
  listdirected::Input& file_;
  std::string_view group_;
};

// ---- diagnostics -------------------------------------------------------------

// Returns when readResult is true; otherwise reports the failed read of the
// named file and stops the program (without a stop message of its own).
void InputAndCheck(bool readResult, std::string_view fileName);
// The report of a value that could not be read.
void REPORTDATAREADERRORINFO(std::string_view group, std::string_view constantName,
                             std::optional<int> iteration = std::nullopt);
// Writes the text as one line.
void REPORTSKIPLINEERRORINFO(std::string_view text);
// Returns writeResult; when it is false, writes the write-error lines first.
bool WriteAndCheck(bool writeResult);

}  // namespace keywordfile
