// The sediment model without diagenesis: the zones and their settled stores,
// the static release of dissolved substances into the bottom water (a rate at
// 20 degC under anoxic water, scaled by temperature and suppressed by oxygen)
// and the exchange that applies the release to the bottom cells.
//
// Cells and zones count from 0, columns and sediment variables from 1. The
// step record's a3d row i belongs to the i-th listed cell.
#pragma once

#include <span>

#include "wq/core/peluna_model.hpp"
#include "wq/output/peluna_units.hpp"

namespace peluna_sediment {

// Sets the sediment up for the run: zones, stores, in the diagenesis mode the
// layered diagenesis model (one column of nodes per zone), and the
// time-series files.
void ConfigureSediment(peluna::Model& m, peluna_units::Units& units);
// Opens "Files/Sediment/<name>.SED" for every sediment variable, replacing
// an existing file, and writes its header and depth row. Stops when a file
// cannot be opened.
void SETUPSEDIMENTTSFILES(peluna::Model& m, peluna_units::Units& units);
// Writes one row (model time in days, then the layer values) of sediment
// point `point` to every sediment file; a point out of range or without bed
// area gives a warning and no rows.
void OUTPUTSEDIMENTTSFILES(peluna::Model& m, peluna_units::Units& units, int point, double time);

// Creates the sediment of the static mode: nSedZones zones of one layer, one
// sediment variable per 3-D column (variable v is column v), every store and
// rate 0, every substrate type 1.
void ConfigureStaticSediment(peluna::SedimentState& s, int nSedZones, int na3d);

// Static release of column `col` for the listed cells: clears the column of
// DissFluxRates, then for every bottom cell sets its zone's rate to
// Thetased^(T - 20) x rate x K / (K + O(cell)) (O indexed by cell). Zones
// with no sediment area release nothing. For nitrate the ammonium-based
// term Thetased^(T - 20) x Smpnh4 x O / (K + O) is added.
void GETSTATICSEDFLUX2(peluna::Model& m, const peluna::CellPhysics& ph, int col, std::span<const int> cells,
                       float rate, std::span<const float> O, float K);

// Applies the release of sediment variable v over the step to `values` (the
// step record's column of v, one entry per listed cell). A loss is cut at
// what the water holds; in the static mode a gain is cut at what the zone's
// store holds, and the store is debited by exactly what the water gained.
void UPDATEBOTTOMWATERCONCS(peluna::Model& m, const peluna::CellPhysics& ph, int v, peluna::StridedView values,
                            std::span<const int> cells);

// The bed area of every sediment point (the geometry store's SEDAREA): the
// circle of the layer's fetch less that of the layer below; an area of 0 or
// less is reported and set to 0.
void CALCULATESEDIMENTAREA(peluna::Model& m);

// Converts the initial sediment values of the state: the particulate
// constituents, given as fractions of the sediment mass, become masses per
// volume of sediment at the bulk density that the composition at sediment
// point tsPoint gives (also recorded in sedFraction); benthic states are
// scaled by the bed area; columns with a molar mass end at 0 where there is
// no bed. Stops when the fractions exceed 100 % or the solids are missing.
void SEDINITIALCONVERSION(peluna::Model& m, std::span<const float> sedArea, int tsPoint);

// The initial sediment: bed areas, the conversion above and every zone's
// store, the converted value times the bed area, which the state's settled
// store takes too.
void INITIALSEDIMENT(peluna::Model& m, int tsPoint);

// Refuses at set-up a sediment configuration that cannot run: acid sulfate
// soils without the geochemistry's charge balance, which carries their
// acidity.
void CheckSedimentServices(const peluna::Model& m);
// The 3-D column of the geochemistry's charge balance CHGBAL; 0 without it.
int ChargeBalanceColumn(const peluna::Model& m);

// Sets the substrate type of every zone from the state's SUBSTRATE column,
// truncated toward zero.
void DEFINESEDIMENTSUBSTRATE(peluna::Model& m);

// The sediment's share of a water-quality step (step 1 is the first of the
// run): in the static mode the zones' stores first take the state's settled
// store as the step finds it (the driver may have moved it with the bed);
// then it applies the release rates to the bottom water of the listed cells
// (the step record's a3d holds new values, row i for cells[i]), drawing the
// release from the stores, records the exchange at the time-series cell and
// as a water-column mean, adds the step's settled changes of every variable
// to the zones' stores (a store is kept at or above 0) and hands the stores
// back to the step record as changes of the state's settled store (new
// values where recordHoldsValue says so).
// In the diagenesis mode the stores are the zones' concentration profiles:
// the diagenesis coupling refreshes them and the release rates at its
// interval, and the step's settled changes stay with the state's settled
// store (no copy, addition or hand-back). With acid sulfate soils, their step
// runs first. stepPhase is the phase of the equilibration interval; with an
// output registry, print steps write the sediment time series (ph.modelTime)
// and the diagenesis runs rewrite their two report files.
void DOSEDIMENT(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                std::span<const int> sedPoints, int step, int stepPhase = 0, peluna_units::Units* units = nullptr);

// The sediment model takes over what has settled: in the static mode the
// next sediment step takes every zone's stores from the state's settled
// store as it then finds it (sediment variable v from its own column
// SedColMap(v)), so this writes only the debug report's line. Nothing in
// the diagenesis mode, where layer 1 is the interface node of a molar
// profile that the settled store must not overwrite.
void UPDATESEDIMENTDATAARRAY(peluna::Model& m);

// Fecal pellets of the step (the step buffer's pellet slots, per unit bed
// area) join the labile particulate P, N and C of the state's settled store
// at the listed sediment points (under the lake model: every point); on print
// steps the P and N deposit at the time-series point is kept for the
// nutrient series. Then the zones' stores are refreshed from the state,
// except with settling (hw.settf): the settling step, which follows in the
// same step and reads no store, refreshes them once it has moved matter.
void SEDINTEGRALS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> points);

