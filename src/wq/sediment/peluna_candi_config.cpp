// Configuration of the diagenesis model: node count, species map, switches,
// constants, storage, the vertical grid and the integrator.
//
// The model's species are the water-quality 3-D columns themselves; a named
// species (DO, NO3, POCL ...) is the column of that name. Everything the
// reactions, the transport and the initial profiles address is checked here,
// so that no later routine can read a species that is not there: a missing
// species, a mixing profile that the grid cannot carry or a constant that
// would divide by zero refuses the run with a line naming it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "wq/sediment/peluna_candi.hpp"
#include "wq/sediment/peluna_candi_integrator.hpp"
#include "wq/sediment/peluna_candi_internal.hpp"

namespace peluna_candi {

namespace {

constexpr int kMinNodes = 3;
constexpr int kMaxNodes = 999;
// The taper of the Gaussian and exponential mixing profiles reads nodes
// npts-7 .. npts-1.
constexpr int kMinTaperNodes = 7;
// Named species without the manganese, iron and iron sulfide groups.
constexpr int kNamedSpecies = 20;
constexpr float kRelTol = 1.0e-6f;
constexpr float kAbsTol = 1.0e-9f;

// A refusal: the line on standard output, then a stop without a message of
// its own.
[[noreturn]] void Refuse(const std::string& line) {
  zlt::Out() << line << '\n';
  zlt::Stop();
}

std::string Shortest(double value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string_view TrimRight(std::string_view s) {
  auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

// Species index of a column keyword (column - 1), or -1 when no 3-D column
// carries it. Keywords compare without trailing blanks, case kept.
int SpeciesIndex(std::span<const std::string> names, std::string_view keyword) {
  keyword = TrimRight(keyword);
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (TrimRight(names[c]) == keyword) return static_cast<int>(c);
  }
  return -1;
}

bool HasElement(std::span<const std::string> elements, std::string_view name) {
  return std::any_of(elements.begin(), elements.end(), [&](const std::string& e) { return TrimRight(e) == name; });
}

struct Lookup {
  std::span<const std::string> names;
  int nspec;
  // A species the model needs: refused when it is not a 3-D column.
  int Required(std::string_view name) const {
    int ix = SpeciesIndex(names, name);
    if (ix < 0 || ix > nspec - 1) Refuse(" Compulsory CANDI Variable not simulated: " + std::string(name) + ". STOPPING");
    return ix;
  }
};

void CheckPositive(double value, const char* name) {
  if (!(value > 0.0)) {
    Refuse(" CANDI constant " + std::string(name) + " must be greater than 0, not " + Shortest(value) +
           ". STOPPING");
  }
}

// Constants that the profiles and reactions divide by.
void CheckConstants(const CandiModel& m) {
  const CandiConstants& k = m.k;
  if (k.imix < 0 || k.imix > 2) {
    Refuse(" CANDI mixing profile imix must be 0, 1 or 2, not " + std::to_string(k.imix) + ". STOPPING");
  }
  if ((k.imix == 0 || k.imix == 2) && m.npts < kMinTaperNodes) {
    Refuse(" PELUNA cannot currently configure CANDI to have <7 vertical layers with imix = 0 or 2");
  }
  if ((k.imix == 0 || k.imix == 2) && k.xs == 0.0) {
    Refuse(" CANDI constant xs must not be 0 with imix = 0 or 2. STOPPING");
  }
  CheckPositive(k.xl, "xl");
  CheckPositive(k.ko2[0], "ko2");
  CheckPositive(k.kno3[0], "kno3");
  CheckPositive(k.kso4[0], "kso4");
  if (m.candiMnFe) {
    CheckPositive(k.kmn[0], "kmn");
    CheckPositive(k.kfe[0], "kfe");
  }
}

// Porosity strictly between 0 and 1 at every node; the porosity at depth,
// which scales the burial velocities, above 0.
void CheckPorosity(const CandiModel& m) {
  for (int node = 0; node < m.npts; ++node) {
    double phi = detail::Porosity(m.k, m.depth[node]);
    if (!(phi > 0.0 && phi < 1.0)) {
      Refuse(" CANDI porosity from p0, p00 and bp must lie between 0 and 1; it is " + Shortest(phi) +
             " at depth " + Shortest(m.depth[node]) + " cm. STOPPING");
    }
  }
  if (!(m.k.p00 > 0.0 && m.k.p00 <= 1.0)) {
    Refuse(" CANDI porosity at depth p00 must be greater than 0 and at most 1, not " + Shortest(m.k.p00) +
           ". STOPPING");
  }
}

void Resize(std::vector<double>& v, int n) { v.assign(static_cast<std::size_t>(n), 0.0); }

void AllocateRates(RateProfiles& r, int n, bool withFeS) {
  for (auto* v : {&r.fO2, &r.fNO3, &r.fMnO2, &r.fFeOOH, &r.fSO4, &r.fCH4, &r.fsum, &r.RC, &r.RNHOX, &r.RSOX,
                  &r.RMNOX, &r.RFEOX, &r.RMNFE, &r.RFENO3, &r.RMNO2TS, &r.RMnNO3, &r.RTSFE3, &r.RCH4OX,
                  &r.RCH4SO4, &r.RNO3TS}) {
    Resize(*v, n);
  }
  for (auto* v : {&r.RFESOX, &r.RFESFE3, &r.RFESMN4, &r.RPYR}) Resize(*v, withFeS ? n : 0);
}

}  // namespace

void SETLOCALCONSTANTS(CandiModel& model, const DiagenesisConstants& c) {
  CandiConstants& k = model.k;
#define PELUNA_CANDI_COPY(name) k.name = c.name;
#define PELUNA_CANDI_PAIR(name) k.name = {static_cast<double>(c.name), static_cast<double>(c.name)};
  PELUNA_DIAGENESIS_FIELDS(PELUNA_CANDI_COPY, PELUNA_CANDI_COPY, PELUNA_CANDI_PAIR, PELUNA_CANDI_COPY)
#undef PELUNA_CANDI_COPY
#undef PELUNA_CANDI_PAIR
  if (k.irrg == 0) {
    k.alpha0 = 0.0;
    k.xirrig = 0.0;
  }
  k.POMVR = k.POMVR * 2650.0 * 1000.0 / 1000.0 * 1000.0;
}

void SETGRID(CandiModel& model, double xl) {
  zlt::Out() << '\n';
  const int n = model.npts;
  const double half = 0.5 * n;
  auto logistic = [&](int node) { return 1.0 / (1.0 + std::exp(0.5 * ((node + 1) - half))); };
  double S = 0.0;
  for (int node = 0; node < n; ++node) S += logistic(node);
  const double c = xl / (n - S);
  for (int node = 0; node < n; ++node) model.dx[node] = c - c * logistic(node);
  model.dx[1] = model.dx[0];
  model.depth[0] = 0.0;
  for (int node = 1; node < n; ++node) model.depth[node] = model.depth[node - 1] + model.dx[node];
}

int configureCANDI(CandiModel& model, const DiagenesisConstants& constants, int npoints, int numVars,
                   std::span<const std::string> varNames, std::span<const int> varKinds,
                   std::span<const std::string> componentElements, std::span<const OrganicChain> organicChains) {
  if (npoints < kMinNodes) Refuse(" PELUNA cannot currently configure CANDI to have <3 vertical layers");
  if (npoints > kMaxNodes) Refuse(" PELUNA cannot currently configure CANDI to have >999 vertical layers");
  CandiModel& m = model;
  m.npts = npoints;
  SETLOCALCONSTANTS(m, constants);
  if (numVars < 0 || static_cast<int>(varKinds.size()) != numVars || static_cast<int>(varNames.size()) != numVars) {
    zlt::Stop(" Size Mismatch in configureCANDI");
  }
  m.speciesKind.assign(varKinds.begin(), varKinds.end());
  m.nspec = numVars;

  const Lookup look{varNames, m.nspec};
  m.ixDO = look.Required("DO");
  m.ixNO3 = look.Required("NO3");
  m.ixSO4 = look.Required("SO4");
  m.ixPO4 = look.Required("PO4");
  m.ixNH4 = look.Required("NH4");
  m.ixCH4 = look.Required("CH4");
  m.ixH2S = look.Required("H2S");
  m.ixDIC = look.Required("DIC");
  m.ixDOCL = look.Required("DOCL");
  // The labile pools enter every reaction balance, the refractory ones
  // whenever DOCR exists.
  m.ixDONL = look.Required("DONL");
  m.ixDOPL = look.Required("DOPL");
  m.ixPOCL = look.Required("POCL");
  m.ixPONL = look.Required("PONL");
  m.ixPOPL = look.Required("POPL");
  m.ixDOCR = SpeciesIndex(varNames, "DOCR");
  m.candiRefractory = m.ixDOCR >= 0;
  if (m.candiRefractory) {
    m.ixDONR = look.Required("DONR");
    m.ixDOPR = look.Required("DOPR");
    m.ixPOCR = look.Required("POCR");
    m.ixPONR = look.Required("PONR");
    m.ixPOPR = look.Required("POPR");
  } else {
    m.ixDOCR = 0;
  }

  // Manganese and iron species: with components MnIV and FeIII.
  int namedCount = kNamedSpecies;
  m.candiMnFe = false;
  if (HasElement(componentElements, "FeIII")) {
    for (const auto& e : componentElements) {
      if (TrimRight(e) != "MnIV") continue;
      m.candiMnFe = true;
      namedCount += 4;
    }
  }
  if (m.candiMnFe) {
    m.ixMnIV = look.Required("MnIV");
    m.ixFeOH3 = look.Required("Fe(OH)3_a");
    m.ixMnII = look.Required("MnII");
    m.ixFeII = look.Required("FeII");
  } else {
    m.ixMnIV = m.ixFeOH3 = m.ixMnII = m.ixFeII = 0;
  }
  m.candiFeS = HasElement(componentElements, "FeS");
  m.ixPyrite = m.candiFeS ? look.Required("Pyrite") : 0;
  if (m.candiFeS) namedCount += 1;

  m.organicChains.clear();
  for (const OrganicChain& c : organicChains) {
    for (const int i : {c.particulate, c.dissolved, c.inorganic}) {
      if (i < 0 || i >= m.nspec) {
        zlt::Stop(" configureCANDI: an organic chemistry form is not a water-quality column: species " +
                  std::to_string(i));
      }
    }
    m.organicChains.push_back(c);
  }
  CheckConstants(m);
  const int excess = m.nspec - namedCount;

  m.speciesName.clear();
  for (const auto& name : varNames) {
    std::string padded = name;
    if (padded.size() < 10) padded.resize(10, ' ');
    m.speciesName.push_back(padded + "  ");
  }
  const int n = m.npts;
  const int neq = m.nspec * n;
  Resize(m.cBoundary, m.nspec);
  Resize(m.cSurface, m.nspec);
  Resize(m.cDeepest, m.nspec);
  Resize(m.diffCoef, m.nspec);
  Resize(m.conc, neq);
  Resize(m.dcdt, neq);
  Resize(m.reac, neq);
  for (auto* v : {&m.depth, &m.dx, &m.por, &m.solidFrac, &m.solidToPore, &m.poreToSolid, &m.dpordx, &m.db, &m.ddbdx,
                  &m.alphaIrr, &m.tort2, &m.uPore, &m.dudx, &m.wSolid}) {
    Resize(*v, n);
  }
  AllocateRates(m.rates, n, m.candiFeS);
  m.integrator = std::make_shared<StiffIntegrator>(neq, m.nspec, m.nspec, static_cast<double>(kRelTol),
                                                   static_cast<double>(kAbsTol), kMaxSteps);

  SETGRID(m, m.k.xl);
  CheckPorosity(m);

  std::ostream& out = zlt::Out();
  out << '\n';
  for (bool flag : {false, false, false, m.candiMnFe, m.candiFeS, false, false}) out << ffmt::ListLogical(flag) << '\n';
  out << ffmt::ListLogical(excess > 1) << ffmt::ListInt(excess) << '\n';
  return m.nspec;
}

}  // namespace peluna_candi
