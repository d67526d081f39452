// The biological constant groups (General, Phyto, Zoop, JF, Fish, Benthic,
// BioCon, Path) from a simulation file into the parameter store: every
// variable of the groups holds values of its own, and a table says where each
// value arrives in the store, or that it stays behind in its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "input_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/input/peluna_input_config.hpp"
#include "wq/input/peluna_input_constants.hpp"

namespace {

using testsupport::Outcome;
namespace pp = peluna_params;

// Where the values of one file variable arrive, in the variable's order; an
// empty slot is a value that stays behind in the record.
using Arrivals = std::vector<std::optional<double>>;

// Copies a run of store slots into an arrival list, widened to double. A count of 0 means from
// `first` to the end, so `All(x)` takes the whole array, while `All(p.general.baseExtinction, 1,
// 1)` gives a list of one entry, slot 1. The caller must keep `first + count` within the range, as
// the slots are indexed without a check.
template <class Range>
Arrivals All(const Range& slots, std::size_t first = 0, std::size_t count = 0) {
  if (count == 0) count = std::size(slots) - first;
  Arrivals out;
  // Float and 32-bit int slots both fit a double exactly, so the test can later compare without a
  // tolerance.
  for (std::size_t k = first; k < first + count; ++k) out.emplace_back(static_cast<double>(slots[k]));
  return out;
}
// Builds `count` empty optionals, so `Behind(12)` stands for twelve values that must not be in the
// store. The parentheses matter: with braces the vector would take the number as its single
// element.
Arrivals Behind(std::size_t count) { return Arrivals(count); }
// Puts lists end to end in argument order, for a variable of which one part is copied and the rest
// is not. The spawning fractions are `All(p.fish.fSpawn, 0, 3)` and `Behind(6)`: nine entries,
// three with a value and then six empty.
template <class... Parts>
Arrivals Join(Parts... parts) {
  Arrivals out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}
// A table held first index fastest whose row `row` (of `rows`) arrives in
// `slots` and whose other rows stay behind.
template <class Slots>
Arrivals RowOf(const Slots& slots, int rows, int row) {
  // The column loop is the outer one because the file runs through the rows first. With two slots
  // a and b, `rows` 2 and `row` 0, the result is a, empty, b, empty. Its length is the slot count
  // times `rows`, which has to equal the number of values in the record.
  Arrivals out;
  for (std::size_t c = 0; c < std::size(slots); ++c) {
    for (int r = 0; r < rows; ++r) {
      // The explicit optional gives both arms of the conditional a common type; a bare double and
      // `std::nullopt` have none.
      out.push_back(r == row ? std::optional<double>(slots[c]) : std::nullopt);
    }
  }
  return out;
}

// Ties a file variable to the place where its values are expected. The table is built before a
// store exists, so each row holds a function that reads the slots when the test hands it the
// loaded store, not the values themselves.
struct Row {
  // Must match the name in the layout's group exactly, since rows are found by comparing it. The
  // view points at a string literal, which lives as long as the program.
  std::string_view variable;
  // Returns one entry for each value of the variable, in file order. Values that are not copied
  // need their empty entries too, or the length check in the test fails.
  std::function<Arrivals(const pp::Parameters&)> arrivals;
};

using P = const pp::Parameters&;

// ---- the table: one row per variable of the eight groups ------------------------------

const Row kRows[] = {
    // General: band order NIR, PAR, UVA, UVB.
    {"pelunaConstGeneralbase_NIRext", [](P p) { return All(p.general.baseExtinction, 0, 1); }},
    {"pelunaConstGeneralbase_PARext", [](P p) { return All(p.general.baseExtinction, 1, 1); }},
    {"pelunaConstGeneralbase_UVAext", [](P p) { return All(p.general.baseExtinction, 2, 1); }},
    {"pelunaConstGeneralbase_UVBext", [](P p) { return All(p.general.baseExtinction, 3, 1); }},
    {"pelunaConstGeneralfrac_SWThatIsNIR", [](P p) { return All(p.general.shortwaveFraction, 0, 1); }},
    {"pelunaConstGeneralfrac_SWThatIsPAR", [](P p) { return All(p.general.shortwaveFraction, 1, 1); }},
    {"pelunaConstGeneralfrac_SWThatIsUVA", [](P p) { return All(p.general.shortwaveFraction, 2, 1); }},
    {"pelunaConstGeneralfrac_SWThatIsUVB", [](P p) { return All(p.general.shortwaveFraction, 3, 1); }},
    // Phytoplankton.
    {"pelunaConstPhytoPmax", [](P p) { return All(p.phyto.Pmax); }},
    {"pelunaConstPhytoKep", [](P p) { return All(p.phyto.Kep); }},
    {"pelunaConstPhytoSicon", [](P p) { return All(p.phyto.Sicon); }},
    {"pelunaConstPhytoKSi", [](P p) { return All(p.nutrient.KSi); }},
    {"pelunaConstPhytoSio", [](P p) { return All(p.nutrient.Sio); }},
    {"pelunaConstPhytoKCa", [](P p) { return All(p.phyto.KCa); }},
    {"pelunaConstPhytoINcon", [](P p) { return All(p.phyto.INcon); }},
    {"pelunaConstPhytoIPcon", [](P p) { return All(p.phyto.IPcon); }},
    {"pelunaConstPhytoUNmax", [](P p) { return All(p.biocon.UNmax, pp::kNutSlotPhyto, 7); }},
    {"pelunaConstPhytoUPmax", [](P p) { return All(p.biocon.UPmax, pp::kNutSlotPhyto, 7); }},
    {"pelunaConstPhytofres", [](P p) { return All(p.phyto.fres); }},
    {"pelunaConstPhytofdom", [](P p) { return All(p.phyto.fdom); }},
    {"pelunaConstPhytokr", [](P p) { return All(p.phyto.kr); }},
    {"pelunaConstPhytokrp", [](P p) { return All(p.phyto.krp); }},
    {"pelunaConstPhytovR", [](P p) { return All(p.phyto.vR); }},
    {"pelunaConstPhytomaxSP", [](P p) { return All(p.phyto.maxSP); }},
    {"pelunaConstPhytophsal", [](P p) { return All(p.phyto.phsal); }},
    {"pelunaConstPhytophvel", [](P p) { return All(p.phyto.phvel); }},
    {"pelunaConstPhytoc1", [](P p) { return All(p.phyto.c1); }},
    {"pelunaConstPhytoc3", [](P p) { return All(p.phyto.c3); }},
    {"pelunaConstPhytoc4", [](P p) { return All(p.phyto.c4); }},
    {"pelunaConstPhytoc5", [](P p) { return All(p.phyto.c5); }},
    {"pelunaConstPhytoIKm", [](P p) { return All(p.phyto.IKm); }},
    {"pelunaConstPhytomin_pd", [](P p) { return All(p.phyto.min_pd); }},
    {"pelunaConstPhytomax_pd", [](P p) { return All(p.phyto.max_pd); }},
    {"pelunaConstPhytopw20", [](P p) { return All(std::array{p.phyto.pw20}); }},
    {"pelunaConstPhytodia", [](P p) { return All(p.phyto.dia); }},
    {"pelunaConstPhytows", [](P p) { return All(p.phyto.ws); }},
    {"pelunaConstPhytooth", [](P p) { return All(p.phyto.oth); }},
    {"pelunaConstPhytotcpy", [](P p) { return All(p.phyto.tcpy); }},
    {"pelunaConstPhytoalpPy", [](P p) { return All(std::array{p.phyto.alpPy}); }},
    {"pelunaConstPhytoKTPy", [](P p) { return All(p.phyto.KTPy); }},
    {"pelunaConstPhytoDTphy", [](P p) { return All(p.phyto.DTphy); }},
    {"pelunaConstPhytoIXmin", [](P p) { return All(p.phyto.IXmin); }},
    {"pelunaConstPhytoIXmax", [](P p) { return All(p.phyto.IXmax); }},
    {"pelunaConstPhytomX", [](P p) { return All(p.phyto.mX); }},
    {"pelunaConstPhytoNFixationRate", [](P p) { return All(p.phyto.NFixationRate); }},
    {"pelunaConstPhytogthRedNFix", [](P p) { return All(p.phyto.gthRedNFix); }},
    // Zooplankton: the two detritus classes of PzBOD into two arrays.
    {"pelunaConstZoopaz", [](P p) { return All(p.zoop.az); }},
    {"pelunaConstZoopkrz", [](P p) { return All(p.zoop.krz); }},
    {"pelunaConstZoopkmz", [](P p) { return All(p.zoop.kmz); }},
    {"pelunaConstZoopkez", [](P p) { return All(p.zoop.kez); }},
    {"pelunaConstZoopkfz", [](P p) { return All(p.zoop.kfz); }},
    {"pelunaConstZoopIPZcon", [](P p) { return All(p.zoop.IPZcon); }},
    {"pelunaConstZoopINZcon", [](P p) { return All(p.zoop.INZcon); }},
    {"pelunaConstZoopfzz", [](P) { return Behind(1); }},
    {"pelunaConstZoopSmxz", [](P p) { return All(p.zoop.Smxz); }},
    {"pelunaConstZoopSmnz", [](P p) { return All(p.zoop.Smnz); }},
    {"pelunaConstZoopBez", [](P p) { return All(p.zoop.Bez); }},
    {"pelunaConstZoopDOmz", [](P p) { return All(p.zoop.DOmz); }},
    {"pelunaConstZoopki", [](P p) { return All(p.zoop.ki); }},
    {"pelunaConstZoopvZ", [](P p) { return All(p.zoop.vZ); }},
    {"pelunaConstZoopPzPHY", [](P p) { return All(p.zoop.PzPHY.values); }},
    {"pelunaConstZoopPzZOO", [](P p) { return All(p.zoop.PzZOO.values); }},
    {"pelunaConstZoopPzBAC", [](P p) { return All(p.zoop.PzBAC); }},
    {"pelunaConstZoopPzBOD",
     [](P p) {
       // The file holds the two classes side by side for each zooplankton group, but the store
       // keeps them in separate arrays. The loop therefore interleaves them: PzBOD[0], PzBOD2[0],
       // PzBOD[1], PzBOD2[1] and so on.
       Arrivals out;
       for (int z = 0; z < pp::kNumZooGroups; ++z) out.insert(out.end(), {p.zoop.PzBOD[z], p.zoop.PzBOD2[z]});
       return out;
     }},
    {"pelunaConstZoopPzPOC", [](P p) { return All(p.zoop.PzPOC.values); }},
    {"pelunaConstZoopKj", [](P p) { return All(p.zoop.Kj); }},
    // Jellyfish: ke is kej.
    {"pelunaConstJFJmax", [](P p) { return All(p.jf.Jmax); }},
    {"pelunaConstJFYcj", [](P p) { return All(p.jf.Ycj); }},
    {"pelunaConstJFkrj", [](P p) { return All(p.jf.krj); }},
    {"pelunaConstJFfres", [](P) { return Behind(1); }},
    {"pelunaConstJFke", [](P p) { return All(p.jf.kej); }},
    {"pelunaConstJFKBODj", [](P p) { return All(p.jf.KBODj); }},
    {"pelunaConstJFvuk", [](P p) { return All(p.jf.vuk); }},
    {"pelunaConstJFvdk", [](P p) { return All(p.jf.vdk); }},
    // Fish: Nspawn 3.7 selects three spawning fractions.
    {"pelunaConstFishaF", [](P p) { return All(p.fish.aF); }},
    {"pelunaConstFishkrF", [](P p) { return All(p.fish.krF); }},
    {"pelunaConstFishkmF", [](P p) { return All(p.fish.kmF); }},
    {"pelunaConstFishkfF", [](P p) { return All(p.fish.kfF); }},
    {"pelunaConstFishkeF", [](P p) { return All(p.fish.keF); }},
    {"pelunaConstFishINFcon", [](P p) { return All(p.fish.INFcon); }},
    {"pelunaConstFishIPFcon", [](P p) { return All(p.fish.IPFcon); }},
    {"pelunaConstFishSmxF", [](P p) { return All(p.fish.SmxF); }},
    {"pelunaConstFishSmnF", [](P p) { return All(p.fish.SmnF); }},
    {"pelunaConstFishBeF", [](P p) { return All(p.fish.BeF); }},
    {"pelunaConstFishDOmF", [](P p) { return All(p.fish.DOmF); }},
    {"pelunaConstFishkiF", [](P p) { return All(p.fish.kiF); }},
    {"pelunaConstFishvF", [](P p) { return All(p.fish.vF); }},
    {"pelunaConstFishPfPHY", [](P p) { return All(p.fish.PfPHY.values); }},
    {"pelunaConstFishPfZOO", [](P p) { return All(p.fish.PfZOO.values); }},
    {"pelunaConstFishPfFSH", [](P p) { return All(p.fish.PfFSH.values); }},
    {"pelunaConstFishPfINV", [](P p) { return All(p.fish.PfINV.values); }},
    {"pelunaConstFishPfMAC", [](P p) { return All(p.fish.PfMAC.values); }},
    {"pelunaConstFishPfBAC", [](P p) { return All(p.fish.PfBAC); }},
    {"pelunaConstFishPfSEA", [](P p) { return All(p.fish.PfSEA); }},
    {"pelunaConstFishPfAUX", [](P p) { return RowOf(p.fish.PfAUX, 2, 0); }},
    {"pelunaConstFishPfPOC", [](P p) { return All(p.fish.PfPOC.values); }},
    {"pelunaConstFishKjF", [](P p) { return All(p.fish.KjF); }},
    {"pelunaConstFishKrecruit", [](P p) { return All(p.fish.Krecruit); }},
    {"pelunaConstFishKspawn", [](P p) { return All(p.fish.Kspawn); }},
    {"pelunaConstFishfishletDensity", [](P p) { return All(p.fish.fishletDensity); }},
    {"pelunaConstFishjdStartSpawning", [](P p) { return All(std::array{p.fish.jdStartSpawning}); }},
    {"pelunaConstFishjdEndSpawning", [](P p) { return All(std::array{p.fish.jdEndSpawning}); }},
    {"pelunaConstFishKDOF", [](P p) { return All(p.fish.KDOF); }},
    {"pelunaConstFishIkF", [](P p) { return All(p.fish.IkF); }},
    {"pelunaConstFishCritSpawnTemp", [](P p) { return All(std::array{p.fish.CritSpawnTemp}); }},
    {"pelunaConstFishMaxEggAvgTime", [](P p) { return All(std::array{p.fish.MaxEggAvgTime}); }},
    {"pelunaConstFishNspawn", [](P) { return Behind(1); }},
    {"pelunaConstFishTotalEggsSpawned", [](P p) { return All(std::array{p.fish.TotalEggsSpawned}); }},
    {"pelunaConstFishfSpawn", [](P p) { return Join(All(p.fish.fSpawn, 0, 3), Behind(6)); }},
    {"pelunaConstFishEggStickyTime", [](P p) { return All(std::array{p.fish.EggStickyTime}); }},
    {"pelunaConstFishEggCritShear1", [](P p) { return All(std::array{p.fish.EggCritShear1}); }},
    {"pelunaConstFishEggCritShear2", [](P p) { return All(std::array{p.fish.EggCritShear2}); }},
    {"pelunaConstFishEggMortCoef1", [](P p) { return All(std::array{p.fish.EggMortCoef1}); }},
    {"pelunaConstFishEggMortCoef2", [](P p) { return All(std::array{p.fish.EggMortCoef2}); }},
    {"pelunaConstFishEggMortPred", [](P) { return Behind(1); }},
    {"pelunaConstFishLarvalHatchCoef1", [](P p) { return All(std::array{p.fish.LarvalHatchCoef1}); }},
    {"pelunaConstFishLarvalHatchCoef2", [](P p) { return All(std::array{p.fish.LarvalHatchCoef2}); }},
    {"pelunaConstFishLarvalMaxYolkConc", [](P p) { return All(std::array{p.fish.LarvalMaxYolkConc}); }},
    {"pelunaConstFishLarvalMortPred", [](P p) { return All(std::array{p.fish.LarvalMortPred}); }},
    {"pelunaConstFishLarvalMatnCoef1", [](P p) { return All(std::array{p.fish.LarvalMatnCoef1}); }},
    {"pelunaConstFishLarvalMatnCoef2", [](P p) { return All(std::array{p.fish.LarvalMatnCoef2}); }},
    {"pelunaConstFishLarvalMigVel", [](P p) { return All(std::array{p.fish.LarvalMigVel}); }},
    {"pelunaConstFishLarvalMigIk", [](P p) { return All(std::array{p.fish.LarvalMigIk}); }},
    {"pelunaConstFishLarvalMigIs", [](P p) { return All(std::array{p.fish.LarvalMigIs}); }},
    {"pelunaConstFishLarvalMigMin", [](P p) { return All(std::array{p.fish.LarvalMigMin}); }},
    {"pelunaConstFishLarvalMigMax", [](P p) { return All(std::array{p.fish.LarvalMigMax}); }},
    // Benthic: the macroalgae's uptake into their composite slots; cTn behind.
    {"pelunaConstBenthicVmax", [](P p) { return All(p.benthic.Vmax); }},
    {"pelunaConstBenthicvB", [](P p) { return All(p.benthic.vB); }},
    {"pelunaConstBenthickb", [](P p) { return All(p.benthic.kb); }},
    {"pelunaConstBenthiccTn", [](P) { return Behind(1); }},
    {"pelunaConstBenthicYes", [](P p) { return All(std::array{p.benthic.Yes}); }},
    {"pelunaConstBenthicHmac", [](P p) { return All(p.benthic.Hmac); }},
    {"pelunaConstBenthicKmac", [](P p) { return All(p.benthic.Kmac); }},
    {"pelunaConstBenthicPcm", [](P p) { return All(p.benthic.Pcm); }},
    {"pelunaConstBenthicUNmax", [](P p) { return All(p.biocon.UNmax, pp::kNutSlotMacroalgae, 4); }},
    {"pelunaConstBenthicUPmax", [](P p) { return All(p.biocon.UPmax, pp::kNutSlotMacroalgae, 4); }},
    {"pelunaConstBenthicfresm", [](P p) { return All(p.benthic.fresm); }},
    {"pelunaConstBenthicIZ", [](P p) { return All(p.benthic.IZ); }},
    {"pelunaConstBenthicKIZ", [](P p) { return All(p.benthic.KIZ); }},
    {"pelunaConstBenthicKDOi", [](P p) { return All(p.benthic.KDOi); }},
    {"pelunaConstBenthicBDOi", [](P p) { return All(p.benthic.BDOi); }},
    {"pelunaConstBenthicBSmin", [](P p) { return All(std::array{p.benthic.BSmin}); }},
    {"pelunaConstBenthicBSmax", [](P p) { return All(std::array{p.benthic.BSmax}); }},
    {"pelunaConstBenthickm", [](P p) { return All(p.benthic.km); }},
    {"pelunaConstBenthicke", [](P p) { return All(p.benthic.ke); }},
    // Composite: the bacteria slot of the temperature arrays is not the
    // composite record's; its UNmax and UPmax stay behind.
    {"pelunaConstBioConIK", [](P p) { return All(p.biocon.IK); }},
    {"pelunaConstBioConIst", [](P p) { return All(p.biocon.Ist); }},
    {"pelunaConstBioConalgt", [](P p) { return All(p.biocon.algt); }},
    {"pelunaConstBioConKP", [](P p) { return All(p.nutrient.KP); }},
    {"pelunaConstBioConPo", [](P p) { return All(p.nutrient.Po); }},
    {"pelunaConstBioConKN", [](P p) { return All(p.nutrient.KN); }},
    {"pelunaConstBioConNo", [](P p) { return All(p.nutrient.No); }},
    {"pelunaConstBioConINmin", [](P p) { return All(p.nutrient.INmin); }},
    {"pelunaConstBioConINmax", [](P p) { return All(p.nutrient.INmax); }},
    {"pelunaConstBioConIPmin", [](P p) { return All(p.nutrient.IPmin); }},
    {"pelunaConstBioConIPmax", [](P p) { return All(p.nutrient.IPmax); }},
    {"pelunaConstBioConICmin", [](P p) { return All(p.biocon.ICmin); }},
    {"pelunaConstBioConICmax", [](P p) { return All(p.biocon.ICmax); }},
    {"pelunaConstBioConUNmax", [](P) { return Behind(12); }},
    {"pelunaConstBioConUPmax", [](P) { return Behind(12); }},
    {"pelunaConstBioConUCmax", [](P p) { return All(p.biocon.UCmax); }},
    {"pelunaConstBioConvT", [](P p) { return Join(All(p.temperature.vT, 0, 21), Behind(1)); }},
    {"pelunaConstBioConTsta", [](P p) { return Join(All(p.temperature.Tsta, 0, 21), Behind(1)); }},
    {"pelunaConstBioConTopt", [](P p) { return Join(All(p.temperature.Topt, 0, 21), Behind(1)); }},
    {"pelunaConstBioConTmax", [](P p) { return Join(All(p.temperature.Tmax, 0, 21), Behind(1)); }},
    {"pelunaConstBioConSop", [](P p) { return All(p.biocon.Sop); }},
    {"pelunaConstBioConBep", [](P p) { return All(p.biocon.Bep); }},
    {"pelunaConstBioConAep", [](P p) { return All(p.biocon.Aep); }},
    {"pelunaConstBioConYcc", [](P p) { return All(p.biocon.Ycc); }},
    // Pathogens: tables of (group, light band), group fastest.
    {"pelunaConstPathPathGthMaxRate", [](P p) { return All(p.path.PathGthMaxRate); }},
    {"pelunaConstPathPathGthTempc1", [](P p) { return All(p.path.PathGthTempc1); }},
    {"pelunaConstPathPathGthTempc2", [](P p) { return All(p.path.PathGthTempc2); }},
    {"pelunaConstPathPathGthTempMin", [](P p) { return All(p.path.PathGthTempMin); }},
    {"pelunaConstPathPathGthTempMax", [](P p) { return All(p.path.PathGthTempMax); }},
    {"pelunaConstPathPathGthDOCLHalfSat", [](P p) { return All(p.path.PathGthDOCLHalfSat); }},
    {"pelunaConstPathPathGthCellsToC", [](P p) { return All(p.path.PathGthCellsToC); }},
    {"pelunaConstPathPathMortAt20C", [](P p) { return All(p.path.PathMortAt20C); }},
    {"pelunaConstPathPathMortTempMult", [](P p) { return All(p.path.PathMortTempMult); }},
    {"pelunaConstPathPathMortSalConst", [](P p) { return All(p.path.PathMortSalConst); }},
    {"pelunaConstPathPathMortAlpha", [](P p) { return All(p.path.PathMortAlpha); }},
    {"pelunaConstPathPathMortBeta", [](P p) { return All(p.path.PathMortBeta); }},
    {"pelunaConstPathPathMortPHConst", [](P p) { return All(p.path.PathMortPHConst); }},
    {"pelunaConstPathPathMortDelta", [](P p) { return All(p.path.PathMortDelta); }},
    {"pelunaConstPathPathMortPHHalfSat", [](P p) { return All(p.path.PathMortPHHalfSat); }},
    {"pelunaConstPathPathMortDOCLFrac", [](P) { return Behind(3); }},
    {"pelunaConstPathPathLightInvRate", [](P p) { return All(p.path.PathLightInvRate.values); }},
    {"pelunaConstPathPathLightPHConst", [](P p) { return All(p.path.PathLightPHConst.values); }},
    {"pelunaConstPathPathLightPHHalfSat", [](P p) { return All(p.path.PathLightPHHalfSat.values); }},
    {"pelunaConstPathPathLightDelta", [](P p) { return All(p.path.PathLightDelta.values); }},
    {"pelunaConstPathPathLightSalConst", [](P p) { return All(p.path.PathLightSalConst.values); }},
    {"pelunaConstPathPathLightDOHalfSat", [](P p) { return All(p.path.PathLightDOHalfSat.values); }},
    {"pelunaConstPathPathPredRateAt20C", [](P p) { return All(p.path.PathPredRateAt20C); }},
    {"pelunaConstPathPathPredTempMult", [](P p) { return All(p.path.PathPredTempMult); }},
    {"pelunaConstPathPathSettAt20C", [](P p) { return All(p.path.PathSettAt20C); }},
    {"pelunaConstPathPathSettAttachedFrac", [](P p) { return All(p.path.PathSettAttachedFrac); }},
    {"pelunaConstPathPathResusAttachedFrac", [](P p) { return All(p.path.PathResusAttachedFrac); }},
    {"pelunaConstPathPathResusRate", [](P p) { return All(p.path.PathResusRate); }},
    {"pelunaConstPathPathResusCritStress", [](P p) { return All(p.path.PathResusCritStress); }},
    {"pelunaConstPathPathResusHalfSat", [](P p) { return All(p.path.PathResusHalfSat); }},
};

// The position in this list is part of the test values: `Number` gives the first group the
// ten-thousands digit 1 and the eighth the digit 8. Both the fixture and the expected record are
// numbered from this same list, so a new order changes both alike.
const pnlayout::ConstGroup* const kBiologyGroups[] = {
    &pnlayout::kGeneralGroup, &pnlayout::kPhytoGroup,   &pnlayout::kZoopGroup,   &pnlayout::kJFGroup,
    &pnlayout::kFishGroup,    &pnlayout::kBenthicGroup, &pnlayout::kBioConGroup, &pnlayout::kPathGroup,
};

// The values of a variable's record field, as numbers.
std::vector<double> RecordValues(const pnlayout::ConstVariable& v, pnlayout::Constants& constants) {
  // The field is a variant of accessor functions. Whichever kind it holds is called on the record
  // and returns its slots as floats or ints, and both are widened to double without loss. A field
  // of neither kind would give an empty list.
  std::vector<double> out;
  if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
    for (float x : (*f)(constants)) out.push_back(x);
  } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
    for (int x : (*i)(constants)) out.push_back(x);
  }
  return out;
}

