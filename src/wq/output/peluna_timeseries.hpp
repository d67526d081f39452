// The time-series files of the water-quality model: which files exist for a
// configuration, how each is opened, and the main rows written on every
// time-series print step.
//
// Every file lives under Files/ and is reached through the output registry
// (peluna_units.hpp), keyed by its name. Open_ts_files registers and opens
// the catalogue once at initialisation and keeps the ids here, so the
// writers of a step find their file by position, never by name:
//   fixed files    by the Series below (Files/AllVariables.WC ...)
//   group files    one id per member of its family, set for every member
//                  whether or not its file is opened (only the selected
//                  groups' files are)
//   salinity class five files per class, Files/ALLSALser<i> ...
// No file gets a header line. Rows to a file whose opening failed and was
// ignored are dropped by the registry.
//
// PRINTTS writes the rows of Files/AllVariables.WC, Files/MassBalance.WC and
// Files/MassBalance.SED (and a progress line on standard output) from the
// state the step starts from; nothing in it allocates once the catalogue is
// open.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/output/peluna_units.hpp"

namespace peluna_fileio {

// PAR of the light model is five times W/m^2.
inline constexpr float kLightPerWm2 = 5.0f;
// The pH written without inorganic carbon.
inline constexpr float kNeutralPH = 7.0f;

// The mass budget of the water body, written on every print step.
inline constexpr std::string_view kBudgetFile = "Files/MassBudget.WC";

// The files of fixed name, in the order Open_ts_files opens them.
enum class Series : int {
  AllVariablesWC,
  MassBalanceWC,
  MassBalanceSED,
  AllVariablesVAR,
  HydrodynamicsVAR,
  VolAndAreaWC,
  Error3D,
  HydrodynamicsWC,
  AllVariablesITS,
  HydrodynamicsITS,
  Jellyfish,
  ZoopCarbonFlux,
  FishCarbonFlux,
  FishGrazing,
  Fish,
  Phytoplankton,
  Zooplankton,
  ZoopGrazing,
  Macroalgae,
  Seagrass,
  Bivalve,
  Polychaetes,
  Crustacean,
  OxygenWC,
  OxygenITS,
  OxygenSED,
  NitrogenWC,
  NitrogenSED,
  NitrogenITS,
  PhosphorusWC,
  PhosphorusSED,
  PhosphorusITS,
  CarbonOrgWC,
  CarbonOrgSED,
  CarbonOrgITS,
  BacteriaWC,
  BacteriaSED,
  BacteriaITS,
  CarbonInorgWC,
  CarbonInorgITS,
  SilicaWC,
  SuspSolidsWC,
  SuspSolidsITS,
  AcidSulfateSoilsITS,
  Count
};

// The file name of a fixed series ("Files/Oxygen.WC").
std::string_view SeriesName(Series s);

// The five files of one salinity class.
struct SalinityClassFiles {
  peluna_units::UnitId means;     // Files/ALLSALser<i>
  peluna_units::UnitId variances; // Files/ALLSVser<i>
  peluna_units::UnitId hydroMeans;      // Files/HYSALser<i> (no rows)
  peluna_units::UnitId hydroVariances;  // Files/HYSVser<i> (no rows)
  peluna_units::UnitId volume;    // Files/SVOLser<i>
};

// The catalogue of one run, its row layouts and the work space of the writers.
struct TimeSeriesFiles {
  std::array<peluna_units::UnitId, static_cast<int>(Series::Count)> fixed{};
  peluna_units::UnitId& operator[](Series s) { return fixed[static_cast<std::size_t>(s)]; }
  peluna_units::UnitId operator[](Series s) const { return fixed[static_cast<std::size_t>(s)]; }

  // Per member of a family, 0-based by position in its list.
  std::vector<peluna_units::UnitId> phyWC, phyITS;          // colPhyto
  std::vector<peluna_units::UnitId> txWC, inWC, ipWC, icWC; // colTX, colIN, colIP, colIC
  std::vector<peluna_units::UnitId> zooWC, zooITS;          // colZoop
  std::vector<peluna_units::UnitId> fishWC;                 // colFish
  std::vector<peluna_units::UnitId> eggITS;                 // colEgg with colLarvae
  std::vector<peluna_units::UnitId> pathWC, pathITS;        // viable column of colPath
  std::vector<peluna_units::UnitId> clamBEN;                // colClam
  // Dissolved inorganic components (colDICHM), then the particulate ones (colPICHM).
  std::vector<peluna_units::UnitId> gchWC, gchITS;
  std::vector<SalinityClassFiles> salinity;                 // class i at [i - 1]
  // Files/MassLedger.WC (with nutrients): per column the sediment store and
  // what the floors added, for budgets.
  peluna_units::UnitId ledger{};
  // Files/MassBudget.WC (every run): per element what the water body holds
  // and what crossed its boundary; its heading goes with the first row, once
  // the contents are known.
  peluna_units::UnitId budget{};
  bool budgetHeadingWritten = false;

  // Progress lines written on standard output, for the heading before every tenth.
  int tsLineCount = 0;

