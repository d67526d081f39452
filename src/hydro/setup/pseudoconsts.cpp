/*
 * Loads the model parameters from the simulation file, echoes them to the run log and checks that
 * the output time fits the time steps. One table drives both passes: the reading loop stores each
 * real value through a pointer to member, and the echo loop later prints the same rows. Read
 * failures are gathered rather than stopping at once, so a single run reports each bad parameter
 * before the help text and the stop. The set-up data must already hold the time steps, and the
 * initialised flag is raised only after the checks against them have passed.
 */
#include "hydro/setup/pseudoconsts.hpp"

#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace pseudoconsts {

namespace {

using RealReader = bool (*)(trsimio::SimFile&, float&);

// One row per parameter, in reading and echo order. OutputTime is the only
// integer parameter and has its own reader.
struct ParamRow {
  // Labels are padded to one width so that the echoed equals signs line up.
  const char* echoLabel;
  const char* errorLine;
  RealReader readReal;          // nullptr for OutputTime
  // This pointer and readReal must be null together, because the reading loop tests readReal while
  // the echo loop tests member.
  float PseudoConsts::*member;  // nullptr for OutputTime
};

const ParamRow kParams[] = {
    {"theAeroDragCoeff_10m     = ", "***!  Error on reading theAeroDragCoeff_10m by AeroMmtTransptCoeff_OK.",
     trsimio::AeroMmtTransptCoeff_OK, &PseudoConsts::theAeroDragCoeff_10m},
    {"MeanAlbedoOfWater        = ", "***!  Error on reading MeanAlbedoOfWater by MeanAlbedoOfWater_OK.",
     trsimio::MeanAlbedoOfWater_OK, &PseudoConsts::MeanAlbedoOfWater},
    {"EmissivityOfWater        = ", "***!  Error on reading EmissivityOfWater by EmissivityOfWater_OK.",
     trsimio::EmissivityOfWater_OK, &PseudoConsts::EmissivityOfWater},
    {"CriticalWindSpeed        = ", "***!  Error on reading CriticalWindSpeed by CriticalWindSpeed_OK.",
     trsimio::CriticalWindSpeed_OK, &PseudoConsts::CriticalWindSpeed},
    {"OutputTime               = ", "***!  Error on reading OutputTime by OutputTime_OK.", nullptr, nullptr},
    {"BubPlumeEntrainCoeff     = ", "***!  Error on reading BubPlumeEntrainCoeff by    BubPlumeEntrainCoeff_OK.",
     trsimio::BubPlumeEntrainCoeff_OK, &PseudoConsts::BubPlumeEntrainCoeff},
    {"BuoyantPlumeEntrainCoeff = ",
     "***!  Error on reading BuoyantPlumeEntrainCoeff by BuoyantPlumeEntrainCoeff_OK.",
     trsimio::BuoyantPlumeEntrainCoeff_OK, &PseudoConsts::BuoyantPlumeEntrainCoeff},
    {"ShearProdEffic           = ", "***!  Error on reading ShearProdEffic by ShearProdEffic_OK.",
     trsimio::ShearProdEffic_OK, &PseudoConsts::ShearProdEffic},
    {"PotEnMixingEffic         = ", "***!  Error on reading PotEnMixingEffic by PotEnMixingEffic_OK.",
     trsimio::PotEnMixingEffic_OK, &PseudoConsts::PotEnMixingEffic},
    {"WindStirringEffic        = ", "***!  Error on reading WindStirringEffic by WindStirringEffic_OK.",
     trsimio::WindStirringEffic_OK, &PseudoConsts::WindStirringEffic},
    {"EffectiveSurfAreaCoeff   = ", "***!  Error on reading EffectiveSurfAreaCoeff by EffectiveSurfAreaCoeff_OK.",
     trsimio::EffectiveSurfAreaCoeff_OK, &PseudoConsts::EffectiveSurfAreaCoeff},
    {"BBLDissipationCoeff      = ", "***!  Error on reading BBLDissipationCoeff by BBLDissipationCoeff_OK.",
     trsimio::BBLDissipationCoeff_OK, &PseudoConsts::BBLDissipationCoeff},
    {"VerticalMixCoeff         = ", "***!  Error on reading VerticalMixCoeff by VerticalMixCoeff_OK.",
     trsimio::VerticalMixCoeff_OK, &PseudoConsts::VerticalMixCoeff},
};

// The help text: fourteen names with their typical values from column 58.
struct HelpRow {
  const char* name;
  const char* typical;
};
const HelpRow kHelp[] = {
    {"aerodynamic drag coefficient", "[1.3 x 10^-3]"},
    {"mean albedo of water", "[0.08]"},
    {"emissivity of water surface", "[0.96]"},
    {"critical wind speed", "[3.0]"},
    {"output time of day (midday)", "[43200]"},
    {"inflow entrainment coefficient constant", "[2 x 10^-3]"},
    {"bubbler plume (2-phase) entrainment coefficient", "[0.012]"},
    {"buoyant plume (1-phase) entrainment coefficient", "[0.083]"},
    {"shear production efficiency", "[0.06]"},
    {"potential energy mixing efficiency", "[0.20]"},
    {"wind stirring efficiency", "[0.06]"},
    {"effective surface area coefficient", "[1.0 x 10^7]"},
    {"BBL dissipation coefficient", "[1.4 x 10^-5]"},
    {"vertical diffusion coefficient", "[200]"},
};

// Writes and returns; the stop is left to the caller.
void WriteHelpText(std::ostream& log) {
  log << "    Error(s) during read of pseudo-constants. Check that your parameter file\n"
      << "    has all the following parameter values in the following order (typical\n"
      << "    values are given in square brackets):\n";
  for (const auto& row : kHelp) {
    std::string line = std::string(" ") + "      " + row.name;
    // A padded length of 57 puts the typical value in column 58. "critical wind speed" has 19
    // characters, 26 with the 7 leading blanks, so 31 more are added. A longer line would not be
    // cut; its value would follow directly.
    if (line.size() < 57) line.resize(57, ' ');
    log << line << row.typical << '\n';
  }
}

}  // namespace