// Every variable of the groups a value of its own: group, variable and slot
// numbered, exact in single precision.
void Number(std::span<const pnlayout::ConstGroup* const> groups, pnlayout::Constants& constants) {
  // Counted up before use, so the first group is 1. The smallest value written is then 10100 and
  // none is zero, which lets the tests read a zero in the store as a slot that was not written.
  int n = 0;
  for (const pnlayout::ConstGroup* group : groups) {
    ++n;
    for (std::size_t vi = 0; vi < group->variables.size(); ++vi) {
      const pnlayout::ConstVariable& v = group->variables[vi];
      // For the second group, the variable at index 4 and slot 6, the value is 20000 + 500 + 6 =
      // 20506. Values stay distinct as long as a variable has at most 100 slots and a group at
      // most 99 variables; beyond that, numbers run into those of the next variable or group. The
      // largest for eight groups is 89999, far below 2^24, up to which a float holds each integer
      // exactly.
      const int base = 10000 * n + 100 * static_cast<int>(vi + 1);
      if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
        // The span views the record's own storage, so assigning to its elements changes
        // `constants`.
        const std::span<float> slots = (*f)(constants);
        for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = static_cast<float>(base + static_cast<int>(k));
      } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
        const std::span<int> slots = (*i)(constants);
        for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = base + static_cast<int>(k);
      }
    }
  }
}

