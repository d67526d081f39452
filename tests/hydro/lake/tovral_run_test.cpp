// The simulation program on files made by the tool chain: createTRsim,
// createTRref and extractTRinfo turn the text fixtures of a small lake into
// a simulation file, and TOVRAL runs it. Checked: the completion lines, the
// profiles written, the water and salt balance of every day, destratifiers
// that mix a stratified lake, bottom-boundary-layer mixing in a sloping
// basin, sub-daily meteorology, the stops of a dry outlet and of a surface
// at freezing (with the results written before the stop kept), and that a
// model day allocates nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netcdf.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "hydro/lake/layerclass.hpp"
#include "hydro/lake/tovral.hpp"
#include "hydro/setup/trutilities.hpp"
#include "lake_runs.hpp"
#include "support/testsupport.hpp"
#include "support/wqstandin.hpp"
#include "wq/coupling/peluna_physical.hpp"

// Counts the heap allocations made while `countNew` is set.
namespace {
bool countNew = false;
long newCount = 0;
}  // namespace
// GCC sees the malloc inside the replaced operator new and the free inside
// the replaced operator delete, inlined into one caller, as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (countNew) ++newCount;
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string kData = std::string(ZLT_TEST_DATA_DIR) + "/hydro/lake/data/";

constexpr float kBasinArea = 1.0e5f;  // m2, the fixture basin's vertical walls
constexpr int kDays = 4;
const double kInflow[kDays] = {30000.0, 25000.0, 40000.0, 20000.0};  // inflow.txt
const double kRain[kDays] = {0.004, 0.0, 0.012, 0.002};             // met_daily.txt
const float kTair[kDays] = {6.0f, 5.5f, 5.0f, 4.5f};                // met_daily.txt
const float kInflowTemp[kDays] = {4.5f, 4.8f, 4.4f, 4.6f};          // inflow.txt
constexpr float kInflowSal = 0.05f;                                 // psu, inflow.txt

std::string Fixture(const std::string& name) { return testsupport::ReadFile(kData + name); }

// The text with each (old, new) line fragment replaced once.
std::string Edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Text inputs of one run; each defaults to its fixture.
struct Inputs {
  std::string profile = Fixture("profile.txt");
  std::string params = Fixture("params.txt");
  std::string config = Fixture("config.txt");
  std::string morphometry = Fixture("morphometry.txt");
  std::string met = Fixture("met_daily.txt");
  std::string inflow = Fixture("inflow.txt");
  std::string withdrawal = Fixture("withdrawal.txt");
  std::string destrat;  // none when empty
};

// The fixture lake warm over cold: 6 deg C at the bottom, 18 deg C at the
// surface.
Inputs Stratified() {
  Inputs in;
  in.profile = Edited(in.profile, {{"  2.0    4.2 ", "  2.0    6.0 "},
                                   {"  4.0    4.6 ", "  4.0    8.0 "},
                                   {"  6.0    5.2 ", "  6.0   12.0 "},
                                   {"  8.0    6.0 ", "  8.0   18.0 "}});
  return in;
}

// Destratification switched on with the given operating period, and the
// devices' file: one line per device and the same flow rate [m3 s-1] for
// each of them on every day of the run.
void WithDevices(Inputs& in, const std::string& period, const std::vector<std::string>& devices,
                 const std::string& rate) {
  in.config = Edited(in.config, {{"F          destratification", "T " + period + "   destratification"}});
  std::string text = "<#2>\nTest lake: destratifiers, flow rates in m^3 s^-1\n" + std::to_string(devices.size()) +
                     "          number of devices\n";
  std::string header = "Date";
  for (std::size_t i = 0; i < devices.size(); ++i) {
    text += devices[i] + "\n";
    header += "  Device" + std::to_string(i + 1);
  }
  text += header + "\n";
  for (int day = 60; day < 60 + kDays; ++day) {
    text += "20100" + std::to_string(day);
    for (std::size_t i = 0; i < devices.size(); ++i) text += "  " + rate;
    text += "\n";
  }
  in.destrat = text;
}

class TovralRun : public ::testing::Test {
 protected:
  testsupport::TempDir dir;

  // The three tools make TRsim.nc in the run folder.
  void Prepare(const Inputs& in) {
    for (const char* program : {"createTRsim", "createTRref", "extractTRinfo", "TOVRAL"}) {
      ASSERT_TRUE(std::filesystem::exists(std::string(ZLT_BIN_DIR) + "/" + program)) << program << " not built";
    }
    const auto file = [&](const char* name, const std::string& text) { return dir.Write(name, text); };
    if (in.config.find("T          water quality") != std::string::npos) {
      // extractTRinfo switches water quality on only in a file with a
      // water-quality input set: the tracer and solids of the Feeagh example.
      const std::filesystem::path wq = std::filesystem::path(ZLT_TEST_DATA_DIR) / "../examples/feeagh/tracer-solids";
      for (const char* name : {"pelunaConfig.txt", "pelunaConst.txt", "pelunaGeochem.txt", "pelunaInit.txt",
                               "pelunaSediment.txt"}) {
        std::filesystem::copy_file(wq / name, dir.path() / name, std::filesystem::copy_options::overwrite_existing);
      }
      Tool("createTRsim",
           {file("profile.txt", in.profile), file("params.txt", in.params), "pelunaConfig.txt", "TRsim.nc"});
    } else {
      Tool("createTRsim", {file("profile.txt", in.profile), file("params.txt", in.params), "TRsim.nc"});
    }
    std::vector<std::string> refArgs{file("morph.txt", in.morphometry), file("met.txt", in.met),
                                     file("inflow.txt", in.inflow), file("withdrawal.txt", in.withdrawal)};
    if (!in.destrat.empty()) refArgs.push_back(file("destrat.txt", in.destrat));
    refArgs.push_back("TRref.nc");
    Tool("createTRref", refArgs);
    Tool("extractTRinfo", {"TRref.nc", "TRsim.nc", file("config.txt", in.config)});
  }
  void Tool(const std::string& program, const std::vector<std::string>& args) {
    const auto r = testsupport::RunProgram(program, args, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << program << "\n" << r.out << r.err;
  }
  testsupport::RunResult Tovral() { return testsupport::RunProgram("TOVRAL", {}, dir.path()); }
  std::string Log() const { return testsupport::ReadFile(dir.file("tr.log")); }
  // The names in the run folder, leaving out the tools' inputs and outputs.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".txt") || name == "TRref.nc" || name.starts_with(".run_")) continue;
      names.insert(name);
    }
    return names;
  }
  void Fresh() {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
  }

  // Profile p (0 = the first day's) of a profile variable: its values from
  // the surface layer down to the bottom layer.
  std::vector<float> Profile(const std::string& var, int p) const {
    const auto count = IntVar("tovralLayerCount");
    const auto values = FloatVar(var);
    std::vector<float> column;
    if (count.size() != static_cast<std::size_t>(kDays) || values.empty()) return column;
    const std::size_t width = values.size() / kDays;
    const std::size_t first = static_cast<std::size_t>(p) * width + width - static_cast<std::size_t>(count[p]);
    column.assign(values.begin() + static_cast<std::ptrdiff_t>(first),
                  values.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(p) + 1) * width));
    return column;
  }
  // Surface minus bottom temperature of the last profile [deg C].
  float LastTemperatureDifference() const {
    const auto t = Profile("tovralTEMPTURE_Var", kDays - 1);
    return t.empty() ? 0.0f : t.front() - t.back();
  }

  // Balance of each day's water and salt from the profiles, with the volume
  // of the basin below a height [m3]: a layer holds its density times the
  // volume between its bottom and top. The profiles come before the day's
  // inflows and outflows, so between two profiles lie day d's inflow,
  // withdrawal and overflow (their volumes, densities and salinities are
  // results) and the next day's rain and evaporation over the surface. The
  // water closes to 1 t (1 m3) a day on a lake of some 8e5 t, the salt to
  // 0.5 kg against daily flows of 1 to 2 t of salt; what remains is the
  // inflow's density taken at the surface layer's pressure and the surface
  // area that changes a little within the day.
  void ExpectDailyWaterAndSaltBalance(double (*volumeBelow)(double), double (*areaAt)(double)) const {
    const auto withdrawn = FloatVar("withdrawal_OfftakeVOL_Var");
    const auto withdrawnRho = FloatVar("withdrawal_OfftakeDENSITY_Var");
    const auto withdrawnSal = FloatVar("withdrawal_OfftakeSALINITY_Var");
    const auto spilled = FloatVar("overflow_VOL_Var");
    const auto spilledRho = FloatVar("overflow_DENSITY_Var");
    const auto spilledSal = FloatVar("overflow_SALINITY_Var");
    const auto evap = FloatVar("tovralEVAP_DAILY_Var");
    for (const auto* v : {&withdrawn, &withdrawnRho, &withdrawnSal, &spilled, &spilledRho, &spilledSal, &evap}) {
      ASSERT_EQ(v->size(), static_cast<std::size_t>(kDays));
    }
    struct Lake {
      double mass = 0.0, salt = 0.0, surfHt = 0.0, surfRho = 0.0;
    };
    auto lakeAt = [&](int p) {
      const auto h = Profile("tovralLAYER_HTS_Var", p);
      const auto rho = Profile("tovralDENSITY_Var", p);
      const auto sal = Profile("tovralSALINITY_Var", p);
      Lake lake;
      for (std::size_t j = 0; j < h.size(); ++j) {
        const double below = j + 1 < h.size() ? h[j + 1] : 0.0;
        const double m = rho[j] * (volumeBelow(h[j]) - volumeBelow(below));
        lake.mass += m;
        lake.salt += m * sal[j] * 1.0e-3;
      }
      lake.surfHt = h.front();
      lake.surfRho = rho.front();
      return lake;
    };
    for (int d = 0; d + 1 < kDays; ++d) {
      const Lake before = lakeAt(d);
      const Lake after = lakeAt(d + 1);
      const double rhoIn = trutilities::Density(kInflowSal * 1.0e-3f, kInflowTemp[d]);
      const double rhoRain = trutilities::Density(0.0f, std::max(kTair[d + 1], 0.0f));
      const double area = areaAt(after.surfHt);
      const double massIn = kInflow[d] * rhoIn + kRain[d + 1] * area * rhoRain;
      const double massOut = static_cast<double>(withdrawn[d]) * withdrawnRho[d] +
                             static_cast<double>(spilled[d]) * spilledRho[d] + evap[d + 1] * area * after.surfRho;
      EXPECT_NEAR(after.mass - before.mass, massIn - massOut, 1000.0) << "day " << d + 1 << " [kg]";
      const double saltIn = kInflow[d] * rhoIn * kInflowSal * 1.0e-3;
      const double saltOut = 1.0e-3 * (static_cast<double>(withdrawn[d]) * withdrawnRho[d] * withdrawnSal[d] +
                                       static_cast<double>(spilled[d]) * spilledRho[d] * spilledSal[d]);
      EXPECT_NEAR(after.salt - before.salt, saltIn - saltOut, 0.5) << "day " << d + 1 << " [kg of salt]";
    }
  }

  // Results of the simulation file.
  std::vector<float> FloatVar(const std::string& name) const { return Var<float>(name); }
  std::vector<int> IntVar(const std::string& name) const { return Var<int>(name); }
  int GlobalInt(const std::string& name) const {
    int ncid = 0;
    int value = -1;
    if (nc_open(dir.file("TRsim.nc").c_str(), NC_NOWRITE, &ncid) != NC_NOERR) return -1;
    if (nc_get_att_int(ncid, NC_GLOBAL, name.c_str(), &value) != NC_NOERR) value = -1;
    nc_close(ncid);
    return value;
  }

 private:
  template <typename T>
  std::vector<T> Var(const std::string& name) const {
    int ncid = 0;
    int varid = 0;
    int ndims = 0;
    int dimids[NC_MAX_VAR_DIMS];
    std::vector<T> values;
    if (nc_open(dir.file("TRsim.nc").c_str(), NC_NOWRITE, &ncid) != NC_NOERR) return values;
    if (nc_inq_varid(ncid, name.c_str(), &varid) == NC_NOERR && nc_inq_varndims(ncid, varid, &ndims) == NC_NOERR &&
        nc_inq_vardimid(ncid, varid, dimids) == NC_NOERR) {
      std::size_t count = 1;
      for (int d = 0; d < ndims; ++d) {
        std::size_t len = 0;
        nc_inq_dimlen(ncid, dimids[d], &len);
        count *= len;
      }
      values.resize(count);
      if constexpr (std::is_same_v<T, float>) {
        nc_get_var_float(ncid, varid, values.data());
      } else {
        nc_get_var_int(ncid, varid, values.data());
      }
    }
    nc_close(ncid);
    return values;
  }
};

