// The initial-profile text file: the state of the water column at the start
// of a simulation, one point per line from the bottom up, and its three
// variables in the simulation file.
//
// File layout: a comment line, the number of points, a heading line, then
// one point per line: height [m above the basin's height datum],
// temperature [degC], salinity [psu]. Values are read free-form; a point
// line with too few values continues on the next line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovralInitProfPreproc {

inline constexpr std::size_t kCommentWidth = 64;
inline constexpr int kVoidCount = -9999;

struct InitProfile {
  std::string comment = std::string(kCommentWidth, ' ');
  int numPoints = kVoidCount;
  std::vector<float> heights;       // m, strictly ascending, bottom point first
  std::vector<float> temperatures;  // degC
  std::vector<float> salinities;    // psu
  bool loaded = false;              // set by a successful read only
};

// Reads the file into `profile` (left at its defaults on failure). False,
// after its report, when the file cannot be opened or rewound, holds fewer
// or more point lines than it announces (blank lines aside), announces no
// point, holds a value that is not a finite number, a negative height or
// salinity, or heights that do not strictly ascend. A missing or malformed
// value ends the program with an untested-read diagnostic.
bool readTovralInitProf(const std::string& fileName, InitProfile& profile);

// Ids (the library's) of the three profile variables.
struct ProfileVarIds {
  int height = -1;
  int temperature = -1;
  int salinity = -1;
};
bool UPDATEVARID(int ncid, ProfileVarIds& ids);

// Writes the profile into a file in data mode whose profile group has been
// defined for the same number of points.
bool WRITETRINITPROFNCFIELDS(int ncid, const InitProfile& profile);

}  // namespace tovralInitProfPreproc
