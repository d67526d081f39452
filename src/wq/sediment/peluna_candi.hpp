// The layered early-diagenesis model of the sediment (a CANDI-type model).
//
// One model object serves every sediment zone of a run in turn: the
// sediment driver loads a zone's column into `conc`, sets the bottom-water
// conditions, integrates it with doCANDI, takes the column out again
// and reads the interface fluxes with DFLUXES. The grid, the sediment
// properties and the integrator are built once (configureCANDI,
// INITIALISECANDI) and reused by every zone and step without allocating.
//
// Units inside the model: lengths in cm, times in years, diffusion and
// mixing coefficients in cm^2/yr, velocities in cm/yr, concentrations in the
// molar units the driver loads (fluxes in umol/cm^2/yr). The constants arrive
// in single precision and are widened; every computation is in double
// precision.
//
// Indexing: species i = 0 .. nspec-1 is water-quality column i + 1; grid
// nodes are 0 .. npts-1, node 0 at the sediment-water interface and node
// npts-1 the deepest. Nodes 0 and npts-1 are held at their values during an
// integration (boundary values).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wq/simfile/pnconst_sediment.hpp"

namespace peluna_candi {

// Fields of the Diagenesis constant group in record order. REAL fields are
// single precision in the file; PAIR fields are half-saturation constants of
// which the file gives one value (the model uses it as limiting and as
// inhibition constant); TEXT is a short text. The list names every field of
// the group's record (wq/simfile, pnconst_sediment.hpp) once.
#define PELUNA_DIAGENESIS_FIELDS(REAL, INT, PAIR, TEXT)                                                     \
  REAL(db0) INT(imix) REAL(xs) REAL(x1) REAL(x2) INT(irrg) REAL(alpha0) REAL(xirrig) REAL(ventflow)          \
  REAL(w00) REAL(p0) REAL(p00) REAL(bp) INT(torteq) REAL(an) REAL(aa) REAL(ab) REAL(xl) INT(maxnpts)          \
  REAL(docl2dic) REAL(donl2din) REAL(dopl2dip) REAL(pocl2docl) REAL(ponl2donl) REAL(popl2dopl)               \
  REAL(docr2docl) REAL(donr2donl) REAL(dopr2dopl) REAL(pocr2docr) REAL(ponr2donr) REAL(popr2dopr)            \
  REAL(pocvr2docr) REAL(ponvr2donr) REAL(popvr2dopr) REAL(knh4ox) REAL(kno3ts) REAL(ksox) REAL(kmnox)        \
  REAL(kmnno3) REAL(kfeox) REAL(kfesox) REAL(kfe1ox) REAL(kfe2ox) REAL(kfe1no3) REAL(kfe2no3) REAL(kfesmn4)   \
  REAL(kfesfe3) REAL(kfesppt) REAL(ktsfe3) REAL(kpyrit) REAL(kmnfe) REAL(kmno2ts) REAL(kch4ox) REAL(kch4so4)  \
  PAIR(ko2) PAIR(kno3) PAIR(kmn) PAIR(kfe) PAIR(kso4) REAL(kanh4) REAL(kapo4) INT(ibc2) INT(startSteady)     \
  REAL(flux_scale) REAL(POMVR) REAL(OM_top) REAL(OM_min) REAL(OM_cf) REAL(InitMinDepth) TEXT(OMImitMethod)

// The Diagenesis constant group as the model's readers deliver it: the
// group's record of the simulation-file layout.
using DiagenesisConstants = pnlayout::DiagenesisConsts;

namespace detail {
// The field list laid out as the record: a field of the record that the list
// lacks would change the size.
struct DiagenesisFieldList {
#define PELUNA_CANDI_REAL(name) float name;
#define PELUNA_CANDI_INT(name) int name;
#define PELUNA_CANDI_TEXT(name) std::string name;
  PELUNA_DIAGENESIS_FIELDS(PELUNA_CANDI_REAL, PELUNA_CANDI_INT, PELUNA_CANDI_REAL, PELUNA_CANDI_TEXT)
#undef PELUNA_CANDI_REAL
#undef PELUNA_CANDI_INT
#undef PELUNA_CANDI_TEXT
};
static_assert(sizeof(DiagenesisFieldList) == sizeof(DiagenesisConstants));
}  // namespace detail

// The same constants held by the model, widened to double precision. The
// pairs carry the limiting constant (first) and the inhibition constant
// (second), both the value of the group. POMVR is held as its value times
// 2650 x 1000 / 1000 x 1000, the very-refractory organic matter per volume
// of solids that the reactions use; x1 and x2 are rewritten by the taper of
// the Gaussian and exponential mixing profiles.
struct CandiConstants {
#define PELUNA_CANDI_REAL(name) double name = 0.0;
#define PELUNA_CANDI_INT(name) int name = 0;
#define PELUNA_CANDI_PAIR(name) std::array<double, 2> name{};
#define PELUNA_CANDI_TEXT(name) std::string name;
  PELUNA_DIAGENESIS_FIELDS(PELUNA_CANDI_REAL, PELUNA_CANDI_INT, PELUNA_CANDI_PAIR, PELUNA_CANDI_TEXT)
#undef PELUNA_CANDI_REAL
#undef PELUNA_CANDI_INT
#undef PELUNA_CANDI_PAIR
#undef PELUNA_CANDI_TEXT
};

// Organic-matter ratios C:N:P and the length of one integration call [yr]
// (the single-precision 0.0025).
inline constexpr double RCPfix = 106.0;
inline constexpr double RNPfix = 16.0;
inline constexpr double RPPfix = 1.0;
inline constexpr double kPeriod = static_cast<double>(0.0025f);
// The forms of a biologically active component of the geochemistry, as
// species: its particulate organic form hydrolyses into the dissolved organic
// one, which mineralises into the dissolved inorganic component, at the rates
// of the labile carbon pools.
struct OrganicChain {
  int particulate = 0;
  int dissolved = 0;
  int inorganic = 0;
};
// Largest number of internal integrator steps in one call.
inline constexpr long kMaxSteps = 3000;

// Report files of the model (written by the caller's streams).
inline constexpr std::string_view kReportFile = "peluna_candi.out";
inline constexpr std::string_view kRatesFile = "Files/Sediment/Rates.SED";

// Node profiles of the limitation factors and reaction rates (per volume of
// pore water or of solids as the reactions say).
struct RateProfiles {
  std::vector<double> fO2, fNO3, fMnO2, fFeOOH, fSO4, fCH4, fsum, RC;
  std::vector<double> RNHOX, RSOX, RMNOX, RFEOX, RMNFE, RFENO3, RMNO2TS, RMnNO3, RTSFE3, RCH4OX, RCH4SO4, RNO3TS;
  // Iron sulfide rates: sized only when the iron sulfide species are on.
  std::vector<double> RFESOX, RFESFE3, RFESMN4, RPYR;
};

// Depth integrals of the secondary redox rates [umol/cm^2/yr]; the three
// equilibrium rates are never computed and stay 0.
struct RateIntegrals {
  double RNHOX = 0, RSOX = 0, RMNOX = 0, RFEOX = 0, RMNFE = 0, RFENO3 = 0, RMNO2TS = 0, RCH4OX = 0, RCH4SO4 = 0,
         RNO3TS = 0, RTSFE3 = 0, RFESOX = 0, RFESFE3 = 0, RFESMN4 = 0, RMnNO3 = 0;
  double RDCO2 = 0, RDHCO3 = 0, RDCO3 = 0;
};

// Organic-carbon pathway integrals returned by VERTRATES, in this order.
enum Pathway { kPathO2, kPathNO3, kPathMnO2, kPathFeOOH, kPathSO4, kPathCH4, kPathTotal, kNumPathways };

class StiffIntegrator;

// The model: configuration, grid, sediment properties, the state of the zone
// being worked on and the integrator.
struct CandiModel {
  CandiModel() = default;
  CandiModel(const CandiModel&) = delete;
  CandiModel& operator=(const CandiModel&) = delete;
  CandiModel(CandiModel&&) noexcept = default;
  CandiModel& operator=(CandiModel&&) noexcept = default;
  ~CandiModel() = default;

