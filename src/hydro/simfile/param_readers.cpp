// Readers of the thirteen model parameters, one global attribute each.
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "hydro/simfile/simfile_internal.hpp"
#include "hydro/simfile/trsimio.hpp"

namespace trsimio {

namespace {

// The three tests are chosen per parameter in the constants below and applied by InRange; both
// ends of kUnit are accepted.
enum class Range { kUnit, kNonNegative, kPositive };  // [0,1], v >= 0, v > 0
// Decides what ReadParam prints for a value outside its range. It has no bearing on a failed
// attribute read, which goes through ReportAttStatus whichever kind is set.
enum class Message { kNone, kListDirected, kFormatted };

// One row per real-valued parameter, so that ReadParam can serve them all. The views point at
// string literals, which live as long as the program; a view of a temporary string would dangle.
struct RealParam {
  std::string_view attName;
  Range range;
  Message message;
  std::string_view text;    // list-directed text, or the start of the formatted line
  std::string_view detail;  // second formatted line, when any
};

// The attribute name is spelled Transp, unlike the constant. The lookup uses the string, so that
// spelling has to match the file. With kNone, an out-of-range value gives false without any text
// from ReadParam.
constexpr RealParam kAeroMmtTransptCoeff{"tovralAeroMmtTranspCoeff", Range::kUnit, Message::kNone, {}, {}};
constexpr RealParam kMeanAlbedoOfWater{"tovralMeanAlbedoOfWater",
                                       Range::kUnit,
                                       Message::kFormatted,
                                       "MeanAlbedoOfWater_OK:  out of range [0,1]:  meanAlbedoOfWater = ",
                                       {}};
constexpr RealParam kEmissivityOfWater{
    "tovralEmissivityOfWater", Range::kUnit, Message::kListDirected, "emissivityOfWater : ", {}};
constexpr RealParam kCriticalWindSpeed{
    "tovralCriticalWindSpeed", Range::kNonNegative, Message::kListDirected, "criticalWindSpeed : ", {}};
// The detail text becomes a second line under the value, because ReadParam prints it only when it
// is not empty.
constexpr RealParam kBubPlumeEntrainCoeff{
    "tovralBubPlumeEntrainCoeff", Range::kNonNegative, Message::kFormatted,
    "BubPlumeEntrainCoeff_OK:  bubPlumeEntrainCoeff = ", "bubPlumeEntrainCoeff must be non-negative."};
constexpr RealParam kBuoyantPlumeEntrainCoeff{
    "tovralBuoyantPlumeEntrainCoeff", Range::kNonNegative, Message::kFormatted,
    "BuoyantPlumeEntrainCoeff_OK:  buoyantPlumeEntrainCoeff = ", "buoyantPlumeEntrainCoeff must be non-negative."};
constexpr RealParam kShearProdEffic{
    "tovralShearProdEffic", Range::kUnit, Message::kListDirected, "shearProdEffic : ", {}};
constexpr RealParam kPotEnMixingEffic{
    "tovralPotEnMixingEffic", Range::kUnit, Message::kListDirected, "potEnMixingEffic : ", {}};
constexpr RealParam kWindStirringEffic{
    "tovralWindStirringEffic", Range::kUnit, Message::kListDirected, "windStirringEffic : ", {}};
// The one parameter here for which zero is refused: 0.0 fails v > 0, while it would pass
// kNonNegative.
constexpr RealParam kEffectiveSurfAreaCoeff{
    "tovralEffectiveSurfAreaCoeff", Range::kPositive, Message::kListDirected, "effectiveSurfAreaCoeff : ", {}};
constexpr RealParam kBBLDissipationCoeff{"tovralBBLDissipationCoeff", Range::kNonNegative, Message::kNone, {}, {}};
constexpr RealParam kVerticalMixCoeff{
    "tovralVerticalMixCoeff", Range::kNonNegative, Message::kListDirected, "verticalMixCoeff : ", {}};

// A NaN compares false with everything, so it fails all three tests and is rejected like any other
// bad value. For kUnit, 1.0 passes and 1.5 does not.
bool InRange(float v, Range range) {
  switch (range) {
    case Range::kUnit:
      return v >= 0.0F && v <= 1.0F;
    case Range::kNonNegative:
      return v >= 0.0F;
    case Range::kPositive:
      return v > 0.0F;
  }
  return false;
}

// Reads straight into the caller's variable and then tests it there. After a range failure the
// variable still holds the rejected value, so callers must go by the result and not by the value.
bool ReadParam(const SimFile& sim, const RealParam& param, float& value) {
  const std::string entity = "global: " + std::string(param.attName);
  const int status = detail::GetGlobalScalar(sim.ncid, param.attName, value);
  // A failed read leaves here, so the range test and its message only ever deal with a value whose
  // read was accepted.
  if (!detail::ReportAttStatus(status, param.attName, "NF_GET_ATT_REAL", entity)) return false;
  if (InRange(value, param.range)) return true;
  auto& out = zlt::Out();
  switch (param.message) {
    case Message::kNone:
      break;
    case Message::kListDirected:
      out << ' ' << param.text << ffmt::ListReal(value) << '\n';
      break;
    case Message::kFormatted:
      out << ' ' << param.text << ffmt::ES(value, 14, 6) << '\n';
      if (!param.detail.empty()) out << detail::kDetail << param.detail << '\n';
      break;
  }
  return false;
}

}  // namespace

bool AeroMmtTransptCoeff_OK(SimFile& sim, float& value) { return ReadParam(sim, kAeroMmtTransptCoeff, value); }
bool MeanAlbedoOfWater_OK(SimFile& sim, float& value) { return ReadParam(sim, kMeanAlbedoOfWater, value); }
bool EmissivityOfWater_OK(SimFile& sim, float& value) { return ReadParam(sim, kEmissivityOfWater, value); }
bool CriticalWindSpeed_OK(SimFile& sim, float& value) { return ReadParam(sim, kCriticalWindSpeed, value); }

// Kept apart from ReadParam because the attribute is an integer and has an upper limit of its own.
// The value must lie in 0 to kSecsPerDay - 1, so kSecsPerDay itself is refused. A range failure
// prints nothing here; the caller learns of it from the result alone.
bool OutputTime_OK(SimFile& sim, int& value) {
  const int status = detail::GetGlobalScalar(sim.ncid, "OutputTime", value);
  if (!detail::ReportAttStatus(status, "OutputTime", "NF_GET_ATT_INT", "global: OutputTime")) return false;
  return value >= 0 && value <= kSecsPerDay - 1;
}

bool BubPlumeEntrainCoeff_OK(SimFile& sim, float& value) { return ReadParam(sim, kBubPlumeEntrainCoeff, value); }
bool BuoyantPlumeEntrainCoeff_OK(SimFile& sim, float& value) {
  return ReadParam(sim, kBuoyantPlumeEntrainCoeff, value);
}
bool ShearProdEffic_OK(SimFile& sim, float& value) { return ReadParam(sim, kShearProdEffic, value); }
bool PotEnMixingEffic_OK(SimFile& sim, float& value) { return ReadParam(sim, kPotEnMixingEffic, value); }
bool WindStirringEffic_OK(SimFile& sim, float& value) { return ReadParam(sim, kWindStirringEffic, value); }
bool EffectiveSurfAreaCoeff_OK(SimFile& sim, float& value) { return ReadParam(sim, kEffectiveSurfAreaCoeff, value); }
bool BBLDissipationCoeff_OK(SimFile& sim, float& value) { return ReadParam(sim, kBBLDissipationCoeff, value); }
bool VerticalMixCoeff_OK(SimFile& sim, float& value) { return ReadParam(sim, kVerticalMixCoeff, value); }

}  // namespace trsimio
