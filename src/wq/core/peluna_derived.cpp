#include "wq/core/peluna_derived.hpp"

#include "common/console.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"

namespace peluna_derived {

void checkForDerivedOutput(peluna::Model& model, std::span<const std::string> symbols) {
  auto& d = model.derived;
  d.tot_lookup = simulateableclass::ExtractTotalsWordSymbsUsed(symbols);
  d.ntot = static_cast<int>(d.tot_lookup.size());
  if (model.config.pmode) zlt::Out() << "     ntot = " << d.ntot << '\n';
}

void CALCDERIVEDVALUES(peluna_main::WQModel& model) {
  if (!model.initialised) zlt::Stop("CALCDERIVEDVALUES:  the water-quality model has not been initialised");
}

}  // namespace peluna_derived
