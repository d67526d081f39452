// Binding the readers to the driver's file, the input-mode flag and the
// catalogues of the stored initialisation and forcing texts.
#include <netcdf.h>

#include <array>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "wq/simfile/pnsimio.hpp"
#include "wq/simfile/pnsimio_internal.hpp"

namespace pnsimio {

namespace {

using detail::kIndent;
using pnlayout::kInitNamesVariable;
using pnlayout::kInitVariable;
using pnlayout::kNameOfFileAttribute;
using pnlayout::kNumOfDataFilesAttribute;
using pnlayout::kNumOfFileInputAttribute;
using pnlayout::kNumOfLinesAttribute;

// The public header spells this id as a plain -1 and does not include netcdf.h; the assertion
// stops the build if the two values ever differ.
static_assert(kGlobalAttributes == NC_GLOBAL);

// The labels are built with +, which C++20 does not offer between a std::string and a
// std::string_view, so the layout names are copied into strings first.
std::string Str(std::string_view s) { return std::string(s); }

void Line(std::string_view text) { zlt::Out() << ' ' << text << '\n'; }

// Sets the flag when the status is 0; leaves it otherwise.
void VERIFYNETCDFFIELD(int status, bool& flag) {
  if (status == NC_NOERR) flag = true;
}

// The shape of a stored-text variable: `rank` dimensions, the last one the
// line length. `outer` receives the other lengths, slowest first.
bool TextShape(int ncid, int varId, std::string_view who, std::string_view varName, int rank,
               std::array<std::size_t, 2>& outer) {
  // The variable must have been looked up already, and `rank` may be at most 3, because `outer`
  // has room for two lengths. With rank 3 and lengths 4, 500 and 600, outer becomes {4, 500}; with
  // rank 2 and lengths 80 and 600, only outer[0] is set, to 80. On failure outer is unchanged.
  std::array<std::size_t, NC_MAX_VAR_DIMS> lengths{};
  int ndims = 0;
  std::size_t count = 0;
  const std::string label = "NF_INQ_VAR " + Str(varName);
  if (!detail::Checked(detail::VarShape(ncid, varId, lengths, ndims, count), label)) return false;
  // The rank is compared before any length is used, so the index rank - 1 below is sure to be the
  // variable's last dimension.
  if (ndims != rank) {
    zlt::Out() << ' ' << who << ":  " << varName << " has " << ffmt::I0(ndims) << " dimensions where "
               << ffmt::I0(rank) << " are expected.\n";
    return false;
  }
  // The last netCDF dimension varies fastest, so it is the one that holds the characters of a
  // single line.
  const std::size_t width = lengths[static_cast<std::size_t>(rank - 1)];
  if (width != kLineLength) {
    detail::SizeLine(who, varName, width, "characters per line",
                     "where " + ffmt::I0(static_cast<long long>(kLineLength)) + " are expected");
    return false;
  }
  for (int k = 0; k + 1 < rank; ++k) outer[static_cast<std::size_t>(k)] = lengths[static_cast<std::size_t>(k)];
  return true;
}

// A count read from the file that must equal what the file holds.
bool CountMatches(std::string_view who, std::string_view countName, long long count, std::string_view holder,
                  std::size_t held, std::string_view unit) {
  // The comparison is made in signed 64-bit form, so a negative count from the file stays negative
  // and is not turned into a large unsigned length.
  if (count == static_cast<long long>(held)) return true;
  zlt::Out() << ' ' << who << ":  " << countName << " gives " << ffmt::I0(count) << ' ' << unit << " but "
             << holder << " holds " << ffmt::I0(static_cast<long long>(held)) << ".\n";
  return false;
}

// Line counts of stored texts, each between 0 and the lines a text can hold.
bool LineCountsFit(std::string_view who, std::string_view countName, std::span<const int> counts,
                   std::string_view holder, std::size_t maxLines) {
  for (std::size_t k = 0; k < counts.size(); ++k) {
    // Zero lines and exactly maxLines are both accepted. With maxLines 200, the counts 200, 0, 201
    // pass twice and then fail at k = 2, which the message calls text 3, as texts are numbered
    // from 1 there.
    if (counts[k] >= 0 && static_cast<std::size_t>(counts[k]) <= maxLines) continue;
    zlt::Out() << ' ' << who << ":  " << countName << " gives text " << ffmt::I0(static_cast<long long>(k + 1))
               << ' ' << ffmt::I0(counts[k]) << " lines but " << holder << " holds "
               << ffmt::I0(static_cast<long long>(maxLines)) << " lines per text.\n";
    return false;
  }
  return true;
}

// A names variable read whole: exactly `count` names of kNameWidth characters.
bool ReadNames(int ncid, int varId, std::string_view who, std::string_view varName, std::string_view label,
               detail::Entity entity, std::size_t count, std::vector<std::string>& names) {
  std::array<std::size_t, NC_MAX_VAR_DIMS> lengths{};
  int rank = 0;
  std::size_t held = 0;
  if (!detail::Checked(detail::VarShape(ncid, varId, lengths, rank, held), label, entity)) return false;
  // The total number of characters is compared: three names need 3 * 64 = 192. This has to come
  // before the read, because nc_get_var_text writes the whole variable and knows nothing of the
  // buffer's size.
  if (held != count * kNameWidth) {
    detail::SizeLine(who, varName, held, "characters",
                     "where " + ffmt::I0(static_cast<long long>(count)) + " names of " +
                         ffmt::I0(static_cast<long long>(kNameWidth)) + " are expected");
    return false;
  }
  std::string chars(held, ' ');
  // With no names the library is not called and the result is an empty list, which is a success: a
  // forcing type may have no data files.
  if (held > 0 && !detail::Checked(nc_get_var_text(ncid, varId, chars.data()), label, entity)) return false;
  names.assign(count, std::string());
  // The names lie end to end without terminators, so name k starts at character k * 64; the second
  // one takes characters 64 to 127.
  for (std::size_t k = 0; k < count; ++k) names[k] = ftext::FromNetCDF(chars.data() + k * kNameWidth, kNameWidth);
  return true;
}

}  // namespace

// The handle is stored in `io` first, because the later steps take it from there, and the flag is
// read next, because it decides whether the catalogues are read at all. A false result leaves the
// handle and whatever was already read in `io`, so the caller must go by the result and not by the
// fields.
bool InitPNSimIO_OK(PnSimIO& io, int driver, int trSimFileId, int pnSimFileId) {
  auto& out = zlt::Out();
  if (driver < kFirstDriver || driver > kLastDriver) {
    out << " ***! PnSimIO.InitPNSimIO_OK:  Unrecognised driver program.\n";
    out << "       Enumeration value = " << ffmt::I0(driver) << '\n';
    zlt::Stop("PnSimIO.InitPNSimIO_OK: Unrecognised driver program.");
  }
  const bool lake = driver == kLakeDriver;
  // The source is recorded before the handle is tested, since the message about a bad handle names
  // it.
  io.idSource = lake ? "getTrSimFileID_OK" : "getPNSimFileID_OK";
  io.ncid = lake ? trSimFileId : pnSimFileId;
  // This also catches kVoid (-9999), the value of a handle that was never obtained.
  if (io.ncid <= 0) {
    out << " InitPNSimIO_OK: SimFile ID number obtained from '" << io.idSource << "' is non-positive.\n";
    out << kIndent << "ncid = " << ffmt::I0(io.ncid) << '\n';
    return false;
  }
  out << kIndent << "InitPNSimIO_OK:  NetCDF file ID, ncid = " << ffmt::I0(io.ncid) << '\n';
  if (!GetPNAbstractInput_OK(io, io.abstractInput)) {
    Line("InitPNSimIO_OK:  Error on attempt to obtain value of the abstract IO flag from SimFile via function "
         "GetPNAbstractInput_OK");
    return false;
  }
  // A cleared flag is a success: the catalogues keep the state they had, which in a new PnSimIO
  // means VOID ids and no stored texts.
  if (!io.abstractInput) return true;
  if (!InitPNInit_OK(io)) {
    Line("InitPNSimIO_OK:  Fatal error on attempt to initialise PELUNA Initalisation");
    return false;
  }
  if (!INITPNFORCING_OK(io)) {
    Line("InitPNSimIO_OK:  Fatal error on attempt to initialise PELUNA Forcing");
    return false;
  }
  return true;
}

// When the attribute cannot be read, both `flag` and the stored raw value stay as they were.
bool GetPNAbstractInput_OK(PnSimIO& io, bool& flag) {
  const std::string name = Str(pnlayout::kAbstractInputAttribute);
  int value = 0;
  if (!detail::ReadAttScalar(io.ncid, NC_GLOBAL, name, "NF_GET_ATT_INT " + name, std::nullopt, value)) {
    Line("GetPNAbstractInput_OK: Error while attempting to get 'pelunaAbstractInput' from the simulation file.");
    return false;
  }
  // The raw value is kept ahead of the conversion, which stops the run for anything but 0 or 1.
  io.abstractInputValue = value;
  flag = zltmethods::Integer2Logical(value);
  return true;
}

// Everything is gathered in local variables and moved into io.init at the end, so a failure at any
// step leaves the earlier catalogue untouched. The shape of pelunaINIT comes first because the
// line counts and the names are both sized and checked by it.
bool InitPNInit_OK(PnSimIO& io) {
  constexpr std::string_view kWho = "InitPNInit_OK";
  const int ncid = io.ncid;
  const std::string var = Str(kInitVariable);
  const std::string numOfFileInput = var + ":" + Str(kNumOfFileInputAttribute);
  const std::string numOfLines = var + ":" + Str(kNumOfLinesAttribute);

  int varId = kVoid;
  if (!detail::LookUp(ncid, var, "NF_INQ_VARID " + var, std::nullopt, varId)) {
    Line("InitPNInit_OK:  Unable to inquire the variable ID  of 'pelunaInit' from the netCDF simulation file.");
    return false;
  }
  int numFurther = 0;
  std::array<std::size_t, 2> shape{};  // stored texts, lines per text
  // The three tests depend on their order: the shape is filled by the second and compared by the
  // third. The attribute leaves out the main text, hence the + 1: NumOfFileInput = 2 requires
  // three stored texts. The sum is formed in 64 bits so that the largest int cannot overflow.
  if (!detail::ReadAttScalar(ncid, varId, kNumOfFileInputAttribute, "NF_GET_ATT_INT " + numOfFileInput, std::nullopt,
                             numFurther) ||
      !TextShape(ncid, varId, kWho, var, 3, shape) ||
      !CountMatches(kWho, numOfFileInput + " + 1", static_cast<long long>(numFurther) + 1, var, shape[0],
                    "stored texts")) {
    Line("InitPNInit_OK:  Unable to get the attribute  'pelunaINIT:NumOfFileInput' from the netCDF simulation file.");
    return false;
  }
  const std::size_t numFiles = shape[0];

  std::vector<int> lineCounts(numFiles, 0);
  std::size_t read = 0;
  // The attribute must have one value per stored text before it is read into lineCounts, which has
  // just that many entries. Each count is then held against the second dimension, so that no text
  // claims more lines than the variable has room for.
  if (!detail::AttLengthIs(ncid, varId, kNumOfLinesAttribute, "NF_GET_ATT_INT " + numOfLines, std::nullopt,
                           numFiles) ||
      !detail::ReadAttValues(ncid, varId, kNumOfLinesAttribute, "NF_GET_ATT_INT " + numOfLines, std::nullopt,
                             std::span<int>(lineCounts), read) ||
      !LineCountsFit(kWho, numOfLines, lineCounts, var, shape[1])) {
    Line("InitPNInit_OK:  Unable to get the attribute  'pelunaINIT:NumOfLines' from the netCDF simulation file.");
    return false;
  }

  const std::string namesVar = Str(kInitNamesVariable);
  int namesVarId = kVoid;
  if (!detail::LookUp(ncid, namesVar, "NF_INQ_VARID " + namesVar, std::nullopt, namesVarId)) {
    Line("InitPNInit_OK:  Unable to inquire the variable ID  of 'pelunaInit_NameOfFiles' from the netCDF simulation "
         "file.");
    return false;
  }
  std::vector<std::string> names;
  if (!ReadNames(ncid, namesVarId, kWho, namesVar, "NF_GET_VAR_TEXT " + namesVar, std::nullopt, numFiles, names)) {
    return false;
  }
  // The catalogue counts as read only once all of it is.
  io.init.varId = varId;
  io.init.namesVarId = namesVarId;
  io.init.files.NumOfFileInput = numFurther;
  io.init.files.NumOfLines = std::move(lineCounts);
  io.init.files.FileNames = std::move(names);
  return true;
}

// A type that is absent counts as success, so a file without any forcing text passes. A failure in
// the first type leaves the second unread.
bool INITPNFORCING_OK(PnSimIO& io) {
  if (!GetPNForcingSimFile(io, pnlayout::kThreeDimForcing)) {
    Line("GetPNForcingSimFile: unable to obtain 3D forcing  netCDF IDs and file names from the simulation file");
    return false;
  }
  if (!GetPNForcingSimFile(io, pnlayout::kBoundaryForcing)) {
    Line("GetPNForcingSimFile: unable to obtain Boundary forcing  netCDF IDs and file names from the simulation "
         "file");
    return false;
  }
  return true;
}

// Unlike the initialisation catalogue, this one is filled in place as the reading goes on. After a
// failure, FieldExists is already true if the configuration variable was found, and the fields set
// so far remain, so only the result tells whether the catalogue is complete.
bool GetPNForcingSimFile(PnSimIO& io, int forcingType) {
  constexpr std::string_view kWho = "GetPNForcingSimFile";
  auto& out = zlt::Out();
  pnlayout::ForcingNames names;
  // This call also guards the array index below: only types 1 and 2 get past it, and they select
  // entries 0 and 1.
  if (!pnlayout::ForcingNamesOf(forcingType, names)) {
    Line("GetPNForcingFieldName:  unable to obtain name of the  forcing variables in the netCDF file");
    return false;
  }
  const int ncid = io.ncid;
  ForcingCatalogue& f = io.forcing[static_cast<std::size_t>(forcingType - 1)];

  // A type that is not stored is passed over without a word.
  int configId = kVoid;
  // The library is called directly because absence is an ordinary case here, whereas the other
  // lookups treat it as a failure.
  const int lookup = nc_inq_varid(ncid, names.configVariable.c_str(), &configId);
  VERIFYNETCDFFIELD(lookup, f.FieldExists);
  if (lookup != NC_NOERR) return true;
  f.ConfigVarID = configId;
  out << '\n';
  out << " GetPNForcingSimFile:  Type of Forcing (3D_Forcing=1,Boundary_Forcing=2)=" << ffmt::I(forcingType, 5) << '\n';
  out << " GetPNForcingSimFile:  Forcing config ID " << ffmt::I(f.ConfigVarID, 5) << '\n';

  if (!detail::LookUp(ncid, names.dataVariable, "NF_INQ_VARID", names.dataVariable, f.DataVarID)) return false;
  out << " GetPNForcingSimFile:  Forcing data ID " << ffmt::I(f.DataVarID, 5) << '\n';

  const std::string nameEntity = names.configVariable + ":" + Str(kNameOfFileAttribute);
  std::string nameOfFile;
  if (!detail::ReadAttText(ncid, f.ConfigVarID, kNameOfFileAttribute, "NF_GET_ATT_TEXT", nameEntity, nameOfFile,
                           kNameWidth)) {
    return false;
  }
  f.NameOfFile = nameOfFile;
  // The trimmed view serves the messages only; the catalogue keeps the name with its padding.
  const std::string_view fileName = ftext::TrimRight(f.NameOfFile);
  out << " GetPNForcingSimFile:  Forcing config file name " << fileName << '\n';

  std::array<std::size_t, 2> configShape{};  // lines
  int configLines = 0;
  // The single count is passed as a span of one so that the same range check serves it; a refusal
  // therefore speaks of text 1. It enters the catalogue only after passing.
  if (!detail::ReadAttScalar(ncid, f.ConfigVarID, kNumOfLinesAttribute, "NF_GET_ATT_INT",
                             "Number of text lines in forcing configuration file", configLines) ||
      !TextShape(ncid, f.ConfigVarID, kWho, names.configVariable, 2, configShape) ||
      !LineCountsFit(kWho, names.configVariable + ":" + Str(kNumOfLinesAttribute), std::span(&configLines, 1),
                     names.configVariable, configShape[0])) {
    return false;
  }
  f.NumOfLines = configLines;
  out << " GetPNForcingSimFile:  Number of text lines in the forcing  configuration text file " << fileName << " is"
      << ffmt::I(f.NumOfLines, 5) << '\n';

  std::array<std::size_t, 2> dataShape{};  // data files, lines per file
  int numFiles = 0;
  // The number of data files is an attribute of the configuration variable, but it is checked
  // against the first dimension of the data variable, where the texts themselves lie.
  if (!detail::ReadAttScalar(ncid, f.ConfigVarID, kNumOfDataFilesAttribute, "NF_GET_ATT_INT",
                             "Number of Forcing data files", numFiles) ||
      !TextShape(ncid, f.DataVarID, kWho, names.dataVariable, 3, dataShape) ||
      !CountMatches(kWho, names.configVariable + ":" + Str(kNumOfDataFilesAttribute), numFiles, names.dataVariable,
                    dataShape[0], "data files")) {
    return false;
  }
  f.NumOfDataFiles = numFiles;
  out << " GetPNForcingSimFile:  Number of Forcing data files " << ffmt::I(f.NumOfDataFiles, 5) << '\n';
  const std::size_t count = dataShape[0];

  int namesId = kVoid;
  if (!detail::LookUp(ncid, names.namesVariable, "NF_INQ_VARID", names.namesVariable, namesId)) return false;
  if (!ReadNames(ncid, namesId, kWho, names.namesVariable, "NF_GET_VAR_TEXT", names.namesVariable, count,
                 f.DataFileNames)) {
    return false;
  }
  for (const std::string& name : f.DataFileNames) out << " GetPNForcingSimFile:  Forcing data file names " << name << '\n';

  constexpr std::string_view kDataLinesEntity = "Number of text lines in each forcing data files";
  std::vector<int> lineCounts(count, 0);
  std::size_t read = 0;
  // With a data variable of 2 files by 300 lines, the counts 300 and 12 pass, while 301 and 12 are
  // refused at the first file.
  if (!detail::AttLengthIs(ncid, f.DataVarID, kNumOfLinesAttribute, "NF_GET_ATT_INT", kDataLinesEntity, count) ||
      !detail::ReadAttValues(ncid, f.DataVarID, kNumOfLinesAttribute, "NF_GET_ATT_INT", kDataLinesEntity,
                             std::span<int>(lineCounts), read) ||
      !LineCountsFit(kWho, names.dataVariable + ":" + Str(kNumOfLinesAttribute), lineCounts, names.dataVariable,
                     dataShape[1])) {
    return false;
  }
  // The counts are handed over only after all checks, so DataNumOfLines has one entry per data
  // file, in the order of DataFileNames.
  f.DataNumOfLines = std::move(lineCounts);
  for (int lines : f.DataNumOfLines) {
    out << " GetPNForcingSimFile:  Number of text lines in the forcing data file" << ffmt::I(lines, 5) << '\n';
  }
  return true;
}

}  // namespace pnsimio
