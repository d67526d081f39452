/*
 * Reads the run's set-up from the simulation file into SetupData, logs each group of values, and
 * stops the program on a failed read or an inconsistent value. InitForSetupData runs the readers
 * in a fixed order: the configuration comes first, because its basin count sizes the per-basin
 * vectors and its destratification switch decides whether device data are read at all. Each vector
 * is sized just before the reader that fills it. The getters at the end serve the stored values by
 * basin number counted from 1. Two of them walk through stage and profile points with counters
 * kept in SetupData, so successive calls depend on each other.
 */
#include "hydro/setup/trsetupdata.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/console.hpp"
#include "hydro/setup/trtypes.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/simfile/trsimio.hpp"
#include "wq/core/peluna_main.hpp"

namespace trsetupdata {

namespace {

using ffmt::ES;
using ffmt::I0;

// Report lines of the run log: one blank, and three more for a detail line.
using trtypes::LogLine;
using trtypes::LogDetail;
void Empty() { zlt::RunLog() << '\n'; }

// A failed read: the error line in the run log, then the stop.
[[noreturn]] void ReadFailed(std::string_view errorLine, std::string_view stopMessage) {
  zlt::StopReport report;
  report << ' ' << errorLine << '\n';
  report.Stop(stopMessage);
}

// Values `perLine` to a line, each after `gap` blanks, each line after
// `prefix` (no blank of the run-log convention of its own).
template <typename T, typename Fmt>
void ValuesPerLine(std::span<const T> values, std::size_t perLine, std::string_view prefix, std::string_view gap,
                   Fmt format) {
  auto& log = zlt::RunLog();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The prefix opens a line and the test below closes it. With perLine = 5 and 7 values, the
    // prefix comes before values 1 and 6 and the line ends after values 5 and 7. An empty span
    // writes nothing, not even a line end.
    if (i % perLine == 0) log << prefix;
    log << gap << format(values[i]);
    if (i % perLine == perLine - 1 || i + 1 == values.size()) log << '\n';
  }
}

// Gives reals one width of 14 with 6 decimals, which keeps the columns of the tables below
// aligned.
std::string ES14(float v) { return ES(v, 14, 6); }

// Expects both thickness vectors to be sized to the basin count already, as ReadConfigInfo does,
// since the check indexes them by basin. The whole vector goes to the reader on each pass, but
// only the current basin's entry is checked.
void ReadMorphLimits(SetupData& setup, trsimio::SimFile& sim) {
  auto& c = setup.config;
  Empty();
  LogLine("ReadMorphLimits: ------------");
  for (int b = 1; b <= setup.lakeInfo.NumOfBasins; ++b) {
    Empty();
    LogDetail("basinNum = " + I0(b));
    if (!trsimio::MinLayerThickness_OK(sim, c.MinLayerDeltaZsV)) {
      ReadFailed("***!  Error on reading config%MinLayerDeltaZsV by MinLayerThickness_OK.",
                 "ReadMorphLimits:  Bad read of config%MinLayerDeltaZsV");
    }
    LogDetail("config%MinLayerDeltaZsV");
    for (float v : c.MinLayerDeltaZsV) LogDetail("        " + ES14(v));
    // The lake model divides depths by the minimum thickness to size its
    // stores: a thickness of 0 is refused here, before anything divides.
    if (!(c.MinLayerDeltaZsV[b - 1] > 0.0f)) {
      LogLine("***!  config%MinLayerDeltaZsV(" + I0(b) + ") = " + ES14(c.MinLayerDeltaZsV[b - 1]));
      LogDetail("The minimum layer thickness must be greater than 0.");
      zlt::Stop("ReadMorphLimits:  minimum layer thickness must be greater than 0");
    }
    if (!trsimio::MaxLayerThickness_OK(sim, c.MaxLayerDeltaZsV)) {
      ReadFailed("***!  Error on reading config%MaxLayerDeltaZsV by MaxLayerThickness_OK.",
                 "ReadMorphLimits:  Bad read of config%MaxLayerDeltaZsV");
    }
    LogDetail("config%MaxLayerDeltaZsV");
    for (float v : c.MaxLayerDeltaZsV) LogDetail("        " + ES14(v));
  }
}

// Fills the stream records of one basin. ReadMorphInfo must have sized StreamV to NumOfStreams
// beforehand, because the loop writes into existing entries.
void ReadStreamParams(SetupData& setup, trsimio::SimFile& sim, int basinNum) {
  auto& m = setup.morph[basinNum - 1];
  Empty();
  LogLine("ReadStreamParams: ------------");
  LogDetail("Surface inflow is indicated by an inflow height of " + I0(kSurfaceInflowHt));
  Empty();
  // Header: each title starts at its column (the run-log blank is column 1).
  std::string header = " stream no.";
  // Columns count from 1, so the header is filled up to column - 1 before the title is added. The
  // opening text is 11 characters long; at(16, ...) pads it to 15 and the title starts in column
  // 16. Titles must be added from left to right without overlap, because resizing to a smaller
  // length would cut off text already placed.
  auto at = [&header](std::size_t column, std::string_view title) {
    header.resize(column - 1, ' ');
    header += title;
  };
  at(16, "inflow height");
  at(35, "half-angle");
  at(53, "bed slope");
  at(73, "Cd");
  at(83, "stream name");
  zlt::RunLog() << header << '\n';
  for (int s = 1; s <= m.NumOfStreams; ++s) {
    auto& st = m.StreamV[s - 1];
    std::string name;
    // The 20 passed here is the same width to which the name is padded below.
    if (!trsimio::TheStreamParams_OK(sim, basinNum, s, st.InflowHt, st.HalfAngle, st.BedSlope, st.DragCoeff, 20,
                                     name)) {
      ReadFailed("***!  Error on reading morph(basinNum) stream parameters by TheStreamParams_OK.",
                 "ReadStreamParams:  Bad read of stream parameters");
    }
    // Stored at a fixed width of 20, so GETSTREAMPARAMS returns the name with its trailing blanks.
    st.Name = ftext::Pad(name, 20);
    zlt::RunLog() << "    " << ffmt::I(s, 3) << "    " << "   " << ES14(st.InflowHt) << "   " << ES14(st.HalfAngle)
                  << "   " << ES14(st.BedSlope) << "   " << ES14(st.DragCoeff) << "   " << st.Name << '\n';
  }
  Empty();
}

// Fills the elevation and area pairs of one basin into StgPointV, which must already hold
// NumOfStgPoints entries.
void ReadStgParams(SetupData& setup, trsimio::SimFile& sim, int basinNum) {
  auto& m = setup.morph[basinNum - 1];
  Empty();
  LogLine("ReadStgParams: ------------");
  LogDetail("Morphometry data for basin number " + I0(basinNum));
  LogDetail("Stg pt count     Elevation [m]      Area [m^2]");
  for (int k = 1; k <= m.NumOfStgPoints; ++k) {
    auto& p = m.StgPointV[k - 1];
    // The reader is told the basin but not the point, so the points arrive in the reader's own
    // order and are stored in that order. MAXSURFAREA and MaxDepthOfBasinsV later take the last
    // one as the top of the basin.
    if (!trsimio::MorphPtAttribs_OK(sim, basinNum, p.Elevation, p.Area)) {
      ReadFailed("***!  Error on reading morph(basinNum) elevation and area and by MorphPtAttribs_OK.",
                 "ReadStgParams:  Bad read of morphometry information");
    }
    zlt::RunLog() << "       " << ffmt::I(k, 4) << "     " << ES14(p.Elevation) << "     " << ES14(p.Area) << '\n';
  }
}

// Reads the starting profile of one basin from the lowest point upwards into ProfPointV, which
// ReadInitProfInfo has sized. The log shows salinity in psu as read, while the stored value is a
// mass fraction.
void ReadInitProfPhyscl(SetupData& setup, trsimio::SimFile& sim, int basinNum) {
  auto& prof = setup.initProf[basinNum - 1];
  Empty();
  LogLine("ReadInitProfPhyscl: ----------");
  LogDetail("Initial prof. parameters (physical) for this basin:");
  LogDetail("prof pt count        height [m]     temperature [Cel]    salinity [psu] ");
  float below = 0.0f;
  for (int k = 1; k <= prof.NumOfInitProfilePoints; ++k) {
    float h = 0.0f, t = 0.0f, s = 0.0f;
    if (!trsimio::ProfPtAttribsPhyscl_OK(sim, basinNum, h, t, s)) {
      ReadFailed("***!  Error on reading initProf(basinNum) height, temperature and salinity by ProfPtAttribsPhyscl_OK.",
                 "ReadInitProfPhyscl:  Bad read of initial profile data point");
    }
    zlt::RunLog() << "       " << ffmt::I(k, 3) << "       " << "     " << ES14(h) << "     " << ES14(t) << "     "
                  << ES14(s) << '\n';
    auto& p = prof.ProfPointV[k - 1];
    p.Height = h;
    p.Temperature = t;
    // Converted once here, so that GetProfPtAttribsPhyscl hands out fractions and its callers must
    // not convert again.
    p.Salinity = trutilities::SALINITYFRACFROMPSU(s);
    // Each point becomes a layer whose thickness is its height above the
    // point below: heights that do not ascend would give layers of no or
    // negative thickness, which the lake model divides by.
    if (k > 1 && !(h > below)) {
      LogLine("***!  Initial profile heights must strictly ascend.");
      LogDetail("point " + I0(k) + ":  height = " + ES14(h) + "  [m],  height below it = " + ES14(below) + "  [m]");
      zlt::Stop("ReadInitProfPhyscl:  initial profile heights must strictly ascend");
    }
    below = h;
  }
}

// Ignores trailing blanks in the text read from the file, so a padded "FIXED_HT  " equals
// "FIXED_HT". Upper and lower case and leading blanks still count.
bool Matches(std::string_view text, std::string_view word) { return ftext::TrimRight(text) == word; }

}  // namespace

