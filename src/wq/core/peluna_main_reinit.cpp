// The water-quality state rebuilt on the lake's initial layers, once the lake
// has packed them. It lives with the entry operations because it reads the
// initial conditions and sets the sediment up again.
#include "common/console.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace peluna_initial {

void REINITIALISEPELUNA(peluna::Model& m, std::span<const float> /*depths*/, int /*restart*/) {
  zlt::Out() << "\n  Reinitialising PELUNA\n";
  if (!m.frame) zlt::Stop("REINITIALISEPELUNA:  the water-quality model has not been initialised (WQ_initial)");
  peluna_physical::UPDATESURFACEMAP(m);
  peluna_main::BuildViews(m);
  m.WQ3D.a3d.Clear();
  m.WQ3D.sed.Clear();
  peluna_main::ReadInitialConditions(m);
  peluna_main::RememberBenthicReference(m);
  if (m.sw.simGeochem) peluna_gcsolver::INITIALEQUILIBRATION(m, m.WQ3D.a3d, m.grid.HYS.TEMP, 1);
  peluna_sediment::INITIALSEDIMENT(m, m.grid.ts.ts2D);
  peluna_main::BuildViews(m);
  peluna_main::RememberSettledReference(m);
  peluna_main::RememberTimeSeriesState(m);
  zlt::Out() << "\n  Reinitialisation OK\n\n";
}

}  // namespace peluna_initial