// Volume [m3] below a height [m] and area [m2] at it: the fixture basin of
// vertical walls, and a sloping basin whose area grows by 1e4 m2 per metre
// from 2e4 m2 at the bottom.
double VerticalWallsVolume(double h) { return kBasinArea * h; }
double VerticalWallsArea(double) { return kBasinArea; }
double SlopingVolume(double h) { return 2.0e4 * h + 0.5e4 * h * h; }
double SlopingArea(double h) { return 2.0e4 + 1.0e4 * h; }
const char* kSlopingStage = "   100.0    2.0e4\n   105.0    7.0e4\n   110.0    1.2e5";

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The last line of a text.
std::string LastLine(const std::string& text) {
  const auto lines = testsupport::Lines(text);
  return lines.empty() ? std::string() : lines.back();
}

// The heap allocations of the clock's day report: the clock module builds
// its lines as strings; everything else in a model day allocates nothing.
long ClockReportAllocations(const timemodule::Clock& clock) {
  std::ofstream discard("/dev/null");  // a file stream, as the run log is
  zlt::RunLogScope scope(discard);
  timemodule::Clock dayStart = clock;
  timemodule::INITTIMEFORSTARTOFNEWDAY(dayStart);
  newCount = 0;
  countNew = true;
  timemodule::OutputTimeVariables(dayStart);
  countNew = false;
  return newCount;
}

// The heap allocations of model day `day` of the run.
long DayAllocations(tovral::Program& p, int day) {
  newCount = 0;
  countNew = true;
  tovral::DOONEDAYSSIMULATION(p, day);
  countNew = false;
  return newCount;
}

}  // namespace

TEST_F(TovralRun, FourDaysConserveWater) {
  Prepare({});
  const auto r = Tovral();
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err << Log();
  EXPECT_NE(r.out.find("    ======= TOVRAL-PELUNA simulation completed =======\nStop - Program terminated.\n"),
            std::string::npos)
      << r.out;
  const std::string log = Log();
  EXPECT_EQ(Count(log, " **START of simulation day count "), 4u);
  EXPECT_NE(log.find(" **END   of simulation day count     4:===============\n"), std::string::npos);
  EXPECT_EQ(LastLine(log).rfind("END: ", 0), 0u) << LastLine(log);
  EXPECT_GT(testsupport::ReadFile(dir.file("morphinterp.out")).size(), 0u);
  // Each day's met block carries that day's date and values, none of the
  // day before.
  for (auto [date, sw] : {std::pair{"2010060", "1.200000E+02"}, std::pair{"2010061", "9.000000E+01"},
                          std::pair{"2010062", "1.500000E+02"}, std::pair{"2010063", "6.000000E+01"}}) {
    EXPECT_NE(log.find(std::string("    yearDayNum = ") + date + "   dayMetVals%SW =   " + sw + "   dayMetVals%LW = "),
              std::string::npos)
        << date;
  }

  // One profile a day, at the end of the day's steps.
  EXPECT_EQ(GlobalInt("numProfsWritten"), kDays);
  ASSERT_EQ(IntVar("tovralLayerCount").size(), static_cast<std::size_t>(kDays));
  ExpectDailyWaterAndSaltBalance(VerticalWallsVolume, VerticalWallsArea);
  const auto withdrawn = FloatVar("withdrawal_OfftakeVOL_Var");
  const auto overflow = FloatVar("overflow_VOL_Var");
  const auto evap = FloatVar("tovralEVAP_DAILY_Var");
  ASSERT_EQ(withdrawn.size(), static_cast<std::size_t>(kDays));
  double spilled = 0.0;
  for (int d = 0; d + 1 < kDays; ++d) {
    EXPECT_NEAR(withdrawn[d] / 1.0e4, (d == 0 ? 1.0 : d == 1 ? 1.2 : 0.8), 1e-4);
    EXPECT_GT(evap[d + 1], 0.0f);
    spilled += overflow[d];
  }
  EXPECT_GT(spilled, 1.0e4);  // the lake starts 0.2 m below its crest

  const auto sunrise = IntVar("tovralSUNRISE_Var");
  const auto sunset = IntVar("tovralSUNSET_Var");
  ASSERT_EQ(sunrise.size(), static_cast<std::size_t>(kDays));
  for (int d = 0; d < kDays; ++d) EXPECT_EQ(sunrise[d] + sunset[d], 86400);
}

// A diffuser and an impeller each mix the stratified lake: four days later
// the surface is less warm relative to the bottom than without them, while
// the daily water balance still closes.
TEST_F(TovralRun, DestratifiersReduceTheStratificationAndKeepTheWater) {
  Prepare(Stratified());
  auto r = Tovral();
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err << Log();
  const float undisturbed = LastTemperatureDifference();
  ASSERT_GT(undisturbed, 2.0f);

  struct Case {
    const char* what;
    const char* period;
    const char* device;
    const char* rate;
    const char* logText;
  };
  const Case cases[] = {
      {"diffuser", "CONTINUOUS_OP", "DIFFUSER  0.5  4     height (m), number of ports", "0.500",
       "    thisBasin%DoDiffusers = T   thisBasin%DoImpellers = F\n"},
      {"impeller at night", "NIGHTTIME_OP", "IMPELLER  5.0  2.0   length (m), diameter (m)", "20.000",
       "    DoLayerListImpeller done.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Inputs in = Stratified();
    WithDevices(in, c.period, {c.device}, c.rate);
    Prepare(in);
    r = Tovral();
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);
    const std::string log = Log();
    EXPECT_EQ(Count(log, " GetCurrentDestratVolFlowRates:  yearDayNum = "), static_cast<std::size_t>(kDays));
    EXPECT_NE(log.find(c.logText), std::string::npos);
    EXPECT_EQ(GlobalInt("numProfsWritten"), kDays);
    ExpectDailyWaterAndSaltBalance(VerticalWallsVolume, VerticalWallsArea);
    EXPECT_LT(LastTemperatureDifference(), undisturbed - 0.5f) << "without the device: " << undisturbed;
  }
}

// Bottom-boundary-layer mixing in a sloping basin: the run goes through
// every day with its partner lists in step (the test build stops a run the
// moment their counts differ), pumps across the interfaces once the first
// day has left its averages, and keeps the daily water balance.
TEST_F(TovralRun, BottomBoundaryLayerRunKeepsItsListsInStepAndTheWater) {
  Inputs in = Stratified();
  in.params = Edited(in.params, {{"0.0        bottom-boundary-layer", "1.0e-6     bottom-boundary-layer"}});
  in.morphometry = Edited(in.morphometry, {{"   100.0    1.0e5\n   105.0    1.0e5\n   110.0    1.0e5", kSlopingStage}});
  Prepare(in);
  const auto r = Tovral();
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);
  const std::string log = Log();
  EXPECT_NE(log.find(" BBL and Internal Layer Lists: data structures are  now built.\n"), std::string::npos);
  EXPECT_GE(Count(log, " DoLL_BBLPumpAndInternalMix:  maxNsq = "), 1u);
  EXPECT_EQ(GlobalInt("numProfsWritten"), kDays);
  ExpectDailyWaterAndSaltBalance(SlopingVolume, SlopingArea);
}