// Every single-precision value of the biological parameters of the store
// (the structs hold 4-byte numbers only).
template <class... Parts>
std::multiset<float> StoreFloats(const Parts&... parts) {
  // A multiset keeps repeated values, so its size is the number of 4-byte cells looked at, and
  // `count` tells how many of them hold a given value.
  std::multiset<float> out;
  const auto add = [&out](const auto& part) {
    using T = std::remove_cvref_t<decltype(part)>;
    // `memcpy` into an array of floats is defined only for trivially copyable types, and the size
    // check makes the array cover the struct exactly. A member of another width, such as a double,
    // could still pass this check but would be read as two meaningless floats.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
    std::array<float, sizeof(T) / sizeof(float)> values{};
    // Copies the bytes as they are, without converting. An integer member therefore appears as the
    // float with the same bits; an integer zero still reads as 0.0f, which is what the all-zero
    // check of the second test needs.
    std::memcpy(values.data(), &part, sizeof(T));
    out.insert(values.begin(), values.end());
  };
  (add(parts), ...);
  return out;
}

// Collects the ten parameter structs in which the table's rows look for their values. There are
// more structs than file groups because some variables cross over: phytoplankton's KSi goes to
// `nutrient`, and the composite vT to `temperature`. A value that stays behind is searched for in
// all ten, so a copy into the wrong struct is found too.
std::multiset<float> BiologyFloats(P p) {
  return StoreFloats(p.general, p.phyto, p.biocon, p.temperature, p.nutrient, p.zoop, p.jf, p.fish, p.benthic,
                     p.path);
}