// Runs every reader once. The configuration must come first, because the others loop over its
// basin count; the destratification reader also needs its DoDestrat switch. A second call stops
// the run instead of overwriting values that may already be in use. The flag is set only after the
// last reader, so it is never true for a partly read set-up.
void InitForSetupData(SetupData& setup, trsimio::SimFile& sim) {
  if (setup.haveInitialised) {
    LogLine("InitForSetupData:  The set up information has already been read in.");
    zlt::Stop("InitForSetupData:  set up info already read in");
  }
  ReadConfigInfo(setup, sim);
  ReadMorphInfo(setup, sim);
  ReadInitProfInfo(setup, sim);
  ReadMetDataInfoType(setup, sim);
  ReadDestratSystemInfo(setup, sim);
  setup.haveInitialised = true;
}

// Reads the run-wide settings and checks those that later arithmetic depends on. The order matters
// in places: the output count sizes the symbol list, the basin count sizes the per-basin vectors,
// and the simulation time step must be known before the met data step can be compared with it.
void ReadConfigInfo(SetupData& setup, trsimio::SimFile& sim) {
  auto& c = setup.config;
  auto& lake = setup.lakeInfo;
  auto& log = zlt::RunLog();

  LogLine("ReadConfigInfo: ------------");
  Empty();

  if (!trsimio::Paragraph_OK(sim, c.Paragraph)) {
    ReadFailed("***!  Error on reading config%Paragraph by Paragraph_OK.", "ReadConfigInfo:  Bad read of config%Paragraph");
  }
  LogDetail("config%Paragraph:");
  // The padded text replaces the stored one, so later users see lines filled up to 80 characters.
  for (auto& text : c.Paragraph) {
    text = ftext::Pad(text, 80);
    log << "    " << text << '\n';
  }
  Empty();

  if (!trsimio::StartDate_OK(sim, c.StartDate)) {
    LogLine("***!  Error on reading config%StartDate by StartDate_OK.");
    ReadFailed("      (SimFile may not have been configured for a run.", "ReadConfigInfo:  Bad read of config%StartDate");
  }
  LogDetail("config%StartDate = " + I0(c.StartDate));

  if (!trsimio::NumOfModelDays_OK(sim, c.NumOfModelDays)) {
    ReadFailed("***!  Error on reading config%NumOfModelDays by NumOfModelDays_OK.",
               "ReadConfigInfo:  Bad read of config%NumOfModelDays");
  }
  LogDetail("config%NumOfModelDays = " + I0(c.NumOfModelDays));

  if (!trsimio::OutputStride_OK(sim, c.OutputStride)) {
    ReadFailed("***!  Error on reading config%OutputStride by OutputStride_OK.",
               "ReadConfigInfo:  Bad read of config%OutputStride");
  }
  LogDetail("config%OutputStride = " + I0(c.OutputStride));

  if (!trsimio::DoWQ_OK(sim, c.DoWQcalcns)) {
    ReadFailed("***  Error on reading config%DoWQcalcns by DoWQ_OK.", "ReadConfigInfo:  Bad read of config%DoWQcalcns");
  }
  LogDetail(std::string("config%DoWQcalcns = ") + (c.DoWQcalcns ? "T" : "F"));

  if (!trsimio::NumOfOutputAttribs_OK(sim, c.NumOfAttribsToOutput)) {
    ReadFailed("***  Error on reading config%NumOfAttribsToOutput by NumOfOutputAttribs_OK.",
               "ReadConfigInfo:  Bad read of config%NumOfAttribsToOutput");
  }
  LogDetail("config%NumOfAttribsToOutput = " + I0(c.NumOfAttribsToOutput));

  // The list is given its full length before the read, with 10 blanks per entry, the same width to
  // which the symbols are padded afterwards.
  c.WordSymbolsV.assign(static_cast<std::size_t>(c.NumOfAttribsToOutput), std::string(10, ' '));
  if (!trsimio::WordSymbols_OK(sim, c.WordSymbolsV)) {
    ReadFailed("***!  Error on reading config%WordSymbolsV by WordSymbols_OK.",
               "ReadConfigInfo:  Bad read of config%WordSymbolsV");
  }
  for (auto& symbol : c.WordSymbolsV) symbol = ftext::Pad(symbol, 10);
  LogDetail("WordSymbolsV:");
  ValuesPerLine<std::string>(c.WordSymbolsV, 4, "", "    ", [](const std::string& s) { return s; });

  if (!trsimio::LakeLatitude_OK(sim, lake.Latitude_deg)) {
    ReadFailed("***!  Error on reading lakeInfo%Latitude_deg by LakeLatitude_OK.",
               "ReadConfigInfo:  Bad read of lakeInfo%Latitude_deg");
  }
  // The radian value is derived here once from the degrees, so the two must be changed together.
  lake.Latitude_rad = lake.Latitude_deg * kDegToRad;
  LogDetail("lakeInfo%Latitude_deg = " + ffmt::F(lake.Latitude_deg, 7, 2) + "  [deg]");
  LogDetail("lakeInfo%Latitude_rad = " + ffmt::F(lake.Latitude_rad, 7, 3) + "  [rad]");
  // The absolute value applies one limit to both hemispheres, and a latitude exactly at the limit
  // is refused as well.
  if (std::fabs(lake.Latitude_deg) >= kMaxLatitude_deg) {
    LogLine("ReadConfigInfo:  lake latitude is too high for this version of TOVRAL.");
    LogDetail("|<max. allowed latitude>| = " + ffmt::F(kMaxLatitude_deg, 7, 2) + "  [deg]");
    zlt::Stop("ReadConfigInfo:  lake latitude too high");
  }

  // The elevation sets the atmospheric pressure of the surface fluxes: a
  // missing one would leave the VOID value -9999 m in that formula, so it
  // stops the set-up like every other failed read.
  if (!trsimio::LakeElevAboveSeaLevel_OK(sim, lake.ElevAboveSeaLevel)) {
    ReadFailed("***!  Error on reading lakeInfo%ElevAboveSeaLevel by LakeElevAboveSeaLevel_OK.",
               "ReadConfigInfo:  Bad read of lakeInfo%ElevAboveSeaLevel");
  }
  LogDetail("lakeInfo%ElevAboveSeaLevel = " + ES14(lake.ElevAboveSeaLevel) + "  [m]");

  if (!trsimio::WindMult_OK(sim, c.WindMult)) {
    ReadFailed("***!  Error on reading config%WindMult by WindMult_OK.", "ReadConfigInfo:  Bad read of config%WindMult");
  }
  LogDetail("config%WindMult = " + ES14(c.WindMult));

  trsimio::NumOfBasins_OK(sim, lake.NumOfBasins);
  LogDetail("lakeInfo%NumOfBasins = " + I0(lake.NumOfBasins));

  // One entry per basin, holding the void value until the read replaces it.
  c.AbsorpCoeffsV.assign(static_cast<std::size_t>(lake.NumOfBasins), kVoidReal);
  if (!trsimio::AbsorpCoeffs_OK(sim, c.AbsorpCoeffsV)) {
    ReadFailed("***!  Error on reading config%AbsorpCoeffsV by AbsorpCoeffs_OK.",
               "ReadConfigInfo:  Bad read of config%AbsorpCoeffsV");
  }
  // The coefficients are read in both cases, so a failed read stops the run even when the
  // water-quality module works out its own. Only the log differs.
  if (c.DoWQcalcns) {
    LogDetail("Absorption coefficient is calculated by WQ module during run.");
  } else {
    LogDetail("config%AbsorpCoeffsV");
    ValuesPerLine<float>(c.AbsorpCoeffsV, 5, "         ", "", ES14);
  }

  // Both vectors need one entry per basin before ReadMorphLimits runs, because it checks them by
  // basin number.
  c.MinLayerDeltaZsV.assign(static_cast<std::size_t>(lake.NumOfBasins), kVoidReal);
  c.MaxLayerDeltaZsV.assign(static_cast<std::size_t>(lake.NumOfBasins), kVoidReal);
  ReadMorphLimits(setup, sim);

  if (!trsimio::DisplayParam_OK(sim, c.DisplayParamExternalVal)) {
    ReadFailed("***!  Error on reading config%DisplayParamExternalVal by DisplayParam_OK.",
               "ReadConfigInfo:  Bad read of config%DisplayParamExternalVal");
  }
  LogDetail("config%DisplayParamExternalVal = " + I0(c.DisplayParamExternalVal));

  if (!trsimio::SimulationTimeStep_OK(sim, c.SimTimeStep)) {
    ReadFailed("***!  Error on reading config%SimTimeStep by SimulationTimeStep_OK.",
               "ReadConfigInfo:  Bad read of config%SimTimeStep");
  }
  // Zero has to be ruled out before the remainder is taken, since division by zero is undefined. A
  // step of 3600 s divides the 86400 s of a day 24 times and passes; 7000 s leaves a remainder of
  // 2400 and stops the run. TotNumOfTimeSteps relies on this when it divides the day by the step.
  if (c.SimTimeStep <= 0 || NUM_SECS_PER_DAY % c.SimTimeStep != 0) {
    LogLine("***!  Error:  config%SimTimeStep = " + I0(c.SimTimeStep) + "   Not a factor of " + I0(NUM_SECS_PER_DAY) +
         "(= 24 hr)");
    zlt::Stop("ReadConfigInfo:  Time step must divide exactly into length of a day");
  }

  if (!trsimio::MetDataTimeStep_OK(sim, c.MetDataTimeStep)) {
    ReadFailed("***!  Error on reading config%MetDataTimeStep by MetDataTimeStep_OK.",
               "ReadConfigInfo:  Bad read of config%MetDataTimeStep");
  }
  // Met data must come either once a day or once per simulation step. With a 3600 s step, 86400
  // and 3600 pass, while 10800 stops the run although it is a multiple of the step.
  if (c.MetDataTimeStep != NUM_SECS_PER_DAY && c.MetDataTimeStep != c.SimTimeStep) {
    LogLine("***!  Error:  met data time step and simulation time step are incompatible");
    LogDetail("config%SimTimeStep = " + I0(c.SimTimeStep) + "   config%MetDataTimeStep = " + I0(c.MetDataTimeStep));
    zlt::Stop("ReadConfigInfo:  Time steps for met data and simulation are incompatible");
  }

  // Northern latitudes are positive: 47.5 gives 1, -33.5 gives -1, and the equator gives 0.
  c.Hemisphere = lake.Latitude_deg > 0.0f ? 1 : (lake.Latitude_deg < 0.0f ? -1 : 0);

  if (!trsimio::DoDestrat_2_OK(sim, c.DoDestrat)) {
    ReadFailed("***!  Error on reading config%DoDestrat by DoDestrat_OK.", "ReadConfigInfo:  Bad read of config%DoDestrat");
  }
  // The operating period is read only when destratification is switched on; otherwise
  // DestratOpPeriod is left as it was.
  if (c.DoDestrat) {
    std::string opPeriod;
    if (!trsimio::DestratOpPeriod_OK(sim, 1, opPeriod)) {
      ReadFailed("***!  Error reading config%DestratOpPeriod by DestratOpPeriod_OK.",
                 "ReadConfigInfo:  Error on reading destrat time control string");
    }
    static constexpr std::pair<std::string_view, DestratOp> kDirectives[] = {
        {"CONTINUOUS_OP", CONTINUOUS_OP}, {"NIGHTTIME_OP", NIGHTTIME_OP}, {"DAYTIME_OP", DAYTIME_OP}};
    // NO_DESTRAT_OP doubles as the mark for no match: it is not in the table, so finding it after
    // the loop means that the directive was unknown.
    c.DestratOpPeriod = NO_DESTRAT_OP;
    for (const auto& [word, op] : kDirectives) {
      if (Matches(opPeriod, word)) {
        c.DestratOpPeriod = op;
        break;
      }
    }
    if (c.DestratOpPeriod == NO_DESTRAT_OP) {
      LogLine("***!  Invalid destrat operating period directive read.");
      LogLine("      destratOpPeriodStr = " + std::string(ftext::TrimRight(opPeriod)));
      zlt::Stop("ReadConfigInfo:  invalid destrat operating period directive read");
    }
  }

  bool doNonNeutral = false;
  if (!trsimio::DoNonNeutralAtmosCalc_OK(sim, doNonNeutral)) {
    ReadFailed("***!  Error on reading doNonNeutralAtmosCalc by DoNonNeutralAtmosCalc_OK.",
               "ReadConfigInfo:  Bad read of config%DoNonNeutralAtmosCalc");
  }
  // The file states whether to do the non-neutral calculation, whereas the configuration keeps the
  // opposite sense, hence the negation.
  c.DoNeutralAtmosCalc = !doNonNeutral;
  Empty();
}

