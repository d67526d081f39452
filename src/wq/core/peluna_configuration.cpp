/*
 * Runs the configuration sequence of the model: inputs are loaded, ConfigConstantsOf gathers views
 * onto the stored constants, and ConfigureLoadedModel does the rest. The switches come first, then
 * the constants that depend on them, the phytoplankton groups, the chemistry lists, the column
 * numbers, and last the tables sized by the column count. The steps share the model record and
 * change it in place, so their order matters. Constants are altered through the views, which means
 * the parameter store itself holds the adjusted values afterwards. Configuration errors found here
 * print their reason and stop the run.
 */
#include "wq/core/peluna_configuration.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/gcsystem.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_configrules.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_numbering.hpp"
#include "wq/core/peluna_utilities_support.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/output/peluna_fileio.hpp"

namespace peluna_main {

namespace {

using peluna::DebugLine;

constexpr std::string_view kBanner = "------------------------oo0***0oo--------------------------";

constexpr int kChlorophyllCurrency = 1;  // CorChla at or below: biomass in ug Chla/L
constexpr int kCarbonFromChlorophyll = 2;  // carbon units, constants given in chlorophyll units
constexpr float kChlorophyllUnitFactor = 1000.0f;

constexpr int kFirstDiatom = 6;  // group numbers 6 and 7 are diatoms
constexpr int kLightOutsideMinFactor = 10;  // light-limitation types 20 and 30

// Passes the length found and the length needed to the shared check; used ahead of copies and
// indexing into views whose size the type does not fix.
void Require(std::string_view what, std::size_t have, std::size_t need) {
  peluna_utilities::detail::RequireLength(what, have, need);
}

// ---- constants of the switches -----------------------------------------------

void ApplyConstantRules(peluna::Model& m, ConfigConstants& k) {
  // Brings the constants into line with the switches, so it must follow DecideSwitches. It must
  // also precede SetupChemistry, which reads the noch that may be set to 0 here.
  const auto& sw = m.sw;
  if (sw.simZoo) {
    // The copy below takes its length from the destination, so the source has to be at least that
    // long.
    Require("WQ_configuration (grazing thresholds)", k.PzBODZooplankton.size(), k.grazingThresholds.size());
    std::copy_n(k.PzBODZooplankton.begin(), k.grazingThresholds.size(), k.grazingThresholds.begin());
  }
  if (sw.simPathogens && !sw.simSSOL) {
    std::fill(k.PathSettAttachedFrac.begin(), k.PathSettAttachedFrac.end(), 0.0f);
    std::fill(k.PathResusAttachedFrac.begin(), k.PathResusAttachedFrac.end(), 0.0f);
  }
  if (sw.simGeochem && !sw.simOrgChm && k.noch != nullptr) *k.noch = 0;

  Require("WQ_configuration (POMDiameter)", k.POMDiameter.size(), 2);
  Require("WQ_configuration (diaSS)", k.diaSS.size(), 2);
  // Plain mean of four diameters, two of organic matter and the first two of suspended solids: 2,
  // 4, 6 and 8 give 5. The two length checks above guard these reads.
  m.run.meanParticleDiameter = (k.POMDiameter[0] + k.POMDiameter[1] + k.diaSS[0] + k.diaSS[1]) * 0.25f;

  // Resuspension of the suspended solids and the particulate organic matter.
  const float rate = m.hw.resuf ? k.resusRate : 0.0f;
  // One sediment rate serves every entry of both views. With resuspension switched off the rate is
  // 0, while the critical stresses below are still filled from resusKT.
  std::fill(k.ssResusRate.begin(), k.ssResusRate.end(), rate);
  std::fill(k.pomResusRate.begin(), k.pomResusRate.end(), rate);
  if (!m.hw.resuf) {
    if (k.alpPy != nullptr) *k.alpPy = 0.0f;
    std::fill(k.PathResusRate.begin(), k.PathResusRate.end(), 0.0f);
  }
  std::fill(k.ssCriticalStress.begin(), k.ssCriticalStress.end(), k.resusKT);
  std::fill(k.pomCriticalStress.begin(), k.pomCriticalStress.end(), k.resusKT);
}

// ---- phytoplankton --------------------------------------------------------------

// Group numbers index the constants: each must be one of 1 to 7, once.
void CheckGroupNumbers(std::span<const int> aphy) {
  // Must pass before a group number is turned into a slot, because the slots index the constant
  // arrays without a further check.
  for (std::size_t i = 0; i < aphy.size(); ++i) {
    const int g = aphy[i];
    if (g < 1 || g > peluna::kNumPhytoGroupNumbers) {
      zlt::Out() << " ERROR in configuration.\n"
                 << " Phytoplankton group number " << g << " is not one of 1 to 7.\n";
      zlt::Stop();
    }
    // Searches only the entries before the current one. With groups 3, 5, 3 the third entry finds
    // the first and the run stops; the entry never matches itself.
    if (std::find(aphy.begin(), aphy.begin() + static_cast<std::ptrdiff_t>(i), g) != aphy.begin() + static_cast<std::ptrdiff_t>(i)) {
      zlt::Out() << " ERROR in configuration.\n"
                 << " Phytoplankton group number " << g << " is configured twice.\n";
      zlt::Stop();
    }
  }
}

// Prints a three-line reason under the error heading and does not return, so ConvertToCarbon goes
// on only when both of its preconditions hold.
[[noreturn]] void CurrencyError(std::string_view second, std::string_view third, std::string_view fourth) {
  zlt::Out() << "   ERROR in configuration.\n" << second << '\n' << third << '\n' << fourth << '\n';
  zlt::Stop();
}

// Reached with CorChla above 1. Changes the biomass currency to carbon, and only for CorChla 2
// rescales the constants too; with other values they are taken to be in carbon units already. It
// reads the IC count and the fixedYcc flags of the phytoplankton record, so both must be settled
// before the call.
void ConvertToCarbon(peluna::Model& m, ConfigConstants& k) {
  auto& p = m.phyto;
  const auto& aphy = m.config.aphy;
  zlt::Out() << "    Phytoplankton in simulated units of Carbon (mg C/L).\n";
  if (p.IC.count >= 1) {
    CurrencyError("   Phytoplankton carbon currency cannot be used if internal",
                  "   carbon stores are being simulated:", "   Either change to Chl-a mode or disable IC in the con file");
  }
  for (int g : aphy) {
    if (!p.fixedYcc[static_cast<std::size_t>(peluna::GroupSlot(g))]) {
      CurrencyError("   Phytoplankton carbon currency cannot be used if ",
                    "   the Ambrose C:Chla model is being simulated :",
                    "   Either change to Chl-a mode or make Ycc +ve in the constants file");
    }
  }
  // The ratios must be saved before the next line overwrites them with 1. From here on carbonRatio
  // is the place that holds them, and the conversion below divides by the saved copy.
  std::copy_n(k.Ycc.begin(), peluna::kNumPhytoGroupNumbers, p.carbonRatio.begin());
  std::fill(k.Ycc.begin(), k.Ycc.end(), 1.0f);
  p.phytoUnitFactor = 1.0f;
  DebugLine(m.debug, "  Phytoplankton groups in units of mg C/L");
  if (m.config.CorChla != kCarbonFromChlorophyll) {
    DebugLine(m.debug, "  constants expected to be input in C units");
    return;
  }

  // Only the configured groups have ratios to convert by.
  for (int g : aphy) {
    const auto s = static_cast<std::size_t>(peluna::GroupSlot(g));
    const float ratio = p.carbonRatio[s];
    // With a ratio of 50, an INmax of 5 becomes 0.1. A constant of this kind that is added to the
    // store must join this list, or it stays in chlorophyll units.
    for (auto* c : {&k.IPcon, &k.INcon, &k.Kep, &k.INmin, &k.INmax, &k.IPmin, &k.IPmax, &k.ICmin, &k.ICmax, &k.UNmax,
                    &k.UPmax, &k.UCmax, &k.Sicon}) {
      (*c)[s] /= ratio;
    }
    // Goes the other way: with the ratio 50, a value of 2 becomes 100.
    k.KTPy[s] *= ratio;
  }
  // The shared resuspension rate takes the ratio of group 1, or of the
  // lowest-numbered configured group when group 1 is not configured.
  if (k.alpPy != nullptr && !aphy.empty()) {
    // Groups 4, 2 and 6 use the ratio of group 2, whatever their order in the list. A rate that
    // was zeroed because resuspension is off stays 0 after the multiplication.
    const int g = std::find(aphy.begin(), aphy.end(), 1) != aphy.end() ? 1 : *std::min_element(aphy.begin(), aphy.end());
    *k.alpPy *= p.carbonRatio[static_cast<std::size_t>(peluna::GroupSlot(g))];
  }
  DebugLine(m.debug, "  constants adjusted to C units according to Ycc");
}

// Group numbers reach up to kNumPhytoGroupNumbers, so each of these views needs that many entries
// before it is indexed by slot, even when few groups are configured.
void CheckConstantLengths(const ConfigConstants& k) {
  constexpr auto n = static_cast<std::size_t>(peluna::kNumPhytoGroupNumbers);
  for (std::size_t have : {k.phvel.size(), k.phsal.size(), k.Bep.size(), k.algt.size(), k.Ycc.size(), k.IPcon.size(),
                           k.INcon.size(), k.Kep.size(), k.INmin.size(), k.INmax.size(), k.IPmin.size(), k.IPmax.size(),
                           k.ICmin.size(), k.ICmax.size(), k.UNmax.size(), k.UPmax.size(), k.UCmax.size(),
                           k.Sicon.size(), k.KTPy.size()}) {
    Require("WQ_configuration (phytoplankton constants)", have, n);
  }
}

// ---- chemistry ------------------------------------------------------------------

// The chemistry lists: without geochemistry the dissolved inorganic block of
// the nutrient model (none without nutrients) and no organic chemistry; with
// it the lists of the geochemical system.
peluna::ChemistryLists SetupChemistry(peluna::Model& m, ConfigConstants& k) {
  peluna::ChemistryLists chem;
  // Stands in when no noch pointer was given, so the chemistry is set up with 0 organic
  // components.
  int none = 0;
  peluna_geochem::setupGeochemistry(m, chem, k.noch != nullptr ? *k.noch : none, m.params.orgComp.listOfOrgComps);
  return chem;
}

// The dissolved components of the geochemical system (and its fixed
// records) with their molar masses, from which the chemistry columns take
// theirs: the sediment's release, the redox rates' species terms and the
// algae's limitation by a component convert the columns' mg/L with them.
std::vector<peluna_initial::ComponentMass> ComponentMasses(const peluna::Model& m) {
  // Reads the component list of the geochemical system, so SetupChemistry has to run first. Pure
  // phases are left out, and without geochemistry the list is empty.
  std::vector<peluna_initial::ComponentMass> masses;
  if (!m.sw.simGeochem) return masses;
  for (const auto& c : m.geochem.gc.allComponents) {
    if (c.CompType != peluna_gcsolver::kPurePhase) masses.push_back({c.EltName, c.MolWeight});
  }
  return masses;
}

// ---- transport ------------------------------------------------------------------

void ListTransported(peluna::Model& m) {
  // Collects the columns the driver has to transport, as numbers counted from 1: if entries 0 and
  // 3 of the codes are marked, the list is 1, 4 and ntrans is 2. The codes are sized by na3d, so
  // the columns must be numbered before this. An empty list stops the run.
  auto& cols = m.cols;
  std::vector<int> codes(static_cast<std::size_t>(cols.na3d), peluna_initial::kNotTransported);
  cols.motileTransTable.clear();
  peluna_initial::SET_TRANSPORTABLES(m, codes);
  // Entries are appended below, so a list left from an earlier call would otherwise be kept and
  // counted in ntrans.
  cols.transportList.clear();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == peluna_initial::kTransported) cols.transportList.push_back(static_cast<int>(i) + 1);
  }
  cols.ntrans = static_cast<int>(cols.transportList.size());
  if (cols.ntrans == 0) {
    zlt::Out() << "****  ABORT(WQ_configuration) ****\n"
               << "PELUNA invoked with no WQ variables set to be transported\n";
    zlt::Stop();
  }
  DebugLine(m.debug, "  transportable variables set OK");
  DebugLine(m.debug, "  transport lots set OK");
}

