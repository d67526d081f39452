// Reader of the morphometry text file.

#include <algorithm>
#include <array>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "common/zltmethods.hpp"
#include "common/freeform.hpp"
#include "tools/reference/readers.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/textchecks.hpp"

namespace createTRref {

namespace {

using detail::Allocate;
using detail::ReportName;

constexpr std::string_view kMorphVersion = "<#3>";
constexpr std::string_view kInputErrorStop = "createTRref:  input error during read of morphometry file";
constexpr std::string_view kValueStop = "createTRref:  invalid value in the morphometry file";
// Items after the stream lines: zero-height and crest elevations, number of
// outlets, outlet elevations, number of storage rows, the header and at
// least one storage row.
constexpr int kLinesAfterStreams = 7;

// What each line of the file holds, for the read-failure report. The first
// four lines are named by fixed texts; the others by their computed number.
enum class Item { Comment, Latitude, Elevation, NumStreams, Stream, ZeroHt, Crest, NumOutlets, OutletElev,
                  NumStgRows, Header, StgRow };

// An empty where marks an item whose line number depends on the number of streams. ReadFailure
// then prints the number it was given and appends what to it.
struct ItemText {
  Item item;
  std::string_view where;  // fixed "where" line, or empty for a computed one
  std::string_view what;   // fixed "what" line, or the text after "Line nnn"
};

// Searched by item and not by position. Each enumerator of Item has its entry here, and a new one
// needs an entry too.
constexpr std::array<ItemText, 12> kItemTexts{{
    {Item::Comment, "Line where the error occured = 2",
     "Line 2 is supposed to be the comment line for the morphometry file."},
    {Item::Latitude, "Line where the error occured = 3", "Line 3: Indicate the lake latitude"},
    {Item::Elevation, "Line where the error occured = 4", "Line 4: Indicate the lake elevation above msl"},
    {Item::NumStreams, "Line where the error occured = 5", "Line 5: Indicate the number of inflows"},
    {Item::Stream, "", ": Specify the Inflow Height, HalfAngle, BedSlope, DragCoefficient and StreamName"},
    {Item::ZeroHt, "", ": Specify the zero height elevation"},
    {Item::Crest, "", ": Specify the crest elevation"},
    {Item::NumOutlets, "", ": Specify the number of outlets"},
    {Item::OutletElev, "", ": Specify the Outlet Elevation"},
    {Item::NumStgRows, "", ": Number of rows of Height, Area and Volume data"},
    {Item::Header, "", ": Header line "},
    {Item::StgRow, "", ": Morphometry data "},
}};

// Prints the read-failure report for the item on `line` and stops.
[[noreturn]] void ReadFailure(int status, const std::string& name, Item item, int line) {
  // Starting at the first entry keeps the pointer valid, but an item missing from the table would
  // be reported as the comment line.
  const ItemText* text = &kItemTexts[0];
  for (const auto& t : kItemTexts) {
    if (t.item == item) text = &t;
  }
  auto& out = zlt::Out();
  out << ' ' << ReadFailureBanner(status) << '\n';
  out << " createTRref:  File name = " << name << '\n';
  // For the items with fixed texts the line argument is not printed. A failure in the second
  // stream line passes 7 and prints that number in both lines of the report.
  if (!text->where.empty()) {
    out << ' ' << text->where << '\n';
    out << ' ' << text->what << '\n';
  } else {
    out << " Line where the error occured = " << ffmt::I(line, 12) << '\n';
    out << " Line " << ffmt::I(line, 12) << text->what << '\n';
  }
  zlt::Stop(kInputErrorStop);
}

// A value read but not allowed: its line, the file and line located, the stop.
[[noreturn]] void ValueRejected(std::string_view report, const std::string& name, int line,
                                std::string_view stopText) {
  zlt::Out() << ' ' << report << '\n';
  PRINT2SCREEN(name, line);
  zlt::Stop(stopText);
}

// A value the lake model cannot use stops the reader.
void RequireUsable(bool ok, std::string_view what, double value, std::string_view rule, const std::string& name,
                   int line) {
  // Returns only when ok is true, so code after the call can rely on the rule.
  if (!ValueUsable(ok, what, value, rule, name, line)) zlt::Stop(kValueStop);
}
// Has to come before range tests on the same value, because a NaN compares false with either limit
// and would slip through tests written as "too small or too large".
void RequireFinite(std::string_view what, double value, const std::string& name, int line) {
  if (!FiniteValue(what, value, name, line)) zlt::Stop(kValueStop);
}

// The line of the outlet elevations (the first line that holds anything, or
// the next line when there are no outlets), which must hold exactly the
// announced number of elevations: a shorter line would take its missing
// values from the items below, a longer one would lose outlets. A comment
// after the numbers is allowed.
std::vector<float> ReadOutletElevations(freeform::TextFile& file, int count, const std::string& name, int countLine,
                                        int line) {
  // Here line is the position in the regular layout and serves the read-failure report, while
  // file.lineNumber() is where the reader really stands. countLine is the line that announced the
  // count, used when the two disagree.
  std::string text;
  int status = freeform::kReadOK;
  // The body runs at least once, so the line is consumed even for a count of zero. With a positive
  // count, lines without values are skipped until one holds something or the read fails.
  do {
    status = file.ReadLine(text);
  } while (status == freeform::kReadOK && count > 0 && LineValues(text).empty());
  if (status != freeform::kReadOK) ReadFailure(status, name, Item::OutletElev, line);
  const int numbers = LeadingNumbers(LineValues(text));
  // A count of 3 followed by "10.5 12.0" finds 2 numbers and is refused. For a count of 0 the line
  // must hold no leading number at all.
  if (numbers != count) {
    CountRefused("number of outlets", count, numbers, "outlet elevations on line " + ffmt::I0(file.lineNumber()),
                 name, countLine);
    zlt::Stop(kInputErrorStop);
  }
  std::vector<float> elevations;
  Allocate(elevations, count, 0.0F, "*** createTRref:  Memory Allocation Error for struct%OutletElevation ***");
  std::vector<freeform::Target> targets;
  targets.reserve(elevations.size());
  // The targets point into elevations, so that vector must not be resized until the parse is done.
  for (float& e : elevations) targets.emplace_back(&e);
  if (int s = ParseItems(text, targets); s != freeform::kReadOK) ReadFailure(s, name, Item::OutletElev, line);
  for (float e : elevations) RequireFinite("outlet elevation", e, name, file.lineNumber());
  return elevations;
}

// Reads a single value of whatever type the field has and stops with the item's own report on
// failure, so callers go straight on to their range checks.
template <class T>
void ReadOne(freeform::TextFile& file, T& value, const std::string& name, Item item, int line) {
  const freeform::Target targets[] = {&value};
  if (int status = ReadItems(file, targets); status != freeform::kReadOK) ReadFailure(status, name, item, line);
}

// The read status is dealt with first, then the text is compared without its leading blanks.
// Returning means that the file has the expected format.
void CheckVersion(int status, const std::string& versionLine, const std::string& name) {
  zltmethods::VerifyReadStatus(status, "Morphometry file version", name, true);
  if (ftext::EqualPadded(ftext::TrimLeft(versionLine), kMorphVersion)) return;
  auto& out = zlt::Out();
  out << " readTovralMorph:  ZLT common library version is V" << zltlib_info::ZLTLIB_VERSION() << '\n';
  out << "                   morphometry file version string read:  " << versionLine << '\n';
  out << "    ***  Wrong morphometry (text) file version. Expected version string:  " << kMorphVersion << '\n';
  out << "         Actual version string:  " << ftext::AdjustLTrim(versionLine) << '\n';
  out << "    You will need to update the morphometry (storage) text file\n";
  out << "    format before continuing.\n";
  zlt::Stop("readTovralMorph:  wrong morphometry (storage) file version");
}

}  // namespace

// Returns false when the file cannot be opened or a storage row line cannot be read; the other
// failures handled here stop the program. After false, morph may be partly filled and must not be
// used. Each count is checked against the length of the file before arrays are sized from it, and
// the items must be read in file order.
bool readTovralMorph(std::string_view fileName, morphSTRUCT& morph) {
  morph = morphSTRUCT{};
  const std::string name = ReportName(fileName);

  int lineCount = 0;
  // The total number of lines serves as the upper bound for the number of streams and of storage
  // rows.
  if (!fileLENGTH(name, lineCount)) zlt::Stop("createTRref:  Error counting the length of the morphometry file");

  freeform::TextFile file;
  if (int openStatus = OpenExisting(file, name); openStatus != 0) {
    zlt::Out() << " createTRref:  Error while attempting to open " << name << '\n';
    zlt::Out() << "    IOSTAT = " << ffmt::I(openStatus, 5) << '\n';
    return false;
  }
  morph.FileName = Padded(std::string(fileName), kNameWidth);

  std::string text;
  int status = detail::ReadTextLine(file, kShortLineWidth, text);
  CheckVersion(status, text, name);

  status = detail::ReadTextLine(file, kLineWidth, text);
  if (status != freeform::kReadOK) ReadFailure(status, name, Item::Comment, 2);
  morph.Comment = text;

  ReadOne(file, morph.Latitude, name, Item::Latitude, 3);
  RequireFinite("latitude", morph.Latitude, name, file.lineNumber());
  // Both poles are accepted, since only values beyond -90 and 90 are refused.
  if (morph.Latitude < -90.0F || morph.Latitude > 90.0F) {
    ValueRejected("createTRref: latitude must be in the range [-90,90]", name, 3,
                  "createTRref:  invalid latitude given");
  }
  ReadOne(file, morph.Elevation, name, Item::Elevation, 4);
  RequireFinite("lake elevation", morph.Elevation, name, file.lineNumber());
  ReadOne(file, morph.NumOfStreams, name, Item::NumStreams, 5);
  // Zero is allowed and leaves the stream arrays empty. A negative count has to be refused before
  // n is used as an array size and in line numbers.
  if (morph.NumOfStreams < 0) {
    ValueRejected("createTRref: number of stream inflows must be non-negative", name, 5,
                  "createTRref:  Require a non-negative integer value for the number of streams");
  }
  const int n = morph.NumOfStreams;
  if (const int room = lineCount - file.lineNumber() - kLinesAfterStreams; n > room) {
    // For a short file room can be negative, and the report shows zero instead.
    CountRefused("number of stream inflows", n, std::max(room, 0), "lines that can hold stream lines", name,
                 file.lineNumber());
    zlt::Stop(kInputErrorStop);
  }

  // The five stream arrays run in parallel: index k describes the same stream in each.
  Allocate(morph.InflowHeight, n, 0.0F, "*** createTRref:  Memory Allocation Error for struct%InflowHeight ***");
  Allocate(morph.HalfAngle, n, 0.0F, "*** createTRref:  Memory Allocation Error for struct%HalfAngle ***");
  Allocate(morph.BedSlope, n, 0.0F, "*** createTRref:  Memory Allocation Error for struct%BedSlope ***");
  Allocate(morph.DragCoefficient, n, 0.0F,
           "*** createTRref:  Memory Allocation Error for struct%DragCoefficient ***");
  Allocate(morph.StreamName, n, std::string(kNameWidth, ' '),
           "*** createTRref:  Memory Allocation Error for struct%StreamName***");

  for (int i = 0; i < n; ++i) {
    const int line = 6 + i;
    std::string heightWord;
    std::string streamName;
    const auto k = static_cast<std::size_t>(i);
    // The height is read as text because it may be the word SURF instead of a number; it is
    // decoded below once the rest of the line has been read.
    const freeform::Target targets[] = {&heightWord, &morph.HalfAngle[k], &morph.BedSlope[k],
                                        &morph.DragCoefficient[k], &streamName};
    if (int s = ReadItems(file, targets); s != freeform::kReadOK) ReadFailure(s, name, Item::Stream, line);
    // The line the reader has actually reached, used for reports on values; line above assumes the
    // regular layout with one line per item.
    const int at = file.lineNumber();
    RequireFinite("stream half angle", morph.HalfAngle[k], name, at);
    RequireFinite("stream bed slope", morph.BedSlope[k], name, at);
    RequireFinite("stream drag coefficient", morph.DragCoefficient[k], name, at);
    RequireUsable(morph.DragCoefficient[k] >= 0.0F, "stream drag coefficient", morph.DragCoefficient[k],
                  "it must not be negative", name, at);
    morph.StreamName[k] = Padded(streamName, kNameWidth);
    const std::string word = Padded(heightWord, kNameWidth);
    // SURF stores the marker kSurfaceInflowHeight, and any other word must parse as a number:
    // "12.5" gives a height of 12.5. Code that uses InflowHeight has to test for the marker before
    // treating it as a height.
    if (ftext::EqualPadded(ftext::TrimLeft(word), "SURF")) {
      morph.InflowHeight[k] = kSurfaceInflowHeight;
    } else {
      const freeform::Target height[] = {&morph.InflowHeight[k]};
      if (ParseItems(word, height) != freeform::kReadOK) {
        // Neither SURF nor a number: a failure the file format gives no
        // report of its own.
        zlt::StopUntested("createTRref: cannot read the inflow height '" + std::string(ftext::AdjustLTrim(word)) +
                          "' of stream " + std::to_string(i + 1) + " on line " + std::to_string(line) +
                          " of file " + name + " (a number or SURF is expected)");
      }
      RequireFinite("stream inflow height", morph.InflowHeight[k], name, at);
    }
  }

  ReadOne(file, morph.ZeroHtElevation, name, Item::ZeroHt, 6 + n);
  RequireFinite("zero height elevation", morph.ZeroHtElevation, name, file.lineNumber());
  ReadOne(file, morph.CrestElevation, name, Item::Crest, 7 + n);
  RequireFinite("crest elevation", morph.CrestElevation, name, file.lineNumber());
  ReadOne(file, morph.NumOfOutlets, name, Item::NumOutlets, 8 + n);
  if (morph.NumOfOutlets < 0) {
    ValueRejected("createTRref:  number of outlets must be non-negative", name, 8 + n,
                  "createTRref:  Require a non-negative integer value for the number of outlets");
  }
  // The line number is taken before the function starts to read, so it still names the line of the
  // outlet count.
  morph.OutletElevation = ReadOutletElevations(file, morph.NumOfOutlets, name, file.lineNumber(), 9 + n);

  ReadOne(file, morph.NumOfStgPoints, name, Item::NumStgRows, 10 + n);
  // The storage table is the lake's hypsography: without rows the lake
  // has no volume, and a negative count would reach the file as a length.
  if (morph.NumOfStgPoints <= 0) {
    ValueRejected("createTRref: number of rows of the storage table must be positive", name, 10 + n,
                  "createTRref:  Require a positive integer value for the number of storage table rows");
  }
  const int k = morph.NumOfStgPoints;
  // Kept now because the reader moves on, while a wrong count may not show until the table has
  // been read to its end.
  const int countLine = file.lineNumber();
  if (const int rows = lineCount - countLine - 1; k > rows) {
    CountRefused("number of rows of the storage table", k, std::max(rows, 0), "rows after the header line", name,
                 countLine);
    zlt::Stop(kInputErrorStop);
  }
  Allocate(morph.Height, k, 0.0F, "***! createTRref:  Memory Allocation Error for struct%Height");
  Allocate(morph.Area, k, 0.0F, "*** createTRref:  Memory Allocation Error for struct%Area");

  // With no targets the read stores nothing and just passes over the header line, so that the loop
  // starts at the first row.
  if (int s = ReadItems(file, {}); s != freeform::kReadOK) ReadFailure(s, name, Item::Header, 11 + n);

  for (int i = 0; i < k; ++i) {
    const int line = 12 + n + i;
    // Each row is read as one line and parsed alone, so a row without its area fails instead of
    // taking a number from the next row.
    status = detail::ReadTextLine(file, kNameWidth, text);
    if (!READCORRECTLYDONE(status, line)) {
      zlt::Out() << " createTRref: Error in reading the morphometry file " << name << '\n';
      return false;
    }
    const auto r = static_cast<std::size_t>(i);
    const freeform::Target row[] = {&morph.Height[r], &morph.Area[r]};
    if (int s = ParseItems(text, row); s != freeform::kReadOK) ReadFailure(s, name, Item::StgRow, line);
    // Heights map onto volumes and layers: they must rise row by row.
    RequireFinite("storage table height", morph.Height[r], name, line);
    RequireFinite("storage table area", morph.Area[r], name, line);
    // Equal heights are refused as well: 100 followed by 100 stops here. The first row has no
    // predecessor, hence the test on i.
    if (i > 0 && !(morph.Height[r] > morph.Height[r - 1])) {
      ValueRejected("createTRref: the heights of the storage table must strictly increase", name, line,
                    "createTRref:  storage table heights do not strictly increase");
    }
    // The basin widens upwards; only its lowest point may have no area.
    RequireUsable(morph.Area[r] >= 0.0F, "storage table area", morph.Area[r], "areas must not be negative", name,
                  line);
    // Areas 0, 50, 50, 80 pass, since equal neighbours are allowed above the bottom. Areas 0, 0
    // stop at the second row, and 50, 40 stop because they shrink with height.
    if (i > 0) {
      RequireUsable(morph.Area[r] > 0.0F, "storage table area", morph.Area[r],
                    "only the bottom row of the storage table may have a zero area", name, line);
      RequireUsable(morph.Area[r] >= morph.Area[r - 1], "storage table area", morph.Area[r],
                    "the areas must not decrease with height", name, line);
    }
  }
  // Rows after the last counted one would be lost without a word.
  if (const int extra = NonBlankLinesLeft(file); extra > 0) {
    CountRefused("number of rows of the storage table", k, k + extra, "rows after the header line", name,
                 countLine);
    zlt::Stop(kInputErrorStop);
  }
  file.Close();
  return true;
}

}  // namespace createTRref