TEST_F(TovralRun, HourlyMeteorologyWithAProfileAfterEveryStep) {
  Inputs in;
  in.met = Fixture("met_hourly.txt");
  in.config = Fixture("config_hourly.txt");
  Prepare(in);
  const auto r = Tovral();
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err << Log();
  EXPECT_EQ(LastLine(r.out), "Stop - Program terminated.");
  const std::string log = Log();
  EXPECT_NE(log.find("    subDailyMetData = T   dailyMetData = F\n"), std::string::npos);
  EXPECT_NE(log.find("    Profiles are output at every time step.\n"), std::string::npos);
  EXPECT_EQ(Count(log, " GetTodaysMetVals:"), 0u);
  EXPECT_EQ(GlobalInt("numProfsWritten"), 48);
  EXPECT_EQ(IntVar("tovralLayerCount").size(), 48u);
}

// Runs that stop: each ends with its message and a non-zero status; on the
// screen the message is followed by what caused it, the simulated date and
// the fate of TRsim.nc, which keeps the profiles written before the stop.
TEST_F(TovralRun, StopsWithTheirMessages) {
  struct Case {
    const char* what;
    Inputs inputs;
    const char* stop;
    const char* logText;
    const char* screen;  // after the stop message
    const char* where;
    int profiles;
  };
  Inputs dryOutlet;
  dryOutlet.morphometry = Edited(dryOutlet.morphometry, {{"102.0      outlet elevation", "109.0      outlet elevation"}});
  // Cold water under a freezing calm night after a mild first day.
  Inputs freezing;
  freezing.profile = Edited(freezing.profile, {{"  2.0    4.2 ", "  2.0    3.0 "},
                                               {"  4.0    4.6 ", "  4.0    2.5 "},
                                               {"  6.0    5.2 ", "  6.0    2.0 "},
                                               {"  8.0    6.0 ", "  8.0    1.0 "}});
  freezing.met = Edited(freezing.met, {{"2010060.0   120.0   300.0    6.0    7.5   4.0  0.0040",
                                        "2010060.0   100.0   320.0    4.0    7.0   1.0  0.0000"},
                                       {"2010061.0    90.0   310.0    5.5    7.8   6.0  0.0000",
                                        "2010061.0     0.0   150.0  -15.0    1.0   1.0  0.0000"}});
  const Case cases[] = {
      {"dry outlet", dryOutlet, "LayerNumber:  given height doesn't correspond to a wet layer",
       "    (This MAY be due to an outlet going dry during the simulation run.)\n",
       " ***!  LayerNumber:  height = ",
       " Simulated date at the stop: 2010-03-01 (2010060), time of day 24:00, simulation day 1.", 1},
      {"surface at freezing", freezing, "ASSERT:  program terminated",
       " *** ASSERT:  the following condition is FALSE:    Tsurf > 0.0\n"
       "    LayerListClass.SatnVapourPressure: Tsurf must be above 0\n",
       " *** ASSERT:  the following condition is FALSE:    Tsurf > 0.0\n"
       "    LayerListClass.SatnVapourPressure: Tsurf must be above 0\n"
       " Tsurf = -1.073691E-01 deg C\n"
       " The lake surface is at or below 0 deg C: ice is not modelled (TOVRAL does not model ice), so the run "
       "stops here.\n",
       " Simulated date at the stop: 2010-03-02 (2010061), time of day 13:00, simulation day 2.", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Prepare(c.inputs);
    const auto r = Tovral();
    EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
    EXPECT_EQ(r.out.find("simulation completed"), std::string::npos);
    const auto at = r.out.find("\n" + std::string(c.stop) + "\n");
    ASSERT_NE(at, std::string::npos) << r.out << r.err;
    const std::string screen = r.out.substr(at + std::string(c.stop).size() + 2);
    EXPECT_EQ(screen.find(c.screen), 0u) << screen;
    const auto lines = testsupport::Lines(screen);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.where);
    EXPECT_EQ(lines.back(), " TRsim.nc keeps the results written before the stop.");
    EXPECT_NE(Log().find(c.logText), std::string::npos) << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);
    EXPECT_EQ(GlobalInt("numProfsWritten"), c.profiles);
    // The per-step series wait in memory between writes: the stop still
    // leaves the values of every step taken, at least the first day's 24.
    const auto evap = FloatVar("tovralEVAP_TIMESTEP_Var");
    const auto written = std::count_if(evap.begin(), evap.end(), [](float v) { return v != -9999.9f; });
    EXPECT_GE(written, 24);
    EXPECT_TRUE(std::all_of(evap.begin(), evap.begin() + written, [](float v) { return v != -9999.9f; }));
    EXPECT_EQ(Entries(), (std::set<std::string>{"TRsim.nc", "tr.log", "morphinterp.out"}));
  }
}

// Files that a run cannot use are refused before anything is written into
// them: missing, never configured, or holding the results of a run. The
// refused run's log goes to tr.log.refused: tr.log keeps the log of the run
// that made TRsim.nc, byte for byte.
TEST_F(TovralRun, FilesThatCannotBeRunAreLeftAsTheyWere) {
  auto r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  EXPECT_NE(r.out.find("OpenFiles: Error on opening SimFile.\n"
                       " Cannot open TRsim.nc as a netCDF file: No such file or directory\n"
                       " The run stopped before its first simulated day.\n"
                       " The run log of this refused run is tr.log.refused; tr.log is not made.\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir.file("tr.log")));
  const auto lines = testsupport::Lines(testsupport::ReadFile(dir.file("tr.log.refused")));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " OpenFiles:  Error on opening SimFile  'TRsim.nc'");
  EXPECT_EQ(lines[2], "             Alternatively, the SimFile may not exist or be read or write enabled.");

  // Made by createTRsim alone.
  Inputs in;
  Tool("createTRsim", {dir.Write("profile.txt", in.profile), dir.Write("params.txt", in.params), "TRsim.nc"});
  std::string before = testsupport::ReadFile(dir.file("TRsim.nc"));
  r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  EXPECT_NE(r.out.find("OpenFiles: Error on opening SimFile.\n TRsim.nc is not configured: run extractTRinfo first\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testsupport::ReadFile(dir.file("TRsim.nc")), before);

  // Run once, then again.
  Fresh();
  Prepare(in);
  ASSERT_EQ(Tovral().exitStatus, 0);
  before = testsupport::ReadFile(dir.file("TRsim.nc"));
  const std::string finishedLog = Log();
  ASSERT_NE(finishedLog.find("END: "), std::string::npos);
  r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  EXPECT_NE(r.out.find("OpenFiles: Error on opening SimFile.\n TRsim.nc already holds the results of a run: build it "
                       "again with createTRsim and extractTRinfo\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" The run log of this refused run is tr.log.refused; tr.log is left as it was.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testsupport::ReadFile(dir.file("TRsim.nc")), before);
  EXPECT_EQ(Log(), finishedLog);
  EXPECT_EQ(testsupport::Lines(testsupport::ReadFile(dir.file("tr.log.refused"))).front(),
            " OpenFiles:  Error on opening SimFile  'TRsim.nc'");

  // A file that is no netCDF file at all is refused in the library's words,
  // and the run's copy, which tells it, is not left beside it.
  auto rawEntries = [this] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  };
  Fresh();
  before = "These lines are not a simulation file.\n";
  {
    std::ofstream text(dir.file("TRsim.nc"));
    text << before;
  }
  r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  EXPECT_NE(r.out.find("OpenFiles: Error on opening SimFile.\n Cannot open TRsim.nc as a netCDF file: " +
                       std::string(nc_strerror(NC_ENOTNC)) + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testsupport::ReadFile(dir.file("TRsim.nc")), before);
  EXPECT_EQ(rawEntries(), (std::set<std::string>{"TRsim.nc", "tr.log.refused"}));
}

// An accepted run's log is tr.log, whatever the folder held there before:
// none, an empty file or the longer log of an earlier run. The log is the
// same in each (the wall-clock stamps aside), with nothing of the old one.
TEST_F(TovralRun, TheRunLogReplacesWhatTrLogHeld) {
  const std::string stale = std::string(200000, 'x') + "\n a line of an earlier run\n";
  const struct {
    const char* what;
    std::optional<std::string> before;
  } cases[] = {{"no tr.log", std::nullopt}, {"an empty tr.log", ""}, {"a longer tr.log", stale}};
  std::optional<std::string> first;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Prepare({});
    if (c.before) dir.Write("tr.log", *c.before);
    ASSERT_EQ(Tovral().exitStatus, 0);
    std::string log;
    for (const std::string& line : testsupport::Lines(Log())) {
      if (!line.starts_with(" START: ") && !line.starts_with("END: ")) log += line + '\n';
    }
    EXPECT_EQ(log.find("earlier run"), std::string::npos);
    EXPECT_NE(log.find("END: LAKE SIMULATION"), std::string::npos);
    if (!first) first = log;
    EXPECT_EQ(log, *first);
  }
}

// A run killed in its second day leaves TRsim.nc as it was (the run worked
// on a copy beside it), and the next run works on a fresh copy. The run log
// is a pipe that the test reads, so the kill comes while the run is busy.
TEST_F(TovralRun, AKillMidRunLeavesTheFileAsItWas) {
  Prepare({});
  const std::string sim = dir.file("TRsim.nc");
  const std::string before = testsupport::ReadFile(sim);
  const std::string logPipe = dir.file("tr.log");
  ASSERT_EQ(mkfifo(logPipe.c_str(), 0600), 0);
  const std::string program = std::string(ZLT_BIN_DIR) + "/TOVRAL";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    if (chdir(dir.path().c_str()) != 0 || devNull < 0) _exit(127);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execl(program.c_str(), "TOVRAL", static_cast<char*>(nullptr));
    _exit(127);
  }
  const int fd = open(logPipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The smallest pipe: once the test stops reading, the run soon waits.
  fcntl(fd, F_SETPIPE_SZ, 4096);
  std::string log;
  bool inDayTwo = false;
  for (int waited = 0; !inDayTwo && waited < 600; ++waited) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) log.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 && (ready.revents & POLLHUP) != 0) break;  // the run has ended
    inDayTwo = log.find(" **START of simulation day count     2:") != std::string::npos;
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fd);
  ASSERT_TRUE(inDayTwo) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(testsupport::ReadFile(sim), before);

  std::filesystem::remove(logPipe);
  EXPECT_EQ(Entries().size(), 3u);  // TRsim.nc, morphinterp.out and the killed run's copy
  const auto r = Tovral();
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_EQ(GlobalInt("numProfsWritten"), kDays);
  // The killed run's copy is gone, not reused.
  EXPECT_EQ(Entries(), (std::set<std::string>{"TRsim.nc", "tr.log", "morphinterp.out"}));
}

