// The parameter report peluna_param.out: the constants the model runs with,
// section by section, every configured group of each biological kind with
// its own constants. Shared arrays hold several kinds of group, each in its
// own range of slots; group k of a kind sits at the first slot of the kind
// plus k - 1.
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/output/peluna_fileio_reports.hpp"
#include "wq/output/peluna_reportwriter.hpp"

namespace peluna_fileio {

namespace {

namespace pp = peluna_params;

constexpr int kNameWidth = static_cast<int>(peluna_initial::kGroupNameWidth);
constexpr int kIdentWidth = static_cast<int>(peluna::kIdentWidth);
// Prey keywords are cut to this width so that the preference lines stay aligned.
constexpr int kPreyWidth = 7;
// Benthic names: seagrass s is slot s + 4, invertebrate v slot v + 5.
constexpr int kSeagrassSlot = 4;
constexpr int kInvertSlot = 5;
// Salinity limitation of marine, freshwater and estuarine phytoplankton.
constexpr int kMarine = 1;
// These three values must match the codes stored in phsal; freshwater is 0 and marine is 1, so the
// order of the list is not the order of the codes.
constexpr int kFreshwater = 0;
constexpr int kEstuarine = 2;
// Codes of algt that select which light constant is printed.
constexpr int kPhotoinhibited = 3;
constexpr int kNonPhotoinhibited = 2;
constexpr int kFirstDiatom = 6;  // groups 6 and 7 carry silica

Padded Name(std::string_view name) { return {name, kNameWidth}; }

// Columns count from 1, and column 0 stands for none. A column outside the list gives an empty
// text instead of a read past its end. The result is a view into the list, so the list must
// outlive it.
std::string_view Keyword(const std::vector<std::string>& names, int column) {
  const auto at = static_cast<std::size_t>(column - 1);
  return column >= 1 && at < names.size() ? std::string_view(names[at]) : std::string_view();
}
Padded Keyword3D(const peluna::Model& m, int column) { return {Keyword(m.ident.names3D, column), kIdentWidth}; }
// 2D columns are numbered on from the 3D ones: with na3d at 40, column 43 is the third 2D name.
Padded Keyword2D(const peluna::Model& m, int column) {
  return {Keyword(m.ident.names2D, column - m.cols.na3d), kIdentWidth};
}
// A list shorter than the group list yields 0, which Keyword turns into a blank keyword, so the
// block is still written.
int At(const std::vector<int>& list, std::size_t i) { return i < list.size() ? list[i] : 0; }

// The slot counts from 0 and is not checked, so the caller must add the right first slot for its
// kind and stay inside the array.
template <typename T, std::size_t N>
T Slot(const std::array<T, N>& values, int slot) {
  return values[static_cast<std::size_t>(slot)];
}

// The opening lines of a group block: number and name, then keyword.
void Opening(ReportWriter& r, std::string_view kind, int number, std::string_view name, Padded keyword) {
  // The kind is printed on both lines. The name comes from the group number, while the keyword
  // comes from the column the group occupies in this run.
  r.Line(R"~(A," group ",I3," : ",A)~", kind, number, Name(name));
  r.Line(R"~(A," group keyword = ",A)~", kind, keyword);
}

// A section: a rule, its heading and an empty line.
void Heading(ReportWriter& r, std::string_view heading) {
  r.Rule();
  r.Text(heading);
  r.Empty();
}

// 2X, text, F6.3, unit.
void Value(ReportWriter& r, std::string_view text, float value, std::string_view unit = {}) {
  // F6.3 has room for -9.999 to 99.999. Quantities that can be larger or much smaller are written
  // with a format of their own instead of through this helper.
  r.Line(R"~(2X,A,F6.3,A)~", text, value, unit);
}
// 4X, text, F6.3, unit.
void Value4(ReportWriter& r, std::string_view text, float value, std::string_view unit = {}) {
  r.Line(R"~(4X,A,F6.3,A)~", text, value, unit);
}

// i is the position in the list of configured groups and finds the column; g is the group number
// and finds the constants. With groups {2, 5} configured, the second call has i = 1 and g = 5, so
// mixing the two would print another group's values.
void Phytoplankton(ReportWriter& r, const peluna::Model& m, std::size_t i, int g) {
  const auto& P = m.params;
  // s alone indexes the arrays that only phytoplankton uses. Arrays shared with other kinds need
  // the kind's first slot added, as for t and l below.
  const int s = peluna::GroupSlot(g);
  const auto& ph = m.phyto;
  Opening(r, "Phytoplankton", g, peluna_initial::AlgaeName(g), Keyword3D(m, At(m.cols.colPhyto, i)));
  // The threshold is one value for the whole kind, so each group's block repeats it.
  Value(r, "Minimum biomass threshold = ", m.hw.minbioP, " (mg/L)");
  Value(r, "Average C:Chla ratio = ", Slot(P.biocon.Ycc, pp::kCarbonSlotPhyto + s), " (mg C)/(mg Chla)");
  Value(r, "Growth rate = ", Slot(P.phyto.Pmax, s), " /day");
  Value(r, "Respiration rate = ", Slot(P.phyto.kr, s), " /day");
  Value(r, "Fraction of respiration relative to total loss = ", Slot(P.phyto.fres, s));
  Value(r, "Temperature multiplier for respiration = ", Slot(P.phyto.vR, s));
  const int t = pp::kTempSlotPhyto + s;
  Value(r, "Temperature multiplier for growth = ", Slot(P.temperature.vT, t));
  Value(r, "Standard temperature = ", Slot(P.temperature.Tsta, t), " deg C");
  Value(r, "Optimum temperature = ", Slot(P.temperature.Topt, t), " deg C");
  Value(r, "Maximum temperature = ", Slot(P.temperature.Tmax, t), " deg C");

  // Bep is the limitation at an end of the salinity range, and phsal decides which end: salinity 0
  // for marine, maxSP for freshwater and both for estuarine groups. The three cases therefore
  // print the same numbers under different texts.
  const float Sop = Slot(P.biocon.Sop, pp::kSalSlotPhyto + s);
  const float Bep = Slot(P.biocon.Bep, pp::kSalSlotPhyto + s);
  const float maxSP = Slot(P.phyto.maxSP, s);
  switch (Slot(P.phyto.phsal, s)) {
    case kMarine:
      r.Text("  Marine salinity limitation");
      Value4(r, "Optimum salinity = ", Sop);
      Value4(r, "Salinity limitation at S=0 : ", Bep);
      break;
    case kFreshwater:
      r.Text("  Freshwater salinity limitation");
      Value4(r, "Optimum salinity = ", Sop);
      r.Line(R"~(4X,"Salinity limitation at S=",F4.1," : ",F6.3)~", maxSP, Bep);
      break;
    case kEstuarine:
      r.Text("  Estuarine salinity limitation");
      Value4(r, "Optimum salinity = ", Sop);
      r.Line(R"~(4X,"Salinity limitation at S=0 and ",F4.1," : ",F6.3)~", maxSP, Bep);
      break;
    // Any other code leaves the salinity lines out and the report goes on.
    default: break;
  }
  // This slot serves the nutrient arrays and also the light and uptake arrays of biocon.
  const int l = pp::kNutSlotPhyto + s;
  // Only the constant that belongs to the group's light response is printed: Ist for
  // photoinhibited groups, IK for the others.
  switch (Slot(P.biocon.algt, l)) {
    case kPhotoinhibited:
      r.Text("  Photoinhibited light limitation");
      r.Line(R"~(4X,"Optimum light saturation = ",F6.1," uE/m^2/s")~", Slot(P.biocon.Ist, l));
      break;
    case kNonPhotoinhibited:
      r.Text("  Non-photoinhibited light limitation");
      r.Line(R"~(4X,"Photosynthesis-irradiance curve parameter = ",F6.1," uE/m^2/s")~", Slot(P.biocon.IK, l));
      break;
    default: break;
  }
  Value(r, "Half saturation constant for phosphorus = ", Slot(P.nutrient.KP, l), " mg P/L");
  // of(g) is 0 for a group without an internal phosphorus store. Uptake and ratio limits are then
  // left out, while the half saturation constant above is printed either way. Nitrogen follows the
  // same pattern.
  if (ph.IP.of(g) != 0) {
    Value(r, "Maximum phosphorus uptake = ", Slot(P.biocon.UPmax, l), " mg P/mg Chla/day");
    Value(r, "Minimum internal phosphorus ratio = ", Slot(P.nutrient.IPmin, l), " (mg P)/(mg Chla)");
    Value(r, "Maximum internal phosphorus ratio = ", Slot(P.nutrient.IPmax, l), " (mg P)/(mg Chla)");
  }
  Value(r, "Half saturation constant for nitrogen = ", Slot(P.nutrient.KN, l), " mg N/L");
  if (ph.IN.of(g) != 0) {
    Value(r, "Maximum nitrogen uptake = ", Slot(P.biocon.UNmax, l), " mg N/mg Chla/day");
    Value(r, "Minimum internal nitrogen ratio = ", Slot(P.nutrient.INmin, l), " (mg N)/(mg Chla)");
    Value(r, "Maximum internal nitrogen ratio = ", Slot(P.nutrient.INmax, l), " (mg N)/(mg Chla)");
  }
  // Carbon ratios can pass 99.999, the most F6.3 can hold, so these lines use F6.2 with room up to
  // 999.99.
  if (ph.IC.of(g) != 0) {
    r.Line(R"~(2X,"Maximum carbon uptake = ",F6.2," mg C/mg Chla/day")~", Slot(P.biocon.UCmax, l));
    // The text contains a closing bracket followed by a quote, which would end a plain raw string
    // early; the ~ in the delimiter prevents that.
    r.Line(R"~(2X,"Minimum C:Chla ratio = ",F6.2," (mg C)/(mg Chla)")~", Slot(P.biocon.ICmin, l));
    r.Line(R"~(2X,"Maximum C:Chla ratio = ",F6.2," (mg C)/(mg Chla)")~", Slot(P.biocon.ICmax, l));
  }
  // Sicon and KSi are read at s, not at l, although KP and KN in the same nutrient block use l.
  if (g >= kFirstDiatom) {
    Value(r, "Constant internal silica concentration = ", Slot(P.phyto.Sicon, s), " (units)");
    Value(r, "Half saturation constant for silica = ", Slot(P.nutrient.KSi, s), " mg Si/L");
  }
  r.Line(R"~(2X,"Specific attenuation coefficient = ",F8.5," ug Chla/L/m")~", Slot(P.phyto.Kep, s));

  // The three motile modes share the same constants and differ only in the heading, so the lines
  // are written in one place.
  auto migration = [&](std::string_view heading) {
    r.Text(heading);
    Value4(r, "Rate coefficient for light dependent migration = ", Slot(P.phyto.c4, s), " m/hr");
    Value4(r, "Rate coefficient for nutrient dependent migration = ", Slot(P.phyto.c5, s), " m/hr");
    Value4(r, "DO threshold for vertical migration = ", Slot(P.phyto.oth, s), " mg/L");
  };
  // Codes 0 to 4 each print the constants their velocity model reads; another code prints none of
  // them.
  switch (Slot(P.phyto.phvel, s)) {
    case 1:
      r.Text("  Constant settling velocity");
      r.Line(R"~(4X,"Settling velocity = ",E9.3," m/s")~", Slot(P.phyto.ws, s));
      break;
    case 0:
      r.Text("  Stokes settling velocity");
      Value4(r, "Rate coefficient for increasing density = ", Slot(P.phyto.c1, s), " kg/m^3/min");
      Value4(r, "Minimum rate of density decrease = ", Slot(P.phyto.c3, s), " kg/m^3/min");
      Value4(r, "Half saturation light constant for density increase = ", Slot(P.phyto.IKm, s), " uE/m^2/s");
      // A diameter in metres would round to 0.000 in F6.3, so it is written with an exponent:
      // 0.00001 m becomes 0.100E-04.
      r.Line(R"~(4X,"Diameter of phytoplankton = ",E9.3," m")~", Slot(P.phyto.dia, s));
      // Densities near 1000 kg/m^3 need F8.2, which holds up to 99999.99. The two bounds are the
      // ones AdjustInternalStores applies to the density store.
      r.Line(R"~(4X,"Minimum density of phytoplankton = ",F8.2," kg/m^3")~", Slot(P.phyto.min_pd, s));
      r.Line(R"~(4X,"Maximum density of phytoplankton = ",F8.2," kg/m^3")~", Slot(P.phyto.max_pd, s));
      break;
    case 2: migration("  Motile settling velocity : non-photoinhibited light limited"); break;
    case 3: migration("  Motile settling velocity : photoinhibited light limited"); break;
    case 4: migration("  Motile settling velocity : carbon limited"); break;
    default: break;
  }
  Value(r, "Critical shear stress for resuspension = ", Slot(P.phyto.tcpy, s), " N/m^2");
  // alpPy is a single number shared by the groups, unlike the critical stress and the half
  // saturation constant around it.
  r.Line(R"~(2X,"Resuspension rate = ",E9.3," mg/m^2/sec")~", P.phyto.alpPy);
  Value(r, "Half saturation constant for resuspension = ", Slot(P.phyto.KTPy, s), " mg/m^2");
  Value(r, "Sediment survival time = ", Slot(P.phyto.DTphy, s), " days");
  r.Empty(2);
}

// Cutting with substr also works for a short or empty keyword, so a prey without a name gives a
// blank label. F5.3 leaves room for preferences up to 9.999.
void Preference(ReportWriter& r, std::string_view text, std::string_view keyword, float preference) {
  r.Line(R"~(4X,A,A7," = ",F5.3)~", text, Padded{keyword.substr(0, kPreyWidth), kPreyWidth}, preference);
}

// Besides its own constants, each group lists one preference per configured prey, so the length of
// the block depends on the configuration.
void Zooplankton(ReportWriter& r, const peluna::Model& m, std::size_t i, int z) {
  const auto& P = m.params;
  const auto& c = m.config;
  const int s = z - 1;
  Opening(r, "Zooplankton", z, peluna_initial::ZooName(z), Keyword3D(m, At(m.cols.colZoop, i)));
  Value(r, "Minimum biomass threshold = ", m.hw.minbioZ, " (mg/L)");
  Value(r, "Grazing rate = ", Slot(P.zoop.ki, s), " g phyto C/g zoop C/day");
  Value(r, "Half saturation rate for grazing = ", Slot(P.zoop.Kj, s), " mg C/L");
  r.Text("  Grazing preferences");
  // The keyword is found by list position k, the preference by the prey's group number less 1.
  // With aphy {2, 5}, k = 1 takes the second phytoplankton column but row 4 of PzPHY. The
  // predator's slot s is the second index.
  for (std::size_t k = 0; k < c.aphy.size(); ++k) {
    Preference(r, "On phytoplankton ", Keyword(m.ident.names3D, At(m.cols.colPhyto, k)),
               P.zoop.PzPHY(c.aphy[k] - 1, s));
  }
  // The list includes the group itself, so its preference for its own kind is printed too.
  for (std::size_t k = 0; k < c.azoo.size(); ++k) {
    Preference(r, "On zooplankton ", Keyword(m.ident.names3D, At(m.cols.colZoop, k)), P.zoop.PzZOO(c.azoo[k] - 1, s));
  }
  // Detritus has no list of group numbers: position k is both the column and the row of PzPOC.
  for (std::size_t k = 0; k < m.cols.colPOC.size(); ++k) {
    Preference(r, "On detritus ", Keyword(m.ident.names3D, m.cols.colPOC[k]), P.zoop.PzPOC(static_cast<int>(k), s));
  }
  // The bacteria column is looked up only when bacteria are simulated.
  if (m.sw.simBacteria) Preference(r, "On bacteria ", Keyword(m.ident.names3D, m.cols.colBAC), Slot(P.zoop.PzBAC, s));
  Value(r, "Temperature multiplier for growth = ", Slot(P.temperature.vT, pp::kTempSlotZoo + s));
  Value(r, "Assimilation efficiency = ", Slot(P.zoop.az, s), " (fraction)");
  Value(r, "Respiration rate = ", Slot(P.zoop.krz, s), " /day");
  Value(r, "Temperature multiplier for respiration = ", Slot(P.zoop.vZ, s));
  Value(r, "Upper salinity bound = ", Slot(P.zoop.Smxz, s));
  Value(r, "Lower salinity bound = ", Slot(P.zoop.Smnz, s));
  // The limitation applies at salinity 0 and at twice the upper bound: an Smxz of 35 prints 70.00.
  // F6.2 leaves room for this doubled value.
  r.Line(R"~(2X,"Salinity limitation at S=0 and ",F6.2," : ",F6.3)~", 2.0f * Slot(P.zoop.Smxz, s),
         Slot(P.zoop.Bez, s));
  Value(r, "Minimum dissolved oxygen tolerance = ", Slot(P.zoop.DOmz, s), " mg/L");
  r.Empty(2);
}

// Temperature, salinity and light constants come from arrays shared with other kinds, each with
// the jellyfish's own first slot; the rest sit in the jellyfish block at s.
void Jellyfish(ReportWriter& r, const peluna::Model& m, std::size_t i, int j) {
  const auto& P = m.params;
  const int s = j - 1;
  Opening(r, "Jellyfish", j, peluna_initial::JellyName(j), Keyword3D(m, At(m.cols.colJelly, i)));
  Value(r, "Average C:Chla ratio = ", Slot(P.jf.Ycj, s), " (mg C)/(ml medusae)");
  Value(r, "Growth rate = ", Slot(P.jf.Jmax, s), " /day");
  Value(r, "Respiration rate = ", Slot(P.jf.krj, s), " /day");
  Value(r, "Excretion / mortality rate = ", Slot(P.jf.kej, s), " /day");
  Value(r, "Temperature multiplier = ", Slot(P.temperature.vT, pp::kTempSlotJellyfish + s));
  // The tolerance is held in Sop, the array that gives the optimum salinity for phytoplankton and
  // the benthic groups; only the printed text differs.
  Value(r, "Minimum salinity tolerance = ", Slot(P.biocon.Sop, pp::kSalSlotJellyfish + s));
  Value(r, "Half saturation constant for salinity = ", Slot(P.biocon.Bep, pp::kSalSlotJellyfish + s));
  r.Line(R"~(2X,"Photosynthesis-irradiance curve parameter = ",F6.1," uE/m^2/s")~",
         Slot(P.biocon.IK, pp::kNutSlotJellyfish + s));
  Value(r, "Half saturation constant for organics nutrition = ", Slot(P.jf.KBODj, s), " mg BOD/L");
  Value(r, "Upward swimming velocity = ", Slot(P.jf.vuk, s), " m/s");
  Value(r, "Settling velocity = ", Slot(P.jf.vdk, s), " m/s");
  r.Empty(2);
}

// Temperature, salinity and light lines that the benthic plants share.
void Salinity(ReportWriter& r, const peluna::Model& m, int salSlot) {
  // The curve is taken as symmetric about the optimum, so the upper end is twice Sop: an optimum
  // of 20 gives the limitation at 0 and 40.0. Callers pass the complete slot, with the first slot
  // of their kind already added.
  const float Sop = Slot(m.params.biocon.Sop, salSlot);
  Value(r, "Optimum salinity = ", Sop);
  r.Line(R"~(2X,"Salinity limitation at S=0 and ",F4.1," : ",F6.3)~", 2.0f * Sop, Slot(m.params.biocon.Bep, salSlot));
}
// t must already include the kind's first slot in the temperature arrays; the same index then
// serves all four.
void Temperatures(ReportWriter& r, const peluna::Model& m, int t) {
  const auto& T = m.params.temperature;
  Value(r, "Temperature multiplier for growth = ", Slot(T.vT, t));
  Value(r, "Standard temperature = ", Slot(T.Tsta, t), " deg C");
  Value(r, "Optimum temperature = ", Slot(T.Topt, t), " deg C");
  Value(r, "Maximum temperature = ", Slot(T.Tmax, t), " deg C");
}
void LightCurve(ReportWriter& r, const peluna::Model& m, int lightSlot) {
  r.Line(R"~(2X,"Photosynthesis-irradiance curve parameter = ",F6.1," uE/m^2/s")~",
         Slot(m.params.biocon.IK, lightSlot));
}

// Three numberings meet here: sg counts seagrass groups from 1, the printed number and name use sg
// + 4 in the common benthic list, and the constants use the seagrass range of the benthic arrays.
// Group 1 is therefore reported as number 5.
void Seagrass(ReportWriter& r, const peluna::Model& m, std::size_t i, int sg) {
  const auto& B = m.params.benthic;
  const int s = sg - 1;
  const int b = pp::kBenSlotSeagrass + s;
  Opening(r, "Seagrass", sg + kSeagrassSlot, peluna_initial::BenthicName(sg + kSeagrassSlot),
          Keyword2D(m, At(m.cols.colSeagrass, i)));
  Value(r, "Growth rate = ", Slot(B.Vmax, b), " /day");
  Value(r, "Respiration rate = ", Slot(B.kb, b), " /day");
  Value(r, "Temperature multiplier for respiration = ", Slot(B.vB, b));
  Temperatures(r, m, pp::kTempSlotSeagrass + s);
  Salinity(r, m, pp::kSalSlotSeagrass + s);
  LightCurve(r, m, pp::kLightSlotSeagrass + s);
  // One ratio serves all seagrass groups.
  Value(r, "Epiphyte carbon : seagrass carbon ratio = ", B.Yes);
  r.Empty(2);
}

// Macroalgae come first in the benthic names, so the group number is printed without an offset,
// unlike seagrass and invertebrates. Their constants still need a separate first slot for each
// shared array.
void Macroalgae(ReportWriter& r, const peluna::Model& m, std::size_t i, int ma) {
  const auto& P = m.params;
  const auto& B = P.benthic;
  const int s = ma - 1;
  const int b = pp::kBenSlotMacroalgae + s;
  const int n = pp::kNutSlotMacroalgae + s;
  Opening(r, "Macroalgae", ma, peluna_initial::BenthicName(ma), Keyword2D(m, At(m.cols.colMacro, i)));
  Value(r, "Average C:Chla ratio = ", Slot(P.biocon.Ycc, pp::kCarbonSlotMacroalgae + s), " (mg C)/(mg Chla)");
  Value(r, "Growth rate = ", Slot(B.Vmax, b), " /day");
  Value(r, "Respiration rate = ", Slot(B.kb, b), " /day");
  // fresm, Hmac and Kmac belong to macroalgae alone and are read at s; Vmax, kb and vB are shared
  // with other benthic kinds and are read at b.
  Value(r, "Fraction of respiration relative to total loss = ", Slot(B.fresm, s));
  Value(r, "Temperature multiplier for respiration = ", Slot(B.vB, b));
  Temperatures(r, m, pp::kTempSlotMacroalgae + s);
  Salinity(r, m, pp::kSalSlotMacroalgae + s);
  // The light curve parameter of macroalgae sits at the nutrient slot, so n is passed where
  // seagrass passes a light slot.
  LightCurve(r, m, n);
  Value(r, "Half saturation constant for phosphorus = ", Slot(P.nutrient.KP, n), " mg P/L");
  Value(r, "Half saturation constant for nitrogen = ", Slot(P.nutrient.KN, n), " mg N/L");
  // These ratios are per mg of carbon, whereas the phytoplankton ones in the same arrays are per
  // mg of chlorophyll-a.
  Value(r, "Minimum internal nitrogen ratio = ", Slot(P.nutrient.INmin, n), " (mg N)/(mg C)");
  Value(r, "Maximum internal nitrogen ratio = ", Slot(P.nutrient.INmax, n), " (mg N)/(mg C)");
  Value(r, "Biomass : bed height ratio = ", Slot(B.Hmac, s), " m/(gm^2)");
  Value(r, "Specific attenuation coefficient = ", Slot(B.Kmac, s), " g C/m^2/m");
  r.Empty(2);
}

// Invertebrates graze and have no growth, light or nutrient lines. Group 1 is printed as number 6,
// its place in the common benthic list, while the constants are read at b.
void Invertebrates(ReportWriter& r, const peluna::Model& m, std::size_t i, int v) {
  const auto& B = m.params.benthic;
  const int s = v - 1;
  const int b = pp::kBenSlotInvert + s;
  Opening(r, "Invertebrate", v + kInvertSlot, peluna_initial::BenthicName(v + kInvertSlot),
          Keyword2D(m, At(m.cols.colInvert, i)));
  Value(r, "Grazing rate = ", Slot(B.IZ, b), " g C/g invert. C/day");
  // The half saturation is an areal biomass and may pass 99.999, so it takes F6.2.
  r.Line(R"~(2X,"Half saturation constant for grazing = ",F6.2," g C/m^2")~", Slot(B.KIZ, b));
  Value(r, "Respiration rate = ", Slot(B.kb, b), " /day");
  Value(r, "Temperature multiplier for respiration = ", Slot(B.vB, b));
  Salinity(r, m, pp::kSalSlotInvert + s);
  r.Empty(2);
}

// Writes the heading once and then one block per listed group, passing both the position and the
// group number. A count of 0 or less leaves out the whole section, heading included. The template
// lets each kind hand in its own block function of the same signature.
template <typename Block>
void Groups(ReportWriter& r, const peluna::Model& m, int count, const std::vector<int>& list, std::string_view heading,
            Block block) {
  if (count <= 0) return;
  Heading(r, heading);
  for (std::size_t i = 0; i < list.size(); ++i) block(r, m, i, list[i]);
}

// These sections do not depend on the configured groups and are written once per report.
// Simulation switches drop single lines or short runs of lines, but each heading always appears.
void FixedSections(ReportWriter& r, const peluna::Model& m) {
  const auto& P = m.params;
  const auto& sw = m.sw;
  const auto& sed = P.sediment;
  const auto& cnp = P.cnp;

  Heading(r, "DISSOLVED OXYGEN CONSTANTS");
  Value4(r, "Static sediment exchange rate      = ", sed.rSOs, " gm^2/day");
  Value4(r, "Half sat const for DO sed flux     = ", sed.KSOs, " cm^2/day");
  Value4(r, "Carbon:Oxygen stoichiometric ratio = ", P.oxygen.YOC, " (mg C)/(mg DO)");
  Value4(r, "Seagrass biomass:oxygen ratio      = ", P.oxygen.YSG, " (mg seag. C)/(mg DO)");
  Value4(r, "Photo-respiration planktonic phyto loss = ", P.oxygen.prc);
  Value4(r, "Fraction of oxygen production allocated to seagrass roots = ", P.oxygen.fox);
  r.Empty(2);

  Heading(r, "MICROBIAL DECOMPOSITION PARAMETERS");
  Value4(r, "Half sat for DO effect on bacteria = ", P.bac.KDOB, " -");
  Value4(r, "Aerobic/Anaerobic factor for decomp= ", P.bac.fanB, " -");
  // The two lines above apply whether or not bacteria are a variable of their own; the lines
  // inside need the explicit bacteria.
  if (sw.simBacteria) {
    r.Text("    Bacteria are also being simulated explicitly:");
    Value4(r, "Respiration rate                   = ", P.bac.krB, " /day");
    Value4(r, "Bacterial dependence on metabolism = ", P.bac.kOCB, " -");
    // Index 0 is the labile pool and index 1 the refractory one, for particles and dissolved
    // matter alike, so the second entry is printed only when refractory matter is simulated.
    Value4(r, "Bacterial preference for POML      = ", P.bac.PbPOC[0], " -");
    if (sw.simRefractory) Value4(r, "Bacterial preference for POMR      = ", P.bac.PbPOC[1], " -");
    Value4(r, "Bacterial preference for DOML      = ", P.bac.PbDOC[0], " -");
    if (sw.simRefractory) Value4(r, "Bacterial preference for DOMR      = ", P.bac.PbDOC[1], " -");
  }
  r.Empty(2);

  Heading(r, "DISSOLVED ORGANIC PARAMETERS");
  // Both pools are listed even without refractory simulation; only the bacterial preferences and
  // the release rates depend on that switch.
  for (std::size_t k = 0; k < 2; ++k) {
    r.Text(k == 0 ? "  GROUP 1: LABILE DOM" : "  GROUP 2: REFRACTORY DOM");
    Value4(r, "Specific attenuation coefficient   = ", cnp.KeDOC[k], " mg/L/m");
    Value4(r, "Max Rate of DOC Metabolism         = ", cnp.DOCmax[k], " /day");
    Value4(r, "Max Rate of DOP Mineralization     = ", cnp.DOPmax[k], " /day");
    Value4(r, "Max Rate of DON Mineralization     = ", cnp.DONmax[k], " /day");
  }
  Value4(r, "Min Salinty bound for DOCR floc    = ", cnp.Smindoc, " -");
  Value4(r, "Max Salinty bound for DOCR floc    = ", cnp.Smaxdoc, " -");
  Value4(r, "Flocculation rate constant         = ", cnp.kfloc, " /day");
  Value4(r, "Photolytic decay constant          = ", cnp.kSWNP, " /day");
  r.Empty(2);

  Heading(r, "ORGANIC PARTICLE PARAMETERS");
  for (std::size_t k = 0; k < 2; ++k) {
    r.Text(k == 0 ? "  GROUP 1: LABILE POM" : "  GROUP 2: REFRACTORY POM");
    // Density is near a thousand and diameter a tiny fraction of a metre, so both use an exponent
    // format: 0.00005 m prints as 0.500E-04.
    r.Line(R"~(4X,A,E9.3,A)~", "Mean particle density              = ", cnp.POMDensity[k], " kg/m^3");
    r.Line(R"~(4X,A,E9.3,A)~", "Mean particle diameter             = ", cnp.POMDiameter[k], " m");
    Value4(r, "Critical shear stress              = ", cnp.tcPOM[k], " N/m^2");
    Value4(r, "Specific attenuation coefficient   = ", cnp.KePOC[k], " mg/L/m");
    Value4(r, "Max Rate of POC Decomposition      = ", cnp.POCmax[k], " /day");
    Value4(r, "Max Rate of POP Decomposition      = ", cnp.POPmax[k], " /day");
    Value4(r, "Max Rate of PON Decomposition      = ", cnp.PONmax[k], " /day");
  }
  r.Empty(2);

  Heading(r, "DISSOLVED INORGANIC PARAMETERS");
  // No input sets the ionic strength.
  if (sw.simInorganicC) Value4(r, "Ionic Strength                     = ", 0.0f, " mg/L");
  // Adsorption needs suspended solids to adsorb to, so its constants appear only when these are
  // simulated.
  if (sw.simSSOL) {
    Value4(r, "PO4 Adsorption/Desorption const 1  = ", cnp.Kad1PO4, " -");
    Value4(r, "PO4 Adsorption/Desorption const 2  = ", cnp.Kad2PO4, " -");
    Value4(r, "NH4 Adsorption/Desorption const 1  = ", cnp.Kad1NH4, " -");
    Value4(r, "NH4 Adsorption/Desorption const 2  = ", cnp.Kad2NH4, " -");
  }
  Value4(r, "Temp multiplier for denitrifiation = ", cnp.vN2, " -");
  Value4(r, "Denitrifiation rate coefficient    = ", cnp.koN2, " /day");
  Value4(r, "Half saturation for denitrifiation = ", cnp.KN2, " mg/L");
  Value4(r, "Temp multiplier for nitrifiation   = ", cnp.vON, " -");
  Value4(r, "Nitrifiation rate coefficient      = ", cnp.koNH, " /day");
  Value4(r, "Half saturation for nitrifiation   = ", cnp.KOn, " mg O/L");
  Value4(r, "Ration of O2 to N for nitrification= ", cnp.YNH, " mg N/mg O");
  r.Empty(2);

  Heading(r, "INORGANIC PARTICLE PARAMETERS");
  // The loop follows kNumSSGroups but only the first two groups have a title here, so a further
  // group would need one added.
  for (std::size_t k = 0; k < static_cast<std::size_t>(pp::kNumSSGroups); ++k) {
    if (k == 0) r.Text("  GROUP 1: Colloidal solids");
    if (k == 1) r.Text("  GROUP 2: Non-colloidal solids");
    r.Line(R"~(4X,A,E9.3,A)~", "Mean particle density              = ", P.ss.des[k], " kg/m^3");
    r.Line(R"~(4X,A,E9.3,A)~", "Mean particle diameter             = ", P.ss.diaSS[k], " m");
    Value4(r, "Critical shear stress              = ", P.ss.tcs[k], " N/m^2");
    Value4(r, "Specific attenuation coefficient   = ", P.ss.KeSS[k], " mg/L/m");
  }
  r.Empty(2);

  // Release rates in g/m2/day, oxygen dependences in g/m3; no input sets the
  // pH dependences.
  Heading(r, "SEDIMENT NUTRIENT FLUX PARAMETERS");
  // The three unit texts are shared by the whole section, which keeps the release, oxygen and pH
  // lines consistent.
  constexpr std::string_view kRate = " g/m2/day";
  constexpr std::string_view kDO = " g/m3";
  constexpr std::string_view kNone = " -";
  Value4(r, "Temp multiplier for sediment fluxes= ", sed.Thetased, kNone);
  Value4(r, "Release rate of PO4                = ", sed.Smppo4, kRate);
  Value4(r, "DO dependence for PO4 release      = ", sed.KDOSpo4, kDO);
  Value4(r, "pH dependence for PO4 release      = ", 0.0f, kNone);
  Value4(r, "Release rate of NH4                = ", sed.Smpnh4, kRate);
  Value4(r, "DO dependence for NH4 release      = ", sed.KDOSnh4, kDO);
  Value4(r, "pH dependence for NH4 release      = ", 0.0f, kNone);
  Value4(r, "Release rate of NO3                = ", sed.Smpno3, kRate);
  Value4(r, "DO dependence for NO3 release      = ", sed.KDOSno3, kDO);
  Value4(r, "pH dependence for NO3 release      = ", 0.0f, kNone);
  // Silica has its three lines only when it is simulated; the phosphate, ammonium and nitrate
  // lines above are unconditional.
  if (sw.simSilica) {
    Value4(r, "Release rate of Reactive Si        = ", sed.Smpsi, kRate);
    Value4(r, "DO dependence for Si release       = ", sed.KDOSsi, kDO);
    Value4(r, "pH dependence for Si release       = ", 0.0f, kNone);
  }
  Value4(r, "Release rate of DOCL               = ", sed.SmpdocL, kRate);
  // Only the release rate is split into a labile and a refractory part. The oxygen and pH lines
  // that follow cover both, so they stay outside the condition. DOP and DON repeat this layout.
  if (sw.simRefractory) Value4(r, "Release rate of DOCR               = ", sed.SmpdocR, kRate);
  Value4(r, "DO dependence for DOC release      = ", sed.KDOSdoc, kDO);
  Value4(r, "pH dependence for DOC release      = ", 0.0f, kNone);
  Value4(r, "Release rate of DOPL               = ", sed.SmpdopL, kRate);
  if (sw.simRefractory) Value4(r, "Release rate of DOPR               = ", sed.SmpdopR, kRate);
  Value4(r, "DO dependence for DOP release      = ", sed.KDOSdop, kDO);
  Value4(r, "pH dependence for DOP release      = ", 0.0f, kNone);
  Value4(r, "Release rate of DONL               = ", sed.SmpdonL, kRate);
  if (sw.simRefractory) Value4(r, "Release rate of DONR               = ", sed.SmpdonR, kRate);
  Value4(r, "DO dependence for DON release      = ", sed.KDOSdon, kDO);
  Value4(r, "pH dependence for DON release      = ", 0.0f, kNone);
  r.Empty(2);

  Heading(r, "SEDIMENT COMPOSITION PARAMETERS");
  Value4(r, "Sediment Organic Fraction          = ", sed.sedOrganicFrac, " -");
  Value4(r, "Sediment Porosity                  = ", sed.sedPorosity, " -");
  Value4(r, "Composite Resuspension rate        = ", sed.resusRate, " g/m2/day");
  // The half saturation mass may span many orders of magnitude, so it is written in E8.2 instead
  // of through Value4.
  r.Line(R"~(4X,"Half sat for resus dependence on mass =",E8.2," g")~", sed.resusKT);
  r.Empty(2);
}

// Each constant is an array of four values and takes one line with the four side by side.
void AcidSulfateSoils(ReportWriter& r, const peluna::Model& m) {
  const auto& a = m.constants.ssAss.ass;
  Heading(r, "ACID SULFATE SOIL PARAMETERS");
  // The table holds pointers to the model's arrays, so nothing is copied; the model must stay
  // alive while the table is used, which it does within this function.
  const std::pair<std::string_view, const std::array<float, 4>*> rows[] = {
      {"Depth Offset for ASS start           = ", &a.zASS},
      {"Potential Acidity                    = ", &a.KASS},
      {"Sediment density                     = ", &a.sedDensity},
      {"Acidity production rate              = ", &a.AcidProdRate},
      {"ASS flux parameter (baseflow)        = ", &a.flux_bf},
      {"ASS flux parameter (rainfall rate)   = ", &a.flux_rn},
      {"ASS flux parameter (max rainfall)    = ", &a.flux_rn_max},
      {"ASS flux parameter (rewet-advective) = ", &a.flux_rw_a},
      {"ASS flux parameter (rewet-diffusive) = ", &a.flux_rw_d},
  };
  // Units are matched to rows by position alone: the seventh row, the maximum rainfall, takes the
  // seventh unit, mm. A row added or moved above needs the same change here, or later rows print
  // the wrong unit and the last one reads past the end.
  constexpr std::string_view kUnits[] = {" m", " mol/kg", " kg/m3", " /day", " /day", " /day", " mm", " -", " /day"};
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    const auto& v = *rows[k].second;
    // 4E8.1 takes the four values in a row, so the line needs exactly one text, four numbers and
    // one unit.
    r.Line(R"~(4X,A,4E8.1,A)~", rows[k].first, v[0], v[1], v[2], v[3], kUnits[k]);
  }
  r.Empty(2);
}

}  // namespace

