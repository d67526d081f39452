// The water-quality initialisation text file and the further files it names
// travel verbatim into the simulation file: the file builders keep their
// lines in the initialisation text store and write them as 600-character
// lines; the simulation program parses them when it initialises the model.
//
// What is stored: the initialisation file up to and including its end line
// (a line whose first ten characters read "EOF"), then each further file
// whole, followed by one blank line. A further file is named by the line
// after an FI_I line: a line whose first word begins with the four letters
// "FI_I", the keyword the model reads; the name is the first word of the next
// line, as the model reads it, so every file the model will look for is
// stored under the name it will look for. Lines are kept exactly (leading
// blanks, tabs, blank lines), padded with blanks to 600 characters; a line
// with more than 600 characters before its trailing blanks is refused, and
// so is a file name of more than 64 characters. A further file that cannot
// be opened fails the read: a simulation file without it could not be run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "wq/simfile/pnlayout.hpp"

namespace pelunaInitPreproc {

// The initialisation text store of one run: element 0 the initialisation
// file, then the further files in the order of their FI_I lines (a file
// named twice is stored twice).
struct InitStore {
  std::vector<pnlayout::StoredTextFile> pelunaInit;
  int PelunaInitLineCount = -1;  // 0 once the store exists
};

// Reads the initialisation file (its name; trailing blanks are ignored) and
// the further files it names into the store. False after the report of a
// file that cannot be opened, a line or a name that is too long, or a store
// that exists already; a file without its end line and an empty further file
// stop the program.
bool ReadPelunaInitialisation(const std::string& fileName, InitStore& store);

// The counts and names that size the stored text in the layout. False, after
// its report, when nothing is stored.
bool getPNInitAttTrans(const InitStore& store, pnlayout::InitAttributes& att);

// Writes every stored file as one slab of pelunaINIT (its lines only; the
// rows beyond keep the fill value) and the names into
// pelunaINIT_NameOfFiles, in an open simulation file in data mode whose
// water-quality layout is defined. False after the report of the first
// failed netCDF call.
bool writePNInitNCFields(int ncid, const InitStore& store);

// Writes the stored lines of the initialisation file, each as its full 600
// characters (for diagnostics).
void OutputPelunaInitDataStruct(const InitStore& store);

// The rule of every stored line, initialisation and forcing alike: valid
// when it has at most 600 characters without its trailing blanks; stored as
// its first 600 characters, blank-padded.
bool InputLineLenValid(std::string_view line);
std::string StoredLine(std::string_view line);

// A file name is kept at its full length: true when it fits the stored name
// field (64 characters); otherwise writes "<routine>:  <what> has <n>
// characters; at most 64 are allowed." and the name, and returns false.
bool NameFitsField(std::string_view routine, std::string_view what, std::string_view name);

// The first word of a line as a free-form read takes it (blank when the line
// holds none): how the model reads keywords, file names and end marks.
std::string FirstWord(std::string_view line);

}  // namespace pelunaInitPreproc