// The files that TOVRAL writes besides TRsim.nc: a failure to open them
// names the file and the reason.
TEST_F(TovralRun, TextFilesThatCannotBeWrittenAreNamed) {
  std::filesystem::create_directory(dir.file("tr.log"));
  auto r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  EXPECT_NE(r.out.find("OpenFiles: Error on attempt to open LOG_FILE\n Cannot write the run log tr.log: Is a directory\n"),
            std::string::npos)
      << r.out;

  Fresh();
  Prepare({});
  std::filesystem::create_directory(dir.file("morphinterp.out"));
  r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  EXPECT_NE(r.out.find("OpenFiles: Error on attempt to open MORPH_TBLS\n"
                       " Cannot write the morphometry tables morphinterp.out: Is a directory\n"
                       " The run stopped before its first simulated day.\n"
                       " TRsim.nc is left as it was before the run.\n"),
            std::string::npos)
      << r.out;
}

// A run whose own output cannot be written (here a text file that is the
// full-disk device) is a failure of the run, not one of the model's stops:
// the results are not kept and TRsim.nc is left as it was, byte for byte.
TEST_F(TovralRun, AFullDiskLeavesTheFileAsItWas) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* full : {"tr.log", "morphinterp.out"}) {
    SCOPED_TRACE(full);
    Fresh();
    Prepare({});
    const std::string before = testsupport::ReadFile(dir.file("TRsim.nc"));
    std::filesystem::create_symlink("/dev/full", dir.file(full));
    const auto r = Tovral();
    EXPECT_EQ(r.exitStatus, zlt::kExitUntested) << r.out << r.err;
    EXPECT_NE(r.err.find("CLOSEFILES:  a write of the run failed"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(" The run could not write its output: the results written before the stop are not kept.\n"
                         " TRsim.nc is left as it was before the run.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(testsupport::ReadFile(dir.file("TRsim.nc")), before);
    EXPECT_EQ(Entries(), (std::set<std::string>{"TRsim.nc", "tr.log", "morphinterp.out"}));
  }
}

// A stop in the set-up, before any result is defined, leaves TRsim.nc as
// it was and no copy beside it.
TEST_F(TovralRun, AStopBeforeTheResultsLeavesTheFileAsItWas) {
  Inputs in;
  in.config = Edited(in.config, {{"3600       simulation time step", "7000       simulation time step"}});
  Prepare(in);
  const std::string before = testsupport::ReadFile(dir.file("TRsim.nc"));
  const auto r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  const auto lines = testsupport::Lines(r.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], " The run stopped before its first simulated day.") << r.out;
  EXPECT_EQ(lines.back(), " TRsim.nc is left as it was before the run.");
  EXPECT_EQ(testsupport::ReadFile(dir.file("TRsim.nc")), before);
  EXPECT_EQ(Entries(), (std::set<std::string>{"TRsim.nc", "tr.log", "morphinterp.out"}));
}

// The run in this process, step by step: the report of the initial lake,
// and a whole model day that allocates nothing of its own, also with both
// kinds of destratifier and bottom-boundary-layer mixing at work.
TEST_F(TovralRun, AModelDayAllocatesNothing) {
  Inputs plain;
  Inputs busy = Stratified();
  WithDevices(busy, "CONTINUOUS_OP",
              {"DIFFUSER  0.5  4     height (m), number of ports", "IMPELLER  5.0  2.0   length (m), diameter (m)"},
              "0.100");
  busy.params = Edited(busy.params, {{"0.0        bottom-boundary-layer", "1.0e-6     bottom-boundary-layer"}});
  busy.morphometry =
      Edited(busy.morphometry, {{"   100.0    1.0e5\n   105.0    1.0e5\n   110.0    1.0e5", kSlopingStage}});
  const std::pair<const char*, const Inputs*> cases[] = {{"fixture lake", &plain},
                                                         {"destratifiers and boundary layer", &busy}};
  for (const auto& [what, inputs] : cases) {
    SCOPED_TRACE(what);
    Fresh();
    Prepare(*inputs);
    tovral::Program p;
    p.dir = dir.path();
    long clockReportAllocations = -1;
    long dayAllocations = -1;
    const auto outcome = testsupport::Capture([&] {
      tovral::OpenFiles(p);
      tovral::GETANDSTORESTATICDATA(p);
      tovral::CREATETHELAKEDATASTRUCTURE(p);
      tovral::REPORTINITIALLAKE(p);
      timemodule::InitTimeForStartOfSimulation(p.clock, trsetupdata::StartDate(p.setup),
                                               trsetupdata::SimTimeStep(p.setup));
      tovral::DOONEDAYSSIMULATION(p, 1);
      clockReportAllocations = ClockReportAllocations(p.clock);
      dayAllocations = DayAllocations(p, 2);
      tovral::DOONEDAYSSIMULATION(p, 3);
      tovral::DOONEDAYSSIMULATION(p, 4);
      tovral::FINISHUP();
      tovral::CLOSEFILES(p);
    });
    countNew = false;
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
    EXPECT_EQ(dayAllocations, clockReportAllocations);
    EXPECT_NE(outcome.out.find("    ======= TOVRAL-PELUNA simulation completed =======\n"), std::string::npos);
    EXPECT_EQ(GlobalInt("numProfsWritten"), kDays);
    const std::string log = Log();
    EXPECT_NE(log.find(" ==== Initial Lake:\n    ========= Basin number =  1 =========\n"
                       "      ----- LayerList number =   1: -----\n"),
              std::string::npos);
    EXPECT_NE(log.find("                      Number of simulation days = 4\n"), std::string::npos);
  }
}

// ---- the water-quality coupling ---------------------------------------------

namespace {

const std::string kFeeagh = std::string(ZLT_TEST_DATA_DIR) + "/../examples/feeagh/";
constexpr float kInflowTracer = 2.0f;  // mg L-1 in the inflow, against 1.0 in the lake

// The first `days` days of Lough Feeagh with water quality on: a tracer and
// two suspended-solid groups in the inflow.
Inputs FeeaghWithWaterQuality(int days) {
  const auto file = [](const char* name) { return testsupport::ReadFile(kFeeagh + name); };
  Inputs in;
  in.profile = file("profile.txt");
  in.params = file("params.txt");
  in.morphometry = file("morphometry.txt");
  in.met = file("met_daily.txt");
  in.withdrawal = file("withdrawal.txt");
  in.config = Edited(file("config.txt"), {{"730        simulation length", std::to_string(days) + "  simulation length"},
                                          {"F          water quality", "T          water quality"}});
  std::istringstream lines(file("inflow.txt"));
  std::string line;
  in.inflow.clear();
  const std::string wq = "  " + std::to_string(kInflowTracer) + "  5.0  2.0";
  while (std::getline(lines, line)) {
    if (line.starts_with("Date")) line += "  COL  SSOL1  SSOL2";
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) line += wq;
    in.inflow += line + "\n";
  }
  return in;
}

// The water-quality model as the lake sees it, standing in for the model's
// own configuration, re-initialisation and step: the tracer COL, two
// suspended-solid groups and the extinction, laid onto the lake's grid by the
// coupling's own mapping, so the lake's packing and bed areas run for real.
// The step changes nothing, so the lake alone moves the constituents.
struct StandInModel {
  const lakeclass::Lake* lake = nullptr;
  int reinitialised = 0;
  long packedCells = 0;  // cells with water when re-initialised
  struct Step {
    int number;
    float ir, sw;  // the model's short wave [W m-2] and the step's amount [J m-2]
    std::size_t stresses, zeroStresses;
    bool zero;
  };
  std::vector<Step> steps;
  // Largest relative difference, over the steps, between a wet cell's volume
  // as the model reckons it (thickness x area) and its layer's volume.
  double worstCellVolume = 0.0;
  // Largest difference [m], over the steps, between a wet cell's thickness
  // and its layer's, and between the depth of a cell's top (and middle, as
  // the model's depth accessor reads it) and its layer's below the surface.
  double worstThickness = 0.0, worstDepth = 0.0;
  // With `phys` set, every step also gathers the values of every row afresh
  // and counts the steps whose packed values differ from them in any bit,
  // and the steps on which the surface slot rose or fell.
  const physdatastruct::PhysDataStore* phys = nullptr;
  int packingMismatches = 0;
  // Steps on which the areas kept for the next packing (the previous areas
  // of the bed walk) differ from the full gathering.
  int keptMismatches = 0;
  int surfaceRises = 0, surfaceFalls = 0, highestSurface = 0;
  int lastSurface = -1;

  void ComparePackingWithFullGathering() {
    lakeclass::WQVals full = lake->Vals;
    physdatastruct::GETATTRIBVALSFORWQCALCN(*phys, full.Temps_V, full.Sals_V, full.Thicks_V, full.Areas_V,
                                            full.Vols_V);
    lakeclass::CellsHoldTheirLayers(full);
    const auto same = [](const peluna_main::XZArray& a, const peluna_main::XZArray& b) {
      const auto x = a.values();
      const auto y = b.values();
      return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size_bytes()) == 0;
    };
    const auto& v = lake->Vals;
    if (!same(full.Temps_V, v.Temps_V) || !same(full.Sals_V, v.Sals_V) || !same(full.Thicks_V, v.Thicks_V) ||
        !same(full.Areas_V, v.Areas_V) || !same(full.Vols_V, v.Vols_V)) {
      ++packingMismatches;
    }
    if (!same(full.Areas_V, lake->OldAreas_V)) ++keptMismatches;
    const int surface = basinclass::LL(lake->Basins.front()).NumWetLayers;
    if (lastSurface >= 0 && surface > lastSurface) ++surfaceRises;
    if (lastSurface >= 0 && surface < lastSurface) ++surfaceFalls;
    highestSurface = std::max(highestSurface, surface);
    lastSurface = surface;
  }

  lakeclass::WQCalls Calls() {
    steps.reserve(200);  // the day's steps record without allocating
    return lakeclass::WQCalls{
        [](peluna::Model& m, std::span<const std::string> symbols, bool bbl, const wqdatastruct::WQGrid& g) {
          wqstandin::Columns{{"COL", "SSOL1", "SSOL2", "EXTC"}, {}, {1, 1, 1, 0}}(m, symbols, bbl, g);
          m.grid.xn = g.xn;
          m.grid.yn = 1;
          m.grid.zn = g.zn;
          peluna_physical::TOVRAL_map(m, g.fetches.values(), g.surfAreas.values(), g.deltaZs.values());
          m.WQ3D.sed.Allocate(m.grid.sgrids, m.cols.na3d + m.cols.na2d);
        },
        [this](peluna::Model& m, std::span<const float>) {
          ++reinitialised;
          const auto& dz = m.grid.DWQ.DZ;
          packedCells = std::count_if(dz.begin(), dz.end(), [](float z) { return z > 0.0f; });
          for (int r = 0; r < m.WQ3D.a3d.rows(); ++r) {
            auto row = m.WQ3D.a3d.Row(r);
            row[0] = 1.0f;
            row[1] = 3.0f;
            row[2] = 1.0f;
            row[3] = 0.6f;
          }
        },
        [this](peluna::Model& m, int number, float, std::span<float>, std::span<const float> stress,
               std::span<const float> zeroStress) {
          if (phys != nullptr) ComparePackingWithFullGathering();
          const auto& ll = basinclass::LL(lake->Basins.front());
          const int N = m.WQ3D.a3d.rows() / 2;  // the internal rows, then the boundary layer's
          const auto& d = m.grid.DWQ;
          for (int k = 1; k <= ll.NumWetLayers; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            const std::pair<const layerclass::Layer*, int> partners[] = {{&ll.Internal[slot], N - k},
                                                                         {&ll.BBL[slot], 2 * N - k}};
            for (const auto& [layer, cell] : partners) {
              const double v = layerclass::LAYERVOLUME(*layer);
              if (!(v > 0.0)) continue;
              const auto c = static_cast<std::size_t>(cell);
              worstCellVolume = std::max(worstCellVolume, std::abs(double(d.DZ[c]) * d.AREA[c] - v) / v);
              worstThickness = std::max(
                  worstThickness, std::abs(double(d.DZ[c]) - layerclass::LAYERTHICKNESS(ll.Layer[slot])));
            }
            // The internal cell, which holds water in every wet slot here.
            const float surface = layerclass::LAYERHEIGHT(ll.Layer[static_cast<std::size_t>(ll.NumWetLayers)]);
            const float top = surface - layerclass::LAYERHEIGHT(ll.Layer[slot]);
            const float mid = top + 0.5f * layerclass::LAYERTHICKNESS(ll.Layer[slot]);
            const int cell = N - k;
            float read = 0.0f;
            peluna_physical::GETDEPTH(std::span<float>(&read, 1), m.grid, std::span<const int>(&cell, 1), "mid");
            worstDepth = std::max({worstDepth, std::abs(double(d.LZ[static_cast<std::size_t>(cell)]) - top),
                                   std::abs(double(read) - mid)});
          }
          const bool zero = std::all_of(zeroStress.begin(), zeroStress.end(), [](float s) { return s == 0.0f; });
          steps.push_back(Step{number, lake->Ir_PELUNA, lake->stepMetVals.SW, stress.size(), zeroStress.size(), zero});
        }};
  }
};

