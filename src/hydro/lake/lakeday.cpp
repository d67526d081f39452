// One model day on the lake, with the day's meteorology, daylight, albedo,
// destratifier timing and output timing.
//
// Runs every day and every step: nothing here allocates (the run-log
// fields are short enough to stay in place).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/lakeclass.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/timemodule.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "hydro/setup/troutput.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trtypes.hpp"
#include "wq/core/peluna_derived.hpp"

namespace lakeclass {

namespace {

constexpr int kSecsPerDay = 86400;
constexpr float kPi = 3.141592f;
constexpr float kHalfPi = 1.570796f;
constexpr float kTwoPi = 6.283184f;
constexpr float kVoidReal = -9999.0f;

// n blanks without building a string.
std::string_view Blanks(int n) {
  // The view is cut from this literal without a length check, so n must not exceed its length; the
  // largest request here is 28.
  static constexpr char kBlanks[] = "                                        ";
  return std::string_view(kBlanks, static_cast<std::size_t>(n));
}

// Fills the six met values with -9999, so that a value which was not set shows up as void instead
// of passing for the previous day's or step's.
void SetVoid(trtypes::MetVals& m) { m = trtypes::MetVals{kVoidReal, kVoidReal, kVoidReal, kVoidReal, kVoidReal, kVoidReal}; }

// Long-wave types 1 and 2 are fluxes, which a step turns into amounts;
// type 3 (cloud cover) is a fraction.
bool LongWaveIsFlux(const trsetupdata::SetupData& setup) {
  const int type = trsetupdata::LongWaveInfoType(setup);
  return type == 1 || type == 2;
}

}  // namespace

// The order matters: daylight and albedo are set once before the step loop because its steps read
// them, the inflows and outflows act on the lake as the last step left it, and the clock moves to
// the next day only after the daily results are written.
void ADayOnTheLake(basinclass::RunServices& run, Lake& thisLake) {
  auto& log = zlt::RunLog();
  auto& clock = run.clock;
  SetVoid(thisLake.dayMetVals);
  SetVoid(thisLake.stepMetVals);
  log << "\n =============== START OF NEW DAY ===============\n";
  timemodule::INITTIMEFORSTARTOFNEWDAY(clock);
  timemodule::OutputTimeVariables(clock);
  log << " ---------------\n";

  // With sub-daily data nothing is read here and the day's values stay void; each step then reads
  // its own record and checks its date.
  if (thisLake.dailyMetData) {
    GetTodaysMetVals(run, thisLake, thisLake.fileYrDayNum, thisLake.dayMetVals, thisLake.normalWindSpeed,
                     thisLake.maxWindSpeed);
    // The met file is read in sequence, so a missing or extra record would shift the weather
    // against the clock; comparing dates stops the run at the first such day.
    if (thisLake.fileYrDayNum != timemodule::CurrentDate(clock)) {
      zlt::StopReport report;
      report << " ***! ADayOnTheLake:  date read from daily met file differs from\n"
             << "      current simulation time.\n"
             << "      fileYrDayNum = " << ffmt::I0(thisLake.fileYrDayNum) << "   CurrentDate() = "
             << ffmt::I0(timemodule::CurrentDate(clock)) << '\n';
      report.Stop("ADayOnTheLake: met input date and simulation date differ");
    }
  }

  // Must come before the loop: the short-wave distribution and the destratifier timing both use
  // the sunrise and sunset set here.
  CalcDaylightParams(run.setup, thisLake, timemodule::DayNumber(clock), thisLake.sunRise, thisLake.sunSet);
  troutput::OutputSunriseSunsetTimes(run.sim, thisLake.sunRise, thisLake.sunSet);
  for (auto& basin : thisLake.Basins) basinclass::GETTODAYSBASINDESTRATVALS(run, basin);
  for (auto& basin : thisLake.Basins) basinclass::DOBASINBBLPUMPANDINTERNALMIX(run, basin);
  thisLake.albedo = ShortWaveWaterSurfAlbedo(run.consts, thisLake, timemodule::DayNumber(clock));

  const bool bblMixing = pseudoconsts::DOBBLMIXING(run.consts);
  // Each pass covers the step that starts at the clock's time of day. INCRTIME near the end of the
  // body is what brings the time up to 86400 and ends the loop.
  while (timemodule::TimeOfDay(clock) < kSecsPerDay) {
    ObtainCurrentSubDailyMetVals(run, thisLake, timemodule::TimeOfDay(clock), thisLake.normalWindSpeed,
                                 thisLake.maxWindSpeed, thisLake.dayMetVals, thisLake.stepMetVals);
    for (std::size_t b = 0; b < thisLake.Basins.size(); ++b) {
      auto& basin = thisLake.Basins[b];
      // Basins are numbered from 1 in the set-up but indexed from 0 here. The fraction is one
      // lake-wide field overwritten basin by basin, so it is meaningful only within this pass and
      // only when the call returns true.
      if (DestratIsOperating(run.setup, thisLake, static_cast<int>(b) + 1, timemodule::TimeOfDay(clock),
                             thisLake.fracDestratOp)) {
        basinclass::DOBASINDESTRAT(basin, thisLake.fracDestratOp);
      }
      basinclass::DOBASINHEATANDMIX(run, basin, thisLake.albedo, thisLake.stepMetVals);
    }
    // Comes ahead of the water-quality step, which packs the layers as they stand at that moment.
    if (bblMixing) {
      for (auto& basin : thisLake.Basins) basinclass::DOBASINUPDATELAYER(basin, thisLake.doWQ);
    }
    if (thisLake.doWQ) {
      DOWQOPERATIONS(run, thisLake);
      // Derived values at a profile time come twice: for the step's own
      // state here, and again below just before the profiles are written.
      if (TIMETOOUTPUTPROFILES(run, thisLake, timemodule::DaysDone(clock),
                               timemodule::TimeOfDay(clock) + trsetupdata::SimTimeStep(run.setup))) {
        // The clock still shows the step's start here, so the test above adds the step length.
        // With a 3600 s step and an output time of 43200, it holds in the step that starts at
        // 39600.
        peluna_derived::CALCDERIVEDVALUES(run.wq);
      }
      if (bblMixing) {
        for (auto& basin : thisLake.Basins) basinclass::DOBASINUPDATELAYERWQ(basin);
      }
    }
    // From here on the time of day is the step's end, so the profiles below are tested and stamped
    // with the time their state belongs to.
    timemodule::INCRTIME(clock);
    if (TIMETOOUTPUTPROFILES(run, thisLake, timemodule::DaysDone(clock), timemodule::TimeOfDay(clock))) {
      if (thisLake.doWQ) peluna_derived::CALCDERIVEDVALUES(run.wq);
      for (const auto& basin : thisLake.Basins) {
        basinclass::OUTPUTBASINDATAPROFILES(run, basin, timemodule::CURRENTDATEANDTIME(clock));
      }
    }
  }

  for (auto& basin : thisLake.Basins) basinclass::DOBASININFLOWSANDOUTFLOWS(run, basin);
  if (bblMixing) {
    for (auto& basin : thisLake.Basins) {
      basinclass::DOBASINUPDATELAYER(basin);
      basinclass::DOBASINUPDATEBBLANDINTERNAL(basin);
    }
  }
  for (const auto& basin : thisLake.Basins) {
    basinclass::OUTPUTBASINOUTFLOWDATA(run, basin, timemodule::CURRENTDATEANDTIME(clock));
  }
  for (auto& basin : thisLake.Basins) basinclass::OUTPUTBASINDAILYEVAPORATION(run, basin);
  // Kept last because the outflow output above takes its date and time from the clock and must
  // carry the finished day's.
  timemodule::INCRDAY(clock);
}

// Reads the day's record, logs it as read, then turns short wave into a daily amount and scales
// the wind. For example, a mean flux of 200 W m-2 becomes 200 * 86400 = 17,280,000 J m-2, which
// the steps later share out.
void GetTodaysMetVals(basinclass::RunServices& run, Lake& thisLake, int& date, trtypes::MetVals& dayMetVals,
                      float& normalWindSpeed, float& maxWindSpeed) {
  SetVoid(dayMetVals);
  trforcingdata::GetCurrentMetData(run.forcing, run.sim, date, dayMetVals);
  // The day's block has the same text every day but for its values: it is
  // laid out on the first day, then each day puts its values in their
  // fields and the block reaches the log in one write.
  static std::string text;
  // These offsets and the text persist between calls and are shared by all callers, so two calls
  // must not overlap.
  static std::size_t dateAt = 0;                // where the date's I7 field starts
  static std::array<std::size_t, 9> fieldAt{};  // and each ES14.6 field
  if (text.empty()) {
    text = " GetTodaysMetVals:  immediately after input:\n    yearDayNum = ";
    dateAt = text.size();
    std::size_t n = 0;
    // Appends a label, notes where its value starts and reserves 14 blanks for it. The order of
    // the calls fixes the indices that put uses below, so a new field means renumbering those and
    // enlarging fieldAt.
    auto field = [&n](const char* label) {
      text += label;
      fieldAt[n++] = text.size();
      text.append(14, ' ');
    };
    text.append(7, ' ');
    field("   dayMetVals%SW = ");
    field("   dayMetVals%LW = ");
    field("\n    dayMetVals%Tair = ");
    field("   dayMetVals%Pvap = ");
    field("\n    dayMetVals%Uwind = ");
    field("   dayMetVals%Rain = ");
    text += '\n';
    field("    Immediately after applying wind multiplication factor:\n    dayMetVals%Uwind = ");
    field("   normalWindSpeed = ");
    field("   maxWindSpeed = ");
    text += '\n';
  }
  std::string date7;  // seven characters: within its own room
  ffmt::AppendI(date7, date, 7);
  // Seven characters replace seven, so the positions kept in fieldAt still point at their fields.
  text.replace(dateAt, 7, date7);
  // Overwrites the 14 reserved characters in place; the text does not change length.
  auto put = [](std::size_t i, float value) { ffmt::PutES(text.data() + fieldAt[i], value, 14, 6); };
  put(0, dayMetVals.SW);
  put(1, dayMetVals.LW);
  put(2, dayMetVals.Tair);
  put(3, dayMetVals.Pvap);
  put(4, dayMetVals.Uwind);
  put(5, dayMetVals.Rain);
  // The daily short wave is a mean flux: the day's energy per m2.
  dayMetVals.SW *= static_cast<float>(kSecsPerDay);
  dayMetVals.Uwind *= thisLake.windMultFactor;
  // A daily record holds a single wind, so the normal and the maximum speed are both the scaled
  // value.
  normalWindSpeed = dayMetVals.Uwind;
  maxWindSpeed = dayMetVals.Uwind;
  put(6, dayMetVals.Uwind);
  put(7, normalWindSpeed);
  put(8, maxWindSpeed);
  zlt::RunLog().write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Finds the sun's declination, which peaks on day 172 and repeats every 365 days, then the sunset
// hour angle from it and the latitude. Daylight lies symmetrically about noon. At latitude 0 the
// cosine is 0 and the angle a quarter turn, giving a daylight fraction of 0.5, sunrise at 21600
// and sunset at 64800.
void CalcDaylightParams(const trsetupdata::SetupData& setup, Lake& thisLake, int day, int& sunRise, int& sunSet) {
  auto& log = zlt::RunLog();
  const float delta = 0.40927964f * std::cos(0.017214203f * static_cast<float>(172 - day));
  const float cosHss = -(std::tan(trsetupdata::LAKELATITUDE_RAD(setup)) * std::tan(delta));
  // Beyond 1 in size the sun does not rise or does not set that day and acos would return NaN.
  // Exactly 1 or -1 passes, as a day of no light or of full light.
  if (std::fabs(cosHss) > 1.0f) {
    zlt::StopReport report;
    report << " CalcDaylightParams:  cos_hss (cosine of the sunset  hour angle) is out of range\n"
           << "    cos_hss (= -TAN(lakeLatitude)*TAN(delta)) = " << ffmt::ES(cosHss, 14, 6) << '\n';
    report.Stop("CalcDaylightParams:  invalid cosine(sunset_hour_angle)");
  }
  const float hss = std::acos(cosHss);
  thisLake.dayPhotofraction = hss / kPi;
  // Half the day length, cut to whole seconds.
  const int h = static_cast<int>(hss * static_cast<float>(kSecsPerDay) / kTwoPi);
  sunRise = kSecsPerDay / 2 - h;
  sunSet = kSecsPerDay / 2 + h;
  // Once a day: the two lines reach the log in one write from a kept buffer.
  static std::string text;
  text.clear();
  text += " CalcDaylightParams:  [dayOfTheYear]   [sunRise]   [sunSet]   [dayPhotofraction]\n";
  text += Blanks(28);
  ffmt::AppendI(text, day, 3);
  text += Blanks(8);
  ffmt::AppendI(text, sunRise, 7);
  text += Blanks(5);
  ffmt::AppendI(text, sunSet, 7);
  text += Blanks(9);
  ffmt::AppendF(text, thisLake.dayPhotofraction, 7, 4);
  text += '\n';
  log.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Without daylight (a cosine of exactly 1) every step is dark and the
  // phase of the short-wave distribution is never used.
  if (thisLake.dayPhotofraction > 0.0f) {
    // The two factors make a * t - b equal 0 at sunrise and pi at sunset. With a daylight fraction
    // of 0.5, a is pi / 43200 and b is pi / 2, so 21600 s gives 0 and 64800 s gives pi.
    thisLake.a = kPi / (thisLake.dayPhotofraction * static_cast<float>(kSecsPerDay));
    thisLake.b = (1.0f / thisLake.dayPhotofraction - 1.0f) * kHalfPi;
  } else {
    thisLake.a = 0.0f;
    thisLake.b = 0.0f;
  }
}

// A yearly sine of amplitude 0.02 about the mean. In the north it is highest at the turn of the
// year, when the phase is near 0 and the sine near 1, and lowest at midyear; the south is half a
// year out of step.
float ShortWaveWaterSurfAlbedo(const pseudoconsts::PseudoConsts& consts, const Lake& thisLake, int day) {
  const float meanAlbedo = consts.MeanAlbedoOfWater;
  const float phase = kTwoPi * static_cast<float>(day) / 365.0f;
  switch (thisLake.hemisphereLocn) {
    case 1:
      return 0.02f * std::sin(phase + kHalfPi) + meanAlbedo;
    case -1:
      return 0.02f * std::sin(phase - kHalfPi) + meanAlbedo;
    // Takes in every value other than 1 and -1, and leaves the albedo at its mean all year.
    default:
      zlt::RunLog() << " ShortWaveWaterSurfAlbedo:  hemisphere location of lake is Equator\n";
      return meanAlbedo;
  }
}

void ObtainCurrentSubDailyMetVals(basinclass::RunServices& run, Lake& thisLake, int t, float normalWindSpeed,
                                  float maxWindSpeed, const trtypes::MetVals& dayMetVals, trtypes::MetVals& stepMet) {
  SetVoid(stepMet);
  if (!thisLake.subDailyMetData) {
    CALCSUBDAILYMETDATAFROMDAILY(run, thisLake, t, dayMetVals, normalWindSpeed, maxWindSpeed, stepMet);
    return;
  }
  int date = 0;
  INPUTSUBDAILYMETDATA(run, thisLake, date, stepMet);
  if (date != timemodule::CurrentDate(run.clock)) {
    zlt::StopReport report;
    report << " ***! ObtainCurrentSubDailyMetVals:  date read from daily met file differs from\n"
           << "      current simulation time.\n"
           << "      fileYrDayNum = " << ffmt::I0(date) << "   CurrentDate() = "
           << ffmt::I0(timemodule::CurrentDate(run.clock)) << '\n';
    // Written to the run log ahead of the values, so that they follow the message they belong to;
    // Stop comes after both.
    report.WriteToRunLog();
    zlt::RunLog() << "      The met vals which were input:\n";
    trtypes::OutputMetVals(stepMet);
    report.Stop("ObtainCurrentSubDailyMetVals: met input date and simulation date differ");
  }
}

void INPUTSUBDAILYMETDATA(basinclass::RunServices& run, const Lake& thisLake, int& date, trtypes::MetVals& stepMet) {
  SetVoid(stepMet);
  trforcingdata::GetCurrentMetData(run.forcing, run.sim, date, stepMet);
  const float dt = static_cast<float>(thisLake.timeStep);
  // A flux times the step's seconds gives the step's amount: 500 W m-2 over 600 s is 300,000 J
  // m-2. This matches the unit that the daily path produces.
  stepMet.SW *= dt;
  if (LongWaveIsFlux(run.setup)) stepMet.LW *= dt;
}

void CALCSUBDAILYMETDATAFROMDAILY(const basinclass::RunServices& run, const Lake& thisLake, int t,
                                  const trtypes::MetVals& dayMetVals, float normalWindSpeed, float /*maxWindSpeed*/,
                                  trtypes::MetVals& stepMet) {
  // Air temperature and vapour pressure keep the day's values in every step; the other fields are
  // replaced below, except a long wave given as cloud cover.
  stepMet = dayMetVals;
  if (TIMESTEPISDARK(thisLake, t)) {
    stepMet.SW = 0.0f;
  } else {
    // Clipping to sunrise and sunset keeps the phase between 0 and pi. Without it, a step holding
    // either would count a stretch of the curve that lies in the dark.
    const float t1 = static_cast<float>(std::max(thisLake.sunRise, t));
    const float t2 = static_cast<float>(std::min(thisLake.sunSet, t + thisLake.timeStep));
    // The share is the area under the half sine between t1 and t2, and over the whole daylight it
    // is 0.5 * (1 + 1) = 1. With sunrise at 21600 and sunset at 64800, the hour from noon runs
    // from pi / 2 to 7 pi / 12 and gets 0.5 * (0 + 0.259), about 0.13 of the day's amount.
    stepMet.SW = 0.5f * (std::cos(thisLake.a * t1 - thisLake.b) - std::cos(thisLake.a * t2 - thisLake.b)) *
                 dayMetVals.SW;
  }
  if (LongWaveIsFlux(run.setup)) stepMet.LW = static_cast<float>(thisLake.timeStep) * dayMetVals.LW;
  stepMet.Rain = timemodule::TIMESTEPDAYFRACTION(run.clock) * dayMetVals.Rain;
  stepMet.Uwind = normalWindSpeed;
}

bool TIMESTEPISLIGHT(const Lake& thisLake, int t) {
  // Both ends are inclusive, so a step starting exactly at sunrise or ending exactly at sunset is
  // light, while one ending at sunrise or starting at sunset is dark.
  return thisLake.sunRise <= t && t + thisLake.timeStep <= thisLake.sunSet;
}

bool TIMESTEPISDARK(const Lake& thisLake, int t) {
  return t + thisLake.timeStep <= thisLake.sunRise || thisLake.sunSet <= t;
}

bool DestratIsOperating(const trsetupdata::SetupData& setup, const Lake& thisLake, int basinNum, int t,
                        float& frac) {
  // Returns with frac untouched, so the caller must not read it after a false result.
  if (!trsetupdata::DoDestrat(setup, basinNum)) return false;
  const int dt = thisLake.timeStep;
  const float step = static_cast<float>(dt);
  switch (trsetupdata::DestratOpPeriod(setup)) {
    case trsetupdata::CONTINUOUS_OP:
      frac = 1.0f;
      break;
    case trsetupdata::NIGHTTIME_OP:
      if (TIMESTEPISLIGHT(thisLake, t)) {
        frac = 0.0f;
      } else if (t < thisLake.sunRise) {
        // The part of the step before sunrise. With sunrise at 21600, a 3600 s step from 19800
        // gives (21600 - 19800) / 3600 = 0.5, and a step that ends before sunrise gives 1.
        frac = static_cast<float>(std::min(thisLake.sunRise, t + dt) - t) / step;
      } else {
        // The part after sunset: with sunset at 64800, the 3600 s step from 63000 gives (66600 -
        // 64800) / 3600 = 0.5.
        frac = static_cast<float>(t + dt - std::max(thisLake.sunSet, t)) / step;
      }
      break;
    case trsetupdata::DAYTIME_OP:
      if (TIMESTEPISDARK(thisLake, t)) {
        frac = 0.0f;
      } else {
        // The overlap of the step with daylight. The dark steps are taken out first because for
        // them this difference could be negative.
        frac = static_cast<float>(std::min(thisLake.sunSet, t + dt) - std::max(thisLake.sunRise, t)) / step;
      }
      break;
    default:
      frac = 0.0f;  // refused by the set-up when destratification is on
      break;
  }
  // A fraction of 0 counts as not operating, so DOBASINDESTRAT is not called for a step without
  // running time.
  return frac > 0.0f;
}

bool TIMETOOUTPUTPROFILES(const basinclass::RunServices& run, const Lake& thisLake, int daysDone, int t) {
  if (trsetupdata::DOOUTPUTATEVERYTIMESTEP(run.setup)) return true;
  // The time must match exactly, so OutputTime has to fall on the end of a step. The stride must
  // not be 0; a stride of 7 selects the days with 0, 7, 14 and so on days done.
  return daysDone % thisLake.dayStride == 0 && t == run.consts.OutputTime;
}

}  // namespace lakeclass
