// The main sequence of the simulation program.
#include "hydro/lake/tovral.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include <unistd.h>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "common/zltmethods.hpp"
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

// The system's words for an error number of the C library.
std::string Reason(int error) { return error != 0 ? std::strerror(error) : "the reason is not known"; }

// Line of a failure to open TRsim.nc: the run-log lines of the failure, then
// the stop with the reason on standard output.
[[noreturn]] void SimFileOpenFailure(std::string_view reason) {
  zlt::RunLog() << " OpenFiles:  Error on opening SimFile  '" << kSimFile << "'\n"
                << "             You may be attempting to write to a SimFile which already has output data.\n"
                << "             Alternatively, the SimFile may not exist or be read or write enabled.\n";
  zlt::Stop("OpenFiles: Error on opening SimFile.", reason);
}

// TRsim.nc, read only: it must be a netCDF file that may be written and is
// configured for a run, without results. Then the copy beside it, on which
// the run works.
void OpenSimFile(Program& p) {
  const std::string simName = (p.dir / kSimFile).string();
  auto refuseAsTheFileSays = [&] {
    const std::string refusal = trsimio::SimFileRefusalAt(simName, trsimio::SimFileUse::kRun, simName);
    if (!refusal.empty()) SimFileOpenFailure(" " + refusal);
  };
  // A file that may be written is copied first and its copy, which holds
  // the same, is told fit or refused in the same words: the file itself is
  // not opened as well. Any other is refused for what the file itself shows.
  if (access(simName.c_str(), W_OK) != 0) refuseAsTheFileSays();
  p.simCopy.emplace(simName);
  errno = 0;
  if (!p.simCopy->Prepare() || !p.simCopy->CopyTargetToTemporary()) {
    const int error = errno;
    p.simCopy.reset();
    refuseAsTheFileSays();  // a refusal of the file goes before the failed copy
    SimFileOpenFailure(" Cannot copy " + simName + " beside itself for the run: " + Reason(error));
  }
  std::string refusal;
  if (!trsimio::InitTrSimIOForRun_OK(p.sim, p.simCopy->temporaryPath(), simName, refusal)) {
    if (!refusal.empty()) {
      p.simCopy.reset();
      SimFileOpenFailure(" " + refusal);
    }
    SimFileOpenFailure(" Cannot open the copy of " + simName + " for the run (see the report above).");
  }
}

// Closes the simulation file and renames the run's copy over TRsim.nc;
// false, with the reason in `failure`, when either fails (the copy is then
// removed and TRsim.nc keeps what it held).
bool PutResultsInPlace(Program& p, std::string& failure) {
  if (!p.simCopy) return true;
  const std::string simName = (p.dir / kSimFile).string();
  p.simFate = Program::SimFileFate::kLeftAsItWas;
  const bool closed = trsimio::EXITTRSIMIO_OK(p.sim);
  if (p.sim.results.writeFailed) {
    // Checked after the close, whose flush writes the held values too.
    failure = " A write to the run's copy of " + simName + " failed (see the report above); the copy is given up.";
  } else if (!closed) {
    zlt::RunLog() << "    Error on attempting to close the simFile '" << kSimFile << "'\n";
    failure = " Closing the run's copy of " + simName + " failed (see the report above).";
  } else {
    errno = 0;
    if (p.simCopy->Commit()) {
      p.simFate = Program::SimFileFate::kReplaced;
    } else {
      failure = " Cannot rename the run's copy " + p.simCopy->temporaryPath() + " to " + simName + ": " +
                Reason(errno);
    }
  }
  p.simCopy.reset();
  return p.simFate == Program::SimFileFate::kReplaced;
}

// After a stop: the results written so far replace TRsim.nc when the model
// stopped after defining them; otherwise, and after a failure of the run's
// own output (`outputFailed`: a write error, a full disk), the copy is given
// up. The lines that say which (none when TRsim.nc was not copied yet: the
// stop's own lines say why).
void KeepWhatWasWritten(Program& p, zlt::StopError& stop, bool outputFailed) {
  if (p.simCopy) {
    std::string failure;
    if (!p.sim.results.defined || outputFailed) {
      if (outputFailed && p.sim.results.defined) {
        stop.AddDetail(" The run could not write its output: the results written before the stop are not kept.");
      }
      p.simCopy.reset();
      p.simFate = Program::SimFileFate::kLeftAsItWas;
    } else if (!PutResultsInPlace(p, failure)) {
      stop.AddDetail(failure);
    }
  }
  const std::string simName = (p.dir / kSimFile).string();
  switch (p.simFate) {
    case Program::SimFileFate::kReplaced:
      stop.AddDetail(" " + simName + " keeps the results written before the stop.");
      break;
    case Program::SimFileFate::kLeftAsItWas:
      stop.AddDetail(" " + simName + " is left as it was before the run.");
      break;
    case Program::SimFileFate::kNotCopied:
      break;
  }
}