// Fills the records with recognisable numbers before anything is loaded. gtest builds a new
// fixture for each test, so the tests do not see each other's records or store.
class BiologyCopies : public inputtest::LoadedConstants {
 protected:
  BiologyCopies() {
    Number(kBiologyGroups, constants_);
    // Has to follow `Number`, which has just given this variable a five-digit value. The fraction
    // is deliberate input: 3.7 counts as three spawning days, so three fractions are copied.
    constants_.zoopFish.fish.Nspawn = 3.7f;
    // The bacteria record is not among the eight groups, so `Number` leaves it alone. These four
    // small values cannot be mistaken for numbered ones: if the composite record's last
    // temperature value were copied into the bacteria slot, a five-digit number would show up
    // there.
    auto& bac = constants_.bacMetals.bac;
    bac.vT = 1.08f;
    bac.Tsta = 20.5f;
    bac.Topt = 31.5f;
    bac.Tmax = 39.5f;
  }

  // The configuration has one phytoplankton group and four egg groups.
  Outcome Load(const std::function<void(int)>& edit = {}) {
    // Hides the base class's function of the same name, hence the qualified call. Four egg groups
    // against three spawning days is the mismatch that brings up the Nspawn note both tests look
    // for. An `edit` receives the netCDF id of the file, so that a test can alter it; by default
    // it is empty.
    return LoadedConstants::Load("biology.nc", [](pnlayout::ConfigValues& c) { c.negg = 4; }, edit);
  }
};