// Turns the external parameter number read by ReadConfigInfo into a name, so that reader must have
// run before. InitForSetupData does not call this method. A number without a name stops the run.
void DetermineDisplayParam(SetupData& setup) {
  auto& c = setup.config;
  Empty();
  LogLine("DetermineDisplayParam: ------------");
  Empty();
  LogDetail("config%DisplayParamExternalVal = " + I0(c.DisplayParamExternalVal));
  std::string name;
  if (!simulateableclass::ParamToName(c.DisplayParamExternalVal, name)) {
    zlt::Stop("DetermineDisplayParam:  Error on converting config%DisplayParamExternalVal value to string");
  }
  c.DisplayParamName = ftext::Pad(name, 10);
  LogDetail("     config%DisplayParamName = " + c.DisplayParamName);
  // The column is a constant and does not depend on the external number; only the name does.
  c.DisplayParam = kDisplayAttribNum;
}

// Builds one morphology record per basin. Within a basin, each count is read before the vector it
// sizes, and that vector is sized before the helper that fills it is called.
void ReadMorphInfo(SetupData& setup, trsimio::SimFile& sim) {
  Empty();
  LogLine("ReadMorphInfo: ------------");
  // A negative count would become a huge size in the cast, so it is taken as 0; the loop below
  // then does not run either.
  setup.morph.assign(static_cast<std::size_t>(std::max(setup.lakeInfo.NumOfBasins, 0)), MorphRecord{});
  for (int b = 1; b <= setup.lakeInfo.NumOfBasins; ++b) {
    auto& m = setup.morph[b - 1];
    Empty();
    LogDetail("basinNum = " + I0(b));
    if (!trsimio::NumOfStreams_OK(sim, m.NumOfStreams)) {
      ReadFailed("***!  Error on reading morph(basinNum)%NumOfStreams by NumOfStreams_OK.",
                 "ReadMorphInfo:  Bad read of morph(basinNum)%NumOfStreams");
    }
    LogDetail("morph(basinNum)%NumOfStreams = " + I0(m.NumOfStreams));
    m.StreamV.assign(static_cast<std::size_t>(m.NumOfStreams), StreamRecord{});
    ReadStreamParams(setup, sim, b);
    // An exact comparison of floats is intended: the height is a marker value read from the file,
    // not a computed one. A height that is merely close to the marker counts as a real inflow
    // height.
    for (auto& st : m.StreamV) st.IsSurfInflow = st.InflowHt == static_cast<float>(kSurfaceInflowHt);

    if (!trsimio::ZeroHtElevation_OK(sim, b, m.ZeroHtElevation)) {
      ReadFailed("***!  Error on reading morph(basinNum)%ZeroHtElevation by ZeroHtElevation_OK.",
                 "ReadMorphInfo:  Bad read of morph(basinNum)%ZeroHtElevation");
    }
    LogDetail("morph(basinNum)%ZeroHtElevation = " + ES14(m.ZeroHtElevation));
    if (!trsimio::CrestElevation_OK(sim, b, m.CrestElevation)) {
      ReadFailed("***!  Error on reading morph(basinNum)%CrestElevation by CrestElevation_OK.",
                 "ReadMorphInfo:  Bad read of morph(basinNum)%CrestElevation");
    }
    LogDetail("morph(basinNum)%CrestElevation  = " + ES14(m.CrestElevation));
    if (!trsimio::NumOfOutlets_OK(sim, b, m.NumOfOutlets)) {
      ReadFailed("***!  Error on reading morph(basinNum)%NumOfOutlets by NumOfOutlets_OK.",
                 "ReadMorphInfo:  Bad read of morph(basinNum)%NumOfOutlets");
    }
    LogDetail("morph(basinNum)%NumOfOutlets = " + I0(m.NumOfOutlets));
    // A basin without outlets skips the read and keeps the empty vector of its new record.
    if (m.NumOfOutlets > 0) {
      m.OutletElevationV.assign(static_cast<std::size_t>(m.NumOfOutlets), kVoidReal);
      if (!trsimio::OutletElevations_OK(sim, b, m.OutletElevationV)) {
        ReadFailed("***!  Error on reading morph(basinNum)%OutletElevationV by OutletElevations_OK.",
                   "ReadMorphInfo:  Bad read of morph(basinNum)%OutletElevationV");
      }
      LogDetail("morph(basinNum)%OutletElevationV:");
      for (float e : m.OutletElevationV) LogLine("             " + ES14(e));
    }
    if (!trsimio::NumOfStgPoints_OK(sim, b, m.NumOfStgPoints)) {
      ReadFailed("***!  Error on reading morph(basinNum)%NumOfStgPoints by NumOfStgPoints_OK.",
                 "ReadMorphInfo:  Bad read of morph(basinNum)%NumOfStgPoints");
    }
    LogDetail("morph(basinNum)%NumOfStgPoints = " + I0(m.NumOfStgPoints));
    // ReadStgParams writes by index, so all entries must exist before the call.
    m.StgPointV.assign(static_cast<std::size_t>(m.NumOfStgPoints), StagePoint{});
    ReadStgParams(setup, sim, b);
  }
}

