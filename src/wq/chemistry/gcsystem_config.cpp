// Configuration of the geochemical system from the chemical database.
//
// Builds, once per run, the component records (configured dissolved
// components, the five fixed records, the configured pure phases), selects
// the aqueous species that the configured components can form, maps their
// stoichiometry and that of the phases onto the components, finds the master
// species of every component, numbers the dissolved (DICHM) and pure-phase
// (PICHM) chemistry variables and finds the redox and metal variables.
//
// While the species and phases are mapped, the fixed records of the activity
// of water, the charge balance and the mass of hydrogen carry the database
// component names "H2O", "H+" and "e-"; afterwards they are renamed after
// their equations.
#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltmethods.hpp"
#include "wq/chemistry/gcsolver_internal.hpp"
#include "wq/chemistry/peluna_gcsolver.hpp"

namespace peluna_gcsolver {

namespace {

// The nutrient model's dissolved variables, in their positions 1..5.
constexpr std::string_view kDefaultNames[] = {"DO", "PO4", "NH4", "NO3", "SiO2"};

// Components whose formula may be carried by a species of that same name
// although the species is written from other components.
constexpr std::string_view kNamedMasterFormulas[] = {"Fe+2", "H2S", "CH4", "NH4"};

std::string Trimmed(std::string_view s) { return std::string(ftext::TrimRight(s)); }

std::string CutName(std::string_view s, std::size_t width) {
  return std::string(ftext::TrimRight(s.substr(0, std::min(width, s.size()))));
}

template <class T>
void Allocate(std::vector<T>& v, std::size_t n, const T& init, std::string_view caller, std::string_view item) {
  try {
    v.assign(n, init);
  } catch (const std::bad_alloc&) {
    zltmethods::CheckAllocStatus(1, caller, item);
  }
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')' ||
         c == '+' || c == '-' || c == '_';
}

// A configured name becomes a variable identifier and a file name.
void CheckConfiguredName(std::string_view kind, std::string_view name) {
  std::string_view t = ftext::TrimRight(name);
  std::string quoted;
  quoted.append(1, '\'').append(t).append(1, '\'');
  if (t.empty()) zlt::Stop("ConfigureGeochem:  an empty " + std::string(kind) + " name is configured");
  if (t.size() > kVariableNameWidth) {
    zlt::Stop("ConfigureGeochem:  " + std::string(kind) + " name " + quoted + " is longer than 10 characters");
  }
  if (!std::all_of(t.begin(), t.end(), IsNameCharacter)) {
    zlt::Stop("ConfigureGeochem:  " + std::string(kind) + " name " + quoted +
              " holds characters other than letters, digits and ()+-_");
  }
}

// For every database component, the first record among the dissolved and
// fixed components with the same component name, else kNone.
std::vector<int> MapDatabaseComponents(const GeochemSystem& gc, const ChemDatabase& db) {
  const int numComps = gc.numGeoComponents + 5;
  std::vector<int> map(db.components.size(), kNone);
  for (std::size_t c = 0; c < db.components.size(); ++c) {
    std::string_view name = ftext::TrimRight(db.components[c].CompName);
    for (int j = 0; j < numComps; ++j) {
      if (gc.allComponents[static_cast<std::size_t>(j)].CompName == name) {
        map[c] = j;
        break;
      }
    }
  }
  return map;
}

[[noreturn]] void StopWithoutMaster(const GeochemComponent& comp) {
  auto& out = zlt::Out();
  out << " createSpeciesSubSetforSim\n";
  if (comp.CompType == kMassBalance) {
    out << "   Free species conc for" << comp.CompName << '\n';
    out << "     is not associated with its component\n";
    out << '\n';
    out << "   Check it has not been requested twice in the con file\n";
  } else {
    out << "   The chemical database has no species " << comp.CompName << ", which the solver needs\n";
  }
  out << "   STOPPING\n";
  zlt::Stop();
}

// Selects the species formed from the configured components alone, maps
// their stoichiometry and sets the master species of the components.
void CreateSpeciesSubSetForSim(GeochemSystem& gc, const ChemDatabase& db, const std::vector<int>& dbToComp) {
  const int numComps = gc.numGeoComponents + 5;
  auto formable = [&](const ChemDbSpecies& s) {
    for (std::size_t c = 0; c < s.Stoich.size(); ++c) {
      if (s.Stoich[c] != 0.0f && dbToComp[c] == kNone) return false;
    }
    return true;
  };
  std::size_t count = static_cast<std::size_t>(std::count_if(db.species.begin(), db.species.end(), formable));
  Allocate(gc.allSpecies, count, AqueousSpecies{}, "createSpeciesSubSetforSim", "allSpecies");
  gc.numAllSpecies = static_cast<int>(count);

  int k = 0;
  for (const auto& s : db.species) {
    if (!formable(s)) continue;
    AqueousSpecies& sp = gc.allSpecies[static_cast<std::size_t>(k)];
    sp.Name = Trimmed(s.Name);
    sp.SpeciesIndex = k;
    sp.Charge = s.Charge;
    sp.logKat25 = s.logKat25;
    sp.deltaH = s.deltaH;
    sp.logK = s.logKat25;
    sp.Moles = sp.logAct = sp.loggamma = sp.delgamma = sp.H2OStoich = sp.HStoich = 0.0;
    Allocate(sp.Stoich, static_cast<std::size_t>(gc.numAllComponents), 0.0f, "createSpeciesSubSetforSim",
             "allSpecies%Stoich");
    for (std::size_t c = 0; c < s.Stoich.size(); ++c) {
      const float a = s.Stoich[c];
      if (a == 0.0f || dbToComp[c] == kNone) continue;
      sp.Stoich[static_cast<std::size_t>(dbToComp[c])] = a;
      std::string_view dbName = ftext::TrimRight(db.components[c].CompName);
      if (dbName == "H2O") {
        sp.H2OStoich = a;
      } else if (dbName == "H+") {
        sp.HStoich = a;
      }
    }
    sp.Gflag = sp.Charge != 0 ? kGflagCharged : kGflagNeutral;
    if (sp.Name == "H+") sp.Gflag = kGflagProton;
    if (sp.Name == "H2O" || sp.Name == "e-") sp.Gflag = kGflagSolvent;
    if (sp.Name == "H2O") sp.role = SpeciesRole::Water;
    if (sp.Name == "e-") sp.role = SpeciesRole::Electron;

    // A species written from one component alone carries its free activity.
    int nonZero = 0;
    int only = kNone;
    for (int j = 0; j < numComps; ++j) {
      if (sp.Stoich[static_cast<std::size_t>(j)] != 0.0f) {
        ++nonZero;
        only = j;
      }
    }
    if (nonZero == 1) {
      GeochemComponent& comp = gc.allComponents[static_cast<std::size_t>(only)];
      if (comp.CompType == kMassBalance || comp.CompType == kWaterActivity || comp.CompType == kChargeBalance ||
          comp.CompType == kHydrogenMass) {
        comp.masterSpecies = k;
      }
    }
    ++k;
  }

  for (int j = 0; j < numComps; ++j) {
    GeochemComponent& comp = gc.allComponents[static_cast<std::size_t>(j)];
    if (comp.CompType == kMassBalance && comp.masterSpecies == kNone &&
        std::find(std::begin(kNamedMasterFormulas), std::end(kNamedMasterFormulas), comp.CompName) !=
            std::end(kNamedMasterFormulas)) {
      for (const auto& sp : gc.allSpecies) {
        if (sp.Name == comp.CompName) comp.masterSpecies = sp.SpeciesIndex;
      }
    }
    // Every activity the solver iterates on needs a species that carries it.
    if (comp.CompType != kIonicStrength && comp.CompType != kWaterMass && comp.masterSpecies == kNone) {
      StopWithoutMaster(comp);
    }
  }
}

// The pure-phase record of a database phase, its stoichiometry mapped onto
// the components; the phase's column is written into the master species of
// its components, so that it enters their mass balances.
GeochemComponent SetupPhaseStoich(GeochemSystem& gc, const ChemDatabase& db, const ChemDbPhase& phase, int position,
                                  const std::vector<int>& dbToComp) {
  GeochemComponent out;
  out.PPData.emplace();
  Allocate(out.PPData->Stoich, static_cast<std::size_t>(gc.numAllComponents), 0.0f, "setupPhaseStoich",
           "outComp%PPData%Stoich");
  out.EltName = Trimmed(phase.EltName);
  out.CompName = Trimmed(phase.CompName);
  out.CompIndex = position;
  out.Charge = phase.Charge;
  PurePhaseData& pp = *out.PPData;
  pp.logKat25 = phase.logKat25;
  pp.logK = phase.logKat25;
  pp.deltaH = phase.deltaH;
  pp.SettlingVel = phase.SettlingVel;

  for (std::size_t c = 0; c < phase.Stoich.size(); ++c) {
    const float a = phase.Stoich[c];
    if (a == 0.0f) continue;
    const int j = dbToComp[c];
    std::string_view dbName = ftext::TrimRight(db.components[c].CompName);
    // A phase made of a component that is not configured would lose part of
    // its formula and dissolve into the wrong solution.
    if (j == kNone) {
      zlt::Stop("ConfigureGeochem:  phase '" + out.EltName + "' contains the component '" + std::string(dbName) +
                "', which is not configured");
    }
    pp.Stoich[static_cast<std::size_t>(j)] = a;
    if (dbName == "H2O") {
      pp.Stoich[static_cast<std::size_t>(gc.oxygenMassComp)] = a;
    } else if (dbName == "H+") {
      pp.Stoich[static_cast<std::size_t>(gc.hydrogenMassComp)] = a;
    }
    const int master = gc.allComponents[static_cast<std::size_t>(j)].masterSpecies;
    if (master != kNone) gc.allSpecies[static_cast<std::size_t>(master)].Stoich[static_cast<std::size_t>(position)] = a;
  }
  return out;
}

std::vector<std::string> ReturnDICHMNames(const GeochemSystem& gc, int count) {
  std::vector<std::string> names;
  Allocate(names, static_cast<std::size_t>(count), std::string(), "ConfigureGeochem", "dichmNames");
  for (int p = 0; p < gc.initialDICHMCount; ++p) names[static_cast<std::size_t>(p)] = kDefaultNames[p];
  for (int j = 0; j < gc.numGeoComponents + 5; ++j) {
    const GeochemComponent& comp = gc.allComponents[static_cast<std::size_t>(j)];
    if (comp.wqIndex > 0) names[static_cast<std::size_t>(comp.wqIndex - 1)] = CutName(comp.EltName, kVariableNameWidth);
  }
  names[static_cast<std::size_t>(gc.colCHGBAL - 1)] = "CHGBAL";
  return names;
}

std::vector<std::string> ReturnPICHMNames(const GeochemSystem& gc, int count) {
  std::vector<std::string> names;
  Allocate(names, static_cast<std::size_t>(count), std::string(), "ConfigureGeochem", "pichmNames");
  for (int j = gc.numGeoComponents + 5; j < gc.numAllComponents; ++j) {
    const GeochemComponent& comp = gc.allComponents[static_cast<std::size_t>(j)];
    if (comp.wqIndex > 0) names[static_cast<std::size_t>(comp.wqIndex - 1)] = CutName(comp.EltName, kVariableNameWidth);
  }
  return names;
}

void ListNames(std::string_view label, const std::vector<std::string>& names) {
  auto& out = zlt::Out();
  for (std::size_t k = 0; k < names.size(); ++k) {
    out << ' ' << label << ffmt::ListInt(static_cast<long long>(k + 1)) << ' '
        << ftext::Pad(names[k], kVariableNameWidth) << '\n';
  }
}

// The redox pairs and metals, found by their element names. A scan for a
// pair ends at its oxidised form, so a reduced form configured after it is
// not found.
void SetupWCRedoxConfiguration(GeochemSystem& gc) {
  RedoxConfiguration r;
  const int numComps = gc.numGeoComponents + 5;
  auto name = [&](int j) -> const std::string& { return gc.allComponents[static_cast<std::size_t>(j)].EltName; };
  auto wq = [&](int j) { return gc.allComponents[static_cast<std::size_t>(j)].wqIndex; };
  auto is = [](const std::string& n, std::string_view a, std::string_view b) { return n == a || n == b; };

  for (int j = 0; j < numComps; ++j) {
    if (is(name(j), "FEII", "FeII")) r.colFeII = wq(j);
    if (is(name(j), "FEIII", "FeIII")) {
      r.colFeIII = wq(j);
      break;
    }
  }
  for (int j = 0; j < numComps; ++j) {
    if (is(name(j), "MNII", "MnII")) r.colMnII = wq(j);
    if (is(name(j), "MNIV", "MnIV")) {
      r.colMnIV = wq(j);
      break;
    }
    if (is(name(j), "MNVII", "MnVII")) {
      r.colMnVII = wq(j);
      break;
    }
  }
  for (int j = 0; j < numComps; ++j) {
    if (name(j) == "H2S") r.colH2S = wq(j);
    if (name(j) == "SO4") {
      r.colSO4 = wq(j);
      break;
    }
  }
  auto first = [&](std::string_view a, std::string_view b) {
    for (int j = 0; j < numComps; ++j) {
      if (is(name(j), a, b)) return wq(j);
    }
    return kAbsentColumn;
  };
  r.colAl = first("Al", "AL");
  r.colZn = first("Zn", "ZN");
  r.colCd = first("Cd", "CD");
  r.colPb = first("Pb", "PB");
  r.colNi = first("Ni", "NI");
  for (int j = 0; j < numComps; ++j) {
    if (is(name(j), "ASIII", "AsIII")) r.colAsIII = wq(j);
    if (is(name(j), "AsV", "ASV")) r.colAsV = wq(j);
  }
  r.simFeRedox = r.colFeII >= 1 && r.colFeIII >= 1;
  r.simMnRedox = r.colMnII >= 1 && r.colMnIV >= 1;
  r.simSRedox = r.colH2S >= 1 && r.colSO4 >= 1;
  r.simAsRedox = r.colAsIII >= 1 && r.colAsV >= 1;
  gc.redox = r;
}

// The terms of UPDATESPECIESMOLES: every component that carries an activity
// and enters the species, so that the amounts skip the others.
void SetupActivityTerms(GeochemSystem& gc) {
  gc.activityTerms.clear();
  Allocate(gc.activityStart, gc.allSpecies.size() + 1, 0, "ConfigureGeochem", "activityStart");
  for (std::size_t k = 0; k < gc.allSpecies.size(); ++k) {
    gc.activityStart[k] = static_cast<int>(gc.activityTerms.size());
    const AqueousSpecies& s = gc.allSpecies[k];
    if (s.role != SpeciesRole::Ordinary) continue;
    for (const auto& c : gc.allComponents) {
      if (!CarriesActivity(c)) continue;
      const float nu = s.Stoich[static_cast<std::size_t>(c.CompIndex)];
      if (nu != 0.0f) gc.activityTerms.push_back({nu, c.masterSpecies});
    }
  }
  gc.activityStart.back() = static_cast<int>(gc.activityTerms.size());

  // The mass balance sums skip the species a component does not enter.
  const std::size_t nC = static_cast<std::size_t>(gc.numAllComponents);
  gc.balanceTerms.clear();
  Allocate(gc.balanceStart, nC + 1, 0, "ConfigureGeochem", "balanceStart");
  for (std::size_t c = 0; c < nC; ++c) {
    gc.balanceStart[c] = static_cast<int>(gc.balanceTerms.size());
    for (std::size_t k = 0; k < gc.allSpecies.size(); ++k) {
      const float nu = gc.allSpecies[k].Stoich[c];
      if (nu != 0.0f) gc.balanceTerms.push_back({nu, static_cast<int>(k)});
    }
  }
  gc.balanceStart.back() = static_cast<int>(gc.balanceTerms.size());
}

// Work arrays for the largest equation set of the run: the batch reaction,
// with every component an unknown and one inequality row per phase.
void SizeWorkArrays(GeochemSystem& gc) {
  const int maxCols = gc.numAllComponents;
  const int maxRows = gc.numAllComponents + gc.numPurePhases;
  gc.tableauRows = maxRows + 2;
  Allocate(gc.inequalityArray, static_cast<std::size_t>(gc.tableauRows) * static_cast<std::size_t>(maxCols + 2), 0.0,
           "solveEquilibriumReactions", "inequalityArray");
  Allocate(gc.equationList, static_cast<std::size_t>(maxCols), kNone, "ConfigureGeochem", "equationList");
  // A new system: no equation set and no log K computed for it yet.
  gc.speciationSet = kNone;
  gc.logKTemperature = std::numeric_limits<double>::quiet_NaN();
  Allocate(gc.stepDelta, static_cast<std::size_t>(maxCols + 2), 0.0, "ConfigureGeochem", "delta");
  Allocate(gc.stepRes, static_cast<std::size_t>(maxRows), 0.0, "ConfigureGeochem", "res");
  Allocate(gc.columnScale, static_cast<std::size_t>(maxCols), 1.0, "ConfigureGeochem", "scale");
  Allocate(gc.residual, static_cast<std::size_t>(maxRows), 0.0, "ConfigureGeochem", "residual");
  SizeSimplexWork(gc.simplex, maxCols, maxRows);
  JacobianPlan& plan = gc.jacobian;
  const auto cols = static_cast<std::size_t>(maxCols);
  const auto perSpecies = cols * static_cast<std::size_t>(gc.numAllSpecies);
  Allocate(plan.columnComponent, cols, kNone, "ConfigureGeochem", "jacobian%columnComponent");
  Allocate(plan.columnRow, cols, kNone, "ConfigureGeochem", "jacobian%columnRow");
  Allocate(plan.form, cols * cols, JacobianForm::Constant, "ConfigureGeochem", "jacobian%form");
  Allocate(plan.constant, cols * cols, 0.0, "ConfigureGeochem", "jacobian%constant");
  Allocate(plan.omega, perSpecies, 0.0, "ConfigureGeochem", "jacobian%omega");
  Allocate(plan.nu, perSpecies, 0.0, "ConfigureGeochem", "jacobian%nu");
  Allocate(plan.nuSpecies, perSpecies, kNone, "ConfigureGeochem", "jacobian%nuSpecies");
  Allocate(plan.nuCount, cols, 0, "ConfigureGeochem", "jacobian%nuCount");
  Allocate(plan.terms, cols * perSpecies, JacobianTerm{}, "ConfigureGeochem", "jacobian%terms");
  Allocate(plan.termStart, cols * cols + 1, 0, "ConfigureGeochem", "jacobian%termStart");
  Allocate(plan.ops, cols * cols, JacobianOp{}, "ConfigureGeochem", "jacobian%ops");
  Allocate(plan.gathered, 2 * static_cast<std::size_t>(gc.numAllSpecies), 0.0, "ConfigureGeochem",
           "jacobian%gathered");
  // Both groups together hold at most cols x cols ops, each group in whole
  // chunks.
  constexpr auto chunk = static_cast<std::size_t>(JacobianPlan::kDenseChunk);
  const std::size_t chunks = (cols * cols + chunk - 1) / chunk + 1;
  Allocate(plan.dense, chunks * chunk * static_cast<std::size_t>(gc.numAllSpecies), 0.0, "ConfigureGeochem",
           "jacobian%dense");
  Allocate(plan.denseSums, chunks * chunk, 0.0, "ConfigureGeochem", "jacobian%denseSums");
  Allocate(plan.densePlace, cols * cols, 0, "ConfigureGeochem", "jacobian%densePlace");
}

}  // namespace

int getDICHMColNum(const GeochemSystem& gc, std::string_view name, int& count) {
  std::string_view key = ftext::TrimRight(name.substr(0, std::min(kVariableNameWidth, name.size())));
  for (int p = 0; p < gc.initialDICHMCount; ++p) {
    if (key == kDefaultNames[p]) return p + 1;
  }
  return ++count;
}

GeochemVariableLists ConfigureGeochem(GeochemSystem& gc, const ChemDatabase& db, const GeochemConfigInput& in) {
  CheckChemDatabase(db);
  for (const auto& n : in.geoNames) CheckConfiguredName("component", n);
  for (const auto& n : in.ppNames) CheckConfiguredName("phase", n);

  GeochemVariableLists lists;
  const int nGeo = static_cast<int>(in.geoNames.size());
  const int nPP = static_cast<int>(in.ppNames.size());
  int dichmCount = in.simNutrients ? (in.simSilica ? 5 : 4) : 0;
  int pichmCount = 0;

  gc = GeochemSystem{};
  gc.initialDICHMCount = dichmCount;
  gc.numAllComponents = nGeo + nPP + 5;
  gc.numGeoComponents = nGeo;
  gc.numPurePhases = nPP;
  Allocate(gc.allComponents, static_cast<std::size_t>(gc.numAllComponents), GeochemComponent{}, "ConfigureGeochem",
           "allComponents");

  for (int i = 0; i < nGeo; ++i) {
    GeochemComponent& c = gc.allComponents[static_cast<std::size_t>(i)];
    c.EltName = Trimmed(in.geoNames[static_cast<std::size_t>(i)]);
    const ChemDbComponent& dbc = db.components[FindComponentByEltName(db, c.EltName)];
    // Mass concentrations are divided by the molar mass.
    if (!(dbc.MolWeight > 0.0)) {
      zlt::Stop("ConfigureGeochem:  component '" + c.EltName + "' has no positive molar mass in the chemical database");
    }
    c.CompName = Trimmed(dbc.CompName);
    c.MolWeight = dbc.MolWeight;
    c.Charge = dbc.Charge;
    c.wqIndex = getDICHMColNum(gc, c.EltName, dichmCount);
    c.CompIndex = i;
    c.CompType = kMassBalance;
    if (c.EltName == "DIC") lists.simInorganicC = true;
  }

  auto setFixed = [&](int position, std::string_view elt, std::string_view comp, int type, int wqIndex) {
    GeochemComponent& c = gc.allComponents[static_cast<std::size_t>(position)];
    c.EltName = elt;
    c.CompName = comp;
    c.CompType = type;
    c.CompIndex = position;
    c.wqIndex = wqIndex;
  };
  gc.ionicStrengthComp = nGeo;
  gc.waterActivityComp = nGeo + 1;
  gc.chargeBalanceComp = nGeo + 2;
  gc.hydrogenMassComp = nGeo + 3;
  gc.oxygenMassComp = nGeo + 4;
  setFixed(gc.ionicStrengthComp, "IONSTNGTH", "IONSTNGTH", kIonicStrength, 0);
  setFixed(gc.waterActivityComp, "ACTIVYH2O", "H2O", kWaterActivity, 0);
  setFixed(gc.chargeBalanceComp, "pH", "H+", kChargeBalance, getDICHMColNum(gc, "pH", dichmCount));
  setFixed(gc.hydrogenMassComp, "pe", "e-", kHydrogenMass, getDICHMColNum(gc, "pe", dichmCount));
  setFixed(gc.oxygenMassComp, "MASSOXYGN", "MASSOXYGN", kWaterMass, 0);
  gc.colCHGBAL = getDICHMColNum(gc, "CHGBAL", dichmCount);

  lists.dichmNames = ReturnDICHMNames(gc, dichmCount);
  ListNames("  DICHM Names:", lists.dichmNames);

  const std::vector<int> dbToComp = MapDatabaseComponents(gc, db);
  CreateSpeciesSubSetForSim(gc, db, dbToComp);

  for (int j = 0; j < nPP; ++j) {
    const int k = nGeo + 5 + j;
    const ChemDbPhase& phase = db.phases[FindPhaseByEltName(db, ftext::TrimRight(in.ppNames[static_cast<std::size_t>(j)]))];
    gc.allComponents[static_cast<std::size_t>(k)] = SetupPhaseStoich(gc, db, phase, k, dbToComp);
    gc.allComponents[static_cast<std::size_t>(k)].wqIndex = ++pichmCount;
    gc.allComponents[static_cast<std::size_t>(k)].CompType = kPurePhase;
  }
  lists.pichmNames = ReturnPICHMNames(gc, pichmCount);
  ListNames("  PICHM Names:", lists.pichmNames);

  gc.allComponents[static_cast<std::size_t>(gc.waterActivityComp)].CompName = "ACTIVYH2O";
  gc.allComponents[static_cast<std::size_t>(gc.chargeBalanceComp)].CompName = "CHARGEBAL";
  gc.allComponents[static_cast<std::size_t>(gc.hydrogenMassComp)].CompName = "MASSHYDGN";
  gc.waterMass = 1.0;
  gc.waterMolarMass = static_cast<double>(0.018016f);

  SetupWCRedoxConfiguration(gc);
  SetupActivityTerms(gc);
  SizeWorkArrays(gc);
  return lists;
}

}  // namespace peluna_gcsolver