  // Row layouts, compiled once.
  ffmt::Format allVariablesRow{"E11.4,25(1X,F10.4)"};
  ffmt::Format massBalanceRow{"E11.4,21(1X,E10.4)"};
  ffmt::Format progressRow{"14F9.3"};

  // Salinity-class rows: empty class, volume, class without sediment point,
  // means and variances of a class with sediment points.
  ffmt::Format classEmptyRow{"E10.4,25(1X,A10)"};
  ffmt::Format classVolumeRow{"3(E10.3,1X)"};
  ffmt::Format classNoSedimentRow{"E10.4,1X,3(E10.3,1X),4(A10,1X),17(E10.3,1X),E10.3"};
  ffmt::Format classMeansRow{"E10.4,1X,24(E10.3,1X),E10.3"};
  ffmt::Format classVariancesRow{"E10.3,1X,24(E10.3,1X),E10.3"};

  // Integrated rows: domain means, their variances, volume and area. The
  // time of the volume row keeps the digits of the other two.
  ffmt::Format integratedMeansRow{"E11.4,23(1X,E10.3)"};
  ffmt::Format integratedVariancesRow{"E11.4,22(E10.3,1X),E10.3"};
  ffmt::Format volumeAndAreaRow{"E11.4,3(1X,E10.3)"};

  // Work space: one volume per cell (m^3), the members of a salinity class
  // and the row being written.
  std::vector<float> volume;
  // The masses and sediment totals of a print step, per column of the state
  // and of the settled store, with each cell's first value and volume
  // (m^3) for the masses.
  std::vector<double> waterMasses, settledTotals;
  std::vector<std::size_t> cellStart;
  std::vector<double> cellVolume;
  std::vector<int> classCells, classPoints;
  std::string row;
};

// What a print step hands the writers besides the model's tables.
struct SeriesStep {
  double wqTime = 0.0;      // d, model time of the step
  float wqShortwave = 0.0f; // W/m^2, surface short-wave radiation of the step
  int tsCell = 0;           // cell of the time-series location, 0-based
  int tsPoint = 0;          // its sediment point, 0-based
  // Per cell: degC, psu, cell extents (m) and plan area of the layer (m^2).
  std::span<const float> temperature, salinity, DX, DY, DZ, layerArea;
  // Per cell: depth of its top below the water surface (m) and its sediment
  // point (0-based, peluna::kNoCell for none; the identity under the lake).
  std::span<const float> LZ;
  std::span<const int> BOT2SED;
  // Per cell: the light model's PAR extinction (/m) and light (model light
  // unit, five times W/m^2), as its last update left them.
  std::span<const float> extinctionPAR, lightPAR;
  // The wet cells in processing order and the sediment points (0-based),
  // and the sediment area of every point (m^2).
  std::span<const int> wetCells, sedPoints;
  std::span<const float> sedArea;
  // Positions (1-based) of the selected phytoplankton, jellyfish,
  // zooplankton and fish groups in their lists, 0 when not configured; and
  // of the macroalga, seagrass and invertebrate reported.
  int gsPos = 0, jesPos = 0, zsPos = 0, fsPos = 0;
  int ms = 0, ss = 0, ivs = 0;
  // Position of the suspended-solids group of the integrated series.
  int ssolPos = 0;
};

// Registers and opens the catalogue for the model's configuration, as it
// stands before the initialisation replaces a zero group selection: creates
// Files/ and Files/Sediment/ when missing, stops (after its message lines on
// standard output) on a reported open failure and as an untested failure
// when a keep-mode file cannot be opened. Sizes the writers' work space.
void Open_ts_files(const peluna::Model& model, peluna_units::Units& units, TimeSeriesFiles& ts);

// Closes the files that the run's end closes first; the others stay open
// until the registry is closed. Closing a file that is not open does nothing.
void CLOSE_TS_FILES(const peluna::Model& model, peluna_units::Units& units, const TimeSeriesFiles& ts);

// The main rows of one print step.
void PRINTTS(const peluna::Model& model, const SeriesStep& step, peluna_units::Units& units, TimeSeriesFiles& ts);

// The rows of the salinity classes (nsdiv of them, bounds SAL_lower): per
// class the volume-weighted means and variances of the state and physics of
// the cells whose salinity lies in [lower, upper), and the class volume and
// the sediment area under it. A class without volume writes "nan" rows.
void PRINTSALDIVTS(const peluna::Model& model, const SeriesStep& step, peluna_units::Units& units,
                   TimeSeriesFiles& ts);

// The integrated rows of one print step (Files/AllVariables.ITS,
// Files/VolAndArea.WC, Files/AllVariables.VAR): means and variances over the
// whole water body, water-column quantities weighted by cell volume over the
// processing cells, benthic ones by sediment area over the processing points
// (both 0-based), with the total volume, the total sediment area and the
// depth of the deepest cell top. A total of zero weight writes 0.0 for the
// means and variances it would divide; a quantity whose column the
// configuration did not create writes the value of its process being off.
void PRINTITS(const peluna::Model& model, const SeriesStep& step, std::span<const int> cells,
              std::span<const int> points, peluna_units::Units& units, TimeSeriesFiles& ts);

}  // namespace peluna_fileio