// After a stop before TRsim.nc was accepted: the run was refused on its
// file, and tr.log keeps the log of the run that made TRsim.nc what it is
// (a tr.log made by this run is removed). The refused run's lines go to
// tr.log.refused.
void SettleRefusedRunLog(Program& p, zlt::StopError& stop) {
  if (p.logAccepted || !p.logFile.is_open()) return;
  const std::string logName = (p.dir / kLogFile).string();
  const std::string refusedName = (p.dir / kRefusedLogFile).string();
  p.logScope.reset();
  p.logFile.close();
  std::error_code ec;
  if (p.logCreated) std::filesystem::remove(logName, ec);
  errno = 0;
  std::ofstream refused(refusedName, std::ios::out | std::ios::trunc);
  refused << p.earlyLog.str();
  refused.close();
  if (refused) {
    stop.AddDetail(" The run log of this refused run is " + refusedName + "; " + logName +
                   (p.logCreated ? " is not made." : " is left as it was."));
  } else {
    stop.AddDetail(" " + logName + (p.logCreated ? " is not made" : " is left as it was") +
                   "; the run log of this refused run could not be written to " + refusedName + ": " + Reason(errno));
  }
}

// True when a write of the run failed: a result refused by the library, or
// a line of the run log or of the morphometry tables that did not reach
// its file (a full disk).
bool OutputFailed(Program& p) {
  if (p.sim.results.writeFailed) return true;
  for (std::ofstream* text : {&p.logFile, &p.morphFile}) {
    if (text->is_open() && !text->flush()) return true;
  }
  return false;
}

}  // namespace

void TOVRAL() {
  Program p;
  try {
    OpenFiles(p);
    std::string date;
    REPORTDATETIMESTAMP(date);
    REPORTPROGRAMCONFIGURATION();
    GETANDSTORESTATICDATA(p);
    CREATETHELAKEDATASTRUCTURE(p);
    REPORTINITIALLAKE(p);
    timemodule::InitTimeForStartOfSimulation(p.clock, trsetupdata::StartDate(p.setup),
                                             trsetupdata::SimTimeStep(p.setup));
    timemodule::OutputTimeVariables(p.clock);
    const int numDays = trsetupdata::NumOfModelDays(p.setup);
    for (int day = 1; day <= numDays; ++day) DOONEDAYSSIMULATION(p, day);
    FINISHUP();
    CLOSEFILES(p);
  } catch (zlt::StopError& stop) {
    stop.AddDetail(WhereTheRunStopped(p.clock));
    // A stop for an input or output failure that no reader checks for (a
    // series file that cannot be written) is a failure of the run itself,
    // not one of the model's stops.
    KeepWhatWasWritten(p, stop, stop.exitStatus() == zlt::kExitUntested || OutputFailed(p));
    SettleRefusedRunLog(p, stop);
    throw;
  } catch (...) {
    // Reported by the program frame; the run's position and its file first.
    zlt::StopError lines({}, zlt::kExitFailure, zlt::StopError::Channel::StandardOutput);
    lines.AddDetail(WhereTheRunStopped(p.clock));
    KeepWhatWasWritten(p, lines, true);
    SettleRefusedRunLog(p, lines);
    zlt::Out() << lines.details();
    throw;
  }
  zlt::StopNormally();
}

