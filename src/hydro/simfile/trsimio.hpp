// The simulation program's access to its hydrodynamic simulation file
// (TRsim.nc): opening it for a run, reading and checking every configuration,
// morphometry, initial-profile, device, parameter and forcing item, serving the
// forcing series record by record, and defining and writing the results.
//
// All state of one run's file lives in a SimFile that the caller owns and
// passes to every operation, so two files can be open side by side. Two
// enquiries take a plain netCDF id instead, because extractTRinfo also uses
// them on files it opened itself.
//
// Conventions of every `_OK` function: true when every netCDF call succeeded
// and what was read passed its checks; otherwise the details are printed on
// standard output (zlt::Out(), each line beginning with one blank, a detail
// line with three more) and the result is false; the caller decides whether
// to stop. Failed library calls are reported through
// zltmethods::CheckNetCDFStatus with an operation label and an entity text.
// The only stops inside the module are the second open of InitTrSimIO_OK, a
// simulation time step out of range, a 0/1 switch holding another value
// (inside zltmethods::Integer2Logical), and a failed variable definition of the
// high-level netCDF layer while the result part is defined.
//
// Counts and indexes taken from the file are checked against what the file
// actually holds before they are used: a mismatch is a failed read with its
// own message, never an access outside a buffer.
//
// netCDF ids: the file id is the library's; the variable ids this module
// keeps and passes are the library's own (counted from 0), VOID when a
// variable is not defined.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ncfile.hpp"