void OpenReports(peluna::Model& m) {
  m.reports.confg = peluna::OpenReport(m.reports, peluna::kConfigReportName);
  if (m.config.debug) {
    m.reports.debug = peluna::OpenReport(m.reports, peluna::kDebugReportName);
    // The debug record only borrows this file; the reports record keeps it, and must keep it open
    // as long as debug lines are written.
    m.debug.file = m.reports.debug.get();
  }
  DebugLine(m.debug, "Start configuration sequence...");
}

}  // namespace

// Prepares the configured groups in steps that build on each other: numbers and array lengths are
// checked before anything is indexed by slot, and PHYTOCHECK gets the record before the currency
// is chosen. Ycc therefore still holds the input ratios when it is checked, since ConvertToCarbon
// later sets them to 1.
void ConfigurePhytoplankton(peluna::Model& m, ConfigConstants& k) {
  auto& p = m.phyto;
  const auto& aphy = m.config.aphy;
  CheckGroupNumbers(aphy);
  CheckConstantLengths(k);
  auto slot = [](int g) { return static_cast<std::size_t>(peluna::GroupSlot(g)); };

  std::vector<int> densityGroups;
  for (int g : aphy) {
    if (k.phvel[slot(g)] == peluna_3dbiology::kVariableDensity) densityGroups.push_back(g);
  }

  p.lightOutsideMin.fill(0);
  for (int g : aphy) {
    int& algt = k.algt[slot(g)];
    // Type 20 becomes 2 and 30 becomes 3, and the flag keeps the information the division removes.
    // Other types pass unchanged with the flag at 0.
    if (algt == 20 || algt == 30) {
      p.lightOutsideMin[slot(g)] = 1;
      algt /= kLightOutsideMinFactor;
      zlt::Out() << "    Phyto light limitation mode: f(I) outside min()\n";
      DebugLine(m.debug, "    Phyto light limitation mode: f(I) outside min()");
    }
  }

  peluna_3dbiology::PHYTOCHECK(p, aphy, m.hw, densityGroups, {k.phsal, k.phvel, k.Bep, k.Ycc},
                               peluna::ConfigReport(m.reports));

  if (m.config.CorChla <= kChlorophyllCurrency) {
    zlt::Out() << "    Phytoplankton in units of Chlorphyll-a (ug Chla/L).\n";
    p.phytoUnitFactor = kChlorophyllUnitFactor;
    DebugLine(m.debug, "  phytoplankton groups in units of ug Chla/L");
  } else {
    ConvertToCarbon(m, k);
  }

  // DecideSwitches leaves silica off, so the groups decide it here. With groups 6 and 7 both
  // configured the message appears twice.
  m.sw.simSilica = false;
  for (int g : aphy) {
    if (g >= kFirstDiatom) {
      m.sw.simSilica = true;
      zlt::Out() << "    Diatoms are being simulated, Silica has been activated\n";
      DebugLine(m.debug, "  Diatoms are being simulated so SiO2 has been activated");
    }
  }

  p.phytoMinBiomass.fill(m.hw.minbioP);
  DebugLine(m.debug, "  phytoplankton groups configured OK");
}

