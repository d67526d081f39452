#include "wq/core/peluna_derived.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string_view>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/simulateableclass.hpp"
#include "common/stop.hpp"
#include "wq/chemistry/peluna_carbon.hpp"
#include "wq/chemistry/peluna_geochem.hpp"
#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/transport/peluna_light.hpp"

namespace peluna_derived {

namespace {

using StateSource = void (*)(const peluna::Model&, std::span<const float>, std::span<float>);
using SumSource = void (*)(peluna::Model&, std::span<const float>, std::span<float>);

enum class Kind {
  kState,        // a total of the current state
  kAlkalinity,   // a total of the state and the temperature
  kAccumulated,  // a sum over the steps since the last reading, cleared when read
  kLight,        // the light of a band
  kNotYet,       // its module does not provide it yet
};

struct Code {
  std::string_view symbol;
  Kind kind;
  StateSource state = nullptr;
  SumSource sum = nullptr;
  std::string_view band = {};
};

// In the order in which a symbol is compared.
constexpr std::array<Code, 40> kCodes{{
    {"TN", Kind::kState, peluna_nutrients::RETURNTOTALNITROGEN},
    {"TKN", Kind::kState, peluna_nutrients::RETURNTOTALKNITROGEN},
    {"TP", Kind::kState, peluna_nutrients::RETURNTOTALPHOSPHORUS},
    {"TA", Kind::kAlkalinity},
    {"TOC", Kind::kState, peluna_carbon::RETURNTOTALORGANICCARBON},
    {"TPOC", Kind::kState, peluna_carbon::RETURNTOTALPARTORGCARBON},
    {"TAC", Kind::kNotYet},
    {"BOD", Kind::kState, peluna_carbon::RETURNBIOCHEMICALOXYGENDEMAND},
    {"COD", Kind::kState, peluna_carbon::RETURNCHEMICALOXYGENDEMAND},
    {"TCHLA", Kind::kNotYet},
    {"CMR", Kind::kNotYet},
    {"GPP", Kind::kNotYet},
    {"NPP", Kind::kNotYet},
    {"GZP", Kind::kNotYet},
    {"NZP", Kind::kNotYet},
    {"PPB", Kind::kNotYet},
    {"ZPB", Kind::kNotYet},
    {"ZPR", Kind::kNotYet},
    {"NITRF", Kind::kAccumulated, nullptr, peluna_nutrients::RETURNNITRIFICATION},
    {"DENIT", Kind::kAccumulated, nullptr, peluna_nutrients::RETURNDENITRIFICATION},
    {"ZOONEX", Kind::kNotYet},
    {"ZOOPEX", Kind::kNotYet},
    {"ZOOCEX", Kind::kNotYet},
    {"BACPEX", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACPEXCRETION},
    {"BACNEX", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACNEXCRETION},
    {"BACCEX", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACCEXCRETION},
    {"BACPUP", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACPUPTAKE},
    {"BACNUP", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACNUPTAKE},
    {"BACCUP", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACCUPTAKE},
    {"PHYPEX", Kind::kNotYet},
    {"PHYNEX", Kind::kNotYet},
    {"PHYCEX", Kind::kNotYet},
    {"PHYPUP", Kind::kNotYet},
    {"PHYNUP", Kind::kNotYet},
    {"PHYCUP", Kind::kNotYet},
    {"LARVMN", Kind::kNotYet},
    {"NIR", Kind::kLight, nullptr, nullptr, "NIR"},
    {"PAR", Kind::kLight, nullptr, nullptr, "PAR"},
    {"UVA", Kind::kLight, nullptr, nullptr, "UVA"},
    {"UVB", Kind::kLight, nullptr, nullptr, "UVB"},
}};

// A symbol none of the codes names: the geochemistry's species.
constexpr int kGeochemical = -1;

int SourceOf(std::string_view symbol) {
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (kCodes[i].symbol == symbol) return static_cast<int>(i);
  }
  return kGeochemical;
}

// The geochemistry's values of a species, saturation index or pCO2; false
// when it does not provide the symbol. "H+" shows the hydrogen-ion activity
// that the pH column of the state stands for.
bool GeochemicalOutput(const peluna::Model& m, std::string_view symbol, std::span<float> values) {
  if (!peluna_gcsolver::RETURNGCDERIVEDVECTOR(m.geochem, symbol, values)) return false;
  if (symbol == "H+" && m.cols.colPH > 0) {
    const auto& a3d = m.WQ3D.a3d;
    const auto n = std::min(values.size(), static_cast<std::size_t>(a3d.rows()));
    for (std::size_t c = 0; c < n; ++c) {
      values[c] = static_cast<float>(std::pow(10.0, -static_cast<double>(a3d(static_cast<int>(c), m.cols.colPH))));
    }
  }
  return true;
}

void CopyColumn(peluna::Model& m, int column, std::span<const float> values) {
  auto out = m.WQ3D.tot.Column(column);
  for (std::size_t c = 0; c < out.size(); ++c) out[c] = values[c];
}

}  // namespace