void InitialisePseudoConsts(PseudoConsts& pc, trsimio::SimFile& sim, const trsetupdata::SetupData& setup) {
  auto& log = zlt::RunLog();
  // Tested before anything is read, so a repeated call cannot overwrite parameters already in use.
  if (pc.initialised) {
    zlt::StopReport report;
    report << " InitialisePseudoConsts:  this module has already been initialised.\n";
    report.Stop("InitialisePseudoConsts:  module already initialised");
  }
  log << " InitialisePseudoConsts:---------------\n";

  bool anyError = false;
  for (const auto& row : kParams) {
    // Only one branch of the conditional is evaluated, so the null member pointer of the
    // OutputTime row is never applied to pc.
    const bool ok = row.readReal != nullptr ? row.readReal(sim, pc.*row.member) : trsimio::OutputTime_OK(sim, pc.OutputTime);
    if (!ok) {
      log << ' ' << row.errorLine << '\n';
      anyError = true;
    }
  }
  if (anyError) {
    WriteHelpText(log);
    zlt::Stop("InitialisePseudoConsts:  error(s) during read of pseudo-constants");
  }

  // The echo comes before the replacement of 0 below, so the log shows OutputTime as it stood in
  // the file.
  log << "    Output of model parameters read in:\n";
  for (const auto& row : kParams) {
    log << "    " << row.echoLabel;
    if (row.member != nullptr) {
      log << ffmt::ES(pc.*row.member, 14, 6) << '\n';
    } else {
      log << "  " << ffmt::I0(pc.OutputTime) << '\n';
    }
  }
  log << '\n';

  // Zero stands for the end of the day. It has to be replaced before the checks, since 0 leaves no
  // remainder with any step and would let every positive step through.
  if (pc.OutputTime == 0) pc.OutputTime = trsetupdata::NUM_SECS_PER_DAY;

  const int simStep = trsetupdata::SimTimeStep(setup);
  // The sign is tested first because a remainder by 0 is undefined. For midday, 43200, a step of
  // 3600 leaves 0 and passes, while 7000 leaves 1200 and stops.
  if (simStep <= 0 || pc.OutputTime % simStep != 0) {
    zlt::StopReport report;
    report << " ***!  Error:  SimTimeStep() = " << ffmt::I0(simStep)
           << "   Not a factor of the profiles output time of day, " << ffmt::I0(pc.OutputTime) << '\n';
    report.Stop("ReadConfigInfo:  Time step must divide exactly into profiles output time of day");
  }
  const int metStep = trsetupdata::MetDataTimeStep(setup);
  // Daily met data skips the remainder test, which would otherwise reject midday: 43200 % 86400 is
  // 43200. A met step of 10800 passes, as 43200 is 4 x 10800.
  if (metStep != trsetupdata::NUM_SECS_PER_DAY && (metStep <= 0 || pc.OutputTime % metStep != 0)) {
    zlt::StopReport report;
    report << " ***!  Error:  MetDataTimeStep = " << ffmt::I0(metStep)
           << "   Not a factor of the profiles output time of day, " << ffmt::I0(pc.OutputTime) << '\n'
           << "    and the met data is not a daily input.\n";
    report.Stop("ReadConfigInfo:  Incompatible met input time step");
  }
  pc.initialised = true;
}

}  // namespace pseudoconsts