// The calls below depend on one another: reports open before the first debug line, switches
// precede the constants and groups that read them, and columns are numbered before any table is
// sized by na3d.
void ConfigureLoadedModel(peluna::Model& m, std::span<const std::string> symbols, ConfigConstants& k) {
  auto& out = zlt::Out();
  m.debug.currentStep = 1;
  OpenReports(m);
  peluna_initial::SET_GNAME(m);
  if (m.config.pmode) peluna_initial::PREVIEWCONFIGURATION(m);
  DebugLine(m.debug, "  group names set OK");

  DecideSwitches(m.config, m.hw, m.sw);
  ApplyConstantRules(m, k);
  DebugLine(m.debug, "  configuration checks OK");

  if (m.sw.simPhyto) ConfigurePhytoplankton(m, k);
  // Follows the phytoplankton step because silica is decided there; printed earlier, the summary
  // would show F for a run with diatoms.
  WriteModuleSummary(m);

  const peluna::ChemistryLists chem = SetupChemistry(m, k);
  // Takes the chemistry lists from the call above and sets the column numbers, which the
  // geochemistry is linked to only afterwards.
  NumberColumns(m.cols, m.sw, m.config, chem, m.phyto);
  if (m.sw.simGeochem) peluna_geochem::LinkNumberedColumns(m);
  DebugLine(m.debug, "  benthic groups OK");
  DebugLine(m.debug, "  identifier array allocation OK");
  out << "    Number of 3D variables being simulated: " << ffmt::ListInt(m.cols.na3d) << '\n'
      << "    Number of 2D variables being simulated: " << ffmt::ListInt(m.cols.na2d) << '\n'
      << '\n';
  DebugLine(m.debug, "  sediment identifier allocation OK");
  DebugLine(m.debug, "  benthic checking OK");

  if (m.config.pmode) {
    out << " WQ_configuration\n" << "    Selected wordSymbs:-----\n" << ' ';
    for (const auto& s : symbols) out << s;
    out << '\n';
  }
  peluna_derived::checkForDerivedOutput(m, symbols);

  auto& cols = m.cols;
  cols.simulatedColumn.assign(static_cast<std::size_t>(cols.na3d), true);
  // Column numbers count from 1 and the vector from 0, so column 12 clears entry 11. The column is
  // thereby marked as not simulated although it has a number.
  if (m.sw.simLight) cols.simulatedColumn[static_cast<std::size_t>(cols.colEXTC - 1)] = false;
  cols.tsTransport.assign(static_cast<std::size_t>(cols.na3d), 0.0f);
  // The weighted copy is allocated only with itsf; code that uses it has to test the same flag.
  if (m.config.itsf) cols.tsTransportWeighted.assign(static_cast<std::size_t>(cols.na3d), 0.0f);

  ListTransported(m);
  // The dissolved components carry the molar masses of the chemical
  // database: the sediment's exchange and the diagenesis model, the redox
  // rates and the algae's uptake of components convert with them.
  peluna_initial::SET3DIDENTIFIERS(m, chem, ComponentMasses(m));
  peluna_initial::SET2DIDENTIFIERS(m);

  if (m.config.debug) {
    DebugLine(m.debug, "  Configuraton completed OK");
    out << "    Check peluna_debug.out for more information\n";
  }
  out << "            PELUNA Configuration Successful \n";
  m.debug.currentStep = 0;
  out << kBanner << '\n' << '\n';
}