  int nspec = 0;  // species = water-quality 3-D columns
  int npts = 0;   // grid nodes

  // Species indices of the named species (column - 1); 0 where a switch
  // leaves a group off, as the reactions then never read them.
  int ixDO = 0, ixNO3 = 0, ixSO4 = 0, ixPO4 = 0, ixNH4 = 0, ixCH4 = 0, ixH2S = 0, ixDIC = 0, ixDOCL = 0;
  int ixDONL = 0, ixDOPL = 0, ixPOCL = 0, ixPONL = 0, ixPOPL = 0, ixDOCR = 0;
  int ixDONR = 0, ixDOPR = 0, ixPOCR = 0, ixPONR = 0, ixPOPR = 0;
  int ixMnIV = 0, ixFeOH3 = 0, ixMnII = 0, ixFeII = 0, ixPyrite = 0;

  // The biologically active components' organic forms and their inorganic
  // component (none without the organic chemistry).
  std::vector<OrganicChain> organicChains;

  bool candiRefractory = false;  // refractory organic pools (a column "DOCR")
  bool candiMnFe = false;        // manganese and iron species
  bool candiFeS = false;         // iron sulfide species

  std::vector<std::string> speciesName;  // column keyword followed by two blanks
  std::vector<int> speciesKind;          // 0 dissolved, otherwise solid
  std::vector<double> cBoundary;         // node-0 values saved by INITIALISECANDI
  std::vector<double> cSurface;          // node-0 values at the start of an integration
  std::vector<double> cDeepest;          // node npts-1 values at the start of an integration