// Works in three stages: the table must name the same variables as the layout, each value must be
// in its slot or nowhere in the store, and slots without a source among these groups must hold
// zero or the bacteria's own values.
TEST_F(BiologyCopies, EveryValueArrivesInItsSlotOrStaysBehind) {
  const Outcome out = Load();
  // A stopped run would leave the store partly filled and make the comparisons below fail one by
  // one, so the test ends here with the program's output.
  ASSERT_FALSE(out.stopped) << out.out;
  // After the configuration's end line, the note of 3 spawning days for 4
  // egg groups.
  EXPECT_EQ(testsupport::Lines(out.out),
            (std::vector<std::string>{"     End reading configuration fields from the simFile file",
                                      "        NOTE: Nspawn /= negg"}));

  // The table has a row for every variable of the groups, and the records
  // were read back from the file.
  pnlayout::Constants numbered;
  // An independent copy of the expected records, made by the same steps in the same order as in
  // the fixture's constructor. A change to the numbering or to Nspawn there has to be repeated
  // here. The bacteria values are left out because only variables of the eight groups are
  // compared.
  Number(kBiologyGroups, numbered);
  numbered.zoopFish.fish.Nspawn = 3.7f;
  std::set<std::string_view> variables;
  for (const pnlayout::ConstGroup* group : kBiologyGroups) {
    for (const pnlayout::ConstVariable& v : group->variables) {
      variables.insert(v.name);
      EXPECT_EQ(RecordValues(v, constants_), RecordValues(v, numbered)) << v.name;
    }
  }
  // Comparing the two sets works both ways: it reports a layout variable without a row as well as
  // a row whose name is not in the layout.
  std::set<std::string_view> rows;
  for (const Row& row : kRows) rows.insert(row.variable);
  EXPECT_EQ(rows, variables);

  const std::multiset<float> store = BiologyFloats(params_);
  for (const pnlayout::ConstGroup* group : kBiologyGroups) {
    for (const pnlayout::ConstVariable& v : group->variables) {
      const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                    [&](const Row& r) { return r.variable == v.name; });
      // The set comparison above has already reported a missing row; skipping it here avoids using
      // the end iterator and lets the other variables be checked.
      if (row == std::end(kRows)) continue;
      const std::vector<double> values = RecordValues(v, constants_);
      const Arrivals arrived = row->arrivals(params_);
      // Needed before the loop, which indexes both lists with the same `k`. It also checks the
      // counts written in the table, such as the 21 copied and 1 left behind of the composite vT.
      ASSERT_EQ(arrived.size(), values.size()) << v.name;
      for (std::size_t k = 0; k < values.size(); ++k) {
        if (arrived[k]) {
          EXPECT_EQ(*arrived[k], values[k]) << v.name << " value " << k + 1;
        } else {
          // The search works because the number belongs to this one value. The cast back to float
          // is exact for a value that began as a float: Nspawn is 3.7f again, not a neighbour of
          // it, and must be found zero times.
          EXPECT_EQ(store.count(static_cast<float>(values[k])), 0u) << v.name << " value " << k + 1 << " was copied";
        }
      }
    }
  }

  // What no biological group writes: the jellyfish's uptake slot and the
  // spawning fractions beyond the spawning days; the bacteria slot of the
  // temperature arrays is the bacteria's.
  EXPECT_EQ(params_.biocon.UNmax[pp::kNutSlotJellyfish], 0.0f);
  EXPECT_EQ(params_.biocon.UPmax[pp::kNutSlotJellyfish], 0.0f);
  // Starts at 3 because slots 0 to 2 took the three fractions. The table's empty entries only show
  // that the record's own numbers are absent; this shows that nothing else was put there either.
  for (int k = 3; k < pp::kNumEggGroups; ++k) EXPECT_EQ(params_.fish.fSpawn[k], 0.0f) << k;
  const pp::TemperatureParams& temp = params_.temperature;
  EXPECT_EQ((std::array{temp.vT[pp::kTempSlotBacteria], temp.Tsta[pp::kTempSlotBacteria],
                        temp.Topt[pp::kTempSlotBacteria], temp.Tmax[pp::kTempSlotBacteria]}),
            (std::array{1.08f, 20.5f, 31.5f, 39.5f}));
}