void checkForDerivedOutput(peluna::Model& model, std::span<const std::string> symbols) {
  auto& d = model.derived;
  d.tot_lookup = simulateableclass::ExtractTotalsWordSymbsUsed(symbols);
  d.ntot = static_cast<int>(d.tot_lookup.size());
  if (model.config.pmode) zlt::Out() << "     ntot = " << d.ntot << '\n';
}

void SetupDerivedOutputs(peluna::Model& m) {
  auto& d = m.derived;
  d.source.clear();
  for (const auto& symbol : d.tot_lookup) {
    const std::string_view s = ftext::TrimRight(symbol);
    const int source = SourceOf(s);
    if (source != kGeochemical && kCodes[static_cast<std::size_t>(source)].kind == Kind::kNotYet) {
      zlt::Stop("WQ_initial:  the derived output " + std::string(s) + " is not yet supported");
    }
    d.source.push_back(source);
  }
  peluna_nutrients::setupNutsDerivedVars(m, d.tot_lookup);
  peluna_carbon::setupCarbonDerivedVars(m, d.tot_lookup);
  if (m.sw.simGeochem) peluna_gcsolver::SETUPGCDERIVEDOUTPUT(m);
  const auto ngrids = static_cast<std::size_t>(std::max(m.grid.ngrids, 0));
  d.values.assign(ngrids, 0.0f);
  d.cells.resize(ngrids);
  std::iota(d.cells.begin(), d.cells.end(), 0);
  d.accumulatedAt = -1.0e300;
  d.accumulatedRead = false;
}

void CALCDERIVEDVALUES(peluna::Model& m) {
  auto& d = m.derived;
  if (d.ntot <= 0) return;
  const bool debugging = m.debug.file != nullptr && m.debug.currentStep > 0;
  if (debugging) peluna::DebugLine(m.debug, "Begin derived variables update...\n");
  // The sums since the last reading belong to one output time: the lake
  // evaluates twice per profile, and the second must not read them cleared.
  const bool readSums = !(d.accumulatedRead && d.accumulatedAt == m.run.simTime);
  const std::span<const float> DZ = m.grid.DWQ.DZ;
  const std::span<float> values = d.values;
  const int na3d = m.cols.na3d;
  for (int k = 1; k <= d.ntot; ++k) {
    const int source = d.source[static_cast<std::size_t>(k - 1)];
    const std::string_view s = ftext::TrimRight(d.tot_lookup[static_cast<std::size_t>(k - 1)]);
    if (source == kGeochemical) {
      if (!m.sw.simGeochem || !GeochemicalOutput(m, s, values)) {
        zlt::Out() << " Derived variable " << s << " is not supported\n";
        zlt::Stop();
      }
      CopyColumn(m, na3d + k, values);
      if (debugging) peluna::DebugLine(m.debug, "   deriving " + std::string(s));
      continue;
    }
    const Code& code = kCodes[static_cast<std::size_t>(source)];
    switch (code.kind) {
      case Kind::kState:
        code.state(m, DZ, values);
        break;
      case Kind::kAlkalinity:
        peluna_carbon::RETURNTOTALALKALINITY(m, DZ, m.grid.HYS.TEMP, values);
        break;
      case Kind::kAccumulated:
        if (!readSums) continue;
        code.sum(m, DZ, values);
        break;
      case Kind::kLight:
        peluna_light::GetLight(values, m, d.cells, code.band);
        break;
      case Kind::kNotYet:
        continue;  // refused at set-up
    }
    CopyColumn(m, na3d + k, values);
    if (debugging) peluna::DebugLine(m.debug, "   deriving " + std::string(s));
  }
  if (readSums) {
    d.accumulatedAt = m.run.simTime;
    d.accumulatedRead = true;
  }
  if (debugging) peluna::DebugLine(m.debug, "Derived variables updated OK\n");
}

}  // namespace peluna_derived
