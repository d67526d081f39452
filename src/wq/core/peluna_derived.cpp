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

void CALCDERIVEDVALUES(peluna::Model& /*model*/) {
  zlt::Stop("CALCDERIVEDVALUES:  the derived-output values are not yet supported");
}

}  // namespace peluna_derived