void OpenFiles(Program& p) {
  const std::string logName = (p.dir / kLogFile).string();
  // Opened for appending, which leaves an existing log as it is, so that a
  // log that cannot be written is named before anything else happens.
  std::error_code ec;
  p.logCreated = !std::filesystem::exists(logName, ec) && !std::filesystem::is_symlink(logName, ec);
  errno = 0;
  p.logFile.rdbuf()->pubsetbuf(p.logBuffer.data(), static_cast<std::streamsize>(p.logBuffer.size()));
  p.logFile.open(logName, std::ios::out | std::ios::app);
  if (!p.logFile) {
    zlt::Stop("OpenFiles: Error on attempt to open LOG_FILE", " Cannot write the run log " + logName + ": " + Reason(errno));
  }
  p.logScope.emplace(p.earlyLog);
  OpenSimFile(p);
  // TRsim.nc holds no results, so there is no finished run whose log this
  // one would replace: tr.log is emptied (a pipe or device stays as it is)
  // and takes the lines held so far. An empty log (one this run made) is
  // not truncated: a truncation, even of an empty file, has the file system
  // push the whole new log out to the disk when it is closed.
  if (std::filesystem::is_regular_file(logName, ec) && std::filesystem::file_size(logName, ec) != 0) {
    std::filesystem::resize_file(logName, 0, ec);
    if (ec) {
      zlt::Stop("OpenFiles: Error on attempt to open LOG_FILE",
                " Cannot write the run log " + logName + ": " + ec.message());
    }
  }
  p.logAccepted = true;
  const std::string_view early = p.earlyLog.view();
  p.logFile.write(early.data(), static_cast<std::streamsize>(early.size()));
  p.earlyLog.str({});
  p.logScope.emplace(p.logFile);
  const std::string morphName = (p.dir / kMorphTablesFile).string();
  errno = 0;
  p.morphFile.open(morphName, std::ios::out | std::ios::trunc);
  if (!p.morphFile) {
    zlt::Stop("OpenFiles: Error on attempt to open MORPH_TBLS",
              " Cannot write the morphometry tables " + morphName + ": " + Reason(errno));
  }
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
  p.wq.reports.dir = p.dir;  // the water-quality reports and time series go beside the run log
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

namespace {
// A line that opens or closes a simulated day, put together on the stack and
// written at once: one write, not three, twice a simulated day.
void WriteDayLine(std::string_view head, int dayCount, std::string_view tail) {
  const std::string count = ffmt::I(dayCount, 5);
  std::array<char, 96> room;
  if (head.size() + count.size() + tail.size() > room.size()) {
    zlt::RunLog() << head << count << tail;
    return;
  }
  char* end = std::copy(head.begin(), head.end(), room.data());
  end = std::copy(count.begin(), count.end(), end);
  end = std::copy(tail.begin(), tail.end(), end);
  zlt::RunLog().write(room.data(), end - room.data());
}
}  // namespace

void DOONEDAYSSIMULATION(Program& p, int dayCount) {
  WriteDayLine(" **START of simulation day count ", dayCount, ":===============\n");
  auto run = p.Services();
  lakeclass::ADayOnTheLake(run, p.thisLake);
  WriteDayLine(" **END   of simulation day count ", dayCount, ":===============\n\n");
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
  if (trsetupdata::DoWQcalcns(p.setup)) peluna_main::CLOSE_TS_FILES(p.wq);
  if (OutputFailed(p)) {
    zlt::StopUntested("CLOSEFILES:  a write of the run failed (the run log " + std::string(kLogFile) +
                      ", the tables " + std::string(kMorphTablesFile) + " or the results): a full disk?");
  }
  std::string failure;
  const bool kept = PutResultsInPlace(p, failure);
  p.morphFile.close();
  p.logScope.reset();
  p.logFile.close();
  if (!kept) zlt::Stop("CLOSEFILES:  the results could not be kept in " + std::string(kSimFile), failure);
}

std::string WhereTheRunStopped(const timemodule::Clock& clock) {
  if (!clock.started) return " The run stopped before its first simulated day.";
  // Read from the fields: the clock's own queries stop on a broken value.
  const int date = clock.currentYear * 1000 + clock.currentDayNum;
  std::string line = " Simulated date at the stop: ";
  double jdNum = 0.0;
  int year = 0;
  int month = 0;
  float day = 0.0f;
  if (zltmethods::JDnumFROMOrdDate(static_cast<double>(date), jdNum) &&
      zltmethods::CALENDARDATEFROMJDNUM(jdNum, year, month, day)) {
    line += ffmt::I(year, 4, 4) + "-" + ffmt::I(month, 2, 2) + "-" + ffmt::I(static_cast<int>(day), 2, 2) + " (";
    line += ffmt::I0(date) + ")";
  } else {
    line += ffmt::I0(date);
  }
  const int t = clock.currentTime;
  line += ", time of day " + ffmt::I(t / 3600, 2, 2) + ":" + ffmt::I(t % 3600 / 60, 2, 2) + ", simulation day " +
          ffmt::I0(clock.numDaysDone + 1) + ".";
  return line;
}

}  // namespace tovral
