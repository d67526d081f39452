// The parameter text file: the 13 model parameters of the lake model, and
// their global attributes in the simulation file.
//
// File layout: the version line "<#7>", a comment line, then one parameter
// per line in the order of ParameterTable(); only the first value of a line
// is taken. The reader does not judge the values; the simulation program
// does when it reads them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tovralParamPreproc {

inline constexpr std::string_view kVersion = "<#7>";
inline constexpr std::size_t kCommentWidth = 64;
inline constexpr int kNumParams = 13;

struct ParamRecord {
  std::string comment = std::string(kCommentWidth, ' ');
  float aeroMmtTranspCoeff = -9999.0F;        // aerodynamic momentum transport coefficient [-]
  float meanAlbedoOfWater = -9999.0F;         // [-]
  float emissivityOfWater = -9999.0F;         // [-]
  float criticalWindSpeed = -9999.0F;         // m s^-1
  int outputTime = -9999;                     // s after midnight
  float bubPlumeEntrainCoeff = -9999.0F;      // two-phase (bubble) plumes [-]
  float buoyantPlumeEntrainCoeff = -9999.0F;  // single-phase buoyant plumes [-]
  float shearProdEffic = -9999.0F;            // [-]
  float potEnMixingEffic = -9999.0F;          // [-]
  float windStirringEffic = -9999.0F;         // [-]
  float effectiveSurfAreaCoeff = -9999.0F;    // m^2
  float bblDissipationCoeff = -9999.0F;       // [-]
  float verticalMixCoeff = -9999.0F;          // [-]
  bool loaded = false;                        // set by a complete read only
};

// One parameter: its read-status label, its global attribute and its field.
struct ParamRow {
  std::string_view label;
  std::string_view attribute;
  std::variant<float ParamRecord::*, int ParamRecord::*> field;
};
std::span<const ParamRow, kNumParams> ParameterTable();

// Reads the file into `record` (left at its defaults on failure). False,
// after its report, when the file cannot be opened or ends before the last
// parameter. A wrong version line stops the program; so does a malformed
// value.
bool readTovralParam(const std::string& fileName, ParamRecord& record);

// Puts the 13 attributes into a file in data mode in which the define pass
// has created them.
bool WRITETRPARAMNCFIELDS(int ncid, const ParamRecord& record);

}  // namespace tovralParamPreproc