  // Species x node arrays, species fastest: element node * nspec + i.
  std::vector<double> conc;  // concentrations: the state
  std::vector<double> dcdt;  // rate of change
  std::vector<double> reac;  // reaction term
  // Molecular diffusion coefficient of each species in the sediment
  // [cm^2/yr] (the same at every node).
  std::vector<double> diffCoef;

  // Node arrays.
  std::vector<double> depth;  // x: depth below the interface [cm], x(0) = 0
  std::vector<double> dx;     // h: x(k) - x(k-1); h(0) = h(1)
  std::vector<double> por, solidFrac, solidToPore, poreToSolid, dpordx;
  std::vector<double> db, ddbdx;  // bioturbation coefficient and gradient
  std::vector<double> alphaIrr;   // irrigation coefficient [1/yr]
  std::vector<double> tort2;      // tortuosity squared
  std::vector<double> uPore, dudx;  // pore-water velocity and gradient
  std::vector<double> wSolid;       // burial velocity of the solids
  double porMin = 0.0;

  RateProfiles rates;
  RateIntegrals integrals;
  double RCP = RCPfix, RNP = RNPfix, RPP = RPPfix;  // ratios of the last reaction evaluation

  CandiConstants k;

  // Organic input fluxes of the carbon balance of the report.
  double fg0 = 0.0, fg1 = 0.0, fg2 = 0.0;

  // Bottom water of the zone, set by the driver before each integration:
  // salinity, temperature [deg C] and pressure.
  double salinity = 0.0, temperature = 0.0, pressure = 0.0;

  // Held so that its deleter is bound where it is made: whoever holds a
  // model (the water-quality model always does) need not link the solver.
  std::shared_ptr<StiffIntegrator> integrator;