// Reads the number of starting points per basin, sizes the vector and leaves the points themselves
// to ReadInitProfPhyscl. Needs the basin count from ReadConfigInfo.
void ReadInitProfInfo(SetupData& setup, trsimio::SimFile& sim) {
  Empty();
  LogLine("ReadInitProfInfo: ------------");
  setup.initProf.assign(static_cast<std::size_t>(std::max(setup.lakeInfo.NumOfBasins, 0)), InitProfRecord{});
  for (int b = 1; b <= setup.lakeInfo.NumOfBasins; ++b) {
    auto& prof = setup.initProf[b - 1];
    Empty();
    LogDetail("----basinNum = " + I0(b));
    if (!trsimio::NUMOFINITPROFPOINTS_OK(sim, b, prof.NumOfInitProfilePoints)) {
      ReadFailed("***!  Error on reading initProf(basinNum)%NumOfInitProfilePoints by NUMOFINITPROFPOINTS_OK.",
                 "ReadInitProfInfo:  Bad read of initProf(basinNum)%NumOfInitProfilePoints");
    }
    LogDetail("initProf(basinNum)%NumOfInitProfilePoints = " + I0(prof.NumOfInitProfilePoints));
    prof.ProfPointV.assign(static_cast<std::size_t>(prof.NumOfInitProfilePoints), ProfPoint{});
    ReadInitProfPhyscl(setup, sim, b);
  }
}

