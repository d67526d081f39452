// The configuration of a simulation: the record behind the configuration
// attributes of the simulation file, and the configuration text file that
// fills it.
//
// The record starts with the values a new simulation file carries, which
// the simulation program refuses until a configuration has been written.
// The reader fills one record; tovralCreateNetCDF::REINITTR_NCCONFIGATTS
// rewrites the attributes of an open simulation file from it, and
// WRITETRCONFIGNCFIELDS writes its output selections.
//
// File layout, one item per line after the version line "<#5>" and a
// comment line: start day (ordinal date YYYYDDD), length in days, water
// quality on (T/F), output interval, light extinction coefficient [m^-1],
// minimum and maximum layer thickness [m], simulation time step [s], number
// of output selections n, the n selections (word symbols, on one or more
// lines, separated by blanks or commas), the destratifier line (a switch
// and, after T, the operating period), and the neutral-atmosphere flag.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovralConfigPreproc {

inline constexpr std::string_view kVersion = "<#5>";
inline constexpr std::size_t kTextWidth = 64;
// Capacity of the output-selection list of the simulation file.
inline constexpr int kMaxOutputSelections = 100;
// Enumeration value of the simulatable parameter "NIL", the display
// parameter of every configuration read.
inline constexpr int kDisplayParamNIL = 8;

struct ConfigRecord {
  std::string title;  // texts of at most 64 characters, written without trailing blanks
  std::string project;
  std::string organisation;
  std::string investigators;
  std::string general;
  double startDate = -9999.0;  // Julian day number once configured
  int numModelDays = -9999;
  int outputTimeStep = -9999;  // days between profile outputs; -9999: every time step
  bool doWaterQuality = false;
  int numOutputSelections = -9999;
  std::vector<int> outputSelections;  // simulatable-parameter enumeration values
  float absorpCoeff = -9999.0F;       // light extinction coefficient, m^-1
  float windMult = 1.0F;              // wind speed multiplier [-]
  float baseWindSpeed = -9999.0F;     // m s^-1
  int highWindStartTime = 0;
  int highWindStopTime = 0;
  float minLayerThickness = -9999.0F;  // m
  float maxLayerThickness = -9999.0F;  // m
  int simulationTimeStep = -9999;      // s
  bool doDestrat = false;
  std::string opPeriod = "NULL";  // destratifier operating period
  bool doNonNeutralAtmosCalc = false;
  int displayParam = -9999;
  bool abstractWQInput = true;  // written only when water quality is on
};

// Reads the configuration file into `config`, which is changed only when
// the whole file has been read and accepted. False after its report on any
// failure; a read error in the version line stops the program, and so does
// a destratifier line whose switch or period cannot be read.
bool ReadTovralConfig(const std::string& fileName, ConfigRecord& config);

// True for "CONTINUOUS_OP", "NIGHTTIME_OP" and "DAYTIME_OP" (exact case,
// trailing blanks aside).
bool VALIDVALUE_OPPERIOD(std::string_view period);

// Writes the output selections of a configuration that has been read into a
// file in data mode whose `configOutputSelections` exists; the entries
// beyond the selections keep what they held.
bool WRITETRCONFIGNCFIELDS(int ncid, const ConfigRecord& config);

}  // namespace tovralConfigPreproc
