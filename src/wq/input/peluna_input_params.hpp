// The parameter store of the water-quality model: every constant the
// processes read, copied once per run out of the constant groups of the
// simulation file (peluna_input_constants.hpp) and not written again, apart
// from the few adjustments the configuration makes right after loading.
//
// Every array has the fixed capacity of its kind, whatever the configuration
// selects, and is indexed by group number, never by position in a list of
// configured groups. Slots are 0-based: group g of a kind sits in the kind's
// first slot + g - 1, and the processes name a kind's first slot through the
// constants below. Composite arrays hold several kinds one after another in
// the order phytoplankton (7), jellyfish (1), zooplankton (5), fish (3),
// macroalgae (4), seagrass (1), invertebrates (3), clams (3), bacteria (1),
// each array with the kinds it serves. Tables over (prey or resource slot,
// consumer group) keep the first index fastest, as the file does.
//
// REAL constants are float and INTEGER codes int, so every copy moves a value
// unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "wq/input/strided.hpp"

namespace peluna_params {

// ---- capacities ----------------------------------------------------------------
inline constexpr int kNumBands = 4;  // light bands: NIR, PAR, UVA, UVB
inline constexpr int kNumPhytoGroups = 7;
inline constexpr int kNumJellyfishGroups = 1;
inline constexpr int kNumZooGroups = 5;
inline constexpr int kNumFishGroups = 3;
inline constexpr int kNumEggGroups = 9;  // fish egg and larvae groups
inline constexpr int kNumMacroalgaeGroups = 4;
inline constexpr int kNumSeagrassGroups = 1;
inline constexpr int kNumInvertGroups = 3;
inline constexpr int kNumClamGroups = 3;
inline constexpr int kNumSSGroups = 6;        // inorganic particle (suspended solid) groups
inline constexpr int kNumPathogenGroups = 3;
inline constexpr int kNumPathogenBands = 3;   // light bands of the pathogen inactivation
inline constexpr int kNumOrganicPools = 2;    // 0 labile, 1 refractory
inline constexpr int kMaxOrgComps = 5;        // biologically active chemical components

inline constexpr int kFirstDiatomGroup = 5;  // phytoplankton groups 5 and 6 (0-based) are diatoms

// ---- temperature slots (22) ----------------------------------------------------
inline constexpr int kNumTempSlots = 22;
inline constexpr int kTempSlotPhyto = 0;        // phytoplankton groups 0-6 -> slots 0-6
inline constexpr int kTempSlotJellyfish = 7;
inline constexpr int kTempSlotZoo = 8;          // zooplankton groups 0-4 -> slots 8-12
inline constexpr int kTempSlotFish = 13;        // fish groups 0-2 -> slots 13-15
inline constexpr int kTempSlotMacroalgae = 16;  // macroalgae groups 0-3 -> slots 16-19
inline constexpr int kTempSlotSeagrass = 20;
inline constexpr int kTempSlotBacteria = 21;

// ---- nutrient and uptake slots (12) ---------------------------------------------
inline constexpr int kNumNutrientSlots = 12;
inline constexpr int kNutSlotPhyto = 0;       // phytoplankton groups 0-6 -> slots 0-6
inline constexpr int kNutSlotJellyfish = 7;
inline constexpr int kNutSlotMacroalgae = 8;  // macroalgae groups 0-3 -> slots 8-11

// ---- light slots (13): the nutrient slots and the seagrass -----------------------
inline constexpr int kNumLightSlots = 13;
inline constexpr int kLightSlotSeagrass = 12;

// ---- carbon-to-chlorophyll slots (11) --------------------------------------------
inline constexpr int kNumCarbonSlots = 11;
inline constexpr int kCarbonSlotPhyto = 0;       // phytoplankton groups 0-6 -> slots 0-6
inline constexpr int kCarbonSlotMacroalgae = 7;  // macroalgae groups 0-3 -> slots 7-10

// ---- salinity slots (24) ---------------------------------------------------------
inline constexpr int kNumSalinitySlots = 24;
inline constexpr int kSalSlotPhyto = 0;        // slots 0-6
inline constexpr int kSalSlotJellyfish = 7;
inline constexpr int kSalSlotZoo = 8;          // slots 8-12
inline constexpr int kSalSlotMacroalgae = 13;  // slots 13-16
inline constexpr int kSalSlotSeagrass = 17;
inline constexpr int kSalSlotInvert = 18;      // slots 18-20
inline constexpr int kSalSlotClam = 21;        // slots 21-23

// ---- benthic slots (12) ----------------------------------------------------------
inline constexpr int kNumBenthicSlots = 12;
inline constexpr int kBenSlotMacroalgae = 0;  // slots 0-3
inline constexpr int kBenSlotSeagrass = 4;
inline constexpr int kBenSlotInvert = 5;      // slots 5-7
inline constexpr int kBenSlotClam = 8;        // slots 8-10; slot 11 is carried along

using TempSlotArray = std::array<float, kNumTempSlots>;
using NutrientSlotArray = std::array<float, kNumNutrientSlots>;
using PhytoGroupArray = std::array<float, kNumPhytoGroups>;
using PhytoCodeArray = std::array<int, kNumPhytoGroups>;
using BandArray = std::array<float, kNumBands>;
using ZooGroupArray = std::array<float, kNumZooGroups>;
using JellyfishArray = std::array<float, kNumJellyfishGroups>;
using FishGroupArray = std::array<float, kNumFishGroups>;
using MacroalgaeArray = std::array<float, kNumMacroalgaeGroups>;
using BenthicSlotArray = std::array<float, kNumBenthicSlots>;
using SSGroupArray = std::array<float, kNumSSGroups>;
using PathogenArray = std::array<float, kNumPathogenGroups>;
using PoolArray = std::array<float, kNumOrganicPools>;

// Index checks on the slot tables are compiled into the test and debug
// builds only, as those of the strided views.
inline constexpr bool kCheckSlotIndexes = peluna_input::kCheckStridedIndexes;

// Stops with the indexes that lie outside a table of rows x cols.
[[noreturn]] inline void SlotIndexError(int row, int col, int rows, int cols) {
  zlt::Stop("SlotMatrix:  element (" + std::to_string(row) + ", " + std::to_string(col) + ") outside " +
            std::to_string(rows) + " x " + std::to_string(cols));
}

// A table over (row, column), both 0-based, the row running fastest: element
// (r, c) is value r + Rows * c, so the values of a file variable copy in
// order.
template <class T, int Rows, int Cols>
struct SlotMatrix {
  static constexpr int kRows = Rows;
  static constexpr int kCols = Cols;
  std::array<T, static_cast<std::size_t>(Rows) * Cols> values{};