// Reads the wind sensor's mounting and height and the kind of long-wave data. These belong to the
// water body as a whole, so there is no loop over basins.
void ReadMetDataInfoType(SetupData& setup, trsimio::SimFile& sim) {
  auto& instr = setup.metInstrInfo;
  LogLine("ReadMetDataInfoType: ------------");
  Empty();
  if (!trsimio::WindSpeedSensorInfo_OK(sim, 1, instr.windSpeedSensorHtTypeStr, instr.WindSpeedSensorHt)) {
    ReadFailed("***!  Error on reading metInstrInfo%WindSpeedSensorHt by WindSpeedSensorInfo_OK",
               "ReadMetDataInfoType:  Bad read of wind speed sensor height info");
  }
  LogDetail("metInstrInfo%WindSpeedSensorHt = " + ES14(instr.WindSpeedSensorHt));
  // The text becomes a code: 1 for a floating sensor, 2 for one at a fixed height. The 0 for an
  // unknown text never reaches a caller, because the run stops right after it is set.
  if (Matches(instr.windSpeedSensorHtTypeStr, "FLOATING")) {
    instr.WindSpeedSensorHtType = 1;
  } else if (Matches(instr.windSpeedSensorHtTypeStr, "FIXED_HT")) {
    instr.WindSpeedSensorHtType = 2;
  } else {
    instr.WindSpeedSensorHtType = 0;
    LogLine("***!  Unknown type of wind speed sensor read.");
    LogLine("      windSpeedSensorHtTypeStr = " + std::string(ftext::TrimRight(instr.windSpeedSensorHtTypeStr)));
    zlt::Stop("ReadMetDataInfoType:  unknown type of wind speed sensor read");
  }
  // The wind profile scales by ln(height / roughness length): a sensor at or
  // below the roughness length would divide by zero or reverse the wind.
  if (!(instr.WindSpeedSensorHt > trutilities::kRoughnessLength_m)) {
    LogLine("***!  metInstrInfo%WindSpeedSensorHt = " + ES14(instr.WindSpeedSensorHt) + "  [m]");
    LogDetail("The wind speed sensor must stand above the roughness length of the water surface, " +
           ES(trutilities::kRoughnessLength_m, 13, 6) + "  [m]");
    zlt::Stop("ReadMetDataInfoType:  wind speed sensor height must exceed the roughness length");
  }
  if (!trsimio::MetDataInfoType_OK(sim, setup.metDataInfo.LongWaveInfoType)) {
    ReadFailed("***!  Error on reading metDataInfo%LongWaveInfoType by MetDataInfoType_OK",
               "ReadMetDataInfoType:  Bad read of metDataInfo%LongWaveInfoType");
  }
  LogLine("     metDataInfo%LongWaveInfoType = " + I0(setup.metDataInfo.LongWaveInfoType));
}

