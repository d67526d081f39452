// What the benthic biology keeps for the run: the macroalgae, seagrass,
// invertebrates and clams that live on the sediment points.
//
// The benthic state itself (biomass, internal stores, clam numbers) lives in
// WQ3D%sed; the exchanges with the water column go through the benthic
// buffer WQ3D%buf, one row per sediment point. This record holds the rest:
// the Cladophora work state that survives from step to step, the per-point
// work arrays of one step (sized once at set-up), and the values the time
// series and the organic carbon rows print.
//
// Units of the exchanges with the fish: the fish consumption of a benthic
// group booked in its buffer column is an amount per sediment point per day
// (biomass units of the group's state), whatever the fish step's feeding
// coefficient is expressed in; BENTHOSCONSUMEDBYFISH converts where it books.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"

namespace peluna {

inline constexpr std::size_t kNumMacroalgaeGroupNumbers = 4;
inline constexpr std::size_t kNumInvertGroupNumbers = 3;
inline constexpr std::size_t kNumClamGroupNumbers = 3;

// Fixed columns of the benthic exchange buffer WQ3D%buf (1-based, as stored),
// one row per sediment point. The exchanges with the water are amounts per
// point (g of the element, over the step or per day): the reader divides
// them by the volume of the bottom cell as it stands when it applies them,
// in the next water-quality step, so that the water gets what the benthos
// gave, however the layers changed in between.
inline constexpr int kBufSgPAR = 1;        // bottom PAR summed over the steps since the last seagrass step
inline constexpr int kBufSgSteps = 2;      // number of steps summed in kBufSgPAR
inline constexpr int kBufMacPO4 = 3;       // macroalgal phosphate exchange, g P over the step
inline constexpr int kBufMacNO3 = 4;       // macroalgal nitrate exchange, g N per day
inline constexpr int kBufMacNH4 = 5;       // macroalgal ammonium exchange, g N per day
inline constexpr int kBufCrustGraze = 6;   // food intake of the crustacean grazers, g C per day
// Benthic oxygen exchange, g O2 per day: the macroalgae's net production and
// the respiration of polychaetes, grazers and clams, times YOC. The carbon
// step takes its carbon (divided by YOC) from the inorganic carbon.
inline constexpr int kBufMacO2 = 7;
inline constexpr int kBufSgO2 = 8;         // seagrass net production, g C per day (the oxygen step applies YSG)
inline constexpr int kBufBivLossDO = 10;   // extra bivalve respiration under low oxygen, g C per day (refractory POC)
inline constexpr int kBufBivLoss = 11;     // bivalve respiration, clam pellets and dead clams, g C per day (labile POC)
inline constexpr int kBufMacPOC = 13;      // macroalgal organic carbon, always 0
inline constexpr int kBufBivGraze = 14;    // bivalve food intake over the step, g C

// Per-point work arrays of one benthic step, sized to the sediment points
// once; element i belongs to the i-th macroalgal (or listed) point.
struct BenthicWork {
  std::size_t nz = 0;  // macroalgal points of the current step
  std::vector<int> macPoints, macBotCell;
  std::vector<float> macBedHeight, macBedExt, macLightTop, macLightBot, macCrustGraze, macGrazeLoss;
  std::vector<float> macGrowth, macResp, macRespFac, macNUptake, macPUptake, macSlough, macLightLim,
      macTempLim, macNH4Pref;
  // Nitrogen and phosphorus the groups before took up from the bottom cell
  // of each macroalgal point in this step, g.
  std::vector<float> macNTaken, macPTaken;
  // Scratch of the group models and of the other groups.
  std::vector<float> a, b, c, d, e, f, g, h, k, T, S, A, DZ, X;
  // Food the bivalves took from each listed cell of the phytoplankton step
  // over the step, g C m^-3: the clams filter what they left.
  std::vector<float> bivalveTaken;
  // Inorganic carbon the benthic plants took from the bottom cell of each
  // sediment point (by point) in the current benthic step, g C.
  std::vector<float> carbonTaken;

