// What the entry operations keep between them beyond the processes' own
// state: the output files of the run, the views of the grid that every
// process reads (built in one place from the grid records), the step's
// processing lists and the work arrays of the step. Everything is sized by
// the initialisation; a step only refreshes values, it never allocates.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "wq/biology/bio_step.hpp"
#include "wq/chemistry/nutrient_state.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/core/peluna_utilities_points.hpp"
#include "wq/output/peluna_fileio_init.hpp"
#include "wq/output/peluna_fileio_reports.hpp"
#include "wq/output/peluna_gridview.hpp"
#include "wq/output/peluna_timeseries.hpp"
#include "wq/output/peluna_units.hpp"
#include "wq/tracers/peluna_misc.hpp"
#include "wq/transport/peluna_settling.hpp"

namespace peluna_main {

// How the step record updates a stretch of state rows, value by value: per
// value a mask of all ones in exactly one of add (the record holds the
// change), take (it holds the new value) and keep (the value stays). Built
// for the record's rows once the columns are known.
struct RecordPlan {
  int cols = -1, last = -1;
  bool anyTake = false;
  std::vector<std::uint32_t> add, take, keep;
};

struct Frame {
  explicit Frame(const std::filesystem::path& dir) : units(dir) {}

  peluna_units::Units units;            // the time series and the other output files of the run
  peluna_fileio::TimeSeriesFiles ts;    // the catalogue of the time series

  // ---- views of the grid, built by BuildViews ---------------------------------
  peluna_fileio::GridView gridView;
  peluna_fileio::InitGrid initGrid;
  peluna_misc::CellData cell;
  peluna_settling::CellGrid settle;
  peluna_settling::SettlingInputs settleIn;
  peluna::BioStepInputs bio;
  peluna::BenthicOutputs benthicOut;    // the benthic series files; the time-series point's position per step
  peluna::CellPhysics chem;
  peluna_fileio::SeriesStep series;
  peluna_fileio::StepPhysics physics;
  peluna_misc::HydroSeriesFiles hydroFiles;
  peluna_misc::SolidsSeriesFiles solidsFiles;

  // ---- the step ------------------------------------------------------------------
  bool printStep = false;
  float sensorHeight = 10.0f;    // m, of the wind sensor
  float surfaceShortwave = 0.0f; // W/m2 at the water surface
  float airTemperature = 0.0f;   // degC
  // The columns of WQ3F a3d and sed where the processes leave the new value
  // rather than the change, as 0-based offsets from column 1, below the
  // extinction column: the columns the chemistry closes (the nutrients' and
  // the inorganic geochemistry's, the pure phases with their settled
  // stores). Every other column holds the step's change, among them the
  // organic forms of the biologically active components and the algal
  // stores.
  std::vector<int> a3dValueColumns, sedValueColumns;
  RecordPlan a3dPlan;  // from the value columns, built at the first update
  // The settled store's values that the update leaves as they are (the
  // columns from the extinction's on), held while the rest is updated.
  std::vector<double> settledKept;
  // Rows of WQ3F a3d that the last step may have written: the processes
  // write row k for the k-th entry of the step's cell or point list, so the
  // rows beyond the longer list are still 0. All rows until a step has run.
  int recordRowsWritten = std::numeric_limits<int>::max();
  // Points of WQ3F buf whose bottom-stress slot the last step wrote, the
  // first stressRowsWritten of stressRows; until a step has cleared the
  // record (stressRowsKnown), any point may hold a value.
  std::vector<int> stressRows;
  std::size_t stressRowsWritten = 0;
  bool stressRowsKnown = false;