// Reads the diffusers and impellers of each basin if destratification is switched on. The Present
// flags are derived from the counts, and parameter vectors are sized and read only where a flag is
// set, so a vector may be empty and its flag should be tested first.
void ReadDestratSystemInfo(SetupData& setup, trsimio::SimFile& sim) {
  Empty();
  LogLine("ReadDestratSystemInfo: ------------");
  Empty();
  // Sized before the early return below, so that each basin has a record to look up even when no
  // device is in operation; its contents are then the defaults.
  setup.destratSys.assign(static_cast<std::size_t>(std::max(setup.lakeInfo.NumOfBasins, 0)), DestratSysRecord{});
  if (!setup.config.DoDestrat) {
    LogDetail("No destratifier in operation on any basins of this water body.");
    return;
  }
  auto& lakeWide = setup.destratSys[NON_BBL_MODEL - 1];
  if (!trsimio::NumOfDestratDevices_OK(sim, 1, lakeWide.NumOfDestratDevices)) {
    ReadFailed("***!  Error on reading destratSys(NON_BBL_MODEL)%NumOfDestratDevices by NumOfDestratDevices_OK.",
               "ReadDestratSystemInfo:  Bad read of destratSys(NON_BBL_MODEL)%NumOfDestratDevices.");
  }
  LogDetail("destratSys(NON_BBL_MODEL)%NumOfDestratDevices = " + I0(lakeWide.NumOfDestratDevices));
  auto es4 = [](float v) { return ES14(v); };
  auto i0 = [](int v) { return I0(v); };
  for (int b = 1; b <= setup.lakeInfo.NumOfBasins; ++b) {
    auto& d = setup.destratSys[b - 1];
    LogDetail("----basinNum = " + I0(b));
    if (!trsimio::NumOfDiffusers_OK(sim, b, d.Diffusers.NumOfDiffusers)) {
      ReadFailed("***!  Error on reading destratSys(basinNum)%Diffusers%NumOfDiffusers by NumOfDiffusers_OK.",
                 "ReadDestratSystemInfo:  Bad read of destratSys(basinNum)%Diffusers%NumOfDiffusers");
    }
    LogDetail("destratSys(basinNum)%Diffusers%NumOfDiffusers = " + I0(d.Diffusers.NumOfDiffusers));
    if (!trsimio::NumOfImpellers_OK(sim, b, d.Impellers.NumOfImpellers)) {
      ReadFailed("***!  Error on reading destratSys(basinNum)%Impellers%NumOfImpellers by NumOfImpellers_OK.",
                 "ReadDestratSystemInfo:  Bad read of destratSys(basinNum)%Impellers%NumOfImpellers");
    }
    LogDetail("destratSys(basinNum)%Impellers%NumOfImpellers = " + I0(d.Impellers.NumOfImpellers));
    // A count of 0 or less means that the basin has none of these devices; its vectors then stay
    // unsized and nothing more is read for it.
    d.Diffusers.Present = d.Diffusers.NumOfDiffusers > 0;
    d.Impellers.Present = d.Impellers.NumOfImpellers > 0;
    if (d.Diffusers.Present) {
      // Heights and port counts are parallel vectors: the same index in both belongs to the same
      // diffuser. They must have equal lengths before the read.
      d.Diffusers.HeightsV.assign(static_cast<std::size_t>(d.Diffusers.NumOfDiffusers), kVoidReal);
      d.Diffusers.NumOfPortsV.assign(static_cast<std::size_t>(d.Diffusers.NumOfDiffusers), kVoid);
      if (!trsimio::DiffuserDevicesParams_OK(sim, b, d.Diffusers.HeightsV, d.Diffusers.NumOfPortsV)) {
        ReadFailed("***!  Error on reading diffuser device parameters by DiffuserDevicesParams_OK.",
                   "ReadDestratSystemInfo:  Bad read of diffuser devi parameters");
      }
      LogDetail("destratSys(basinNum)%Diffusers%HeightsV:");
      ValuesPerLine<float>(d.Diffusers.HeightsV, 5, "", "    ", es4);
      LogDetail("destratSys(basinNum)%Diffusers%NumOfPortsV:");
      ValuesPerLine<int>(d.Diffusers.NumOfPortsV, 10, "", "    ", i0);
      Empty();
    }
    if (d.Impellers.Present) {
      // Lengths and diameters are paired by index in the same way, one entry of each per impeller.
      d.Impellers.LengthsV.assign(static_cast<std::size_t>(d.Impellers.NumOfImpellers), kVoidReal);
      d.Impellers.DiametersV.assign(static_cast<std::size_t>(d.Impellers.NumOfImpellers), kVoidReal);
      if (!trsimio::ImpellerDevicesParams_OK(sim, b, d.Impellers.LengthsV, d.Impellers.DiametersV)) {
        ReadFailed("***!  Error on reading impeller device parameters by ImpellerDevicesParams_OK.",
                   "ReadDestratSystemInfo:  Bad read of impeller device parameters");
      }
      LogDetail("destratSys(basinNum)%Impellers%LengthsV:");
      ValuesPerLine<float>(d.Impellers.LengthsV, 5, "", "    ", es4);
      LogDetail("destratSys(basinNum)%Impellers%DiametersV:");
      ValuesPerLine<float>(d.Impellers.DiametersV, 5, "", "    ", es4);
      Empty();
    }
  }
}