// Writes the title, then the base extinctions, the biological groups and the fixed sections. The
// model is only read for its constants; the report is opened through model.reports.
void WRITEPARAMSFILE(peluna::Model& model) {
  const auto file = peluna::OpenReport(model.reports, kParamReportName);
  // The writer works on the stream that file owns, so file must stay in scope until the last line
  // is written.
  ReportWriter r(*file);
  const auto& c = model.config;
  r.Empty();
  r.Rule(45);
  r.Text("*                   PELUNA                     *");
  r.Text("*                 V3.0 Series                  *");
  r.Text("*                                              *");
  r.Text("*            Biogeochemical Parameters         *");
  r.Rule();
  r.Empty(2);

  Heading(r, "GENERAL CONSTANTS");
  // The labels follow the order of baseExtinction: NIR, PAR, UVA, UVB. Changing one order without
  // the other would label the values wrongly.
  constexpr std::string_view kBands[] = {"Base NIR extinction = ", "Base PAR extinction = ", "Base UVA extinction = ",
                                         "Base UVB extinction = "};
  for (std::size_t b = 0; b < std::size(kBands); ++b) {
    Value(r, kBands[b], model.params.general.baseExtinction[b], " /m");
  }
  r.Empty(2);

  Groups(r, model, c.nphy, c.aphy, "PHYTOPLANKTON CONSTANTS", Phytoplankton);
  Groups(r, model, c.nzoo, c.azoo, "ZOOPLANKTON CONSTANTS", Zooplankton);
  Groups(r, model, c.njel, c.ajel, "JELLYFISH CONSTANTS", Jellyfish);
  // Fish have a heading but no block of constants.
  if (c.nfsh > 0) Heading(r, "FISH CONSTANTS");
  Groups(r, model, c.nsea, c.asea, "SEAGRASS CONSTANTS", Seagrass);
  Groups(r, model, c.nmac, c.amac, "MACROALGAE CONSTANTS", Macroalgae);
  Groups(r, model, c.ninv, c.ainv, "INVERTEBRATE CONSTANTS", Invertebrates);
  FixedSections(r, model);
  // The soil constants are reported only when acid sulfate soils are simulated.
  if (model.sw.simASS) AcidSulfateSoils(r, model);
  // Lines may still sit in the stream's buffer, where a full disk goes unnoticed. Flushing first
  // makes such a failure show in the stream state that the next line tests.
  file->flush();
  if (!*file) zlt::StopUntested("Write error on " + std::string(kParamReportName));
}

}  // namespace peluna_fileio
