// Reader of the withdrawal text file.

#include <algorithm>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "common/freeform.hpp"
#include "tools/reference/readers.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/textchecks.hpp"
#include "tools/simfile/outletnames.hpp"

namespace createTRref {

namespace {

using detail::Allocate;
using detail::ReportName;

constexpr int kHeaderLines = 3;

// Ends the program after printing the banner, the file name with the line number, and what that
// line should have held. Callers rely on it not returning: they use the values just read without a
// further test.
[[noreturn]] void LineFailure(std::string_view banner, const std::string& name, int line, const std::string& what) {
  auto& out = zlt::Out();
  out << ' ' << banner << '\n';
  PRINT2SCREEN(name, line);
  out << ' ' << what << '\n';
  zlt::Stop();
}

}  // namespace

// Fills the record in file order: comment, outlet count, header names, data rows, then dates and
// extremes derived from the rows. Unreadable items and failed allocations stop the program, while
// refused contents return false. The record is filled in place, so after false it may be partly
// filled and must not be used.
bool readTovralWithdrawal(std::string_view fileName, withdrawalSTRUCT& withdrawal) {
  withdrawal = withdrawalSTRUCT{};
  const std::string name = ReportName(fileName);
  auto& out = zlt::Out();

  // The line count is needed before reading because it alone fixes the number of rows, and so the
  // size of the date and volume arrays.
  int lineCount = 0;
  if (!fileLENGTH(name, lineCount)) {
    out << " createTRref:  error while determining length of " << name << '\n';
    zlt::Stop("createTRref:  Error counting withdrawal file length");
  }

  freeform::TextFile file;
  if (int openStatus = OpenExisting(file, name); openStatus != 0) {
    out << " createTRref:  Error while attempting to open " << name << '\n';
    out << "    IOSTAT = " << ffmt::I(openStatus, 5) << '\n';
    return false;
  }
  withdrawal.fileName = Padded(std::string(fileName), kNameWidth);

  std::string text;
  // A positive status is reported as a read error and any other failure as an unexpected end of
  // file.
  if (int s = detail::ReadTextLine(file, kLineWidth, text); s != freeform::kReadOK) {
    LineFailure(s > 0 ? "******* ERROR DETECTED *******" : "******* UNEXPECTED END OF FILE  *******", name, 1,
                "createTRref:  Line 1 is supposed to be the comment line for the withdrawal file.");
  }
  withdrawal.comment = text;

  int outlets = 0;
  {
    const freeform::Target target[] = {&outlets};
    if (int s = ReadItems(file, target); s != freeform::kReadOK) {
      LineFailure(ReadFailureBanner(s), name, 2, "createTRref:  Line 2: Indicate the number of withdrawal outlet.");
    }
  }
  // Zero and negative counts stop here, so the code below can rely on at least one outlet column.
  if (outlets <= 0) {
    out << " createTRref:  ERROR DETECTED\n";
    PRINT2SCREEN(name, 2);
    zlt::Stop("Require a positive integer value for the number of outlets.");
  }
  withdrawal.numOfOutlets = outlets;
  withdrawal.numOfCols = outlets;
  // A file shorter than its header makes this zero or negative. Allocate turns that into empty
  // arrays, and the row check after the header refuses the file.
  withdrawal.numOfRows = lineCount - kHeaderLines;
  const int nc = withdrawal.numOfCols;
  // Held as 64 bits so that nr * nc, the size of the volume block, is not computed in int.
  const long long nr = withdrawal.numOfRows;

  // The header names each outlet after the date column; its names are
  // counted before anything is allocated for the outlets, and an outlet
  // more or less than announced is refused.
  if (!READCORRECTLYDONE(detail::ReadTextLine(file, kLineWidth, text), 3)) {
    out << " withrawalREAD : Error in reading the name of the outlet(s) in the file " << name << '\n';
    return false;
  }
  // The first value on the line heads the date column, so three values mean two outlets. The cast
  // to signed comes before the subtraction: a line without values gives -1, not a huge unsigned
  // number, and is reported as 0.
  if (const auto named = static_cast<long long>(LineValues(text).size()) - 1; named != nc) {
    CountRefused("number of withdrawal outlets", nc, std::max(named, 0LL), "outlet names on the header line (line 3)",
                 name, 2);
    return false;
  }

  Allocate(withdrawal.dataHEADER, nc, std::string(kNameWidth, ' '),
           "*** createTRref: Memory Allocation Error for withdrawalSTRUCT%dataHEADER ***");
  std::vector<double> ordDate;
  Allocate(ordDate, nr, 0.0, "*** createTRref: Memory Allocation Error for ordDate ***");
  Allocate(withdrawal.WITHDRAWALdate, nr, 0.0,
           "*** createTRref: Memory Allocation Error for withdrawalSTRUCT%WITHDRAWALdate ***");
  Allocate(withdrawal.WITHDRAWALdata, nr * nc, 0.0F,
           "*** createTRref: Memory Allocation Error for withdrawalSTRUCT%WITHDRAWALdata ***");
  Allocate(withdrawal.minWITHDRAWALdata, nc, 0.0F,
           "*** createTRref: Memory Allocation Error for withdrawalSTRUCT%minWITHDRAWALdata ***");
  Allocate(withdrawal.maxWITHDRAWALdata, nc, 0.0F,
           "*** createTRref: Memory Allocation Error for withdrawalSTRUCT%maxWITHDRAWALdata ***");

  {
    std::string dateWord;
    // Sized in full before the addresses of its elements are taken, since growing the vector later
    // would leave the targets pointing at freed memory.
    std::vector<std::string> names(static_cast<std::size_t>(nc));
    std::vector<freeform::Target> targets{&dateWord};
    for (auto& n : names) targets.emplace_back(&n);
    // Parses the line already held in text, so the file stays positioned at the first data row.
    if (int s = ParseItems(text, targets); s != freeform::kReadOK) {
      LineFailure(ReadFailureBanner(s), name, 3, "createTRref:  Line 3: Header line");
    }
    for (int i = 0; i < nc; ++i) {
      const std::string& outlet = names[static_cast<std::size_t>(i)];
      // The stored name has kNameWidth characters whatever its real length, so the length check
      // that follows has to use the unpadded outlet.
      withdrawal.dataHEADER[static_cast<std::size_t>(i)] = Padded(outlet, kNameWidth);
      // The lake model names each outlet's results after it.
      if (outlet.size() > outletnames::MaxNameLength()) {
        out << " createTRref:  outlet name " << outlet << " has " << ffmt::I0(static_cast<long long>(outlet.size()))
            << " characters; the lake model runs outlet names of at most "
            << ffmt::I0(static_cast<long long>(outletnames::MaxNameLength())) << " characters.\n";
        PRINT2SCREEN(name, 3);
        return false;
      }
    }
  }

  // A file that ends at its header has no series to check or to store.
  if (nr <= 0) {
    out << " createTRref.readTovralWithdrawal:  The withdrawal file " << name << " holds no data rows.\n";
    out << "    At least one row of data must follow the header line (line 3).\n";
    return false;
  }

  // One target for the date and one for each outlet. The null pointers are placeholders only:
  // every element is set anew for each row before it is parsed into.
  std::vector<freeform::Target> targets(static_cast<std::size_t>(nc) + 1, freeform::Target(static_cast<int*>(nullptr)));
  for (int j = 0; j < nr; ++j) {
    const int line = j + kHeaderLines + 1;
    if (!READCORRECTLYDONE(detail::ReadTextLine(file, kLineWidth, text), line)) {
      out << " withrawalREAD : Error in reading the withdrawal data in file " << name << '\n';
      return false;
    }
    targets[0] = &ordDate[static_cast<std::size_t>(j)];
    for (int i = 0; i < nc; ++i) {
      // Uses the same layout as withdrawal.data(i, j). With 3 outlets, outlet 1 of row 2 goes to
      // element 2 * 3 + 1 = 7.
      targets[static_cast<std::size_t>(i) + 1] =
          &withdrawal.WITHDRAWALdata[static_cast<std::size_t>(j) * static_cast<std::size_t>(nc) + static_cast<std::size_t>(i)];
    }
    if (int s = ParseItems(text, targets); s != freeform::kReadOK) {
      LineFailure(ReadFailureBanner(s), name, line, "createTRref:  Line" + ffmt::I(line, 12) + ": Withdrawal file ");
    }
    for (int i = 0; i < nc; ++i) {
      const std::string what = "withdrawal volume of outlet " + ffmt::I0(i + 1);
      const float v = withdrawal.data(i, j);
      // Zero is accepted. The sign test cannot replace the finite test, because positive infinity
      // also satisfies v >= 0.
      if (!FiniteValue(what, v, name, line) || !ValueUsable(v >= 0.0F, what, v, "it must not be negative", name, line)) {
        return false;
      }
    }
  }

  for (int j = 0; j < nr; ++j) {
    const auto k = static_cast<std::size_t>(j);
    // A failed conversion does not leave the loop, so each failing row gets its own message,
    // numbered from 1. Whether the dates are accepted is left to DatesCorrect.
    if (!zltmethods::JDnumFROMOrdDate(ordDate[k], withdrawal.WITHDRAWALdate[k])) {
      out << " ***  createTRref.readTovralWithdrawal:  error converting ordinal start date to Julian Day number.\n";
      out << "      for withdrawalSTRUCT%WITHDRAWALdate(" << ffmt::I(j + 1, 12) << ")\n";
      for (double& d : withdrawal.WITHDRAWALdate) d = zltmethods::kVoidDate;
    }
  }
  if (!DatesCorrect(withdrawal.WITHDRAWALdate, kSecondsPerDay)) return false;

  // At least one row is certain here. With none, Extremes would leave its starting limits, the
  // largest and the most negative number, in the record.
  detail::Extremes(withdrawal.numOfRows, [&](int j) { return withdrawal.WITHDRAWALdate[static_cast<std::size_t>(j)]; },
                   withdrawal.minWITHDRAWALdate, withdrawal.maxWITHDRAWALdate);
  for (int i = 0; i < nc; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Scans one outlet's column across all rows: volumes 5, 0 and 12 give a minimum of 0 and a
    // maximum of 12.
    detail::Extremes(withdrawal.numOfRows, [&](int j) { return withdrawal.data(i, j); },
                     withdrawal.minWITHDRAWALdata[k], withdrawal.maxWITHDRAWALdata[k]);
  }
  file.Close();
  return true;
}

}  // namespace createTRref