// ---- getters -----------------------------------------------------------------

void GETWINDINFO(const SetupData& s, float& windMult, float& baseWindSpeed, int& highWindStartTime,
                 int& highWindStopTime) {
  windMult = s.config.WindMult;
  baseWindSpeed = s.config.BaseWindSpeed;
  highWindStartTime = s.config.HighWindStartTime;
  highWindStopTime = s.config.HighWindStopTime;
}

// This count and the two queries after it come from the water-quality model rather than from
// SetupData, so they reflect whatever the model holds at the time of the call.
int NumOfWQAttribs(const peluna::Model& wq) { return wq.cols.na3d; }
int NumOfTotsAttribs(const peluna::Model& wq) { return wq.derived.ntot; }
bool DoCalcTotsAttribs(const peluna::Model& wq) { return wq.derived.ntot > 0; }

namespace {
// Narrows a 64-bit count to int without loss. Values from 0 to 2147483647 pass; a negative or
// larger one is logged and stops the run, since the plain cast would yield a wrong size.
int CheckedCount(std::int64_t count, std::string_view what) {
  if (count > std::numeric_limits<std::int32_t>::max() || count < 0) {
    LogLine("***!  " + std::string(what) + " = " + I0(count) + " does not fit a 32-bit integer.");
    zlt::Stop(std::string(what) + ":  the run is too long for the result part of the simulation file");
  }
  return static_cast<int>(count);
}
}  // namespace