  T& operator()(int row, int col) { return values[Index(row, col)]; }
  const T& operator()(int row, int col) const { return values[Index(row, col)]; }

  static std::size_t Index(int row, int col) {
    if constexpr (kCheckSlotIndexes) {
      if (row < 0 || row >= Rows || col < 0 || col >= Cols) SlotIndexError(row, col, Rows, Cols);
    }
    return static_cast<std::size_t>(row) + static_cast<std::size_t>(Rows) * static_cast<std::size_t>(col);
  }
};

// ---- shared by the processes of several subsystems ------------------------------

// Temperature response of every temperature slot. vT, Tsta, Topt and Tmax
// come from the composite biological constants, the bacteria slot from the
// bacteria constants; k, a, b and c from the fit of the high-temperature
// branch at initialisation.
struct TemperatureParams {
  TempSlotArray vT{};    // temperature multiplier theta [-]
  TempSlotArray Tsta{};  // degC; above it the response leaves the pure exponential
  TempSlotArray Topt{};  // degC; optimum
  TempSlotArray Tmax{};  // degC; above it the response is 0
  TempSlotArray k{};     // high-temperature branch v^(T-20) - v^(k(T-a)) + b
  TempSlotArray a{};
  TempSlotArray b{};
  float c = 0.0f;        // seagrass branch (c v)^(T-20) below Topt
};

// Nitrogen, phosphorus and silica limitation, in the units of the state
// columns they are applied to. The 12 nutrient slots come from the composite
// biological constants; KSi and Sio from the phytoplankton constants.
struct NutrientParams {
  NutrientSlotArray KN{};     // half-saturation constant of dissolved inorganic N, mg N/L
  NutrientSlotArray No{};     // N concentration at which uptake ceases, mg N/L
  NutrientSlotArray INmin{};  // minimum internal N (mg N/mg Chla; macroalgae mg N/mg C)
  NutrientSlotArray INmax{};  // maximum internal N
  NutrientSlotArray KP{};     // half-saturation constant of phosphate, mg P/L
  NutrientSlotArray Po{};     // P concentration at which uptake ceases, mg P/L
  NutrientSlotArray IPmin{};  // minimum internal P, mg P/mg Chla
  NutrientSlotArray IPmax{};  // maximum internal P, mg P/mg Chla
  PhytoGroupArray KSi{};      // half-saturation constant of silica, mg Si/L
  PhytoGroupArray Sio{};      // silica concentration at which uptake ceases, mg Si/L
};

// ---- one record per constant group ---------------------------------------------

// Light bands (group General).
struct GeneralParams {
  BandArray baseExtinction{};     // base extinction of the water per band, /m
  BandArray shortwaveFraction{};  // share of incoming short-wave radiation per band [-]
};

// Phytoplankton groups (group Phyto); KSi and Sio are in NutrientParams,
// slots 0-6 of UNmax and UPmax in BioConParams.
struct PhytoParams {
  PhytoGroupArray Pmax{};    // maximum potential growth rate, /day
  PhytoGroupArray Kep{};     // specific light attenuation by chlorophyll-a, /m per ug Chla/L
  PhytoGroupArray Sicon{};   // constant internal silica, mg Si/mg Chla
  PhytoGroupArray KCa{};     // half-saturation constant of carbon, mg C/L
  PhytoGroupArray INcon{};   // constant internal N to chlorophyll-a, mg N/mg Chla
  PhytoGroupArray IPcon{};   // constant internal P to chlorophyll-a, mg P/mg Chla
  PhytoGroupArray fres{};    // fraction of respiration in the total loss [-]
  PhytoGroupArray fdom{};    // fraction of excretion that goes to dissolved organic matter [-]
  PhytoGroupArray kr{};      // respiration rate coefficient, /day
  PhytoGroupArray krp{};     // second respiration rate coefficient, /day
  PhytoGroupArray vR{};      // temperature multiplier of respiration [-]
  PhytoGroupArray maxSP{};   // maximum potential salinity, psu
  PhytoCodeArray phsal{};    // salinity limitation: 0 freshwater, 1 marine, 2 estuarine
  PhytoCodeArray phvel{};    // vertical velocity model 0-4
  PhytoGroupArray c1{};      // rate of increase of cell density, kg/m^3/min
  PhytoGroupArray c3{};      // minimum rate of density decrease, kg/m^3/min
  PhytoGroupArray c4{};      // light-dependent migration velocity, m/h
  PhytoGroupArray c5{};      // nutrient-dependent migration velocity, m/h
  PhytoGroupArray IKm{};     // half-saturation light of the density increase, uE/m^2/s
  PhytoGroupArray min_pd{};  // minimum cell density, kg/m^3
  PhytoGroupArray max_pd{};  // maximum cell density, kg/m^3
  float pw20 = 0.0f;         // density of water at 20 degC, kg/m^3
  PhytoGroupArray dia{};     // cell diameter, m
  PhytoGroupArray ws{};      // settling velocity of non-motile cells, m/s
  PhytoGroupArray oth{};     // oxygen below which motile cells do not migrate, mg/L
  PhytoGroupArray tcpy{};    // critical shear stress of resuspension, N/m^2
  float alpPy = 0.0f;        // resuspension rate, mg/m^2/s
  PhytoGroupArray KTPy{};    // half-saturation constant of resuspension, mg/m^2
  PhytoGroupArray DTphy{};   // survival time in the sediment, days
  PhytoGroupArray IXmin{};   // minimum metabolite concentration, mg/L
  PhytoGroupArray IXmax{};   // maximum metabolite concentration, mg/L
  PhytoGroupArray mX{};      // temperature dependence of metabolite breakdown [-]
  PhytoGroupArray NFixationRate{};  // maximum nitrogen fixation rate
  PhytoGroupArray gthRedNFix{};     // growth reduction while fixing nitrogen [-]
};

// Composite biological arrays (group BioCon) other than the temperature and
// nutrient slots. UNmax and UPmax take slots 0-6 from the phytoplankton
// group and slots 8-11 from the benthic group; slot 7 (jellyfish) stays 0.
struct BioConParams {
  std::array<float, kNumLightSlots> IK{};   // initial slope of the P-I curve, uE/m^2/s
  std::array<float, kNumLightSlots> Ist{};  // light saturation of maximum production, uE/m^2/s
  std::array<int, kNumNutrientSlots> algt{};  // light-limitation algorithm code
  NutrientSlotArray ICmin{};  // minimum internal C to chlorophyll-a, mg C/mg Chla
  NutrientSlotArray ICmax{};  // maximum internal C to chlorophyll-a, mg C/mg Chla
  NutrientSlotArray UCmax{};  // maximum carbon uptake rate, mg C/mg Chla/day
  NutrientSlotArray UNmax{};  // maximum nitrogen uptake rate, mg N/mg Chla/day
  NutrientSlotArray UPmax{};  // maximum phosphorus uptake rate, mg P/mg Chla/day
  std::array<float, kNumSalinitySlots> Sop{};  // optimum salinity, psu
  std::array<float, kNumSalinitySlots> Bep{};  // salinity limitation at 0 and at twice Sop [-]
  std::array<float, kNumSalinitySlots> Aep{};  // salinity limitation at Sop [-]
  std::array<float, kNumCarbonSlots> Ycc{};    // carbon to chlorophyll-a, mg C/mg Chla
};

// Zooplankton groups (group Zoop); tables over (prey slot, zooplankton group).
struct ZoopParams {
  ZooGroupArray az{};      // assimilation efficiency [-]
  ZooGroupArray krz{};     // respiration rate coefficient, /day
  ZooGroupArray kmz{};     // mortality rate coefficient, /day
  ZooGroupArray kez{};     // excretion rate coefficient, /day
  ZooGroupArray kfz{};     // faecal pellet rate coefficient, /day
  ZooGroupArray IPZcon{};  // internal phosphorus, mg P/mg C
  ZooGroupArray INZcon{};  // internal nitrogen, mg N/mg C
  ZooGroupArray Smxz{};    // upper salinity bound
  ZooGroupArray Smnz{};    // lower salinity bound
  ZooGroupArray Bez{};     // salinity limitation at 0 and at twice Smxz [-]
  ZooGroupArray DOmz{};    // minimum tolerated oxygen, mg O/L
  ZooGroupArray ki{};      // grazing rate, g prey C/g zooplankton C/day
  ZooGroupArray vZ{};      // temperature multiplier of grazing and respiration [-]
  SlotMatrix<float, kNumPhytoGroups, kNumZooGroups> PzPHY{};  // preference for phytoplankton
  SlotMatrix<float, kNumZooGroups, kNumZooGroups> PzZOO{};    // preference for zooplankton
  ZooGroupArray PzBAC{};   // preference for bacteria
  ZooGroupArray PzBOD{};   // preference for detritus (BOD), class 1
  ZooGroupArray PzBOD2{};  // preference for detritus (BOD), class 2
  SlotMatrix<float, kNumOrganicPools, kNumZooGroups> PzPOC{};  // preference for POC, classes 1-2
  ZooGroupArray Kj{};      // half-saturation constant of grazing, mg C/L
};

// The jellyfish group (group JF).
struct JellyfishParams {
  JellyfishArray Jmax{};   // maximum potential growth rate, /day
  JellyfishArray Ycj{};    // carbon content of the medusae, mg C/ml medusae
  JellyfishArray krj{};    // respiration rate coefficient, /day
  JellyfishArray kej{};    // excretion and mortality rate coefficient, /day
  JellyfishArray KBODj{};  // half saturation of nutrition from organic matter, mg BOD/L
  JellyfishArray vuk{};    // upward swimming velocity, m/s
  JellyfishArray vdk{};    // settling velocity, m/s
};

// Fish groups, spawning, eggs and larvae (group Fish); tables over (prey
// slot, fish group).
struct FishParams {
  FishGroupArray aF{};      // assimilation efficiency [-]
  FishGroupArray krF{};     // respiration rate coefficient, /day
  FishGroupArray kmF{};     // mortality rate coefficient, /day
  FishGroupArray keF{};     // excretion rate coefficient, /day
  FishGroupArray kfF{};     // faecal pellet rate coefficient, /day
  FishGroupArray IPFcon{};  // internal phosphorus, mg P/mg C
  FishGroupArray INFcon{};  // internal nitrogen, mg N/mg C
  FishGroupArray SmxF{};    // upper salinity bound
  FishGroupArray SmnF{};    // lower salinity bound
  FishGroupArray BeF{};     // salinity limitation at 0 and at twice SmxF [-]
  FishGroupArray DOmF{};    // minimum tolerated oxygen, mg O/L
  FishGroupArray kiF{};     // grazing rate, g food C/g fish C/day
  FishGroupArray vF{};      // temperature multiplier of grazing and respiration [-]
  FishGroupArray PfAUX{};   // auxiliary preference (row 1 of the file's table)
  SlotMatrix<float, kNumPhytoGroups, kNumFishGroups> PfPHY{};
  SlotMatrix<float, kNumZooGroups, kNumFishGroups> PfZOO{};
  SlotMatrix<float, kNumFishGroups, kNumFishGroups> PfFSH{};
  SlotMatrix<float, kNumOrganicPools, kNumFishGroups> PfPOC{};
  SlotMatrix<float, kNumInvertGroups, kNumFishGroups> PfINV{};
  SlotMatrix<float, kNumMacroalgaeGroups, kNumFishGroups> PfMAC{};
  FishGroupArray PfBAC{};           // preference for bacteria
  FishGroupArray PfSEA{};           // preference for seagrass
  FishGroupArray KjF{};             // half-saturation constant of grazing, mg C/L
  FishGroupArray Krecruit{};        // recruitment rate, /day
  FishGroupArray Kspawn{};          // spawning rate, /day
  FishGroupArray fishletDensity{};  // small fish per gram of spawned carbon
  float jdStartSpawning = 0.0f;     // day on which spawning starts
  float jdEndSpawning = 0.0f;       // day on which spawning ends
  FishGroupArray IkF{};             // half saturation of predation by birds
  FishGroupArray KDOF{};            // half saturation of the oxygen dependence
  float MaxEggAvgTime = 0.0f;       // period of the temperature moving average, days
  float CritSpawnTemp = 0.0f;       // critical spawning temperature, degC
  float TotalEggsSpawned = 0.0f;    // eggs spawned, number/m^2
  std::array<float, kNumEggGroups> fSpawn{};  // spawning fraction per egg group
  float EggStickyTime = 0.0f;       // time the eggs stay cohesive, days
  float EggCritShear1 = 0.0f;       // critical shear stress while cohesive, N/m^2
  float EggCritShear2 = 0.0f;       // critical shear stress afterwards, N/m^2
  float EggMortCoef1 = 0.0f;        // resuspension-induced egg mortality while cohesive
  float EggMortCoef2 = 0.0f;        // the same afterwards
  float LarvalHatchCoef1 = 0.0f;    // temperature coefficients of hatching
  float LarvalHatchCoef2 = 0.0f;
  float LarvalMaxYolkConc = 0.0f;   // initial yolk concentration
  float LarvalMortPred = 0.0f;      // larval loss by predation, /day
  float LarvalMatnCoef1 = 0.0f;     // temperature coefficients of maturation, /day
  float LarvalMatnCoef2 = 0.0f;
  float LarvalMigVel = 0.0f;        // maximum larval migration velocity, m/s
  float LarvalMigIk = 0.0f;         // half-saturation light of migration, W/m^2
  float LarvalMigIs = 0.0f;         // light above which migration is upwards, W/m^2
  float LarvalMigMin = 0.0f;        // smallest migration depth, m
  float LarvalMigMax = 0.0f;        // largest migration depth, m
};

// Macroalgae, seagrass, invertebrates and clams (group Benthic); slots
// 8-11 of UNmax and UPmax are in BioConParams.
struct BenthicParams {
  BenthicSlotArray Vmax{};  // maximum potential growth rate, /day
  BenthicSlotArray vB{};    // temperature multiplier of respiration [-]
  BenthicSlotArray kb{};    // respiration rate coefficient, /day
  float Yes = 0.0f;         // epiphyte carbon to seagrass carbon [-]
  MacroalgaeArray Hmac{};   // biomass to bed height, m/(g m^2)
  MacroalgaeArray Kmac{};   // specific light attenuation, g C/m^2/m
  MacroalgaeArray Pcm{};    // grazing preference of crustaceans for the group
  MacroalgaeArray fresm{};  // fraction of respiration in the total loss [-]
  BenthicSlotArray IZ{};    // maximum grazing rate, g C/g invertebrate C/day
  BenthicSlotArray KIZ{};   // half saturation of grazing, g C/m^2
  BenthicSlotArray KDOi{};  // half saturation of the oxygen limitation, mg O/L
  BenthicSlotArray BDOi{};  // increase of basal respiration as oxygen falls to 0 [-]
  float BSmin = 0.0f;       // lower salinity tolerance of invertebrates and clams
  float BSmax = 0.0f;       // upper salinity tolerance
  BenthicSlotArray km{};    // mortality rate coefficient
  BenthicSlotArray ke{};    // egestion rate coefficient
};

// Pathogen groups (group Path); tables over (pathogen group, light band).
struct PathogenParams {
  using LightTable = SlotMatrix<float, kNumPathogenGroups, kNumPathogenBands>;
  PathogenArray PathGthMaxRate{};      // maximum growth rate at 20 degC, /day
  PathogenArray PathGthTempc1{};       // constants of the growth temperature function
  PathogenArray PathGthTempc2{};
  PathogenArray PathGthTempMin{};
  PathogenArray PathGthTempMax{};
  PathogenArray PathGthDOCLHalfSat{};  // half saturation of growth on labile DOC
  PathogenArray PathGthCellsToC{};     // cells to carbon
  PathogenArray PathMortTempMult{};    // temperature dependence of mortality
  PathogenArray PathMortAt20C{};       // mortality rate at 20 degC, /day
  PathogenArray PathMortSalConst{};    // salinity dependence of mortality
  PathogenArray PathMortAlpha{};
  PathogenArray PathMortBeta{};
  PathogenArray PathMortPHConst{};     // pH dependence of mortality
  PathogenArray PathMortDelta{};
  PathogenArray PathMortPHHalfSat{};
  LightTable PathLightInvRate{};       // light inactivation rate
  LightTable PathLightSalConst{};      // its salinity dependence
  LightTable PathLightPHConst{};       // its pH dependence
  LightTable PathLightDOHalfSat{};     // its oxygen dependence, half saturation
  LightTable PathLightPHHalfSat{};
  LightTable PathLightDelta{};
  PathogenArray PathSettAt20C{};          // settling rate at 20 degC
  PathogenArray PathSettAttachedFrac{};   // fraction attached to particles, settling
  PathogenArray PathResusRate{};          // resuspension rate
  PathogenArray PathResusCritStress{};    // critical shear stress of resuspension
  PathogenArray PathResusHalfSat{};       // half saturation of resuspension
  PathogenArray PathResusAttachedFrac{};  // fraction attached in the sediment
  PathogenArray PathPredRateAt20C{};      // grazing loss rate at 20 degC
  PathogenArray PathPredTempMult{};       // its temperature multiplier
};

// Bacteria (group Bac); their temperature constants are the bacteria slot
// of TemperatureParams.
struct BacteriaParams {
  float krB = 0.0f;    // respiration rate, /day
  PoolArray PbPOC{};   // preference for labile and refractory particulate organic matter
  PoolArray PbDOC{};   // preference for labile and refractory dissolved organic matter
  float kexB = 0.0f;   // excretion constant
  float kOCB = 0.0f;   // half saturation of the dependence on metabolism
  float KDOB = 0.0f;   // half saturation of the oxygen effect
  float fanB = 0.0f;   // aerobic/anaerobic factor of decomposition
};

// Inorganic particle groups (group SS).
struct SSParams {
  SSGroupArray des{};    // mean particle density, kg/m^3
  SSGroupArray diaSS{};  // mean particle diameter, m
  SSGroupArray tcs{};    // critical shear stress, N/m^2
  SSGroupArray KeSS{};   // specific light attenuation, /m per mg/L
};

// Dissolved oxygen (group DO).
struct OxygenParams {
  float YOC = 0.0f;  // carbon to oxygen of respiration, mg C/mg O
  float prc = 0.0f;  // photo-respiration loss of planktonic phytoplankton
  float fox = 0.0f;  // share of oxygen production going to seagrass roots
  float YSG = 0.0f;  // seagrass biomass to oxygen, mg C/mg O
  float YOJ = 0.0f;  // jellyfish biomass to oxygen, mg C/mg O
};

// Nutrients and organic matter (group CNP); pool arrays labile, refractory.
struct CNPParams {
  PoolArray POCmax{};       // maximum POC decomposition rate, /day
  PoolArray POPmax{};
  PoolArray PONmax{};
  PoolArray DOCmax{};       // maximum DOC metabolism rate, /day
  PoolArray DOPmax{};       // maximum DOP mineralisation rate, /day
  PoolArray DONmax{};
  PoolArray tcPOM{};        // critical shear stress of organic particles, N/m^2
  PoolArray KePOC{};        // specific light attenuation of POM, /m per mg/L
  PoolArray KeDOC{};        // specific light attenuation of DOM, /m per mg/L
  PoolArray POMDensity{};   // density of organic particles, kg/m^3
  PoolArray POMDiameter{};  // diameter of organic particles, m
  float Smindoc = 0.0f;     // salinity bounds of the flocculation of refractory DOC
  float Smaxdoc = 0.0f;
  float kfloc = 0.0f;       // flocculation rate, /day
  float kSWNP = 0.0f;       // photolytic decay of DOC, /day
  float vN2 = 0.0f;         // temperature multiplier of denitrification
  float koN2 = 0.0f;        // denitrification rate, /day
  float KN2 = 0.0f;         // half saturation of denitrification
  float vON = 0.0f;         // temperature multiplier of nitrification
  float koNH = 0.0f;        // nitrification rate, /day
  float KOn = 0.0f;         // half saturation of nitrification, mg O/L
  float YNH = 0.0f;         // oxygen to nitrogen of nitrification
  float Kad1NH4 = 0.0f;     // adsorption/desorption constants of NH4 and PO4
  float Kad2NH4 = 0.0f;
  float Kad1PO4 = 0.0f;
  float Kad2PO4 = 0.0f;
};

// Static sediment fluxes and resuspension (group Sediment); rates in
// g/m^2/day, oxygen half saturations in g/m^3.
struct SedimentParams {
  float SmpdocL = 0.0f, SmpdocR = 0.0f, KDOSdoc = 0.0f;
  float SmpdopL = 0.0f, SmpdopR = 0.0f, KDOSdop = 0.0f;
  float SmpdonL = 0.0f, SmpdonR = 0.0f, KDOSdon = 0.0f;
  float Smpsi = 0.0f, KDOSsi = 0.0f;
  float Smpnh4 = 0.0f, KDOSnh4 = 0.0f;
  float Smpno3 = 0.0f, KDOSno3 = 0.0f;
  float Smppo4 = 0.0f, KDOSpo4 = 0.0f;
  float rSOs = 0.0f;            // static sediment oxygen exchange rate
  float KSOs = 0.0f;            // half saturation of the sediment oxygen flux
  float Thetased = 0.0f;        // temperature multiplier of the sediment fluxes
  float sedOrganicFrac = 0.0f;  // organic fraction of the sediment
  float sedPorosity = 0.0f;     // porosity of the sediment
  float resusRate = 0.0f;       // composite resuspension rate
  float resusKT = 0.0f;         // half-saturation mass of resuspension, g
};

// Biologically active chemical components (group OrgComp): noch components
// in use, tables over (component, phytoplankton group).
struct OrgCompParams {
  using Table = SlotMatrix<float, kMaxOrgComps, kNumPhytoGroups>;
  int noch = 0;
  std::vector<std::string> listOfOrgComps;  // the noch component names
  Table KX{};            // half saturation of the uptake
  Table UXmax{};         // maximum uptake
  Table OrgCompIXmax{};  // maximum internal concentration
  Table OrgCompIXmin{};  // minimum internal concentration
  Table Xo{};            // further concentration constant of the internal chemistry
  SlotMatrix<int, kMaxOrgComps, kNumPhytoGroups> ChmLimitationModel{};  // kind of limitation
};

// The whole store, one per run.
struct Parameters {
  GeneralParams general;
  PhytoParams phyto;
  BioConParams biocon;
  TemperatureParams temperature;
  NutrientParams nutrient;
  ZoopParams zoop;
  JellyfishParams jf;
  FishParams fish;
  BenthicParams benthic;
  PathogenParams path;
  BacteriaParams bac;
  SSParams ss;
  OxygenParams oxygen;
  CNPParams cnp;
  SedimentParams sediment;
  OrgCompParams orgComp;
};

}  // namespace peluna_params