  void Resize(std::size_t n) {
    for (auto* v : {&macPoints, &macBotCell}) v->assign(n, 0);
    for (auto* v : {&macBedHeight, &macBedExt, &macLightTop, &macLightBot, &macCrustGraze, &macGrazeLoss,
                    &macGrowth, &macResp, &macRespFac, &macNUptake, &macPUptake, &macSlough, &macLightLim,
                    &macTempLim, &macNH4Pref, &macNTaken, &macPTaken, &a, &b, &c, &d, &e, &f, &g, &h, &k, &T, &S, &A, &DZ, &X, &bivalveTaken, &carbonTaken}) {
      v->assign(n, 0.0f);
    }
  }
};

// Layouts of the benthic time-series rows, compiled once.
struct BenthicRows {
  ffmt::Format cladophora{"E13.5,22E11.3"};  // Files/Macroalgae.BEN, Cladophora group
  ffmt::Format macroalga{"E13.5,18E11.3"};   // Files/Macroalgae.BEN, generic group
  ffmt::Format seagrass{"8E11.3"};           // Files/Seagrass.BEN
  ffmt::Format invertebrate{"E13.5,8E11.3"};  // Files/Bivalve.BEN, Polychaetes.BEN, Crustacean.BEN
  ffmt::Format clam{"E13.5,20E11.3"};        // CLAMx.BEN
  std::string line;
};

struct BenthicState {
  // ---- set by CONFIGURE2DBIOLOGY and kept for the run -------------------------
  std::array<int, kNumMacroalgaeGroupNumbers> isClad{};  // 1: group computed as Cladophora
  bool cladAllocated = false;
  std::vector<float> cladWork2D;  // (list position, sediment point), point fastest: accumulated net production
  std::vector<float> cladWorkA, cladWorkB, cladWorkC;  // running means of PAR, temperature, bottom stress
  float cladTimerA = 0.0f, cladTimerB = 0.0f, cladTimerC = 0.0f;  // their windows, days
  std::array<std::string, 12> groupNames;  // 50-character names by benthic slot
  bool clamNoticeGiven = false;  // the clams' console notice is written once per run

  BenthicWork work;
  BenthicRows rows;

  // ---- values of the time series ------------------------------------------------
  // The areal biomass (per m^2 of bed) of the first listed macroalga,
  // seagrass and invertebrate at the time-series point: the initial state
  // until the groups' steps write their own. The macroalgae's step refreshes
  // tsMacBiomass for its time-series group.
  float tsMacBiomass = 0.0f, tsSeaBiomass = 0.0f, tsInvBiomass = 0.0f;
  float tsMacOrgC = 0.0f;
  float tsMacNLim = 0.0f, tsMacPLim = 0.0f, tsMacNRatio = 0.0f, tsMacNUptake = 0.0f, tsMacNResp = 0.0f,
        tsMacNGraze = 0.0f, tsMacNUptakeReg = 0.0f, tsMacDINLim = 0.0f;
  float tsBivLoss = 0.0f, tsBivLossDO = 0.0f;
  // Food limitation of the grazers and bivalves at the time-series point,
  // summed over a step by the filtration and crustacean grazing, printed and
  // cleared by the invertebrate step.
  float invFoodLimitSum = 0.0f;
  float bivalvePOCLTs = 0.0f, bivalvePOCRTs = 0.0f;
  float clamTempTs = 0.0f;
  std::array<float, kNumClamGroupNumbers> clamStepPOCTotal{}, clamFilterDiag{};
};

// Where the benthic rows of a print step go (null: the file is not open and
// the row is dropped), and the time-series point's position in the step's
// sediment point list (-1: not listed).
struct BenthicOutputs {
  std::ostream* macroalgae = nullptr;  // Files/Macroalgae.BEN
  std::ostream* seagrass = nullptr;    // Files/Seagrass.BEN
  std::array<std::ostream*, kNumInvertGroupNumbers> invertebrate{};  // by group number: bivalves, polychaetes, grazers
  std::array<std::ostream*, kNumClamGroupNumbers> clam{};            // by clam list position
  int tsSedPos = -1;
};

}  // namespace peluna