// Tracer mass in the lake's layers [g]: concentration [g m-3] x volume.
double TracerInLake(const lakeclass::Lake& lake) {
  const auto& ll = basinclass::LL(lake.Basins.front());
  double mass = 0.0;
  for (int k = 1; k <= ll.NumWetLayers; ++k) {
    const auto& l = ll.Layer[static_cast<std::size_t>(k)];
    mass += static_cast<double>(layerclass::Value(l, 1)) * layerclass::LAYERVOLUME(l);
  }
  return mass;
}

// Tracer that left the lake on its last day by the outlets and over the
// crest [g].
double TracerOut(const lakeclass::Lake& lake) {
  double out = 0.0;
  for (const auto& aliquot : lake.Basins.front().OutflowAliquot) {
    out += static_cast<double>(layerclass::Value(aliquot, 1)) * layerclass::LAYERVOLUME(aliquot);
  }
  return out;
}

}  // namespace

// Three days of Lough Feeagh with water quality, in this process: the lake
// configures the model over its layers, packs the initial layers before the
// re-initialisation, takes one water-quality step per time step with the
// step's meteorology, carries the tracer through its inflows, withdrawals and
// overflow without losing or making any, and allocates nothing in a day.
TEST_F(TovralRun, WaterQualityRunCouplesTheModelToTheLayers) {
  Prepare(FeeaghWithWaterQuality(3));
  tovral::Program p;
  p.dir = dir.path();
  StandInModel model;
  model.lake = &p.thisLake;
  p.thisLake.wqCalls = model.Calls();
  long clockReportAllocations = -1;
  long dayAllocations = -1;
  double before = 0.0, after = 0.0, inflowed = 0.0, outflowed = 0.0;
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    tovral::DOONEDAYSSIMULATION(p, 1);
    clockReportAllocations = ClockReportAllocations(p.clock);
    before = TracerInLake(p.thisLake);
    dayAllocations = DayAllocations(p, 2);
    after = TracerInLake(p.thisLake);
    inflowed = 201312.0 * kInflowTracer;  // the second day's inflow [m3] (inflow.txt)
    outflowed = TracerOut(p.thisLake);
    tovral::DOONEDAYSSIMULATION(p, 3);
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  countNew = false;
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails;
  const auto& lake = p.thisLake;

  // Built: re-initialised once, on the packed layers. Feeagh mixes its
  // bottom boundary layer, so the model's rows are those of the internal
  // layers (the first block) and of the boundary-layer layers (the second);
  // the mean layers keep their own rows, brought up to date from their
  // partners, and every layer's absorption is its row's extinction.
  EXPECT_EQ(model.reinitialised, 1);
  EXPECT_GT(model.packedCells, 0);
  const auto& ll = basinclass::LL(lake.Basins.front());
  ASSERT_TRUE(p.wqStore.doBBLMixing);
  const int N = p.wqStore.numOfPelunaRowsPerLL;
  ASSERT_EQ(p.wq.WQ3D.a3d.rows(), 2 * N);
  for (int k = 1; k <= ll.NumWetLayers; ++k) {
    const auto slot = static_cast<std::size_t>(k);
    SCOPED_TRACE("layer " + std::to_string(k));
    ASSERT_EQ(ll.Internal[slot].WQAttrib, p.wq.WQ3D.a3d.Row(N - k).data());
    ASSERT_EQ(ll.BBL[slot].WQAttrib, p.wq.WQ3D.a3d.Row(2 * N - k).data());
    ASSERT_EQ(ll.Layer[slot].WQAttrib, p.wqStore.WQAttribsArray.data() + static_cast<std::size_t>(N - k) * 4);
    for (const auto* l : {&ll.Layer[slot], &ll.Internal[slot], &ll.BBL[slot]}) {
      EXPECT_EQ(l->AbsorpCoeff, l->WQAttrib + 3);
    }
  }
  // The model reads the step's meteorology from the lake.
  EXPECT_EQ(p.wq.grid.HYS.AIRTEMP, &lake.Tair_PELUNA);
  EXPECT_EQ(*p.wq.grid.HYS.AIRTEMP, lake.stepMetVals.Tair);
  ASSERT_EQ(lake.Vals.Winds_V.size(), 2u);
  EXPECT_EQ(lake.Vals.Winds_V[0], lake.stepMetVals.Uwind);
  EXPECT_EQ(lake.Vals.Winds_V[1], lake.stepMetVals.Uwind);

  // One step per time step, numbered from 1, with the step's short wave as a
  // flux (none in the dark), the layers' stresses and the zero stresses.
  ASSERT_EQ(model.steps.size(), 72u);
  int dark = 0;
  for (std::size_t i = 0; i < model.steps.size(); ++i) {
    const auto& s = model.steps[i];
    EXPECT_EQ(s.number, static_cast<int>(i) + 1);
    EXPECT_FLOAT_EQ(s.ir, s.sw / 3600.0f) << "step " << s.number;
    if (s.sw == 0.0f) ++dark;
    EXPECT_EQ(s.stresses, static_cast<std::size_t>(2 * N));
    EXPECT_EQ(s.zeroStresses, static_cast<std::size_t>(2 * N + 2));
    EXPECT_TRUE(s.zero);
  }
  EXPECT_GT(dark, 24);  // January nights
  // Each wet cell holds its layer's volume, so the model's amounts are the
  // layers' own.
  EXPECT_LT(model.worstCellVolume, 1e-5);
  // ... while its depths are the lake's: the column as deep as the lake.
  EXPECT_LT(model.worstThickness, 1e-6);
  EXPECT_LT(model.worstDepth, 1e-3);
  EXPECT_EQ(lake.stepCountWQ, 72);
  const auto oldAreas = lake.OldAreas_V.values();
  const auto newAreas = lake.Vals.Areas_V.values();
  ASSERT_EQ(oldAreas.size(), newAreas.size());
  EXPECT_TRUE(std::equal(oldAreas.begin(), oldAreas.end(), newAreas.begin()));

  // The tracer: what the day's inflow brought, less what left by the outlets.
  EXPECT_GT(inflowed, 0.0);
  EXPECT_GT(outflowed, 0.0);
  EXPECT_NEAR(after - before, inflowed - outflowed, 1e-5 * before);
  EXPECT_GT(after, before - outflowed);  // the richer inflow raised it

  EXPECT_EQ(dayAllocations, clockReportAllocations);
  EXPECT_NE(outcome.out.find("    ======= TOVRAL-PELUNA simulation completed =======\n"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find(" NewLake:  WQ data structure instantiated from TOVRAL.\n"
                     "    Ir_PELUNA =  -9.999000E+03\n"),
            std::string::npos);
  EXPECT_NE(log.find("    thisLake%OldAreas_V:\n   "), std::string::npos);
}

// The first two weeks of Lough Feeagh with a tracer, day by day: the tracer
// in the lake changes only by what the day's inflow brings and what leaves
// by the outlets and over the crest, to round-off of the single-precision
// layers. The fortnight holds the winter floods that plunge to the bottom
// (compressed on the way down), days of heating and cooling (the layers
// expand and contract) and bands of the hypolimnion that an inflow enlarges
// by less than their partners' mass tolerance.
TEST_F(TovralRun, TracerInTheLakeChangesOnlyByItsFlows) {
  constexpr int kTracerDays = 14;
  const Inputs in = FeeaghWithWaterQuality(kTracerDays);
  std::vector<double> inflowVolume;  // m3 a day, in date order
  for (const auto& line : testsupport::Lines(in.inflow)) {
    std::istringstream fields(line);
    std::string date, stream;
    double volume = 0.0;
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && fields >> date >> stream >> volume) {
      inflowVolume.push_back(volume);
    }
  }
  ASSERT_GE(inflowVolume.size(), static_cast<std::size_t>(kTracerDays));
  Prepare(in);
  tovral::Program p;
  p.dir = dir.path();
  StandInModel model;
  model.lake = &p.thisLake;
  p.thisLake.wqCalls = model.Calls();
  struct Day {
    double before, after, in, out;
  };
  std::vector<Day> days;
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    for (int d = 1; d <= kTracerDays; ++d) {
      Day day{TracerInLake(p.thisLake), 0.0, inflowVolume[static_cast<std::size_t>(d) - 1] * kInflowTracer, 0.0};
      tovral::DOONEDAYSSIMULATION(p, d);
      day.after = TracerInLake(p.thisLake);
      day.out = TracerOut(p.thisLake);
      days.push_back(day);
    }
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails;
  ASSERT_EQ(days.size(), static_cast<std::size_t>(kTracerDays));
  double largestInflow = 0.0;
  for (std::size_t d = 0; d < days.size(); ++d) {
    const Day& day = days[d];
    largestInflow = std::max(largestInflow, day.in);
    EXPECT_NEAR(day.after - day.before, day.in - day.out, 1e-6 * day.before) << "day " << d + 1 << " [g]";
  }
  EXPECT_GT(largestInflow, 0.05 * days.front().before);  // a flood of some size came in
}

