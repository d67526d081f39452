#include "tools/simfile/initprofile.hpp"

#include <netcdf.h>

#include <array>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/freeform.hpp"
#include "common/zltmethods.hpp"
#include "tools/simfile/textinput.hpp"

namespace tovralInitProfPreproc {

namespace {

using freeform::kReadOK;

void ReportOpenFailure(std::string_view prefix, const std::string& fileName, int ioStatus) {
  auto& out = zlt::Out();
  out << ' ' << prefix << fileName << '\n';
  out << "    IOSTAT = " << ffmt::I0(ioStatus) << '\n';
}

// Skips one whole line that the format requires to be there.
void SkipRequiredLine(freeform::TextFile& file, std::string_view what) {
  std::string line;
  int status = file.ReadLine(line);
  if (status != kReadOK) textinput::UntestedReadFailure(status, file, what);
}

int ReadCount(freeform::TextFile& file) {
  int n = kVoidCount;
  int status = freeform::ReadValues(file, {&n});
  if (status != kReadOK) textinput::UntestedReadFailure(status, file, "the number of profile points");
  return n;
}

constexpr std::string_view kReader = "readTovralInitProf";

// The count on line 2 against the point lines the file holds: a count
// larger than the lines would read past them, a smaller one would drop the
// points after it without a word.
bool CountMismatch(const std::string& fileName, int listed, int found) {
  auto& out = zlt::Out();
  out << ' ' << kReader << ":  line 2 of " << fileName << " announces " << ffmt::I0(listed)
      << " profile points, but the file lists " << ffmt::I0(found) << " point lines after the headings.\n";
  return false;
}

// The values of point i: finite, with a height above the basin's datum and
// a salinity that are not negative.
bool PointUsable(const InitProfile& p, std::size_t i, const std::string& fileName, int line) {
  const std::string n = " of point " + ffmt::I0(static_cast<long long>(i + 1));
  const float h = p.heights[i];
  const float t = p.temperatures[i];
  const float s = p.salinities[i];
  using textinput::FiniteValue;
  using textinput::ValueUsable;
  return FiniteValue(kReader, "height" + n, h, fileName, line) &&
         FiniteValue(kReader, "temperature" + n, t, fileName, line) &&
         FiniteValue(kReader, "salinity" + n, s, fileName, line) &&
         ValueUsable(h >= 0.0F, kReader, "height" + n, h, "it must not be negative", fileName, line) &&
         ValueUsable(s >= 0.0F, kReader, "salinity" + n, s, "it must not be negative", fileName, line);
}

// Heights must rise strictly from the bottom point up: the layers are built
// on them, and a repeated or falling height would give a layer of zero or
// negative thickness. A height that is not a number fails too.
bool HeightsAscend(const InitProfile& p) {
  for (std::size_t i = 1; i < p.heights.size(); ++i) {
    if (!(p.heights[i] > p.heights[i - 1])) {
      auto& out = zlt::Out();
      out << " readTovralInitProf:  the heights of the profile points must strictly ascend.\n";
      out << "    height(" << ffmt::I0(static_cast<long long>(i)) << ") = " << ffmt::ES(p.heights[i - 1], 14, 6)
          << "   height(" << ffmt::I0(static_cast<long long>(i + 1)) << ") = " << ffmt::ES(p.heights[i], 14, 6) << '\n';
      return false;
    }
  }
  return true;
}

}  // namespace

bool readTovralInitProf(const std::string& fileName, InitProfile& profile) {
  profile = InitProfile{};
  freeform::TextFile file;
  if (int ioStatus = textinput::OpenExisting(file, fileName); ioStatus != 0) {
    ReportOpenFailure("*** readTovralInitProf:  Error while attempting to open ", fileName, ioStatus);
    return false;
  }

  // Counting pass: every line after the heading counts, blank ones too.
  SkipRequiredLine(file, "the comment line");
  const int listed = ReadCount(file);
  SkipRequiredLine(file, "the column headings line");
  if (listed < 1) {
    auto& out = zlt::Out();
    out << " readTovralInitProf:  the initial profile must hold at least one point.\n";
    out << "    listedNumOfPts = " << ffmt::I0(listed) << '\n';
    return false;
  }
  int counted = 0;
  int pointLines = 0;
  std::string line;
  while (file.ReadLine(line) == kReadOK) {
    ++counted;
    if (line.find_first_not_of(" \t") != std::string::npos) ++pointLines;
  }
  if (counted < listed) {
    auto& out = zlt::Out();
    out << " *** Error:  countedNumOfPts < listedNumOfPts\n";
    out << "    countedNumOfPts = " << ffmt::I0(counted) << "   listedNumOfPts = " << ffmt::I0(listed) << '\n';
    return CountMismatch(fileName, listed, pointLines);
  }
  if (pointLines < listed) return CountMismatch(fileName, listed, pointLines);

  // Rewind: read the file again from its start.
  if (int ioStatus = textinput::OpenExisting(file, fileName); ioStatus != 0) {
    ReportOpenFailure("Error while attempting to rewind ", fileName, ioStatus);
    return false;
  }

  InitProfile read;
  if (int status = file.ReadLine(line); status != kReadOK) {
    textinput::UntestedReadFailure(status, file, "the comment line");
  }
  read.comment = textinput::FixedLine(line, kCommentWidth);
  read.numPoints = ReadCount(file);
  SkipRequiredLine(file, "the column headings line");
  const auto n = static_cast<std::size_t>(read.numPoints);
  read.heights.resize(n);
  read.temperatures.resize(n);
  read.salinities.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    int status = freeform::ReadValues(file, {&read.heights[i], &read.temperatures[i], &read.salinities[i]});
    if (status != kReadOK) {
      textinput::UntestedReadFailure(status, file, "initial-profile point " + ffmt::I0(static_cast<long long>(i + 1)));
    }
    if (!PointUsable(read, i, fileName, file.lineNumber())) return false;
  }
  // Point lines after the last counted point would be lost.
  int extra = 0;
  while (file.ReadLine(line) == kReadOK) {
    if (line.find_first_not_of(" \t") != std::string::npos) ++extra;
  }
  if (extra > 0) return CountMismatch(fileName, read.numPoints, pointLines);
  file.Close();
  if (!HeightsAscend(read)) return false;