  double& C(int i, int node) { return conc[static_cast<std::size_t>(node) * nspec + i]; }
  double C(int i, int node) const { return conc[static_cast<std::size_t>(node) * nspec + i]; }
};

// Configuration, once per run: checks the node count and the species the
// model needs, maps the named species onto the columns, copies the constants,
// sizes everything, builds the grid and the integrator, and prints the
// summary. varNames and varKinds are the 3-D columns' keywords and kind
// flags in column order (numVars of each); componentElements the element
// names of the configured geochemical components; organicChains the species
// of the biologically active components' forms. Returns nspec.
int configureCANDI(CandiModel& model, const DiagenesisConstants& constants, int npoints, int numVars,
                   std::span<const std::string> varNames, std::span<const int> varKinds,
                   std::span<const std::string> componentElements,
                   std::span<const OrganicChain> organicChains = {});

// Copies the constant group into the model (widened) and sets the fixed
// constants; called by configureCANDI.
void SETLOCALCONSTANTS(CandiModel& model, const DiagenesisConstants& constants);

// Node spacings growing along a logistic curve from the interface; the
// spacings sum to xl before the first is copied to the second.
void SETGRID(CandiModel& model, double xl);

// Bioturbation, porosity, irrigation, tortuosity and velocity profiles.
void SEDPROPERTIES(CandiModel& model);
void POROSI(CandiModel& model);

// Initial state of a zone: node 0 from topValues, the deeper nodes from
// sedValues (nspec each), then the depth profiles of the organic pools.
void INITIALISECANDI(CandiModel& model, std::span<const double> topValues, std::span<const double> sedValues);
// The profile of one species over the nodes: a strided view into conc.
struct SpeciesProfile {
  double* first = nullptr;
  int stride = 1;
  int count = 0;
  double& operator[](int node) const {
#ifdef _GLIBCXX_ASSERTIONS
    if (node < 0 || node >= count) __builtin_trap();
#endif
    return first[static_cast<std::ptrdiff_t>(node) * stride];
  }
};
inline SpeciesProfile Profile(CandiModel& model, int i) {
  return {model.conc.data() + i, model.nspec, model.npts};
}
// One species' profile by method "LI_I", "EX_I" or "CO_I" (others leave it
// as it is); minValue and minDepth serve "LI_I" only.
void SETSEDINITIALCONDITION(const CandiModel& model, std::string_view method, SpeciesProfile profile, double top,
                            double minValue = 0.0, double minDepth = 0.0);

// Integrates the loaded column over `period` years (by default the fixed
// period of one call); writes the mass report and the rate profile to the
// given streams (the caller rewrites the two files for every call). Stops
// the run when the integrator fails.
void doCANDI(CandiModel& model, std::ostream& report, std::ostream& ratesFile, double period = kPeriod);

// Right-hand side: the rate of change ydot of the packed state y (nspec *
// npts values, the layout of conc). Reads y, never writes it; leaves the
// unpacked state in conc and the rates of it in the rate profiles.
void FEX(CandiModel& model, const double* y, double* ydot);

// Transport of one dissolved, respectively solid, species into dcdt.
void LIQMOTION(CandiModel& model, int i);
void SOLMOTION(CandiModel& model, int i, double topFlux);
// Irrigation rate of species i at a node.
double FIRRIG(const CandiModel& model, int i, int node);

// Free-solution diffusion coefficients [cm^2/s] of the bottom water.
// Each is corrected to the in-situ viscosity.
struct FreeDiffusion {
  double O2 = 0, NH3 = 0, H2S = 0, CH4 = 0;  // non-ionic (Wilke-Chang)
  double ionicDefault = 0, NO3 = 0, SO4 = 0, PO4a = 0, PO4b = 0, PO4c = 0, NH4 = 0, MnII = 0, FeII = 0, HS = 0,
         DIC = 0;  // ionic
};
// Viscosity of sea water [centipoise] at salinity S, temperature T [deg C]
// and pressure P.
double VISCO(double S, double T, double P);
void DIFCOEF2(double& visc, FreeDiffusion& D0, double S, double T, double P);
void SETDIFCOEF(CandiModel& model, const FreeDiffusion& D0);

// Limitation factors and rates at every node, and the reaction terms.
void RATES(CandiModel& model);
void REACTION(CandiModel& model);

// Flux of species i across the level of a node, positive into the column
// [umol/cm^2/yr]: node 1 (the first below the interface) gives the flux
// through the interface, scaled by flux_scale; nodes npts-3 and deeper give
// the flux entering from below at node npts-2.
double DFLUXES(const CandiModel& model, int node, int i);
// Recomputes the rates and their depth integrals; returns the pathway
// integrals.
std::array<double, kNumPathways> VERTRATES(CandiModel& model);
// The carbon mass and flux report.
void MASS(CandiModel& model, std::ostream& report);
// The report and the rate profile (one line per node).
void WRITERATES(CandiModel& model, std::ostream& report, std::ostream& ratesFile);
// A failure state of the integrator: prints its messages and stops the run;
// returns at once for num >= 0.
void MYERROR(int num);

}  // namespace peluna_candi