// Multiplies days by steps per day in 64 bits, so that the product can be checked before it is
// narrowed. With a 1 s step, 24855 days give 2147472000 steps and pass, while 24856 days give
// 2147558400 and stop the run. The time step must already have passed the check in ReadConfigInfo,
// or the division would fail or lose a remainder.
int TotNumOfTimeSteps(const SetupData& s) {
  const std::int64_t stepsPerDay = NUM_SECS_PER_DAY / s.config.SimTimeStep;
  return CheckedCount(static_cast<std::int64_t>(s.config.NumOfModelDays) * stepsPerDay, "TotNumOfTimeSteps");
}

// With output at every time step, there are as many profiles as steps. Otherwise the first day
// counts, followed by one profile per full stride: 10 days at stride 3 give 9 / 3 + 1 = 4, for
// days 1, 4, 7 and 10. The stride must not be 0 in that case.
int TotNumOfProfiles(const SetupData& s) {
  if (DOOUTPUTATEVERYTIMESTEP(s)) return TotNumOfTimeSteps(s);
  return CheckedCount((static_cast<std::int64_t>(s.config.NumOfModelDays) - 1) / s.config.OutputStride + 1,
                      "TotNumOfProfiles");
}

void GETSTREAMPARAMS(const SetupData& s, int basinNum, int streamNum, float& inflowHt, float& halfAngle,
                     float& bedSlope, float& dragCoeff, std::string& name) {
  // Basin and stream numbers both count from 1 and are not range-checked here, so the caller must
  // stay within NumOfBasins and NumOfStreams.
  const auto& st = s.morph[basinNum - 1].StreamV[streamNum - 1];
  inflowHt = st.InflowHt;
  halfAngle = st.HalfAngle;
  bedSlope = st.BedSlope;
  dragCoeff = st.DragCoeff;
  name = st.Name;
}

// A basin without streams yields true, because all_of holds for an empty range. The flags compared
// here are set in ReadMorphInfo.
bool ALLINFLOWSARESURFINFLOWS(const SetupData& s, int basinNum) {
  const auto& streams = s.morph[basinNum - 1].StreamV;
  return std::all_of(streams.begin(), streams.end(), [](const StreamRecord& st) { return st.IsSurfInflow; });
}

// Hands out the stage points one per call, in stored order, by advancing stgPtCounter; this is why
// the set-up is not const here. With 3 points, the calls that start at counter 0, 1 and 2 succeed
// and a fourth stops the run. All basins share the one counter and it is not reset here, so it has
// to be back at 0 before another basin or a second pass begins.
void GetMorphPtAttribs(SetupData& s, int basinNum, float& elevation, float& area) {
  const auto& m = s.morph[basinNum - 1];
  if (s.stgPtCounter < 0 || s.stgPtCounter >= m.NumOfStgPoints) {
    LogLine("GetMorphPtAttribs:   stgPtCounter range error");
    LogDetail("basinNum = " + I0(basinNum));
    LogDetail("stgPtCounter = " + I0(s.stgPtCounter) + "   NumOfStgPoints = " + I0(m.NumOfStgPoints));
    zlt::Stop("GetMorphPtAttribs:  stgPtCounter has out of bounds error");
  }
  s.stgPtCounter += 1;
  elevation = m.StgPointV[s.stgPtCounter - 1].Elevation;
  area = m.StgPointV[s.stgPtCounter - 1].Area;
}

// Takes the area of the last stage point, which is the largest only if the points were stored from
// the bottom upwards. The basin must have at least one point.
float MAXSURFAREA(const SetupData& s, int basinNum) { return s.morph[basinNum - 1].StgPointV.back().Area; }

std::vector<float> MaxDepthOfBasinsV(const SetupData& s) {
  std::vector<float> depths;
  // Depth is the elevation of the last stage point above the basin's zero height: 120 m with a
  // zero height of 95 m gives 25 m. The entries follow the order of the basins, and each basin
  // needs at least one stage point.
  for (const auto& m : s.morph) depths.push_back(m.StgPointV.back().Elevation - m.ZeroHtElevation);
  return depths;
}

// Works like GetMorphPtAttribs, but with its own counter, so stage points and profile points can
// be walked independently. This counter too is shared by the basins and must be back at 0 before a
// new walk. Points come out from the lowest upwards.
void GetProfPtAttribsPhyscl(SetupData& s, int basinNum, float& height, float& temperature, float& salinity) {
  const auto& prof = s.initProf[basinNum - 1];
  if (s.profPtCounter < 0 || s.profPtCounter >= prof.NumOfInitProfilePoints) {
    LogLine("GetProfPtAttribsPhyscl:   profPtCounter range error");
    LogDetail("basinNum = " + I0(basinNum));
    LogDetail("profPtCounter = " + I0(s.profPtCounter) + "   NumOfInitProfilePoints = " +
           I0(prof.NumOfInitProfilePoints));
    zlt::Stop("GetProfPtAttribsPhyscl:  profPtCounter has out of bounds error");
  }
  // Advanced only after the range check, so the index used below is the old counter value and
  // stays within the stored points.
  s.profPtCounter += 1;
  const auto& p = prof.ProfPointV[s.profPtCounter - 1];
  height = p.Height;
  temperature = p.Temperature;
  salinity = p.Salinity;
}

// The basin number is not used: one sensor serves all basins. After ReadMetDataInfoType has run,
// the type is 1 or 2 and the height lies above the roughness length.
void WINDSPEEDSENSORINFO(const SetupData& s, int /*basinNum*/, std::int8_t& type, float& height) {
  type = s.metInstrInfo.WindSpeedSensorHtType;
  height = s.metInstrInfo.WindSpeedSensorHt;
}

}  // namespace trsetupdata