  // ---- work, sized by the initialisation -------------------------------------------
  std::vector<int> allCells, allPoints;      // 0 .. ngrids - 1, 0 .. sgrids - 1
  std::vector<int> vecWork, v2dWork;         // the processing lists
  std::span<int> vec, v2d;
  // The grid lists its cells 0, 1, ... in order, a layer list after another
  // (the lake model's grid): the step finds its wet cells by layer list.
  bool cellsInOrder = false;
  peluna_utilities::WetRowsHint wetRows;
  std::vector<int> bottomCells;              // per entry of v2d
  std::vector<float> stress, stress1, stress2;  // per entry of v2d
  std::vector<int> surfaceOfCell;            // per cell: the surface cell of its column
  std::vector<int> surfaceOfList;            // under the lake, per layer list: its surface cell
  std::vector<int> wetOrNone;                // per cell: itself when wet, kNoCell when dry
  std::vector<int> botCellOfCol, surfCellOfCol, ghostOfCol;  // per two-dimensional point
  // The grid's mapEdition that the lake's surface and bottom cells above
  // were made from; 0 until made.
  unsigned long long surfaceViewsEdition = 0;
  // Per cell, the light model's PAR band and its UVA and UVB light and
  // extinction. The step keeps a view current only while a process reads
  // it: the PAR at the lower face for the phytoplankton's growth, the UVA
  // light for the nutrients' photolysis and the pathogens, the rest of the
  // UV bands for the pathogens.
  std::vector<float> parTop, parBot, parKd;
  std::vector<float> uva, uvb, uvaK, uvbK;
  std::vector<float> tsPrev;                 // per column: the time-series cell at the start of the step
  std::vector<std::ostream*> gchWC, gchITS, pathWC, pathITS;
  std::vector<float> stressPoint;            // per sediment point, N/m2 of the step
  // The open series of the biology, by group position or store ordinal.
  std::vector<std::ostream*> phytoWC, phytoITS, toxinWC, icWC, inWC, ipWC;
  std::vector<float> solids;                 // per listed cell and suspended-solid group
  std::vector<float> sedRefMass;             // settled store at the time-series point at the start
  std::vector<float> extinction;             // per cell
  std::vector<float> domainMeans;            // per three-dimensional column
  std::vector<float> depthMap;               // m, per layer list: the deepest row depth
  std::vector<int> forced3D, inflowForced;   // per three-dimensional column
  std::vector<std::vector<std::string>> groupNames;  // phytoplankton, zooplankton, jellyfish, by group number
  // Per mineral phase, by its position in the particulate list: its name
  // and its settling velocity at 20 degC, m/s.
  std::vector<std::string> mineralNames;
  std::vector<float> mineralVelocity;
};

// The views of the grid records, pointed at the grid's arrays and the
// frame's work arrays; called once the grid is mapped and again whenever a
// grid array may have been resized (the sediment areas).
void BuildViews(peluna::Model& m);
// Points the views at the open time-series files, once the catalogue is open.
void BindSeriesStreams(peluna::Model& m);
// Brings the per-step values of the views up to date (surface and bottom
// cells, the light of the light model, the step's clock and print flag).
void RefreshStepViews(peluna::Model& m);
// The light of the light model copied into the per-cell band arrays that
// the configured processes read.
void RefreshLight(peluna::Model& m);

// ---- steps of the initialisation, repeated by the lake's re-initialisation ----
// The initial conditions from the initialisation text named by init_name.
void ReadInitialConditions(peluna::Model& m);
// The state of the time-series cell, from which the next step measures the
// driver's change.
void RememberTimeSeriesState(peluna::Model& m);
// The areal biomass of the first listed macroalga, seagrass and
// invertebrate at the time-series point, while the settled store still holds
// the initial conditions per m^2 of bed.
void RememberBenthicReference(peluna::Model& m);
// The settled store at the start of the run per m^2 of bed, the bed's mean:
// the resuspension's reference.
void RememberSettledReference(peluna::Model& m);
void WriteConfigReport(peluna::Model& m);
// The set-ups of the processes: refusals of what is not built, work arrays.
void SetUpProcesses(peluna::Model& m);

}  // namespace peluna_main