  read.loaded = true;
  profile = std::move(read);
  return true;
}

bool UPDATEVARID(int ncid, ProfileVarIds& ids) {
  struct Row {
    const char* name;
    const char* label;
    int* id;
  };
  const std::array<Row, 3> rows{{
      {"initprofHeight", "NF_INQ_VARID initprofHeight", &ids.height},
      {"initprofTemperature", "NF_INQ_VARID initprofTemperature", &ids.temperature},
      {"initprofSalinity", "NF_INQ_VARID initprofSalinity", &ids.salinity},
  }};
  for (const Row& row : rows) {
    int status = nc_inq_varid(ncid, row.name, row.id);
    zltmethods::CheckNetCDFStatus(status, row.label);
    if (status != NC_NOERR) return false;
  }
  return true;
}

namespace {

// Writes one whole profile variable. The library takes as many values as
// the variable's dimension holds, so a record of another length is refused
// rather than read past its end.
bool PutProfileVariable(int ncid, int varId, const std::vector<float>& values) {
  int ndims = 0;
  std::array<int, NC_MAX_VAR_DIMS> dimIds{};
  std::size_t length = 0;
  int status = nc_inq_varndims(ncid, varId, &ndims);
  if (status == NC_NOERR && ndims != 1) status = NC_EINVALCOORDS;
  if (status == NC_NOERR) status = nc_inq_vardimid(ncid, varId, dimIds.data());
  if (status == NC_NOERR) status = nc_inq_dimlen(ncid, dimIds[0], &length);
  zltmethods::CheckNetCDFStatus(status, "NF_INQ_DIMLEN");
  if (status != NC_NOERR) return false;
  if (length != values.size() || values.empty()) {
    zlt::Out() << " WRITETRINITPROFNCFIELDS:  the simulation file holds " << ffmt::I0(static_cast<long long>(length))
               << " profile points, the profile read " << ffmt::I0(static_cast<long long>(values.size())) << '\n';
    return false;
  }
  status = nc_put_var_float(ncid, varId, values.data());
  zltmethods::CheckNetCDFStatus(status, "NF_PUT_VAR_REAL");
  return status == NC_NOERR;
}

}  // namespace

bool WRITETRINITPROFNCFIELDS(int ncid, const InitProfile& profile) {
  ProfileVarIds ids;
  if (!UPDATEVARID(ncid, ids)) return false;
  return PutProfileVariable(ncid, ids.height, profile.heights) &&
         PutProfileVariable(ncid, ids.temperature, profile.temperatures) &&
         PutProfileVariable(ncid, ids.salinity, profile.salinities);
}

}  // namespace tovralInitProfPreproc