// A group whose last variable is missing changes nothing in the store,
// although its record holds every other value; a fish group that fails
// writes no note. The benthic group is not used by this configuration, so
// the run goes on without it.
TEST_F(BiologyCopies, AGroupThatFailsCopiesNothing) {
  // One failure to provoke and its expected traces: the variable to hide, whether the run stops,
  // whether the spawning note appears, and which store values must stay zero. The last is a
  // function because the store is filled anew for each case.
  struct Case {
    std::string_view variable;
    bool stops;
    bool fishLoaded;  // the spawning note
    std::function<std::multiset<float>(P)> group;
  };
  // Each selection holds parameters that the failing group would write. The composite case leaves
  // out UNmax and UPmax, since the phytoplankton and benthic groups write there and may have been
  // copied already. Its note is expected, as the fish group is loaded by the time the composite
  // one fails.
  const Case cases[] = {
      {"pelunaConstPhytogthRedNFix", true, false,
       [](P p) { return StoreFloats(p.phyto, p.biocon.UNmax, p.nutrient.KSi, p.nutrient.Sio); }},
      {"pelunaConstFishLarvalMigMax", true, false, [](P p) { return StoreFloats(p.fish); }},
      {"pelunaConstBioConYcc", true, true,
       [](P p) { return StoreFloats(p.biocon.IK, p.biocon.algt, p.biocon.Ycc, p.nutrient.KN, p.nutrient.IPmax); }},
      {"pelunaConstBenthicke", false, true, [](P p) { return StoreFloats(p.benthic); }},
  };
  for (const Case& c : cases) {
    // The store is a fixture member and outlives the loop pass, so values copied in the previous
    // case would otherwise be taken for copies made by the failing group.
    params_ = {};
    const Outcome out = Load([&](int ncid) {
      int varId = -1;
      // The name is copied into a string because a string view does not promise the terminating
      // zero that the C function needs. The temporary lives until the call has returned.
      ASSERT_EQ(nc_inq_varid(ncid, std::string(c.variable).c_str(), &varId), NC_NOERR);
      // netCDF has no call to delete a variable, so a new name makes it missing for a lookup by
      // name while its data stay in the file. In the classic formats a name may grow only in
      // define mode; this one has 18 characters and the shortest of the four it replaces has 20.
      ASSERT_EQ(nc_rename_var(ncid, varId, "pelunaConstRenamed"), NC_NOERR);
    });
    EXPECT_EQ(out.stopped, c.stops) << c.variable << '\n' << out.out;
    // The note serves as a sign that the fish group was copied. It must be absent when that group
    // itself fails or when the run stops at phytoplankton, and present in the other two cases.
    EXPECT_EQ(out.out.find("NOTE: Nspawn /= negg") != std::string::npos, c.fishLoaded) << c.variable;
    const std::multiset<float> values = c.group(params_);
    // True only if all selected cells are zero. Since the numbered values start at 10100, a single
    // one copied before the missing variable was noticed would make the count smaller than the
    // size.
    EXPECT_EQ(values.count(0.0f), values.size()) << c.variable;
  }
}

}  // namespace