namespace trsimio {

// ---- Constants ------------------------------------------------------------

inline constexpr int kVoid = -9999;  // missing value, closed handle
inline constexpr float kVoidReal = -9999.0F;
inline constexpr float kResultFill = -9999.9F;  // fill and missing value of float results
inline constexpr int kSecsPerDay = 86400;
inline constexpr int MAX_NUM_INPUTS_PER_DAY = 144;  // met inputs a day, at most
inline constexpr int kMinSimTimeStep = 600;         // s
inline constexpr int kMaxSimTimeStep = 10800;       // s
inline constexpr std::size_t kTextLen = 80;         // descriptive texts and their buffers
inline constexpr std::size_t kWordSymbolLen = 10;   // output selections and display parameter
inline constexpr std::size_t kNameLen = 64;         // names held in the file
inline constexpr int kNumMetParams = 6;
inline constexpr int kNumSimulateable = 461;
inline constexpr int kVolumeParam = 461;        // "VOL": the volume of an outflow device
inline constexpr int kLayerHeightsParam = 7;    // "LAYER_HTS"
inline constexpr int kSurfaceInflowHt = -8888;  // inflow height of a stream entering at the surface

// ---- State of one run's simulation file ------------------------------------

// A table read whole at the first request and served one entry per call, in
// file order.
struct PointTable {
  std::vector<std::vector<float>> columns;
  bool loaded = false;
  std::size_t next = 0;  // 0-based index of the entry served next
};

// A forcing series read whole at its first request and served row by row.
struct Series {
  bool loaded = false;
  int rows = 0;
  int columns = 0;            // values per row (met parameters, outlets, devices)
  std::vector<double> dates;  // Julian day number of each row
  std::vector<float> values;  // row after row, `columns` values each
  int nextRow = 0;            // 0-based row served next
};

// The inflow series: per row, per stream, `params` values (volume [m3],
// temperature [deg C], salinity [psu], then the water-quality values).
struct InflowSeries {
  bool loaded = false;
  int rows = 0;
  int streams = 0;
  int params = 0;
  std::vector<double> dates;
  std::vector<float> values;  // ((row * streams) + stream) * params + param
  int nextRow = 0;
  int nextStream = 0;  // 0-based
};

// A table of variable ids that are not defined yet.
constexpr std::array<int, kNumSimulateable + 1> VoidIdTable() {
  std::array<int, kNumSimulateable + 1> ids{};
  ids.fill(kVoid);
  return ids;
}

// A per-step series whose values wait in memory and reach the file in
// blocks: one library call for many steps instead of one a step. The values
// belong at positions first .. first + values.size() - 1.
template <class T>
struct PendingValues {
  int varId = kVoid;
  int first = 1;
  std::vector<T> values;  // capacity reserved once; never grows past it
};
using PendingSeries = PendingValues<float>;

// Profile records of one variable waiting in memory: `rows` whole records
// of `width` values from record `first` on, the positions no write reached
// holding the variable's fill value, as the file's own fill would. The last
// record stays open to further writes until a later record comes.
struct PendingProfiles {
  int varId = kVoid;
  float fill = kResultFill;
  int first = 1;
  int rows = 0;
  int capacityRows = 0;
  int lowest = 0;             // the lowest position written into the records held; 0 with none held
  std::vector<float> values;  // capacityRows * width, sized once
};

// What the result part's writers need: variable ids, counts and counters.
struct ResultPart {
  bool defined = false;
  // Set by any result write the library refused (a full disk, a write
  // error): the file then has a hole and must not replace a good one. The
  // writers see the file as const; this is their one note on it.
  mutable bool writeFailed = false;
  int maxNumOfWetLayers = 0;
  int timeVarId = kVoid;
  int layerCountVarId = kVoid;
  int evapTimeStepVarId = kVoid;
  int evapDailyVarId = kVoid;
  int lmonObVarId = kVoid;  // defined only with the non-neutral atmosphere
  int sunriseVarId = kVoid;
  int sunsetVarId = kVoid;
  // Profile variable of each enumeration value (index = value, 1..461).
  std::array<int, kNumSimulateable + 1> profileVarIds = VoidIdTable();
  // Outflow variable of device d (1-based) and enumeration value e (1..461):
  // outflowVarIds[(d - 1) * 461 + (e - 1)], VOID where none is defined.
  std::vector<int> outflowVarIds;
  std::vector<std::string> outflowDeviceNames;  // outlets in file order, then "Overflow"
  int numOutputSelections = 0;
  int numOutflowAttribs = 0;
  int numOutletDevices = 0;
  int numOutflowDevices = 0;
  int numOutflowsPerDevice = 0;
  int totNumOfDays = 0;
  int totNumOfTimeSteps = 0;
  std::vector<float> profileScratch;  // one profile, reused by every write
  // Counters of the writers: 0 at start, advanced before each write.
  int profileCount = 0;
  // The file's numProfsWritten lags profileCount until the next flush: the
  // attribute is rewritten once there, not with every record.
  bool profileCountPending = false;
  int timeStepEvapCount = 0;
  int dailyEvapCount = 0;
  int lmonObCount = 0;
  int sunTimesCount = 0;
  PendingSeries pendingEvap;    // tovralEVAP_TIMESTEP_Var
  PendingSeries pendingLmonOb;  // tovralL_MON_OB_Var
  // The daily outflow values wait likewise, one series per defined outflow
  // variable; outflowPendingSlots is laid out as outflowVarIds and gives
  // each defined variable's series (-1 where none is defined).
  int totNumOfProfiles = 0;
  std::vector<int> outflowPendingSlots;
  std::vector<PendingSeries> pendingOutflows;
  // The values of each profile record and of each day wait likewise.
  PendingValues<double> pendingTime;     // tovralTime
  PendingValues<int> pendingLayerCount;  // tovralLayerCount
  PendingSeries pendingDailyEvap;        // tovralEVAP_DAILY_Var
  PendingValues<int> pendingSunrise;     // tovralSUNRISE_Var
  PendingValues<int> pendingSunset;      // tovralSUNSET_Var
  // Profile records likewise, per profile variable by enumeration value
  // (-1 where none is defined).
  std::vector<int> profilePendingSlots;
  std::vector<PendingProfiles> pendingProfiles;
};

// Values still held in memory reach the file before it is closed, on every
// path: the close and, when a stop unwinds past an open file, the destructor.
struct SimFile {
  SimFile() = default;
  SimFile(SimFile&&) noexcept = default;
  SimFile& operator=(SimFile&&) noexcept = default;
  ~SimFile();

