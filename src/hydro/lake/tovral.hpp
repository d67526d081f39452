// The simulation program TOVRAL: a fixed sequence of steps over one run's
// state. It works on TRsim.nc in the working directory, writes the run log
// tr.log and the morphometry tables morphinterp.out there (both replaced),
// builds the lake, runs one model day per configured day and appends its
// results to the simulation file.
//
// The run works on a copy of TRsim.nc made beside it, which replaces
// TRsim.nc (by a rename) when the run ends, or when the model stops after
// its results were defined, keeping what was written before the stop. A
// stop before that, a kill, a failure to write the copy or any other output
// of the run (a full disk, a write error) leave TRsim.nc as it was, ready
// for another run.
//
// The run log replaces tr.log only once TRsim.nc has been accepted for the
// run (configured, without results): the log of a finished run is never
// replaced by that of a run refused on its file, which goes to
// tr.log.refused.
//
// Every state object of the run belongs to one Program, so nothing of a run
// outlives it: when a stop unwinds the program, the text files are flushed
// and closed and a copy that did not replace TRsim.nc is removed. Every
// stop adds, after its message, the simulated date at which it came and
// what became of TRsim.nc.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/console.hpp"
#include "common/replacefile.hpp"
#include "hydro/lake/basinclass.hpp"
#include "hydro/lake/lakeclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/timemodule.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "hydro/simfile/trsimio.hpp"
#include "wq/core/peluna_main.hpp"

namespace tovral {

inline constexpr const char* kLogFile = "tr.log";
inline constexpr const char* kRefusedLogFile = "tr.log.refused";
inline constexpr const char* kSimFile = "TRsim.nc";
inline constexpr const char* kMorphTablesFile = "morphinterp.out";
inline constexpr const char* kAggregate = "TOVRAL-PELUNA V5.0.0-35";

// The state of one run. Members are destroyed in reverse order: the lake and
// the stores first, then the simulation file, its working copy (removed
// unless it replaced TRsim.nc), the tables file and, last, the run log.
struct Program {
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  std::filesystem::path dir;  // where the run's files are; the working directory when empty
  // The run log's stream buffer: its lines, a few dozen bytes each and tens
  // of thousands in a run, reach the file in blocks of this size, not in the
  // stream's default 8 KiB (which costs one write call per hundred lines).
  // Declared before the log, whose last flush at its destruction reads it.
  static constexpr std::size_t kLogBufferSize = std::size_t{1} << 16;
  std::array<char, kLogBufferSize> logBuffer;
  // The run log: tr.log, opened without changing it, and the lines written
  // before TRsim.nc is accepted for the run, held here until then (a
  // refused run's lines go to tr.log.refused instead).
  std::ofstream logFile;
  std::ostringstream earlyLog;
  bool logCreated = false;   // tr.log did not exist before the run
  bool logAccepted = false;  // tr.log has been emptied and is the run log
  std::optional<zlt::RunLogScope> logScope;
  std::ofstream morphFile;
  std::optional<zlt::ReplaceFile> simCopy;  // the copy of TRsim.nc while the run works on it
  // What became of TRsim.nc: not copied yet, replaced by the run's copy, or
  // left as it was after the copy was given up.
  enum class SimFileFate { kNotCopied, kReplaced, kLeftAsItWas };
  SimFileFate simFate = SimFileFate::kNotCopied;
  trsimio::SimFile sim;
  trsetupdata::SetupData setup;
  pseudoconsts::PseudoConsts consts;
  timemodule::Clock clock;
  trforcingdata::ForcingData forcing;
  physdatastruct::PhysDataStore phys;
  wqdatastruct::WQDataStore wqStore;
  peluna::Model wq;
  troutput::Output output;
  lakeclass::Lake thisLake;

  basinclass::RunServices Services() {
    return basinclass::RunServices{sim, setup, consts, clock, forcing, phys, wqStore, wq, output, morphFile};
  }
};

// The whole run in the working directory, ending with the completion line
// and the normal stop.
void TOVRAL();

// The steps of the main sequence.
// Opens the run log, then TRsim.nc: refused, with the reason on standard
// output, when it cannot be opened or written, is not configured or already
// holds results; otherwise copied beside itself and the copy opened.
void OpenFiles(Program& p);
// Reads the wall clock and writes the start stamp; date receives CCYYMMDD.
void REPORTDATETIMESTAMP(std::string& date);
void REPORTPROGRAMCONFIGURATION();
void GETANDSTORESTATICDATA(Program& p);
void CREATETHELAKEDATASTRUCTURE(Program& p);
void REPORTINITIALLAKE(Program& p);
void DOONEDAYSSIMULATION(Program& p, int dayCount);
void FINISHUP();
// Closes the simulation file and puts the copy in place of TRsim.nc (a
// failure stops: the results are not kept), then the text files.
void CLOSEFILES(Program& p);

// The line that tells where the run was when it stopped: the simulated date
// and time of day, or that the clock had not started.
std::string WhereTheRunStopped(const timemodule::Clock& clock);

}  // namespace tovral
