// The water-quality state rebuilt on the lake's initial layers, once the lake
// has packed them.
#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"

namespace peluna_initial {

void REINITIALISEPELUNA(peluna::Model& m, std::span<const float> /*depths*/, int /*restart*/) {
  zlt::Out() << "\n  Reinitialising PELUNA\n";
  peluna_physical::UPDATESURFACEMAP(m);
  // Next come the initial conditions placed by depth, the initial
  // equilibrium with geochemistry and the initial sediment; their readers
  // and set-ups are not part of this build, so a run that gets here stops.
  zlt::Stop("REINITIALISEPELUNA:  the initial conditions (ReadInitialFile), the initial equilibration and the "
            "initial sediment are not yet supported");
}

}  // namespace peluna_initial
