// The output files of one water-quality model: its reports and time series,
// each a sequential text file that one part of the model opens and any part
// writes to. A file is known by its name (relative to the run's folder) and
// reached through the UnitId that Id() gives for that name, so the writers
// of a time step look nothing up by name.
//
// Opening modes:
//   Replace  an existing file is deleted and a new, empty file created
//   Append   the file is created when missing and written at its end
//   Keep     the file is created when missing and written from its start
//   Old      as Keep, but the file must exist
// In Keep and Old an existing file keeps its old contents until the first
// record is written; from then on it ends after the last record written.
//
// A file may have a record length: a line longer than that cannot be written.
// Writing is not tested by the writers: a write that fails, or a line longer
// than the record length, stops the run as an untested failure naming the
// file. Rows written to a file that is not open (its opening failed and the
// failure was ignored, or it was never opened) are dropped.
//
// Closing a file that is not open does nothing. Every open file is flushed
// and closed by CloseAll(), which reports a failing flush, and by the
// destructor, so a stop that unwinds the model leaves complete files behind.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace peluna_units {

enum class Mode { Replace, Append, Keep, Old };

// The folders of the time series, created by CreateOutputFolders.
inline constexpr std::string_view kSeriesFolder = "Files";
inline constexpr std::string_view kSedimentFolder = "Files/Sediment";
// Present in the series folder from the opening of the series to the normal
// end of the run that writes them: while it is there, the series may end
// with a cut row (a killed run) or stop short of the simulated period. The
// series themselves stay plain tables for awk, spreadsheets and scripts.
inline constexpr std::string_view kUnfinishedMarker = "Files/UNFINISHED.txt";

// Names a file of the registry; a default UnitId names none.
struct UnitId {
  int index = -1;
  bool valid() const { return index >= 0; }
  friend bool operator==(UnitId, UnitId) = default;
};

class OutputFile;

class Units {
 public:
  // Files are named relative to dir (the working folder when empty).
  explicit Units(std::filesystem::path dir = {});
  ~Units();
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

  // Creates Files/ and Files/Sediment/ when missing; 0, or the system's error
  // number when a folder cannot be made (the first open in it then fails).
  int CreateOutputFolders();

  // Writes the marker of an unfinished run (kUnfinishedMarker), which the
  // run removes with ClearUnfinished() once every series is complete; 0, or
  // the system's error number when it cannot be written.
  int MarkUnfinished();
  void ClearUnfinished();

  // The id of the file `name`; the same for every spelling of one path.
  UnitId Id(std::string_view name);
  // The name the file was first given (empty for an id of no file).
  std::string_view Name(UnitId id) const;
  // Where a file of that name lies (for reading it back).
  std::filesystem::path Path(std::string_view name) const;

  // Opens the file (closing it first when it is open); 0, or the system's
  // error number when it cannot be opened, the file then staying closed.
  // recordLength 0: lines of any length.
  int Open(UnitId id, Mode mode, int recordLength = 0);
  bool IsOpen(UnitId id) const;

  // Where the rows of the file go: the open file, or a sink that drops them.
  std::ostream& Stream(UnitId id);
  // Writes text (whole lines, each with its '\n').
  void Write(UnitId id, std::string_view text);

  void Flush(UnitId id);
  // Flushes and closes the file; nothing when it is not open.
  void Close(UnitId id);
  // Flushes and closes every open file, in the order they were named.
  void CloseAll();

 private:
  struct Entry {
    std::string name;
    std::filesystem::path path;
    std::unique_ptr<OutputFile> file;  // null while closed
  };

  Entry* Find(UnitId id);
  const Entry* Find(UnitId id) const;

  std::filesystem::path dir_;
  std::vector<Entry> entries_;
  std::unique_ptr<std::ostream> discard_;
};

}  // namespace peluna_units
