// Inorganic geochemistry of the water column.
//
// Set-up (peluna_geochem_setup.cpp): the names of the chemistry columns
// (dissolved and pure-phase components, and the dissolved organic,
// particulate organic and algal internal forms of the components algae take
// up), built with the geochemical system from the chemical database.
// Biologically active components (peluna_geochem_orgchm.cpp): the growth
// limitation they exert on phytoplankton and the update of their organic
// forms. Equilibration (peluna_geochem_equilibration.cpp): the start-up and
// the periodic equilibration of a table of cells, and the derived outputs
// (species amounts, saturation indices, pCO2) it leaves. The step
// (peluna_geochem_step.cpp): the equilibration schedule and the conversion
// of the step's changes of the geochemistry columns into new values.
//
// Concentrations are those of the water-quality columns (mg/L); the
// polynomials of the growth limitation take umol/L.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "wq/chemistry/nutrient_state.hpp"
#include "wq/core/peluna_model.hpp"

namespace peluna_geochem {

// ---- set-up ------------------------------------------------------------------

// Builds the chemistry name lists of the configuration. Without geochemistry
// the dissolved list holds the nutrient defaults only, noch and simOrgChm are
// cleared and a warning is printed. With it, the geochemical system is built
// from m.chemDatabase and the configured names, and the aoch components are
// matched against the dissolved list: all of them must be there, else the
// run stops. The organic lists stay empty unless simOrgChm is on and every
// component matched.
void setupGeochemistry(peluna::Model& m, peluna::ChemistryLists& chem, int& noch,
                       std::span<const std::string> aoch);

// Once the columns are numbered: the sediment learns the column of the
// charge imbalance, whose release it applies whatever its molar mass.
void LinkNumberedColumns(peluna::Model& m);

// ---- biologically active components ----------------------------------------

// Growth response of algae to phosphate x and the component y (both umol/L),
// and the limitation factor in [0, 1] it gives relative to a component-free
// reference: 0 above 0.03 umol/L of the component; 1 where the reference
// response is not positive (phosphate beyond the fitted range, from about
// 1.358 umol/L), so the quotient never divides by zero or flips sign.
double ResponsePolynomial(double x, double y);
float ChemicalLimitation(double x, double y);

// factor[i] for cells[i]: the product over the components with limitation
// model 3 for this phytoplankton group number (1..7); 1 elsewhere.
void CALCPHYTOCHMLIMITATION(std::span<float> factor, const peluna::Model& m, std::span<const int> cells, int group);

// Turns the step's rates per day of the dissolved and particulate organic
// forms into their changes over the step (the step record holds changes for
// these columns); their settled matter keeps the changes other processes
// made; resuspension is cleared.
void PERFORMORGCHMTRANSFORMATN(peluna::Model& m, std::span<const int> cells);

// ---- redox kinetics ------------------------------------------------------------

// Sizes the per-step work arrays for the cells of the state.
void SizeGeochemWork(peluna::Model& m);

// Moves matter between the reduced and oxidised forms of the complete redox
// pairs (iron, manganese, sulfur, arsenic, in this order), on the step's
// running values of the step record; iron consumes oxygen and labile DOC.
// Temperatures of ph are indexed by cell.
void PERFORMREDOXTRANSFORMATIONS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// Rates (mg/L per day) per listed cell: Fe(III) reduction, with
// photo-reduction of FeOH+2 when light is simulated; Fe(II) oxidation from
// the iron species; sulfur: none.
void CALCIRONREDUCTION(std::span<float> rate, peluna::Model& m, const peluna::CellPhysics& ph,
                       std::span<const int> cells);
void CALCIRONOXIDATION(std::span<float> rate, peluna::Model& m, std::span<const int> cells);
void CALCSULFURREDUCTION(std::span<float> rate);
void CALCSULFUROXIDATION(std::span<float> rate);

// ---- the step ---------------------------------------------------------------

// Steps between equilibrations: DTgch (days) over DT (s), truncated, never
// below 1.
int EquilibrationInterval(float DTgch, float DT);
// Whether the periodic equilibration runs on this step: not on step 0, then
// every nGch steps, the start phase taken modulo nGch.
bool IsEquilibrationStep(int step, int nGch, int stepPhase);

// Turns the step's accumulated changes (per day) of the pure-phase columns,
// their settled matter and the geochemistry's own dissolved columns into new
// values; the nutrient columns heading the dissolved list are left alone.
void ChangesToValues(peluna::Model& m, std::span<const int> cells);

// Static release of the metals (As as As(III), Fe as Fe(II), Mn as Mn(II)),
// sulfate and acidity (into CHGBAL) from the sediment, when the layered
// diagenesis model is off: the sediment model's static release of each
// configured one, damped by the oxygen of the previous state (oxygen and
// nitrate for iron and sulfate; a measure not simulated counts as 0).
// Needs SizeGeochemWork.
void PERFORMDISSSEDFLUX(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);

// What the time-series rows take from the step and the sediment: files by
// file number (dissolved components, then pure phases; null where the
// component has no file), the state before the step and the sediment
// exchange per column (index column - 1; the "i" and Mean entries feed the
// cell-weighted rows).
struct GeochemSeries {
  std::span<std::ostream* const> wc, its;
  std::span<const float> XSedFlux, XSedFluxi, tsPrevValue, tsPrevMean;
  double modelTime = 0.0;
};

// One row to each geochemistry time-series file: the value at the
// time-series cell (ph.tsPos of the list), the forms of a biologically active
// component and the step's exchanges; with weighted means the ".ITS" rows.
void WRITEGEOCHEMTS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                    const GeochemSeries& files);

