// Morphometry of a basin: the geometry behind every layer of a layer list.
//
// The stage table (measured elevation / area pairs) is turned once, when the
// layer list is built, into two tables:
//   - the interpolation table, one row per millimetre of height: area linear
//     and cumulative volume quadratic within each 1 mm band;
//   - the area-height coefficient table, one row per 5 cm band, in which the
//     area follows a power law A = beta z^alpha (used for centres of mass).
// Heights are metres above the basin's zero-height elevation, areas m2,
// volumes m3. Look-ups run in the time step: a height finds its row by
// direct index, a volume through a bucket index over the volume column, so
// neither scans the table.
#pragma once

#include <array>
#include <ostream>
#include <span>
#include <vector>

namespace trsetupdata {
struct SetupData;
}

namespace morphclass {

inline constexpr float INTERP_DELTA_Z = 0.001f;  // m, step of the interpolation table
inline constexpr float kCoeffDeltaZ = 0.05f;     // m, step of the coefficient table
inline constexpr float kThinSlab = 0.005f;       // m, centre of mass at mid-point up to this

// Columns of the interpolation table (0-based element of a row).
inline constexpr int kZ = 0;     // height [m]
inline constexpr int kA = 1;     // area [m2]
inline constexpr int kAhat = 2;  // area gradient of the band below [m]
inline constexpr int kV = 3;     // cumulative volume [m3]
inline constexpr int kVhat = 4;  // volume per metre of the band below [m2]

struct Morph {
  std::vector<std::array<float, 5>> InterpTbl;  // rows 0..MaxInterpTblRowNum
  int MaxInterpTblRowNum = -9999;
  float zeroHtElev = -9999.0f;          // m above the stage table's datum
  float MaxStorageSurfArea = -9999.0f;  // m2 at the crest
  float MaxStorageVolume = -9999.0f;    // m3 at the crest
  float MaxMorphWaterHt = -9999.0f;     // m, highest stage point
  std::vector<std::array<float, 3>> AreaHtCoeffsTbl;  // rows 0..K: z, alpha, beta
  int K = -9999;
  // Volume index: volRow[b] is the first row whose cumulative volume reaches
  // b x volBucket_m3 (b = 0 .. number of buckets).
  std::vector<int> volRow;
  double volBucket_m3 = 0.0;
};

// One measured stage point.
struct StagePoint {
  float elevation_m = 0.0f;  // above the stage table's datum
  float area_m2 = 0.0f;
};

// Builds the record from the basin's set-up (minimum layer thickness and the
// stage points of basin 1) and writes its tables to morphOut
// (morphinterp.out). crestHeight is the crest elevation minus zeroHtElev.
void NewMorph(Morph& thisMorph, trsetupdata::SetupData& setup, int basinNum, float zeroHtElev,
              float crestHeight, std::ostream& morphOut);
// The same from plain inputs: stage points lowest first.
void BuildMorph(Morph& thisMorph, float minLayerThickness, std::span<const StagePoint> stage,
                float zeroHtElev, float crestHeight, std::ostream& morphOut);

// First row r in 1..M whose column interpAttrib (1 height, 4 cumulative
// volume) holds a value >= value; 1 when the table has no row above 0.
// A value above the table's top stops.
int InterpTblRowNum(const Morph& thisMorph, float value, int interpAttrib);

void CalcAreaCumulVolFromHt(const Morph& thisMorph, float ht, float& area);
void CalcAreaCumulVolFromHt(const Morph& thisMorph, float ht, float& area, float& cumulVol);
void CalcHtAreaFromCumulVol(const Morph& thisMorph, float cumulVol, float& ht, float& area);
float DerivedHeight(const Morph& thisMorph, float cumulVol);
float VolBetweenTwoHeights(const Morph& thisMorph, float lowerHt, float upperHt);
float CofMassHt(const Morph& thisMorph, float Zlower, float Zupper);

inline float MaxStorageSurfArea(const Morph& thisMorph) { return thisMorph.MaxStorageSurfArea; }
inline float MaxStorageVolume(const Morph& thisMorph) { return thisMorph.MaxStorageVolume; }

// The three tables as written to morphinterp.out; stageTbl rows are
// (z, A, bi).
void OutputTables(const Morph& thisMorph, std::span<const std::array<float, 3>> stageTbl,
                  std::ostream& morphOut);

}  // namespace morphclass
