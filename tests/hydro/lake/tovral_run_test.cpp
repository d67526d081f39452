// The simulation program on files made by the tool chain: createTRsim,
// createTRref and extractTRinfo turn the text fixtures of a small lake into
// a simulation file, and TOVRAL runs it. Checked: the completion lines, the
// profiles written, the water balance of every day, sub-daily meteorology,
// the stops of a dry outlet and of a surface at freezing (with the results
// written before the stop kept), and that a model day allocates nothing.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "hydro/lake/tovral.hpp"
#include "support/testsupport.hpp"

// Counts the heap allocations made while `countNew` is set.
namespace {
bool countNew = false;
long newCount = 0;
}  // namespace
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
};

class TovralRun : public ::testing::Test {
 protected:
  testsupport::TempDir dir;

  // The three tools make TRsim.nc in the run folder.
  void Prepare(const Inputs& in) {
    for (const char* program : {"createTRsim", "createTRref", "extractTRinfo", "TOVRAL"}) {
      ASSERT_TRUE(std::filesystem::exists(std::string(ZLT_BIN_DIR) + "/" + program)) << program << " not built";
    }
    const auto file = [&](const char* name, const std::string& text) { return dir.Write(name, text); };
    Tool("createTRsim", {file("profile.txt", in.profile), file("params.txt", in.params), "TRsim.nc"});
    Tool("createTRref", {file("morph.txt", in.morphometry), file("met.txt", in.met), file("inflow.txt", in.inflow),
                         file("withdrawal.txt", in.withdrawal), "TRref.nc"});
    Tool("extractTRinfo", {"TRref.nc", "TRsim.nc", file("config.txt", in.config)});
  }
  void Tool(const std::string& program, const std::vector<std::string>& args) {
    const auto r = testsupport::RunProgram(program, args, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << program << "\n" << r.out << r.err;
  }
  testsupport::RunResult Tovral() { return testsupport::RunProgram("TOVRAL", {}, dir.path()); }
  std::string Log() const { return testsupport::ReadFile(dir.file("tr.log")); }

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

  // One profile a day, at the end of the day's steps.
  EXPECT_EQ(GlobalInt("numProfsWritten"), kDays);
  const auto layerCount = IntVar("tovralLayerCount");
  const auto heights = FloatVar("tovralLAYER_HTS_Var");
  ASSERT_EQ(layerCount.size(), static_cast<std::size_t>(kDays));
  const std::size_t width = heights.size() / kDays;
  const auto surfaceHt = [&](int p) {
    return heights[static_cast<std::size_t>(p) * width + width - static_cast<std::size_t>(layerCount[p])];
  };

  // Water balance of each day: the profiles come before the day's inflows
  // and outflows, so between two profiles lie day d's inflow, withdrawal and
  // overflow and the next day's rain and evaporation. The basin's walls are
  // vertical: volume = area x surface height. What remains is the thermal
  // expansion of the lake and the compression of water between depth and
  // the surface, a few m3 on a lake of 8.2e5 m3.
  const auto withdrawn = FloatVar("withdrawal_OfftakeVOL_Var");
  const auto overflow = FloatVar("overflow_VOL_Var");
  const auto evap = FloatVar("tovralEVAP_DAILY_Var");
  ASSERT_EQ(withdrawn.size(), static_cast<std::size_t>(kDays));
  ASSERT_EQ(evap.size(), static_cast<std::size_t>(kDays));
  double spilled = 0.0;
  for (int d = 0; d + 1 < kDays; ++d) {
    const double change = kBasinArea * (static_cast<double>(surfaceHt(d + 1)) - surfaceHt(d));
    const double flows = kInflow[d] - withdrawn[d] - overflow[d] + (kRain[d + 1] - evap[d + 1]) * kBasinArea;
    EXPECT_NEAR(change, flows, 10.0) << "day " << d + 1;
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

// Runs that stop: each ends with its message and a non-zero status, and
// the profiles written before the stop stay in the file.
TEST_F(TovralRun, StopsWithTheirMessages) {
  struct Case {
    const char* what;
    Inputs inputs;
    const char* stop;
    const char* logText;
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
  Inputs bbl;
  bbl.params = Edited(bbl.params, {{"0.0        bottom-boundary-layer", "0.5        bottom-boundary-layer"}});
  const Case cases[] = {
      {"dry outlet", dryOutlet, "LayerNumber:  given height doesn't correspond to a wet layer",
       "    (This MAY be due to an outlet going dry during the simulation run.)\n", 1},
      {"surface at freezing", freezing, "ASSERT:  program terminated",
       " *** ASSERT:  the following condition is FALSE:    Tsurf > 0.0\n"
       "    LayerListClass.SatnVapourPressure: Tsurf must be above 0\n",
       1},
      {"bottom-boundary-layer mixing", bbl, "NewLake:  bottom-boundary-layer mixing is not yet supported",
       " ***! NewLake:  bottom-boundary-layer mixing is not yet supported\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    Prepare(c.inputs);
    const auto r = Tovral();
    EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
    EXPECT_EQ(LastLine(r.out), c.stop) << r.out << r.err;
    EXPECT_EQ(r.out.find("simulation completed"), std::string::npos);
    EXPECT_NE(Log().find(c.logText), std::string::npos) << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);
    EXPECT_EQ(GlobalInt("numProfsWritten"), c.profiles);
  }
}

TEST_F(TovralRun, WithoutASimulationFileStopsAtOpening) {
  const auto r = Tovral();
  EXPECT_EQ(r.exitStatus, zlt::kExitFailure);
  EXPECT_EQ(LastLine(r.out), "OpenFiles: Error on opening SimFile.");
  const auto lines = testsupport::Lines(Log());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " OpenFiles:  Error on opening SimFile  'TRsim.nc'");
  EXPECT_EQ(lines[2], "             Alternatively, the SimFile may not exist or be read or write enabled.");
}

// The run in this process, step by step: the report of the initial lake,
// and a whole model day that allocates nothing of its own.
TEST_F(TovralRun, AModelDayAllocatesNothing) {
  Prepare({});
  tovral::Program p;
  p.dir = dir.path();
  long clockReportAllocations = -1;
  const auto outcome = testsupport::Capture([&] {
    tovral::OpenFiles(p);
    tovral::GETANDSTORESTATICDATA(p);
    tovral::CREATETHELAKEDATASTRUCTURE(p);
    tovral::REPORTINITIALLAKE(p);
    timemodule::InitTimeForStartOfSimulation(p.clock, trsetupdata::StartDate(p.setup),
                                             trsetupdata::SimTimeStep(p.setup));
    tovral::DOONEDAYSSIMULATION(p, 1);
    // The day's clock report belongs to the clock module, which builds its
    // lines as strings; everything else in the day allocates nothing.
    {
      std::ofstream discard("/dev/null");  // a file stream, as the run log is
      zlt::RunLogScope scope(discard);
      timemodule::Clock dayStart = p.clock;
      timemodule::INITTIMEFORSTARTOFNEWDAY(dayStart);
      newCount = 0;
      countNew = true;
      timemodule::OutputTimeVariables(dayStart);
      countNew = false;
      clockReportAllocations = newCount;
    }
    newCount = 0;
    countNew = true;
    tovral::DOONEDAYSSIMULATION(p, 2);
    countNew = false;
    tovral::DOONEDAYSSIMULATION(p, 3);
    tovral::DOONEDAYSSIMULATION(p, 4);
    tovral::FINISHUP();
    tovral::CLOSEFILES(p);
  });
  countNew = false;
  ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  EXPECT_EQ(newCount, clockReportAllocations);
  EXPECT_NE(outcome.out.find("    ======= TOVRAL-PELUNA simulation completed =======\n"), std::string::npos);
  EXPECT_EQ(GlobalInt("numProfsWritten"), kDays);
  const std::string log = Log();
  EXPECT_NE(log.find(" ==== Initial Lake:\n    ========= Basin number =  1 =========\n"
                     "      ----- LayerList number =   1: -----\n"),
            std::string::npos);
  EXPECT_NE(log.find("                      Number of simulation days = 4\n"), std::string::npos);
}
