// Morphometry group of the simulation file: the basin's latitude and
// elevation, its inflow streams, outlets and storage table, copied whole from
// a reference file (no period applies).
//
// Three steps, in this order, once per run: extractTovralMorph reads the
// group from the reference file into the module record; with the simulation
// file in define mode initTRncMorphFields defines the group; after define
// mode writeTRncMorphFields writes the values. Each returns false after its
// messages; none stops the program. Library ids throughout.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tovralMorphProc {

inline constexpr int kNumMorphVars = 8;

// The scalar part of the record: what the definer needs.
struct MorphAtts {
  std::string fileName = std::string(64, ' ');
  std::string comment = std::string(512, ' ');
  float lakeLatitude = -9999.0F;   // degrees
  float lakeElevation = -9999.0F;  // m above mean sea level
  int numStreams = -9999;
  int streamNameLength = 64;
  int numOutlets = -9999;
  int numStoragePoints = -9999;
  float zeroHeightElevation = -9999.0F;  // m
  float crestElevation = -9999.0F;       // m
};

struct MorphData {
  MorphAtts att;
  std::vector<float> inflowHeight;      // m, per stream (-8888 surface inflow)
  std::vector<float> halfAngle;         // deg, per stream
  std::vector<float> bedSlope;          // deg, per stream
  std::vector<float> dragCoefficient;   // per stream
  std::vector<std::string> streamName;  // 64 characters, per stream
  std::vector<float> outletElevation;   // m, per outlet
  std::vector<float> height;            // m, per storage point
  std::vector<float> area;              // m^2, per storage point
};

// Ids of morph_INFL_HT, morph_HALF_ANG, morph_BED_SLOPE,
// morph_DragCoefficient, morphStreamName, morph_ELEV, morph_HEIGHT, morph_AREA.
using MorphVarIds = std::array<int, kNumMorphVars>;

bool extractTovralMorph(int refNcid);
bool getTovralMorphVarID(int ncid, MorphVarIds& ids);
bool getTovralMorphAtts(MorphAtts& att);
bool writeTRncMorphFields(int simNcid);

// The module record and whether an extraction has filled it.
const MorphData& MorphRecord();
bool MorphExtracted();
// Back to the state before any extraction (a fresh run; tests).
void ResetTovralMorph();

}  // namespace tovralMorphProc

namespace tovralCreateNetCDF {

bool initTRncMorphFields(int simNcid);

}  // namespace tovralCreateNetCDF
