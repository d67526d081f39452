// The main sequence of the simulation program.
#include "hydro/lake/tovral.hpp"

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "wq/core/peluna_info.hpp"

namespace tovral {

namespace {

constexpr std::string_view kBanner = "           ";  // banner lines start with 11 blanks

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Local wall-clock date (CCYYMMDD) and time (hhmmss.sss).
void WallClock(std::string& date, std::string& time) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&secs, &local);
  char dateText[16];
  char timeText[16];
  std::strftime(dateText, sizeof dateText, "%Y%m%d", &local);
  std::strftime(timeText, sizeof timeText, "%H%M%S", &local);
  date = dateText;
  time = std::string(timeText) + "." + ffmt::I(millis, 3, 3);
}

}  // namespace

void TOVRAL() {
  Program p;
  OpenFiles(p);
  std::string date;
  REPORTDATETIMESTAMP(date);
  REPORTPROGRAMCONFIGURATION();
  GETANDSTORESTATICDATA(p);
  CREATETHELAKEDATASTRUCTURE(p);
  REPORTINITIALLAKE(p);
  timemodule::InitTimeForStartOfSimulation(p.clock, trsetupdata::StartDate(p.setup), trsetupdata::SimTimeStep(p.setup));
  timemodule::OutputTimeVariables(p.clock);
  const int numDays = trsetupdata::NumOfModelDays(p.setup);
  for (int day = 1; day <= numDays; ++day) DOONEDAYSSIMULATION(p, day);
  FINISHUP();
  CLOSEFILES(p);
  zlt::StopNormally();
}

void OpenFiles(Program& p) {
  p.logFile.open(p.dir / kLogFile, std::ios::out | std::ios::trunc);
  if (!p.logFile) zlt::Stop("OpenFiles: Error on attempt to open LOG_FILE");
  p.logScope.emplace(p.logFile);
  if (!trsimio::InitTrSimIO_OK(p.sim, (p.dir / kSimFile).string())) {
    zlt::RunLog() << " OpenFiles:  Error on opening SimFile  '" << kSimFile << "'\n"
                  << "             You may be attempting to write to a SimFile which already has output data.\n"
                  << "             Alternatively, the SimFile may not exist or be read or write enabled.\n";
    zlt::Stop("OpenFiles: Error on opening SimFile.");
  }
  p.morphFile.open(p.dir / kMorphTablesFile, std::ios::out | std::ios::trunc);
  if (!p.morphFile) zlt::Stop("OpenFiles: Error on attempt to open MORPH_TBLS");
}

void REPORTDATETIMESTAMP(std::string& date) {
  std::string time;
  WallClock(date, time);
  zlt::RunLog() << " START: " << date << 'T' << time << "\n\n";
}

void REPORTPROGRAMCONFIGURATION() {
  auto& log = zlt::RunLog();
  log << kBanner << "CONFIGURATION  AGGREGATE:  " << kAggregate << '\n'
      << kBanner << "              THIS BUILD:  2006-10-13T11:38+0800\n"
      << '\n'
      << kBanner << "CONFIGURATION COMPONENTS:-\n"
      << kBanner << "     Driver program:  TOVRAL  3.1.0-03\n"
      << kBanner << "         WQ program:  " << Trimmed(peluna_info::PELUNA_NAME()) << "  "
      << Trimmed(peluna_info::PELUNA_VERSION()) << '\n'
      << kBanner << " High-Level I/O Lib:  ZLT Common Lib  " << Trimmed(zltlib_info::ZLTLIB_VERSION()) << '\n'
      << kBanner << "                      Build:  " << Trimmed(zltlib_info::ZLTLIB_BUILDDATE()) << '\n'
      << kBanner << "  Low-Level I/O Lib:  netCDF Lib  " << Trimmed(zltlib_info::IOLIB_VERSION()) << '\n'
      << '\n'
      << kBanner << "        ----- CODE MATURITY LEVEL: PRE-ALPHA -----\n"
      << "\n\n\n";
}

void GETANDSTORESTATICDATA(Program& p) {
  auto& log = zlt::RunLog();
  log << kBanner << "[1] ============== START: INITIALISATION FOR SETUP DATA ==============\n\n";
  trsetupdata::InitForSetupData(p.setup, p.sim);
  pseudoconsts::InitialisePseudoConsts(p.consts, p.sim, p.setup);
  log << kBanner << "    ============== END: SETUP DATA INITIALISATION ==============\n\n";
}

void CREATETHELAKEDATASTRUCTURE(Program& p) {
  auto& log = zlt::RunLog();
  log << kBanner << "[2] ============== START: BUILD THE LAKE DATA STRUCTURE  ==============\n\n"
      << " Tovral:  New (lake)\n";
  auto run = p.Services();
  lakeclass::NewLake(run, p.thisLake);
  log << kBanner << "    ============== END: BUILD THE LAKE DATA STRUCTURE  ==============\n\n"
      << kBanner << "[3] ============== START: INITIALISATION FOR FORCING DATA ==============\n\n";
  // After the lake: the forcing readers consult the configured water-quality
  // model for the columns of the water-quality inflow values.
  trforcingdata::InitForForcingData(p.forcing, p.sim, p.setup, p.wq, trsetupdata::NumOfWQAttribs(p.wq));
  log << kBanner << "    ============== END: FORCING DATA INITIALISATION ==============\n\n";
}

void REPORTINITIALLAKE(Program& p) {
  auto& log = zlt::RunLog();
  log << kBanner << "[4] ============== START: LAKE SIMULATION ==============\n\n"
      << "                      Number of simulation days = " << ffmt::I0(trsetupdata::NumOfModelDays(p.setup))
      << "\n\n"
      << " ==== Initial Lake:\n";
  lakeclass::OUTPUTLAKE(p.thisLake);
}

void DOONEDAYSSIMULATION(Program& p, int dayCount) {
  auto& log = zlt::RunLog();
  log << " **START of simulation day count " << ffmt::I(dayCount, 5) << ":===============\n";
  auto run = p.Services();
  lakeclass::ADayOnTheLake(run, p.thisLake);
  log << " **END   of simulation day count " << ffmt::I(dayCount, 5) << ":===============\n\n";
}

void FINISHUP() {
  auto& log = zlt::RunLog();
  log << "             " << "    ============== END: LAKE SIMULATION ==============\n\n"
      << '\n'
      << kBanner << std::string(62, '=') << '\n'
      << kBanner << "=============== END " << kAggregate << " ===============\n";
  std::string date;
  std::string time;
  WallClock(date, time);
  log << '\n' << "END: " << date << 'T' << time << '\n';
  log.flush();
  zlt::Out() << "    ======= TOVRAL-PELUNA simulation completed =======\n";
}

void CLOSEFILES(Program& p) {
  // Water quality is never coupled in this build, so there are no
  // water-quality time series to close.
  if (!trsimio::EXITTRSIMIO_OK(p.sim)) {
    zlt::RunLog() << "    Error on attempting to close the simFile '" << kSimFile << "'\n";
  }
  p.morphFile.close();
  p.logScope.reset();
  p.logFile.close();
}

}  // namespace tovral