// The packing gathers again only the rows of the slots that have held a
// layer since the last packing. Over the first fortnight of Lough Feeagh the
// floods raise the surface (new layers in rows that were dry) and the
// outflows, merges and cooling lower it: on every step the packed values are
// those of a gathering of every row, to the bit.
TEST_F(TovralRun, PackingEqualsAFullGatheringAsTheSurfaceRisesAndFalls) {
  constexpr int kDays = 14;
  Prepare(FeeaghWithWaterQuality(kDays));
  tovral::Program p;
  p.dir = dir.path();
  StandInModel model;
  model.lake = &p.thisLake;
  model.phys = &p.phys;
  p.thisLake.wqCalls = model.Calls();
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    for (int d = 1; d <= kDays; ++d) tovral::DOONEDAYSSIMULATION(p, d);
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails;
  ASSERT_EQ(model.steps.size(), static_cast<std::size_t>(kDays * 24));
  EXPECT_EQ(model.packingMismatches, 0);
  EXPECT_EQ(model.keptMismatches, 0);
  EXPECT_GT(model.surfaceRises, 0);
  EXPECT_GT(model.surfaceFalls, 0);
  // Rows above the highest surface stayed dry, and were never gathered again.
  EXPECT_LT(model.highestSurface + 1, p.thisLake.Vals.Thicks_V.nz());
}

namespace {

// Every value the layers of the lake view: the three physical stores, the
// model's state and totals (the partners' water quality) and the mean
// layers' own water-quality rows.
std::vector<float> LayerValues(tovral::Program& p) {
  std::vector<float> all;
  const auto add = [&all](const float* v, std::size_t n) { all.insert(all.end(), v, v + n); };
  for (auto* store : {&p.phys.physclAttribsArray, &p.phys.physclAttribsArrayInternal, &p.phys.physclAttribsArrayBBL}) {
    add(store->Row(1), static_cast<std::size_t>(store->rows()) * physdatastruct::NumOfPhysAttribs);
  }
  for (auto* table : {&p.wq.WQ3D.a3d, &p.wq.WQ3D.tot}) {
    add(table->data(), static_cast<std::size_t>(table->rows()) * static_cast<std::size_t>(table->cols()));
  }
  add(p.wqStore.WQAttribsArray.data(), p.wqStore.WQAttribsArray.size());
  add(p.wqStore.WQTotalsArray.data(), p.wqStore.WQTotalsArray.size());
  return all;
}

void RestoreLayerValues(tovral::Program& p, const std::vector<float>& all) {
  const float* from = all.data();
  const auto put = [&from](float* v, std::size_t n) {
    std::copy(from, from + n, v);
    from += n;
  };
  for (auto* store : {&p.phys.physclAttribsArray, &p.phys.physclAttribsArrayInternal, &p.phys.physclAttribsArrayBBL}) {
    put(store->Row(1), static_cast<std::size_t>(store->rows()) * physdatastruct::NumOfPhysAttribs);
  }
  for (auto* table : {&p.wq.WQ3D.a3d, &p.wq.WQ3D.tot}) {
    put(table->data(), static_cast<std::size_t>(table->rows()) * static_cast<std::size_t>(table->cols()));
  }
  put(p.wqStore.WQAttribsArray.data(), p.wqStore.WQAttribsArray.size());
  put(p.wqStore.WQTotalsArray.data(), p.wqStore.WQTotalsArray.size());
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Runs the lake day by day, up to maxDays, until the stratified lake's
// boundary layer holds water in bands of the hypolimnion, which the daily
// rebuilds make from both partners; how many such bands there are then.
int RunUntilBoundaryWaterInTheHypolimnion(tovral::Program& p, int maxDays) {
  const auto& ll = basinclass::LL(p.thisLake.Basins.front());
  const auto bands = [&ll] {
    int count = 0;
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      const bool hypolimnion = layerclass::LAYERHEIGHT(ll.Layer[slot]) <= ll.HypolimnHeight;
      if (layerclass::LAYERVOLUME(ll.BBL[slot]) > 0.0f && hypolimnion) ++count;
    }
    return count;
  };
  int count = 0;
  for (int d = 1; d <= maxDays && count == 0; ++d) {
    tovral::DOONEDAYSSIMULATION(p, d);
    count = bands();
  }
  return count;
}

}  // namespace

