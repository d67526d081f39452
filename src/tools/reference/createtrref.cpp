/*
 * Builds a reference file in one pass: it checks the command line, reads the forcing text files
 * into records and hands them all to the netCDF writer. Every file name is checked before any
 * input is read, and every input is read before the writer is called, so a bad argument or an
 * unreadable text file stops the run without changing an existing reference file. Failures print
 * their details and then stop the program, so no step needs to return an error to the one before
 * it.
 */
#include "tools/reference/createtrref.hpp"

#include <netcdf.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/ncfile.hpp"
#include "common/stop.hpp"
#include "tools/reference/readers.hpp"
#include "tools/reference/records.hpp"
#include "tools/reference/refwriter.hpp"
#include "tools/simfile/cmdline.hpp"

namespace createTRref {

namespace {

// Printed in the banner only; nothing in the run depends on it.
constexpr std::string_view kVersion = "V2.5.0-5";

void PrintBanner() {
  auto& out = zlt::Out();
  out << "       ======= createTRref " << kVersion << " =======\n";
  out << "       netCDF library version:  " << ftext::AdjustLTrim(nc::LibraryVersion()) << '\n';
  out << '\n';
}

// Declared as not returning, so the caller can go on as if the argument count were valid; this
// relies on zlt::Stop ending the run.
[[noreturn]] void UsageError() {
  auto& out = zlt::Out();
  out << " createTRref:  incorrect number of input file names passed to this program. The correct usage is\n";
  out << "    createTRref  <morphmetry>  <meteorological>  <inflow>  <withdrawal>  [<destrat>]  <RefFile>\n";
  out << "    NB: 1. File order is critical.\n";
  out << "        2. The destrat file is optional.\n";
  zlt::Stop("createTRref:  wrong number of input files");
}

// Argument n, refused when longer than a file name may be: a name cut short
// would open or overwrite another file than the one meant.
std::string FileNameArgument(int n, std::string_view role) {
  // The splitter gives the argument's length beside its value, and the test uses that length: 512
  // characters pass, 513 are refused.
  const cmdline::Argument arg = cmdline::getArgument(n);
  if (arg.length > kMaxArgumentLength) {
    auto& out = zlt::Out();
    out << " createTRref:  command-line argument " << ffmt::I0(n) << " (the " << role << " file name) has "
        << ffmt::I0(arg.length) << " characters;\n";
    out << "    a file name may have at most " << ffmt::I0(kMaxArgumentLength) << " characters.\n";
    zlt::Stop("createTRref:  file name on the command line is too long");
  }
  // Names travel on at the fixed length with trailing blanks, so they need trimming before they
  // are printed or used as a path.
  return Padded(arg.value, kMaxArgumentLength);
}

// An existing file under the reference file's name is replaced only when it
// is a netCDF file: anything else is most likely an input file named last
// by mistake (a destratification file without a reference file name).
void RefuseToOverwriteText(const std::string& refName) {
  std::error_code ec;
  // A name that is not in use yet needs no further test and is accepted.
  if (!std::filesystem::exists(refName, ec)) return;
  nc::File existing;
  // The file type is tested first, so a directory or other special file is refused without an
  // attempt to open it. The open is for reading only and serves purely as the test for netCDF.
  if (std::filesystem::is_regular_file(refName, ec) && existing.Open(refName, false) == NC_NOERR) return;
  auto& out = zlt::Out();
  out << " createTRref:  The reference file " << refName << " exists and is not a netCDF file.\n";
  out << "    It is not overwritten. Check the order and the number of the file names on the command line.\n";
  zlt::Stop("createTRref:  reference file name names an existing file that is not a netCDF file");
}

// How a failed reader is reported: the kind of file in its two lines.
[[noreturn]] void ReaderFailed(std::string_view kind, const std::string& fileName) {
  // The kind goes into both the printed line and the stop text, while the file name appears only
  // in the first, with its padding removed.
  zlt::Out() << " createTRref: Error in reading the " << kind << " text file, " << ftext::TrimRight(fileName) << '\n';
  zlt::Stop("createTRref: Unable to create reference file due to error in reading the " + std::string(kind) +
            " text file.");
}

}  // namespace

void createTRref() {
  PrintBanner();
  cmdline::RefuseEmptyArgument("createTRref");

  const int count = cmdline::argumentCount();
  // Four inputs and the reference file make 5 arguments, and the optional destratification file
  // makes 6; the count alone decides which form is meant.
  if (count != 5 && count != 6) UsageError();
  const bool withDestrat = count == 6;

  const std::string morphFile = FileNameArgument(1, "morphometry");
  const std::string metFile = FileNameArgument(2, "meteorological");
  const std::string inflowFile = FileNameArgument(3, "inflow");
  const std::string withdrawalFile = FileNameArgument(4, "withdrawal");
  const std::string destratFile = withDestrat ? FileNameArgument(5, "destratification") : Padded("", kMaxArgumentLength);
  // The reference file comes last, so its position shifts with the optional file: argument 5 of 5,
  // or argument 6 of 6. With 5 arguments, a destratification file given without a reference name
  // would land here, which the next check catches if it is an existing text file.
  const std::string refFile = FileNameArgument(withDestrat ? 6 : 5, "reference");
  const std::string refName(ftext::TrimRight(refFile));
  RefuseToOverwriteText(refName);

  morphSTRUCT morph;
  metSTRUCT met;
  inflowSTRUCT inflow;
  withdrawalSTRUCT withdrawal;
  destratSTRUCT destrat;

  // The readers run in command-line order and the first failure ends the run, so later files are
  // not looked at until the earlier ones are correct.
  if (!readTovralMorph(morphFile, morph)) ReaderFailed("morphometry", morphFile);
  if (!readTovralMet(metFile, met)) ReaderFailed("meteorological", metFile);
  if (!readTovralInflow(inflowFile, inflow)) ReaderFailed("inflow", inflowFile);
  if (!readTovralWithdrawal(withdrawalFile, withdrawal)) ReaderFailed("withdrawal", withdrawalFile);
  // The padded blank name used when the file is absent never reaches the reader, because
  // withDestrat is tested first.
  if (withDestrat && !readTovralDestrat(destratFile, destrat)) ReaderFailed("destrat", destratFile);

  // A null pointer tells the writer that there is no destratification data; the empty record
  // itself is not passed.
  if (!reference2netCDF(morph, met, inflow, withdrawal, refName, withDestrat ? &destrat : nullptr)) {
    zlt::Out() << " createTRref: Error in creating the reference file " << refName << '\n';
    zlt::Stop("createTRref: Unable to create reference file.");
  }
  zlt::Out() << "    ----- Successfully created the reference file " << refName << " -----\n";
  zlt::Out() << '\n';
}

}  // namespace createTRref