  nc::File file;
  int ncid = kVoid;        // the open file's handle; VOID before the open and after the close
  PointTable stage;        // elevations [m], areas [m2]
  PointTable initProfile;  // heights [m], temperatures [deg C], salinities [psu]
  Series met;
  InflowSeries inflows;
  Series withdrawals;
  Series destrat;
  ResultPart results;
};

// A step's value that follows on in its series' started block, with room
// after it: held there at once, its counter advanced, and true. False, with
// nothing touched, for any other, which the series' writer takes as before
// (the block's first value, one that fills it, or one the writer reports).
inline bool HoldFollowingStepValue(const ResultPart& results, PendingSeries& pending, int varId, int& count,
                                   float value) {
  std::vector<float>& values = pending.values;
  const int position = count + 1;
  if (!(results.defined && varId != kVoid && pending.varId == varId && position <= results.totNumOfTimeSteps &&
        !values.empty() && position == pending.first + static_cast<int>(values.size()) &&
        values.size() + 1 < values.capacity())) {
    return false;
  }
  count = position;
  values.push_back(value);
  return true;
}
inline bool HoldFollowingTimeStepEvap(SimFile& sim, float evap) {
  ResultPart& results = sim.results;
  return HoldFollowingStepValue(results, results.pendingEvap, results.evapTimeStepVarId, results.timeStepEvapCount,
                                evap);
}
inline bool HoldFollowingLmon_ob(SimFile& sim, float lmonOb) {
  ResultPart& results = sim.results;
  return HoldFollowingStepValue(results, results.pendingLmonOb, results.lmonObVarId, results.lmonObCount, lmonOb);
}

// Values of one attribute by layer position (1-based), read in place: a
// plain vector, or one column of a row-major data store (stride = row width).
struct ColumnValues {
  const float* data = nullptr;
  std::size_t size = 0;    // number of positions
  std::size_t stride = 1;  // distance between positions, in floats
  ColumnValues() = default;
  // Implicit: a plain vector of values passes as it is.
  ColumnValues(std::span<const float> values) : data(values.data()), size(values.size()) {}
  ColumnValues(const float* first, std::size_t count, std::size_t step) : data(first), size(count), stride(step) {}
  float operator()(std::size_t position) const { return data[(position - 1) * stride]; }
};

// ---- Simulation-file handle -------------------------------------------------

// What a simulation file holds, told by the dimensions its groups define:
// only what createTRsim wrote (perhaps with configuration attributes), the
// forcing groups of a configuration (ready for a run), some of them only (an
// interrupted configuration), or the result part of a run.
enum class SimFileState { kNotConfigured, kPartlyConfigured, kConfigured, kHoldsResults };
// The state of an open file; false after a report when an enquiry fails.
bool SimFileState_OK(int ncid, SimFileState& state);
// Who asks: the simulation program, which needs a configured file, or
// extractTRinfo, which configures a file that holds no forcing group yet.
enum class SimFileUse { kRun, kConfigure };
// The plain words refusing a file in that state for that use, naming it;
// empty when the file can be used.
std::string SimFileRefusal(SimFileState state, SimFileUse use, std::string_view fileName);
// The same for the file at `path`, opened read-only to find its state; it is
// refused also when it cannot be opened as a netCDF file or written (with
// the library's or the system's reason), or when its state cannot be told.
std::string SimFileRefusalAt(const std::string& path, SimFileUse use, std::string_view fileName);

// Opens the file for reading and writing and, once it is found ready for a
// run, marks it as used by one ("tovralOutputAttempted" = 1). A file that is
// not configured or already holds results is refused with the plain words
// of SimFileRefusal and left unchanged. A second call on an open SimFile
// stops.
bool InitTrSimIO_OK(SimFile& sim, std::string_view fileName);
// The same for a run's copy of a simulation file that may be written (at
// `copyPath`, named `fileName` in the words): a copy that is no netCDF file,
// does not suit a run or whose state cannot be told is refused with the
// words SimFileRefusalAt gives for the file itself, into `refusal` (the copy
// is closed and left unchanged, nothing is written on standard output);
// the file itself then need not be opened before it is copied. False with
// an empty refusal after a report of another failure.
bool InitTrSimIOForRun_OK(SimFile& sim, std::string_view copyPath, std::string_view fileName, std::string& refusal);
// Closes the file; the handle goes back to VOID after a successful close.
bool EXITTRSIMIO_OK(SimFile& sim);
// The handle (VOID when no file is open).
int GETSIMFILEID_OK(const SimFile& sim);
bool ReEnterDefineMode_OK(SimFile& sim);
bool EndDefineMode_OK(SimFile& sim);
// Whether the file with that handle has a global attribute of that name; a
// missing attribute is an answer (true, exists false), not an error.
bool GLOBALATTEXISTS_OK(int ncid, std::string_view attName, bool& exists);
// Stores nothing: the simulation file receives no general attribute.
bool SETGENERALFILEATTRIBS_OK(SimFile& sim, std::string_view comment);

// ---- Configuration readers --------------------------------------------------

// Five 80-character texts: title, project, organisation, investigators, general.
bool Paragraph_OK(SimFile& sim, std::vector<std::string>& paragraph);
// Integer ordinal date YYYYDDD of the start.
bool StartDate_OK(SimFile& sim, int& startDay);
bool NumOfModelDays_OK(SimFile& sim, int& numDays);
// Days between profile outputs, or -9999 (every time step).
bool OutputStride_OK(SimFile& sim, int& stride);
bool DoWQ_OK(SimFile& sim, bool& doWQ);
bool NumOfOutputAttribs_OK(SimFile& sim, int& count);
// The output selections as word symbols of 10 characters; the vector is
// sized to the number of selections.
bool WordSymbols_OK(SimFile& sim, std::vector<std::string>& wordSymbols);
bool LakeLatitude_OK(SimFile& sim, float& latitude);  // degrees
// Metres above sea level; an absent or VOID elevation is a failed read.
bool LakeElevAboveSeaLevel_OK(SimFile& sim, float& elevation);
bool WindMult_OK(SimFile& sim, float& multiplier);
bool NumOfBasins_OK(SimFile& sim, int& count);
// One value per basin; the value read goes into the first element.
bool AbsorpCoeffs_OK(SimFile& sim, std::span<float> values);       // m-1
bool MinLayerThickness_OK(SimFile& sim, std::span<float> values);  // m
bool MaxLayerThickness_OK(SimFile& sim, std::span<float> values);  // m
bool DisplayParam_OK(SimFile& sim, int& param);
// Seconds; a step outside 600..10800 stops the program.
bool SimulationTimeStep_OK(SimFile& sim, int& step);
// Seconds between meteorological inputs.
bool MetDataTimeStep_OK(SimFile& sim, int& step);
// An absent switch means no destratification.
bool DoDestrat_2_OK(SimFile& sim, bool& doDestrat);
bool DoDestrat_1_OK(int ncid, bool& doDestrat);
bool DestratOpPeriod_OK(SimFile& sim, int basinNum, std::string& opPeriod);
bool DoNonNeutralAtmosCalc_OK(SimFile& sim, bool& doCalc);

// ---- Morphometry, initial-profile and destratification-device readers -------

bool NumOfStreams_OK(SimFile& sim, int& count);
bool TheStreamParams_OK(SimFile& sim, int basinNum, int streamNum, float& inflowHt, float& halfAngle, float& bedSlope,
                        float& dragCoeff, int nameLen, std::string& nameOfStream);
bool ZeroHtElevation_OK(SimFile& sim, int basinNum, float& elevation);
bool CrestElevation_OK(SimFile& sim, int basinNum, float& elevation);
bool NumOfOutlets_OK(SimFile& sim, int basinNum, int& count);
// One elevation per outlet; the vector must hold as many as the file has.
bool OutletElevations_OK(SimFile& sim, int basinNum, std::span<float> elevations);
bool NumOfStgPoints_OK(SimFile& sim, int basinNum, int& count);
// The next stage point: elevation [m] and area [m2].
bool MorphPtAttribs_OK(SimFile& sim, int basinNum, float& elevation, float& area);
bool NUMOFINITPROFPOINTS_OK(SimFile& sim, int basinNum, int& count);
// The next initial-profile point: height [m], temperature [deg C], salinity [psu].
bool ProfPtAttribsPhyscl_OK(SimFile& sim, int basinNum, float& height, float& temperature, float& salinity);
bool MetDataInfoType_OK(SimFile& sim, int& type);
bool WindSpeedSensorInfo_OK(SimFile& sim, int basinNum, std::string& typeText, float& height);
bool NumOfDestratDevices_OK(SimFile& sim, int basinNum, int& count);
bool NumOfDiffusers_OK(SimFile& sim, int basinNum, int& count);
bool NumOfImpellers_OK(SimFile& sim, int basinNum, int& count);
// The vectors must hold exactly as many values as the attributes.
bool DiffuserDevicesParams_OK(SimFile& sim, int basinNum, std::span<float> heights, std::span<int> ports);
bool ImpellerDevicesParams_OK(SimFile& sim, int basinNum, std::span<float> lengths, std::span<float> diameters);

// ---- Model-parameter readers --------------------------------------------------

bool AeroMmtTransptCoeff_OK(SimFile& sim, float& value);
bool MeanAlbedoOfWater_OK(SimFile& sim, float& value);
bool EmissivityOfWater_OK(SimFile& sim, float& value);
bool CriticalWindSpeed_OK(SimFile& sim, float& value);
bool OutputTime_OK(SimFile& sim, int& value);  // s after midnight
bool BubPlumeEntrainCoeff_OK(SimFile& sim, float& value);
bool BuoyantPlumeEntrainCoeff_OK(SimFile& sim, float& value);
bool ShearProdEffic_OK(SimFile& sim, float& value);
bool PotEnMixingEffic_OK(SimFile& sim, float& value);
bool WindStirringEffic_OK(SimFile& sim, float& value);
bool EffectiveSurfAreaCoeff_OK(SimFile& sim, float& value);
bool BBLDissipationCoeff_OK(SimFile& sim, float& value);
bool VerticalMixCoeff_OK(SimFile& sim, float& value);

// ---- Forcing-series readers ---------------------------------------------------

bool NUMOFMETDATAPARAMS_OK(SimFile& sim, int& count);
bool NUMOFWQINFLOWINDICATORS_OK(SimFile& sim, int& count);
// The array must hold exactly as many values as "WQ_enumerated".
bool WQINFLOWINDICATORS_OK(SimFile& sim, std::span<int> indicators);
// Device positions (1..number of devices) of the diffusers / impellers; the
// array must hold exactly as many values as the attribute.
bool DIFFUSERCOLNUMS_OK(SimFile& sim, int basinNum, std::span<int> colNums);
bool IMPELLERCOLNUMS_OK(SimFile& sim, int basinNum, std::span<int> colNums);

// Each serves the next record: the date as an integer ordinal date (-9999
// when the stored date cannot be converted) and the values. A request after
// the last row is refused.
// Short-wave, long-wave quantity, air temperature, vapour pressure, wind speed, rain.
bool CurrentMetData_OK(SimFile& sim, int& date, std::span<float, kNumMetParams> values);
// One stream of the current row per call, streams 1..N, then the next row.
// The water-quality values (parameters 4 onwards) fill wqValues when given.
bool CurrentInflowData_OK(SimFile& sim, int& date, int& streamNum, float& volume, float& temperature, float& salinity,
                          std::span<float> wqValues = {});
bool UpdateStreamData_OK(SimFile& sim);
// As many values as the arrays hold (at most one per outlet / device).
bool CurrentOutletWithdrawalData_OK(SimFile& sim, int& date, std::span<float> values);
bool CurrentDestratVolFlowRates_OK(SimFile& sim, int& date, std::span<float> rates);

// ---- Result part ------------------------------------------------------------

// Defines the result part of the file for this run. Every name is checked
// before define mode is entered; if a definition still fails, the definitions
// of the attempt are abandoned and the file reopened as it was.
bool SetSizes_OK(SimFile& sim, int maxNumOfWetLayers, int totNumOfProfiles, int totNumOfTimeSteps);
// Name of the outflow variable of a device and a parameter (a word symbol in
// its AlphaNumString form, or "VOL"), not cut.
std::string OutflowNetCDFVarName(std::string_view deviceName, std::string_view paramName);
// Name of the profile variable of an enumeration value ("" when none).
std::string ProfileNetCDFVarName(int paramEnumVal);

// ---- Result attribute table -------------------------------------------------

struct ResultAttribTexts {
  std::string units;
  std::string longName;
  std::string title;
};
// The texts of an enumeration value (the default entry outside 1..460).
ResultAttribTexts ResultAttribsOf(int paramEnumVal);
// Writes units, long_name, title, _FillValue and missing_value of a variable
// (file in define mode; varid is the library's id).
bool SetNCVarAttribs_OK(int paramEnumVal, int ncid, int varid);

// ---- Result writers -------------------------------------------------------

// Opens the next profile record: date (YYYYDDD.fff) and layer positions.
bool OutputCurrentPeriodInfo_OK(SimFile& sim, double date, int first, int last);
// Values at layer positions first..last into the current profile record.
bool OutputCurrentProfileVals_OK(SimFile& sim, int outputVar, const ColumnValues& varVals, int first, int last);
bool OutputCurrentOutflowVals_OK(SimFile& sim, int outflowNum, int paramEnumVal, float paramVal);
bool OutputCurrentTimeStepEvap_OK(SimFile& sim, float evap);           // m
bool OutputCurrentDailyEvap_OK(SimFile& sim, float evap);              // m
bool OutputCurrentLmon_ob_OK(SimFile& sim, float lmonOb);              // m
bool OutputCurrentSunTimes_OK(SimFile& sim, int sunrise, int sunset);  // s past midnight
// Writes the values still held in memory (the time-step and outflow
// writers above keep them until a block is full).
bool FlushPendingResults_OK(SimFile& sim);

}  // namespace trsimio