// Ahead of the water-quality step the rebuild of the mean layers from their
// partners leaves the mean layers' water-quality values alone: nothing reads
// them before they are rebuilt from the partners the model has worked on.
// From a state in which the mean layers' constituents have changed (as the
// heating, mixing and flows change them), that rebuild leaves the partners
// and every physical value as the full rebuild does, each band's partners
// holding what its mean layer held of each constituent, and after the mean
// layers are brought up to date from the partners every value of every
// layer is the same, to the bit.
TEST_F(TovralRun, RebuildAheadOfTheWaterQualityStepMatchesTheFullRebuild) {
  constexpr int kMaxDays = 120;  // the boundary layer holds water from the spring on
  Prepare(FeeaghWithWaterQuality(kMaxDays));
  tovral::Program p;
  p.dir = dir.path();
  StandInModel model;
  model.lake = &p.thisLake;
  p.thisLake.wqCalls = model.Calls();
  std::vector<float> start, fullPartners, fullAfter, aheadPartners, aheadAfter, bandByBand;
  std::vector<float> emptyBandByBand, emptyAfter;
  bool interiorEmptied = false;
  bool inBlocks = false;
  std::vector<double> meanAmounts, partnerAmounts;
  int rebuiltBands = 0;
  int partnersAstray = 0;
  int bandsAboveHypolimnion = 0;
  bool topAboveHypolimnion = false;
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    auto& ll = basinclass::LL(p.thisLake.Basins.front());
    rebuiltBands = RunUntilBoundaryWaterInTheHypolimnion(p, kMaxDays);
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      float* c = ll.Layer[static_cast<std::size_t>(k)].WQAttrib;
      c[0] *= 1.0f + 0.01f * static_cast<float>(k);
      c[1] *= 1.0f - 0.005f * static_cast<float>(k);
    }
    // The bands at the top, above the hypolimnion, are made all interior
    // water together: their boundary layers are given stale values and
    // their interiors' constituents of their own, which both rebuilds must
    // empty and overwrite.
    const auto aboveHypolimnion = [&ll](int k) {
      return layerclass::LAYERHEIGHT(ll.Layer[static_cast<std::size_t>(k)]) > ll.HypolimnHeight;
    };
    topAboveHypolimnion = aboveHypolimnion(ll.NumWetLayers);
    for (int k = ll.NumWetLayers; k >= 1 && aboveHypolimnion(k); --k) {
      auto& bbl = ll.BBL[static_cast<std::size_t>(k)];
      std::fill_n(bbl.PhysAttrib, layerclass::kNumPhysAttribs, 0.5f);
      std::fill_n(bbl.WQAttrib, bbl.numWQ, 0.25f);
      ll.Internal[static_cast<std::size_t>(k)].WQAttrib[0] += 1.0f;
    }
    start = LayerValues(p);
    // Everything but the mean layers' water quality, compared after the
    // rebuild.
    const auto withoutMeanWQ = [&p](std::vector<float> v) {
      const std::size_t n = p.wqStore.WQAttribsArray.size() + p.wqStore.WQTotalsArray.size();
      v.resize(v.size() - n);
      return v;
    };
    layerlistclass::UpdateLayerAttributes(ll, layerlistclass::WQSource::MeanLayer);
    fullPartners = withoutMeanWQ(LayerValues(p));
    layerlistclass::UpdateWQLayerAttributes(ll);
    fullAfter = LayerValues(p);

    RestoreLayerValues(p, start);
    // What each mean layer holds of each constituent mixed by volume.
    meanAmounts.clear();
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      const auto& mean = ll.Layer[static_cast<std::size_t>(k)];
      for (const int c : ll.volConc) {
        meanAmounts.push_back(static_cast<double>(mean.WQAttrib[c - 1]) * layerclass::LAYERVOLUME(mean));
      }
    }
    layerlistclass::UpdateLayerAttributes(ll, layerlistclass::WQSource::MeanLayerToPartners);
    aheadPartners = withoutMeanWQ(LayerValues(p));
    // The partners follow their mean layers, each list's cumulative volumes
    // and the boundary layers' shares of the bottom carried up band by band,
    // as the walk through the slots makes them.
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      const float* m = ll.Layer[slot].PhysAttrib;
      for (const auto* list : {&ll.BBL, &ll.Internal}) {
        const float* q = (*list)[slot].PhysAttrib;
        for (const int c : {0, 5, 11, 12}) {  // height, centre of mass, speed, pressure
          if (std::bit_cast<std::uint32_t>(q[c]) != std::bit_cast<std::uint32_t>(m[c])) ++partnersAstray;
        }
        const float cumul = q[9] + (*list)[slot - 1].PhysAttrib[4];
        if (std::bit_cast<std::uint32_t>(q[4]) != std::bit_cast<std::uint32_t>(cumul)) ++partnersAstray;
      }
      const float* b = ll.BBL[slot].PhysAttrib;
      const float* in = ll.Internal[slot].PhysAttrib;
      const float share = m[3] - ll.Layer[slot - 1].PhysAttrib[3];
      if (std::bit_cast<std::uint32_t>(b[3]) != std::bit_cast<std::uint32_t>(share)) ++partnersAstray;
      if (std::bit_cast<std::uint32_t>(in[3]) != std::bit_cast<std::uint32_t>(m[3])) ++partnersAstray;
      if (std::bit_cast<std::uint32_t>(in[8]) != std::bit_cast<std::uint32_t>(m[8])) ++partnersAstray;
      if (layerclass::LAYERHEIGHT(ll.Layer[slot]) > ll.HypolimnHeight) ++bandsAboveHypolimnion;
    }
    partnerAmounts.clear();
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      const auto& bbl = ll.BBL[static_cast<std::size_t>(k)];
      const auto& internal = ll.Internal[static_cast<std::size_t>(k)];
      for (const int c : ll.volConc) {
        partnerAmounts.push_back(static_cast<double>(bbl.WQAttrib[c - 1]) * layerclass::LAYERVOLUME(bbl) +
                                 static_cast<double>(internal.WQAttrib[c - 1]) * layerclass::LAYERVOLUME(internal));
      }
    }
    // The mean layers' update, each band as the lists' general walk makes
    // it: a copy of the interior's columns mixed with the boundary layer's.
    const auto updateBandByBand = [&ll] {
      for (int k = 1; k <= ll.NumWetLayers; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        auto& mean = ll.Layer[slot];
        const auto& bbl = ll.BBL[slot];
        const auto& internal = ll.Internal[slot];
        const float vB = layerclass::LAYERVOLUME(bbl);
        const float vI = layerclass::LAYERVOLUME(internal);
        if (vI > 0.0f) {
          layerclass::CopyWQValues(internal, mean);
          const float vL = layerclass::LAYERVOLUME(mean);
          if (vB > 0.0f) layerclass::COMBINEWQATTRIBS(vL > 0.0f ? vL : vB + vI, vB, bbl, vI, mean, ll.volConc);
        } else {
          layerclass::CopyWQValues(bbl, mean);
        }
      }
    };
    const std::vector<float> partnersMatched = LayerValues(p);
    updateBandByBand();
    bandByBand = LayerValues(p);
    RestoreLayerValues(p, partnersMatched);
    layerlistclass::UpdateWQLayerAttributes(ll);
    aheadAfter = LayerValues(p);
    // A band whose interior holds no water takes its boundary layer's
    // constituents, in both walks alike.
    RestoreLayerValues(p, partnersMatched);
    for (int k = 1; k <= ll.NumWetLayers && !interiorEmptied; ++k) {
      auto& internal = ll.Internal[static_cast<std::size_t>(k)];
      if (!(layerclass::LAYERVOLUME(ll.BBL[static_cast<std::size_t>(k)]) > 0.0f)) continue;
      internal.PhysAttrib[9] = 0.0f;  // volume
      interiorEmptied = true;
    }
    const std::vector<float> oneInteriorEmpty = LayerValues(p);
    updateBandByBand();
    emptyBandByBand = LayerValues(p);
    RestoreLayerValues(p, oneInteriorEmpty);
    layerlistclass::UpdateWQLayerAttributes(ll);
    emptyAfter = LayerValues(p);
    // The lists view blocks of store rows, so that both walks ahead of and
    // after the step took their one block of columns once for all bands,
    // the rebuild ahead of the step and the partners' pass on the rows.
    inBlocks = ll.wqRowsInBlock == 7 && ll.rowsInBlock == 7 && ll.volConc.oneRun();
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails;
  EXPECT_GT(rebuiltBands, 0);  // bands of the hypolimnion are rebuilt from partners holding water
  EXPECT_GT(bandsAboveHypolimnion, 0);  // and bands above it are made all interior water
  EXPECT_TRUE(topAboveHypolimnion);
  EXPECT_EQ(partnersAstray, 0);
  EXPECT_FALSE(SameBits(start, fullAfter));
  EXPECT_TRUE(SameBits(fullPartners, aheadPartners));
  EXPECT_TRUE(SameBits(fullAfter, aheadAfter));
  EXPECT_TRUE(inBlocks);
  EXPECT_TRUE(SameBits(bandByBand, aheadAfter));
  EXPECT_TRUE(interiorEmptied);
  EXPECT_TRUE(SameBits(emptyBandByBand, emptyAfter));
  // Each band's partners took over its mean layer's amounts of every
  // constituent (to the rounding of their concentrations).
  ASSERT_EQ(partnerAmounts.size(), meanAmounts.size());
  ASSERT_FALSE(meanAmounts.empty());
  for (std::size_t k = 0; k < meanAmounts.size(); ++k) {
    EXPECT_NEAR(partnerAmounts[k], meanAmounts[k], 1e-5 * std::abs(meanAmounts[k]) + 1e-9) << "entry " << k;
  }
}

