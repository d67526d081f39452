// The water-quality model of one run: everything the model keeps between its
// entry operations, in one object. Each part is plain data defined by the
// subsystem that owns it, in a header of its own folder that does not know
// the model; this object only gathers them. Two models can run side by side.
#pragma once

#include "wq/biology/benthic_state.hpp"
#include "wq/biology/fish_state.hpp"
#include "wq/biology/phyto_state.hpp"
#include "wq/biology/zoo_state.hpp"
#include "wq/chemistry/gcdatabase.hpp"
#include "wq/chemistry/geochem_state.hpp"
#include "wq/chemistry/nutrient_state.hpp"
#include "wq/core/peluna_budget.hpp"
#include "wq/core/peluna_columns.hpp"
#include "wq/core/peluna_main_fwd.hpp"
#include "wq/core/peluna_particles.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/core/peluna_run.hpp"
#include "wq/core/peluna_state.hpp"
#include "wq/core/peluna_switches.hpp"
#include "wq/core/peluna_utilities_support.hpp"
#include "wq/coupling/peluna_grid.hpp"
#include "wq/coupling/peluna_identifiers.hpp"
#include "wq/coupling/peluna_physical_forcing_state.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/input/peluna_input_config.hpp"
#include "wq/input/peluna_input_params.hpp"
#include "wq/output/peluna_init_state.hpp"
#include "wq/sediment/peluna_candi.hpp"
#include "wq/sediment/sediment_state.hpp"
#include "wq/simfile/pnconfiglayout.hpp"
#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pelunaio.hpp"
#include "wq/transport/peluna_light_state.hpp"
#include "wq/tracers/tracer_state.hpp"
#include "wq/transport/settling_state.hpp"

namespace peluna {

struct Model {
  // What the simulation file holds, as read: the configuration, the
  // hard-wired settings and every constant group.
  pnlayout::ConfigValues config;
  pnlayout::HardwireValues hw;
  pnlayout::Constants constants;

  Switches sw;                  // which processes run
  Columns cols;                 // counts and column numbers
  DerivedSelection derived;     // the derived outputs selected by the driver
  Identifiers ident;            // keywords of the columns
  RunParams run;                // driver, time step, dates
  WQ3DType WQ3D;                // the state
  WQ3FType WQ3F;                // the step record
  MassBudget budget;            // what the water body holds of each element, and what crossed its boundary
  Grid grid;                    // cells, points and their maps
  ReportFiles reports;          // peluna_confg.out, peluna_debug.out
  peluna_utilities::DebugReport debug;  // the debug report and the entry-operation flag currentStep
  PhytoState phyto;
  ZooState zoo;
  BenthicState benthic;  // macroalgae, seagrass, invertebrates, clams
  FishState fish;  // fish, eggs and larvae, jellyfish, sloughed vegetation
  ParticleResuspension resuspension;  // of the suspended solids and the organic particles
  peluna_input::InputLayer input;           // binding to the file, input mode, text units
  peluna_input::ConfigExtras configExtras;  // time-series depth and salinity classes
  peluna_params::Parameters params;         // the constants as the processes read them
  pelunaio::PelunaSimFile pelunaSimFile;    // "PELUNA.nc" under drivers 1, 3, 4 and 5
  peluna_gcsolver::ChemDatabase chemDatabase;  // the chemical database, read with geochemistry
  LightState light;                            // light and extinction per cell and band
  peluna_fileio::InitState initState;          // kept by the initial-conditions reader between readings
  SettlingState settling;   // migration and settling
  TracerState tracers;      // clock, bottom stress, suspended solids, tracer
  PathogenState pathogens;
  NutrientState nutrients;  // nutrient, carbon and oxygen cycles
  SedimentState sediment;   // sediment zones, stores and release rates
  peluna_candi::CandiModel candi;  // the layered diagenesis model of the sediment
  GeochemState geochem;     // geochemical system, biologically active components, derived outputs
  ForcingData forcing;                         // forcing inflows, regions and data sets
  std::shared_ptr<peluna_main::Frame> frame;   // output files, grid views and step work of the entry operations
};

}  // namespace peluna
