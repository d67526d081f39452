// Static set-up data of the lake model: the run configuration, the lake-wide
// data, and per basin the morphometry, the initial profile and the
// destratification system, with the meteorological input description. Read
// once from the simulation file at start-up (every value reported to the run
// log, every failure a stop), then only read through the getters.
//
// Basin numbers count from 1 and are not tested by the getters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trsimio {
struct SimFile;
}
namespace peluna {
struct Model;
}

namespace trsetupdata {

inline constexpr int kVoid = -9999;
inline constexpr float kVoidReal = -9999.0f;
inline constexpr int NUM_SECS_PER_DAY = 86400;
inline constexpr float kMaxLatitude_deg = 66.55f;   // magnitude; the limit itself is refused
inline constexpr float kDegToRad = 0.017453289f;    // 3.141592 / 180 in single precision
inline constexpr int kDisplayAttribNum = 514;
inline constexpr int NON_BBL_MODEL = 1;
inline constexpr int kSurfaceInflowHt = -8888;      // inflow height of a surface inflow

// Operating period of the destratification devices.
enum DestratOp : std::int8_t { NO_DESTRAT_OP = 0, CONTINUOUS_OP = 1, NIGHTTIME_OP = 2, DAYTIME_OP = 3 };

struct LakeInfo {
  int NumOfBasins = kVoid;
  float Latitude_deg = kVoidReal;  // north positive
  float Latitude_rad = kVoidReal;
  float ElevAboveSeaLevel = kVoidReal;  // [m]
};

struct Config {
  std::vector<std::string> Paragraph = std::vector<std::string>(5, "XXX" + std::string(77, ' '));
  int StartDate = kVoid;       // ordinal date YYYYDDD
  int NumOfModelDays = kVoid;
  int OutputStride = kVoid;    // days between profiles; -9999: every time step
  bool DoWQcalcns = false;
  int NumOfAttribsToOutput = kVoid;
  std::vector<std::string> WordSymbolsV;  // 10 characters each
  float WindMult = kVoidReal;
  float BaseWindSpeed = kVoidReal;  // never filled
  int HighWindStartTime = kVoid;    // never filled
  int HighWindStopTime = kVoid;     // never filled
  std::vector<float> AbsorpCoeffsV;     // [m-1] per basin
  std::vector<float> MinLayerDeltaZsV;  // [m] per basin
  std::vector<float> MaxLayerDeltaZsV;  // [m] per basin
  int DisplayParamExternalVal = kVoid;
  int SimTimeStep = kVoid;      // [s]
  int MetDataTimeStep = kVoid;  // [s]
  int DisplayParam = kVoid;
  std::string DisplayParamName = "XXX" + std::string(7, ' ');
  int Hemisphere = kVoid;       // 1 north, -1 south, 0 equator
  bool DoDestrat = false;
  std::int8_t DestratOpPeriod = NO_DESTRAT_OP;
  bool DoNeutralAtmosCalc = true;
};

struct StreamRecord {
  float InflowHt = kVoidReal;   // [m]; -8888 for a surface inflow
  float HalfAngle = kVoidReal;  // [deg]
  float BedSlope = kVoidReal;   // [deg]
  float DragCoeff = kVoidReal;
  std::string Name = "XXX" + std::string(17, ' ');  // 20 characters
  bool IsSurfInflow = true;
};

struct StagePoint {
  float Elevation = kVoidReal;  // [m]
  float Area = kVoidReal;       // [m2]
};

struct MorphRecord {
  int NumOfStreams = kVoid;
  std::vector<StreamRecord> StreamV;
  float ZeroHtElevation = kVoidReal;
  float CrestElevation = kVoidReal;
  int NumOfOutlets = kVoid;
  std::vector<float> OutletElevationV;
  int NumOfStgPoints = kVoid;
  std::vector<StagePoint> StgPointV;
};

struct ProfPoint {
  float Height = kVoidReal;       // [m]
  float Temperature = kVoidReal;  // [deg C]
  float Salinity = kVoidReal;     // mass fraction
};

struct InitProfRecord {
  int NumOfInitProfilePoints = kVoid;
  std::vector<ProfPoint> ProfPointV;
};

struct MetDataInfo {
  int LongWaveInfoType = kVoid;  // 1 incident, 2 nett long-wave, 3 cloud cover
};

struct MetInstrInfo {
  std::int8_t WindSpeedSensorHtType = 0;  // 1 FLOATING, 2 FIXED_HT
  float WindSpeedSensorHt = kVoidReal;    // [m]
  std::string windSpeedSensorHtTypeStr;   // as read, 80 characters
};

struct DestratSysRecord {
  int NumOfDestratDevices = kVoid;
  struct {
    bool Present = false;
    int NumOfDiffusers = kVoid;
    std::vector<float> HeightsV;  // [m]
    std::vector<int> NumOfPortsV;
  } Diffusers;
  struct {
    bool Present = false;
    int NumOfImpellers = kVoid;
    std::vector<float> LengthsV;    // [m]
    std::vector<float> DiametersV;  // [m]
  } Impellers;
};

struct SetupData {
  LakeInfo lakeInfo;
  Config config;
  std::vector<MorphRecord> morph;
  std::vector<InitProfRecord> initProf;
  MetDataInfo metDataInfo;
  MetInstrInfo metInstrInfo;
  std::vector<DestratSysRecord> destratSys;
  bool haveInitialised = false;
  // Serve the stage points and the initial-profile points one by one; shared
  // by all basins and never reset.
  int stgPtCounter = 0;
  int profPtCounter = 0;
};

// ---- reading at start-up ---------------------------------------------------

// Reads all static set-up data once: configuration, morphometry, initial
// profile, met description, destratification systems. A second call stops.
void InitForSetupData(SetupData& setup, trsimio::SimFile& sim);
void ReadConfigInfo(SetupData& setup, trsimio::SimFile& sim);
void ReadMorphInfo(SetupData& setup, trsimio::SimFile& sim);
void ReadInitProfInfo(SetupData& setup, trsimio::SimFile& sim);
void ReadMetDataInfoType(SetupData& setup, trsimio::SimFile& sim);
void ReadDestratSystemInfo(SetupData& setup, trsimio::SimFile& sim);
// Sets the display parameter's name and number (called while the lake is built).
void DetermineDisplayParam(SetupData& setup);

// ---- configuration getters ---------------------------------------------------

inline int StartDate(const SetupData& s) { return s.config.StartDate; }
inline int NumOfModelDays(const SetupData& s) { return s.config.NumOfModelDays; }
inline int OutputStride(const SetupData& s) { return s.config.OutputStride; }
inline bool DOOUTPUTATEVERYTIMESTEP(const SetupData& s) { return s.config.OutputStride == kVoid; }
inline bool DoWQcalcns(const SetupData& s) { return s.config.DoWQcalcns; }
inline std::span<const std::string> WordSymbolsV(const SetupData& s) { return s.config.WordSymbolsV; }
void GETWINDINFO(const SetupData& s, float& windMult, float& baseWindSpeed, int& highWindStartTime,
                 int& highWindStopTime);
inline float AbsorpCoeff(const SetupData& s, int basinNum) { return s.config.AbsorpCoeffsV[basinNum - 1]; }
inline std::span<const float> MinLayerDeltaZsV(const SetupData& s) { return s.config.MinLayerDeltaZsV; }
inline float MinLayerThickness(const SetupData& s, int basinNum) { return s.config.MinLayerDeltaZsV[basinNum - 1]; }
inline float MAXLAYERTHICKNESS(const SetupData& s, int basinNum) { return s.config.MaxLayerDeltaZsV[basinNum - 1]; }
inline int SimTimeStep(const SetupData& s) { return s.config.SimTimeStep; }
inline int MetDataTimeStep(const SetupData& s) { return s.config.MetDataTimeStep; }
inline bool DoDestrat(const SetupData& s, int /*basinNum*/) { return s.config.DoDestrat; }
inline std::int8_t DestratOpPeriod(const SetupData& s) { return s.config.DestratOpPeriod; }
inline bool DoNeutralAtmosCalc(const SetupData& s) { return s.config.DoNeutralAtmosCalc; }
// The simulation program produces no display output.
inline bool ProduceDisplayInfo(const SetupData&) { return false; }
inline int DisplayParam(const SetupData& s) { return s.config.DisplayParam; }
inline const std::string& DisplayParamName(const SetupData& s) { return s.config.DisplayParamName; }
inline int HEMISPHERE(const SetupData& s) { return s.config.Hemisphere; }
inline int NumOfBasins(const SetupData& s) { return s.lakeInfo.NumOfBasins; }
inline float LAKELATITUDE_DEG(const SetupData& s) { return s.lakeInfo.Latitude_deg; }
inline float LAKELATITUDE_RAD(const SetupData& s) { return s.lakeInfo.Latitude_rad; }
inline float LAKEELEVABOVESEALEVEL(const SetupData& s) { return s.lakeInfo.ElevAboveSeaLevel; }

// Counts of the water-quality model (0 before it is configured).
int NumOfWQAttribs(const peluna::Model& wq);
int NumOfTotsAttribs(const peluna::Model& wq);
bool DoCalcTotsAttribs(const peluna::Model& wq);

// Sizes of the run for the result part, formed without 32-bit overflow:
// days x steps per day; profile records (every step, or every stride days).
// A run whose count does not fit a 32-bit integer stops.
int TotNumOfTimeSteps(const SetupData& s);
int TotNumOfProfiles(const SetupData& s);

// ---- basin getters -------------------------------------------------------------

inline bool HaveInitialisedSetup(const SetupData& s) { return s.haveInitialised; }
inline int NumOfStreams(const SetupData& s, int basinNum) { return s.morph[basinNum - 1].NumOfStreams; }
void GETSTREAMPARAMS(const SetupData& s, int basinNum, int streamNum, float& inflowHt, float& halfAngle,
                     float& bedSlope, float& dragCoeff, std::string& name);
inline bool ISSURFINFLOW(const SetupData& s, int basinNum, int streamNum) {
  return s.morph[basinNum - 1].StreamV[streamNum - 1].IsSurfInflow;
}
bool ALLINFLOWSARESURFINFLOWS(const SetupData& s, int basinNum);
inline float ZeroHtElevation(const SetupData& s, int basinNum) { return s.morph[basinNum - 1].ZeroHtElevation; }
inline float CrestElevation(const SetupData& s, int basinNum) { return s.morph[basinNum - 1].CrestElevation; }
inline int NumOfOutlets(const SetupData& s, int basinNum) { return s.morph[basinNum - 1].NumOfOutlets; }
inline std::span<const float> OutletElevationV(const SetupData& s, int basinNum) {
  return s.morph[basinNum - 1].OutletElevationV;
}
inline int NumOfStgPoints(const SetupData& s, int basinNum) { return s.morph[basinNum - 1].NumOfStgPoints; }
// The next stage point: elevation [m], area [m2]; a call past the last stops.
void GetMorphPtAttribs(SetupData& s, int basinNum, float& elevation, float& area);
float MAXSURFAREA(const SetupData& s, int basinNum);
std::vector<float> MaxDepthOfBasinsV(const SetupData& s);
inline int NumOfInitProfilePoints(const SetupData& s, int basinNum) {
  return s.initProf[basinNum - 1].NumOfInitProfilePoints;
}
// The next initial-profile point: height [m], temperature [deg C], salinity
// (mass fraction); a call past the last stops.
void GetProfPtAttribsPhyscl(SetupData& s, int basinNum, float& height, float& temperature, float& salinity);
inline int LongWaveInfoType(const SetupData& s) { return s.metDataInfo.LongWaveInfoType; }
void WINDSPEEDSENSORINFO(const SetupData& s, int basinNum, std::int8_t& type, float& height);
inline int NumOfDestratDevices(const SetupData& s, int basinNum) {
  return s.destratSys[basinNum - 1].NumOfDestratDevices;
}
inline bool DoDiffusers(const SetupData& s, int basinNum) { return s.destratSys[basinNum - 1].Diffusers.Present; }
inline int NumOfDiffusers(const SetupData& s, int basinNum) {
  return s.destratSys[basinNum - 1].Diffusers.NumOfDiffusers;
}
inline std::span<const float> DIFFUSERHEIGHTSV(const SetupData& s, int basinNum) {
  return s.destratSys[basinNum - 1].Diffusers.HeightsV;
}
inline std::span<const int> NumOfPortsV(const SetupData& s, int basinNum) {
  return s.destratSys[basinNum - 1].Diffusers.NumOfPortsV;
}
inline bool DoImpellers(const SetupData& s, int basinNum) { return s.destratSys[basinNum - 1].Impellers.Present; }
inline int NumOfImpellers(const SetupData& s, int basinNum) {
  return s.destratSys[basinNum - 1].Impellers.NumOfImpellers;
}
inline std::span<const float> IMPELLERLENGTHSV(const SetupData& s, int basinNum) {
  return s.destratSys[basinNum - 1].Impellers.LengthsV;
}
inline std::span<const float> IMPELLERDIAMETERSV(const SetupData& s, int basinNum) {
  return s.destratSys[basinNum - 1].Impellers.DiametersV;
}

}  // namespace trsetupdata