// Step after step most bands of the hypolimnion come to the rebuild ahead
// of the water-quality step with partners that hold their mean layer
// already: no boundary-layer water, the interior's volume the mean layer's
// and the mean layer's constituents those the last update copied from the
// interior. Such bands leave the rebuild as the full rebuild leaves them, to
// the bit, and so do bands whose mean layer differs from its interior from
// some column on (in the first block of columns, or in the last, short
// one), and bands whose boundary layer holds stale values (not a number,
// infinite, negative) where the interior holds a constituent, none of it,
// or less than none, or whose interior holds an infinite amount.
TEST_F(TovralRun, RebuildAheadOfTheWaterQualityStepOfBandsHeldAlreadyMatchesTheFullRebuild) {
  constexpr int kDays = 3;  // the boundary layer holds no water yet
  Prepare(FeeaghWithWaterQuality(kDays));
  tovral::Program p;
  p.dir = dir.path();
  StandInModel model;
  model.lake = &p.thisLake;
  p.thisLake.wqCalls = model.Calls();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Stale boundary-layer values, each with the value its band's mean layer
  // and interior hold (positive, none, less than none, the least there is).
  struct Stale {
    float bbl, held;
  };
  static constexpr Stale kStale[] = {{kNaN, 2.0f},  {kInf, 2.0f}, {-kInf, 2.0f},   {-3.0f, 2.0f},
                                     {7.0f, 0.0f},  {7.0f, -0.0f}, {7.0f, -2.0f}, {7.0f, 1.0e-40f}};
  constexpr int kNumStale = static_cast<int>(std::size(kStale));
  // Changes to the h-th band held already, given its mean layer's, boundary
  // layer's and interior's water-quality rows and the block of columns
  // mixed by volume (first .. last).
  struct Case {
    const char* name;
    void (*change)(float* mean, float* bbl, float* internal, int first, int last, int h);
  };
  const Case cases[] = {
      {"held already", [](float*, float*, float*, int, int, int) {}},
      {"differs in the second column",
       [](float* mean, float*, float*, int first, int, int) { mean[first + 1] = mean[first + 1] * 1.5f + 0.125f; }},
      {"differs in the last column",
       [](float* mean, float*, float*, int, int last, int) { mean[last] = mean[last] * 1.5f + 0.125f; }},
      {"stale boundary layer",
       [](float* mean, float* bbl, float* internal, int first, int last, int h) {
         for (int c = first; c <= last; ++c) {
           const Stale& stale = kStale[(h + 3 * (c - first)) % kNumStale];
           bbl[c] = stale.bbl;
           mean[c] = internal[c] = stale.held;
         }
       }},
      {"infinite amount",
       [](float* mean, float*, float* internal, int, int last, int) { mean[last] = internal[last] = kInf; }},
  };
  int heldBands = 0;
  std::vector<std::string> differ;
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    auto& ll = basinclass::LL(p.thisLake.Basins.front());
    for (int d = 1; d <= kDays; ++d) tovral::DOONEDAYSSIMULATION(p, d);
    // A step's rebuild and update of the mean layers, as around the
    // model's step: the bands without boundary-layer water then hold their
    // interiors' constituents and volumes.
    layerlistclass::UpdateLayerAttributes(ll, layerlistclass::WQSource::MeanLayerToPartners);
    layerlistclass::UpdateWQLayerAttributes(ll);
    const int numWQ = ll.Layer[1].numWQ;
    const int first = ll.volConc.runLo() - 1;
    const int last = std::min(ll.volConc.runHi(), numWQ) - 1;
    std::vector<int> held;
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      const auto& mean = ll.Layer[slot];
      const auto& internal = ll.Internal[slot];
      if (layerclass::LAYERHEIGHT(mean) <= ll.HypolimnHeight && layerclass::LAYERVOLUME(ll.BBL[slot]) == 0.0f &&
          std::bit_cast<std::uint32_t>(layerclass::LAYERVOLUME(mean)) ==
              std::bit_cast<std::uint32_t>(layerclass::LAYERVOLUME(internal)) &&
          std::memcmp(mean.WQAttrib, internal.WQAttrib, sizeof(float) * static_cast<std::size_t>(numWQ)) == 0) {
        held.push_back(k);
      }
    }
    heldBands = static_cast<int>(held.size());
    const std::vector<float> step = LayerValues(p);
    const auto withoutMeanWQ = [&p](std::vector<float> v) {
      v.resize(v.size() - p.wqStore.WQAttribsArray.size() - p.wqStore.WQTotalsArray.size());
      return v;
    };
    for (const Case& c : cases) {
      RestoreLayerValues(p, step);
      for (std::size_t h = 0; h < held.size(); ++h) {
        const auto slot = static_cast<std::size_t>(held[h]);
        c.change(ll.Layer[slot].WQAttrib, ll.BBL[slot].WQAttrib, ll.Internal[slot].WQAttrib, first, last,
                 static_cast<int>(h));
      }
      const std::vector<float> start = LayerValues(p);
      layerlistclass::UpdateLayerAttributes(ll, layerlistclass::WQSource::MeanLayer);
      const std::vector<float> full = withoutMeanWQ(LayerValues(p));
      RestoreLayerValues(p, start);
      layerlistclass::UpdateLayerAttributes(ll, layerlistclass::WQSource::MeanLayerToPartners);
      if (!SameBits(full, withoutMeanWQ(LayerValues(p)))) differ.emplace_back(c.name);
    }
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails;
  EXPECT_GE(heldBands, kNumStale);  // every stale value is met
  EXPECT_TRUE(differ.empty()) << testing::PrintToString(differ);
}

// The daily rebuild of the mean layers from their partners, on the lists'
// rows where the three lists view blocks of store rows, makes every value
// of every layer as the walk through the slots makes it, to the bit: the
// water mixed on the rows, each band's constituents the mixture of its
// partners' by volume, and the bands above the hypolimnion all interior
// water.
TEST_F(TovralRun, DailyRebuildWithWaterQualityOnTheRowsMatchesTheWalkThroughTheSlots) {
  constexpr int kMaxDays = 120;  // the boundary layer holds water from the spring on
  Prepare(FeeaghWithWaterQuality(kMaxDays));
  tovral::Program p;
  p.dir = dir.path();
  StandInModel model;
  model.lake = &p.thisLake;
  p.thisLake.wqCalls = model.Calls();
  std::vector<float> start, throughSlots, onRows;
  int bandsWithBoundaryWater = 0;
  int wqRowsInBlock = 0;
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    auto& ll = basinclass::LL(p.thisLake.Basins.front());
    bandsWithBoundaryWater = RunUntilBoundaryWaterInTheHypolimnion(p, kMaxDays);
    // The boundary layers' constituents set apart from the interiors', so
    // that every mixture of them tells, and the mean layers' own values
    // (absorption coefficient included) apart from both, so that every
    // column the rebuild leaves untaken tells.
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      float* c = ll.BBL[slot].WQAttrib;
      c[0] = c[0] * 1.5f + 0.25f;
      c[1] *= 0.75f;
      auto& mean = ll.Layer[slot];
      std::fill_n(mean.WQAttrib, mean.numWQ, -1.0f);
    }
    start = LayerValues(p);
    wqRowsInBlock = ll.wqRowsInBlock;
    // With the water-quality rows taken for scattered the rebuild walks
    // through the slots.
    ll.wqRowsInBlock = 0;
    ll.geometryFollowsVolumes = false;
    layerlistclass::UpdateLayerAttributes(ll);
    throughSlots = LayerValues(p);
    RestoreLayerValues(p, start);
    ll.wqRowsInBlock = wqRowsInBlock;
    ll.geometryFollowsVolumes = false;
    layerlistclass::UpdateLayerAttributes(ll);
    onRows = LayerValues(p);
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails;
  EXPECT_GT(bandsWithBoundaryWater, 0);
  EXPECT_EQ(wqRowsInBlock, 7);  // the three lists view blocks of rows
  EXPECT_FALSE(SameBits(start, onRows));
  EXPECT_TRUE(SameBits(throughSlots, onRows));
}

// The heating of a lake with water quality walks the rows of the three
// lists where their slots view blocks of physical and water-quality rows,
// and each slot's views otherwise. By day and by night, with bands of both
// partners, a band of boundary-layer water alone and bands that start again
// as their mean layer, both make every value of every layer the same, to
// the bit.
TEST_F(TovralRun, HeatingWithWaterQualityOnTheRowsMatchesTheWalkThroughTheSlots) {
  constexpr int kMaxDays = 120;  // the boundary layer holds water from the spring on
  Prepare(FeeaghWithWaterQuality(kMaxDays));
  tovral::Program p;
  p.dir = dir.path();
  StandInModel model;
  model.lake = &p.thisLake;
  p.thisLake.wqCalls = model.Calls();
  struct Step {
    float SW;
    std::vector<float> start, throughSlots, onRows;
  };
  std::vector<Step> steps = {{2.0e6f, {}, {}, {}}, {0.0f, {}, {}, {}}};
  int bandsWithBoundaryWater = 0;
  int wqRowsInBlock = 0;
  int bandsStartingAgain = 0;
  bool boundaryWaterAlone = false;
  const auto outcome = testsupport::Capture([&] {
    lakeruns::StartRun(p);
    auto& ll = basinclass::LL(p.thisLake.Basins.front());
    bandsWithBoundaryWater = RunUntilBoundaryWaterInTheHypolimnion(p, kMaxDays);
    // Each list's constituents set apart from the others', so that a value
    // taken from the wrong row tells; the lowest band with boundary-layer
    // water left with that water alone.
    for (int k = 1; k <= ll.NumWetLayers; ++k) {
      const auto slot = static_cast<std::size_t>(k);
      float* b = ll.BBL[slot].WQAttrib;
      b[0] = b[0] * 1.5f + 0.25f;
      b[1] *= 0.75f;
      float* m = ll.Layer[slot].WQAttrib;
      for (int c = 0; c < ll.Layer[slot].numWQ; ++c) m[c] = m[c] * 1.25f + 0.5f;
      const float mB = layerclass::LAYERMASS(ll.BBL[slot]);
      if (mB > 0.0f && !boundaryWaterAlone) {
        ll.Internal[slot].PhysAttrib[10] = 0.0f;  // mass
        boundaryWaterAlone = true;
      } else if (mB == 0.0f && layerclass::LAYERMASS(ll.Internal[slot]) > 0.0f && k < ll.NumWetLayers) {
        ++bandsStartingAgain;
      }
    }
    wqRowsInBlock = ll.wqRowsInBlock;
    const layerlistclass::StepContext ctx{p.setup, p.consts, p.clock, nullptr};
    for (Step& step : steps) {
      step.start = LayerValues(p);
      // What the heating keeps from step to step, besides the layers.
      const auto kept = std::make_tuple(ll.LayerHeat_V, ll.BBLHeat_V, ll.InternalHeat_V, ll.zeroHeatRows, ll.Lmon_ob,
                                        ll.DragCoeff, ll.HeatTransferCoeff, ll.DailyEvap);
      const auto heat = [&](int rowsInBlock) {
        RestoreLayerValues(p, step.start);
        std::tie(ll.LayerHeat_V, ll.BBLHeat_V, ll.InternalHeat_V, ll.zeroHeatRows, ll.Lmon_ob, ll.DragCoeff,
                 ll.HeatTransferCoeff, ll.DailyEvap) = kept;
        ll.wqRowsInBlock = rowsInBlock;
        float drag = 0.0f;
        layerlistclass::Heater(ctx, ll, 0.08f, step.SW, -40.0f * 3600.0f, 15.0f, 30.0f, 0.0f, 3.0f, drag);
        ll.wqRowsInBlock = wqRowsInBlock;
        return LayerValues(p);
      };
      // With the water-quality rows taken for scattered the heating walks
      // through the slots.
      step.throughSlots = heat(0);
      step.onRows = heat(wqRowsInBlock);
    }
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage << outcome.stopDetails;
  EXPECT_GT(bandsWithBoundaryWater, 0);
  EXPECT_TRUE(boundaryWaterAlone);
  EXPECT_GT(bandsStartingAgain, 0);
  EXPECT_EQ(wqRowsInBlock, 7);  // the three lists view blocks of rows
  for (const Step& step : steps) {
    SCOPED_TRACE(step.SW);
    EXPECT_FALSE(SameBits(step.start, step.onRows));
    EXPECT_TRUE(SameBits(step.throughSlots, step.onRows));
  }
}
