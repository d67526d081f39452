/*
 * Drives the reading of keyword files: WalkSections takes the text two words at a time, looks them
 * up in the caller's table and hands the open file to the matching reader, which consumes its own
 * lines before the walk resumes. Walker and readers share one file position, so a reader that
 * takes too few or too many lines changes which words the walker sees next. Failed values are
 * reported where they occur and the walker then stops the program through InputAndCheck.
 */
#include "tools/wqtext/keywordfile.hpp"

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "tools/wqtext/sectionreading.hpp"

namespace keywordfile {

namespace {

// Words are texts of this many characters; a longer word is cut.
constexpr std::size_t kWordWidth = 256;

// Both words arrive without trailing blanks, and state is the result of ReadTwoWords, which tells
// a missing second word from a present one.
bool Matches(const Section& section, std::string_view first, std::string_view second, int state) {
  if (first != section.first) return false;
  switch (section.rule) {
    case SecondWord::Any:
      return true;
    case SecondWord::Required:
      return state == 2 && second == section.second;
    case SecondWord::NoneOr:
      return state == 1 || second == section.second;
  }
  return false;
}

}  // namespace

int ReadTwoWords(listdirected::Input& file, std::string& first, std::string& second) {
  // Emptied first because a read that ends early leaves its targets alone; otherwise the words of
  // the previous step would be matched a second time.
  first.clear();
  second.clear();
  const listdirected::ReadResult result = file.Read({&first, &second});
  if (result.status > 0) file.Untested(result, "the two words of a keyword step");
  if (first.size() > kWordWidth) first.resize(kWordWidth);
  if (second.size() > kWordWidth) second.resize(kWordWidth);
  // Must come before the blank test below, so that a second word made only of a carriage return
  // counts as none and gives state 1.
  zltmethods::REMOVECARRIAGERETURN(second);
  if (!ftext::AdjustLTrim(second).empty()) return 2;
  if (!ftext::AdjustLTrim(first).empty()) return 1;
  return 0;
}

void WalkSections(listdirected::Input& file, std::string_view fileName, std::span<const Section> sections) {
  auto& out = zlt::Out();
  std::string first;
  std::string second;
  int state = 1;
  while (state != 0) {
    const int read = ReadTwoWords(file, first, second);
    // Both words are dropped, so a comment line of a single word also takes the first word of the
    // next line with it.
    if (!zltmethods::IsNotCommentWord(first)) continue;  // a comment step: the state stays
    out << "    " << ftext::TrimRight(first) << '\n';
    state = read;
    if (state == 0) break;
    const std::string_view word = ftext::TrimRight(first);
    const std::string_view word2 = ftext::TrimRight(second);
    // Only ends the loop after this step: the table is still searched, so a row for one of these
    // words is run first.
    if (word == "EOF" || word == "ENDFILE") state = 0;
    for (const Section& section : sections) {
      // Compares with read, not state, since state may just have been set to 0 by an end word.
      if (!Matches(section, word, word2, read)) continue;
      file.Skip(1);  // the line after the keyword; the end of the file is no error here
      const SectionResult result = section.read();
      InputAndCheck(result != SectionResult::Failed, fileName);
      if (result == SectionResult::EndOfFile) state = 0;
      break;
    }
  }
}

// ---- reading a section -------------------------------------------------------

void SectionInput::Skip(int n) {
  // Goes line by line so that each failed line is handed on; Skip gives only a status, so an
  // end-of-file result is built for Untested.
  for (int k = 0; k < n; ++k) {
    if (file_.Skip(1) != freeform::kReadOK) {
      listdirected::ReadResult end;
      end.status = freeform::kReadEnd;
      file_.Untested(end, "a line of the " + std::string(group_) + " section");
    }
  }
}

void SectionInput::SkipIgnoringFailure(int n) { file_.Skip(n); }

bool SectionInput::SkipOrReport(int n, std::string_view text) {
  if (file_.Skip(n) == freeform::kReadOK) return true;
  REPORTSKIPLINEERRORINFO(text);
  listdirected::ReadResult end;
  end.status = freeform::kReadEnd;
  sectionreading::ReportWhere(file_, end);
  return false;
}

bool SectionInput::Values(std::string_view label, std::initializer_list<listdirected::Target> targets,
                          std::optional<int> iteration) {
  return Values(label, std::span<const listdirected::Target>(targets.begin(), targets.size()), iteration);
}

bool SectionInput::Values(std::string_view label, std::span<const listdirected::Target> targets,
                          std::optional<int> iteration) {
  // A single read fills all targets, so the values of one call may run on over further lines.
  const listdirected::ReadResult result = file_.Read(targets);
  if (result.ok()) return true;
  REPORTDATAREADERRORINFO(group_, label, iteration);
  sectionreading::ReportWhere(file_, result);
  return false;
}

// ---- diagnostics -------------------------------------------------------------

void InputAndCheck(bool readResult, std::string_view fileName) {
  if (readResult) return;
  auto& out = zlt::Out();
  out << '\n';
  out << " InputAndCheck:  error during read of constants/parameters input file\n";
  out << "                 input file name:  " << fileName << '\n';
  out << '\n';
  out << " Stop due to fatal read error of consts/params input file\n";
  zlt::Stop();
}

void REPORTDATAREADERRORINFO(std::string_view group, std::string_view constantName, std::optional<int> iteration) {
  auto& out = zlt::Out();
  out << " Reading error encountered\n";
  out << "    Category: Peluna Constants\n";
  out << "    Group: " << group << '\n';
  out << "    Constant name: " << constantName << '\n';
  if (iteration) out << "    Iteration: " << ffmt::I(*iteration, 4) << '\n';
}

void REPORTSKIPLINEERRORINFO(std::string_view text) { zlt::Out() << ' ' << text << '\n'; }

// Unlike InputAndCheck this does not end the program, although its text announces a stop; acting
// on the false is left to the caller.
bool WriteAndCheck(bool writeResult) {
  if (writeResult) return true;
  auto& out = zlt::Out();
  out << '\n';
  out << " WriteAndCheck:  error during write of PELUNA constants/parameter\n";
  out << '\n';
  out << " Stop due to fatal write error of PELUNA consts/params \n";
  return false;
}

}  // namespace keywordfile