// The result holds views and pointers into the model, so it must not outlive it, and writing
// through it changes the model. The exceptions are resusRate and resusKT, which are copied as
// plain values and do not follow later changes in the store.
ConfigConstants ConfigConstantsOf(peluna::Model& m) {
  auto& p = m.params;
  ConfigConstants k;
  k.phvel = p.phyto.phvel;
  k.phsal = p.phyto.phsal;
  k.Bep = p.biocon.Bep;
  k.algt = p.biocon.algt;
  k.Ycc = p.biocon.Ycc;
  k.IPcon = p.phyto.IPcon;
  k.INcon = p.phyto.INcon;
  k.Kep = p.phyto.Kep;
  k.INmin = p.nutrient.INmin;
  k.INmax = p.nutrient.INmax;
  k.IPmin = p.nutrient.IPmin;
  k.IPmax = p.nutrient.IPmax;
  k.ICmin = p.biocon.ICmin;
  k.ICmax = p.biocon.ICmax;
  k.UNmax = p.biocon.UNmax;
  k.UPmax = p.biocon.UPmax;
  k.UCmax = p.biocon.UCmax;
  k.Sicon = p.phyto.Sicon;
  k.KTPy = p.phyto.KTPy;
  k.alpPy = &p.phyto.alpPy;
  // Entries 1 to 4 of the second row of the stored detritus-preference table.
  k.PzBODZooplankton = std::span<const float>(p.zoop.PzBOD2).first(m.zoo.minPrey.size());
  k.grazingThresholds = m.zoo.minPrey;
  k.PathSettAttachedFrac = p.path.PathSettAttachedFrac;
  k.PathResusAttachedFrac = p.path.PathResusAttachedFrac;
  k.PathResusRate = p.path.PathResusRate;
  k.POMDiameter = p.cnp.POMDiameter;
  k.diaSS = p.ss.diaSS;
  k.resusRate = p.sediment.resusRate;
  k.resusKT = p.sediment.resusKT;
  k.ssResusRate = m.resuspension.alpSS;
  k.pomResusRate = m.resuspension.alpPOM;
  k.ssCriticalStress = m.resuspension.KTSS;
  k.pomCriticalStress = m.resuspension.KTPOM;
  k.noch = &p.orgComp.noch;
  return k;
}

void WQ_configuration(peluna::Model& m, int driverID, std::span<const std::string> symbols,
                      std::optional<bool> bblMixing) {
  zlt::Out() << '\n' << kBanner << '\n' << "     Starting PELUNA Configuration (WQ_configuration)\n" << '\n';
  m.debug.currentStep = 1;
  m.run.DriverID = driverID;
  // Without an argument the switch keeps the value it already has in the model.
  if (bblMixing.has_value()) m.run.bblMixing = *bblMixing;
  peluna_fileio::LoadAndReadNetCDF(m, m.run.DriverID);
  // Taken only after loading, because the two copied sediment values would otherwise date from
  // before the inputs were read.
  ConfigConstants constants = ConfigConstantsOf(m);
  ConfigureLoadedModel(m, symbols, constants);
}

}  // namespace peluna_main