// ---- acid sulfate soils ---------------------------------------------------------
// Points whose substrate is one of the four acid-sulfate classes (3 .. 6)
// produce acidity while the water table lies below their bed and hand it to
// the charge balance of the water: drained from the bare soil into the
// lake's surface layer, flushed once covered again, and seeping from the
// settled store of a covered bed. Levels are depths below the water surface
// at set-up; under the lake model the level is how far the lake's surface
// has fallen since then.

// Once, on the first step: each point's bed depth and area, the levels and
// the bare soils. cells: the step's water cells (the step record's rows).
void INITIALISEASS(peluna::Model& m, std::span<const int> sedPoints, std::span<const int> cells);
// Every step: acidity production and drainage of the bare soils, the flush
// of the covered ones into the step record, the release rates of the
// covered beds into DissFluxRates, and with itsf one row of the series file.
void ACIDSULFATESOILS(peluna::Model& m, std::span<const int> sedPoints, std::span<const int> cells, double time,
                      peluna_units::Units* units = nullptr);

// ---- the layered diagenesis model -------------------------------------------------

// Sets up the diagenesis mode: configures the diagenesis model on the 3-D
// columns (species v is column v + 1), one profile of nSedLayers nodes per
// zone, and the work storage of the coupling.
void ConfigureDiagenesisSediment(peluna::Model& m);
// The bottom water of zone z: the cells whose sediment point's bottom cell is
// that of z (under the lake model the single cell SED2BOT(z)). points is
// scratch holding a copy of SED2BOT; the result is its front.
std::span<const int> FINDBOTCELLS(const peluna::Model& m, std::span<int> points, int zone);
// Mean of values (one per listed cell) weighted by the bed area of each
// cell's sediment point; one value is returned as it is, and cells without
// bed give their plain mean.
float AVGBOTCELLS(const peluna::Model& m, std::span<const float> values, std::span<const int> cells);
// Initial profiles of every zone: node 1 from the mean bottom water, the
// deeper nodes from the settled store, molar, equilibrated when the
// geochemistry is on.
void InitialDiagenesisSediment(peluna::Model& m);
// The coupling of one water-quality step: on the steps of the equilibration
// interval every zone's column takes the bottom water at its interface, is
// equilibrated and integrated over the lake's time since the last run, and
// its interface fluxes become the zone's release rates.
void GETCANDISEDFLUXES(peluna::Model& m, int step, int stepPhase, peluna_units::Units* units = nullptr);

}  // namespace peluna_sediment