// The geochemistry of one step: the step's changes become values, then the
// redox kinetics, the static release, the periodic equilibration (steps
// counted from 1; stepPhase the step phase of the run's start) and the
// organic forms, and on print steps the time series. Temperature and
// salinity of ph are indexed by cell.
void DOGEOCHEMISTRY(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                    std::span<const int> sedcells, int step, int stepPhase, const GeochemSeries& series);


}  // namespace peluna_geochem

namespace peluna_gcsolver {

// ---- derived outputs ----------------------------------------------------------

// The geochemical derived outputs among the driver's symbols: the requested
// species of the system, the four iron species with the iron redox pair,
// the requested saturation indices "SI_PP1".."SI_PP5", then "pCO2" with
// inorganic carbon. Prints the list. The values start at 0.
void SETUPGCDERIVEDOUTPUT(peluna::Model& m);

// values[c] = the output named by symbol (first 10 characters, trailing
// blanks aside) in cell c; false, with -999.9 everywhere, when the symbol is
// not a geochemical output.
bool RETURNGCDERIVEDVECTOR(const peluna::GeochemState& g, std::string_view symbol, std::span<float> values);

// RETURNGCDERIVEDVECTOR of "pCO2", through the position found at set-up.
bool PCO2OfLastEquilibration(const peluna::GeochemState& g, std::span<float> values);
// The value PCO2OfLastEquilibration puts at cell `cell`; pCO2 must be an
// output (pco2Derived >= 0).
float PCO2OfLastEquilibrationAt(const peluna::GeochemState& g, std::size_t cell);

// Partial pressure of CO2 (atm) from the amounts of "CO2" and "H2CO3", the
// temperature (degC) and the salinity.
double CALCPCO2(const GeochemSystem& gc, double temperature, double salinity);

// Partial pressure of CO2 (atm) of the water that row `row` of S (columns
// numbered like the state, mass units) holds now, cell `cell` of the grid at
// the temperature (degC) and salinity given: a speciation of the water as it
// stands (SpeciateCell), with nothing written back. False when the solve
// fails. Between two equilibrations the water of a cell changes (DIC goes to
// the air, the lake moves its layers), and the pCO2 the last equilibration
// left no longer belongs to it.
bool PCO2OfWater(peluna::Model& m, const peluna::StateTable& S, int row, int cell, double temperature,
                 double salinity, double& pCO2);

// ---- equilibration of a table of cells ----------------------------------------

// Start-up equilibration of every row of S (columns numbered like the state):
// pH and pe held, the charge imbalance stored in CHGBAL. temperature[k] is
// row k's in degC. With unitFlag kMassUnits the derived outputs of row k are
// filled (not the saturation indices).
void INITIALEQUILIBRATION(peluna::Model& m, peluna::StateTable& S, std::span<const float> temperature, int unitFlag);

// Equilibration during the run of every row k of S, cell cells[k]: with no
// temperatures given, temperature and salinity are the cell's (celsius,
// salinity, indexed by cell), else temperature[k] and salinity 0. A cell whose
// solve fails keeps its values. With kMassUnits the derived outputs of the
// cell are filled.
void PERFORMEQUILIBRATION(peluna::Model& m, peluna::StateTable& S, std::span<const int> cells, int unitFlag,
                          std::span<const float> celsius, std::span<const float> salinity,
                          std::span<const float> temperature = {});

}  // namespace peluna_gcsolver
