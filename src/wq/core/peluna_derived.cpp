/*
 * Turns the selected output symbols into columns of values stored after the state columns. A
 * constant table ties a symbol to its kind and, where one is needed, to a function; setup resolves
 * the symbols once to table positions, and those not in the table go to the geochemistry. The
 * sources write into one shared work vector, which is copied into the symbol's column before the
 * next source overwrites it. The selection must be made first, then the setup, and only then can
 * values be calculated, as often as output is wanted.
 */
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
#include "wq/biology/peluna_3dbiology_zoo.hpp"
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
  kAccumulated,  // reads sums kept over the steps (most are cleared when read): once per output time
  kLight,        // the light of a band
};

// A row fills only the member its kind uses: state for kState, sum for kAccumulated, band for
// kLight. kAlkalinity fills none of them, because its function also takes the temperature, which
// neither pointer type passes. The dispatcher calls the pointers without a null test, so a new row
// must fill the right one.
struct Code {
  std::string_view symbol;
  Kind kind;
  StateSource state = nullptr;
  SumSource sum = nullptr;
  std::string_view band = {};
};

namespace pb = peluna_3dbiology;
using Acc = pb::BioAccumulator;

// The biology's sources in the dispatcher's two shapes.
template <void (*F)(std::span<float>, const peluna::Model&)>
void BioState(const peluna::Model& m, std::span<const float> /*DZ*/, std::span<float> values) {
  F(values, m);
}
// Takes the model as non-const only to fit the SumSource pointer type; F itself receives it as
// const.
template <void (*F)(std::span<float>, const peluna::Model&)>
void BioSums(peluna::Model& m, std::span<const float> /*DZ*/, std::span<float> values) {
  F(values, m);
}
// The choice of accumulator is a template argument, so a plain function pointer in the table
// carries it and no further field is needed.
template <Acc A>
void BioAccumulated(peluna::Model& m, std::span<const float> /*DZ*/, std::span<float> values) {
  pb::RETURNACCUMULATED(values, m, A);
}

// In the order in which a symbol is compared. The ratios of sums (PPB, ZPB,
// ZPR) and the matured larvae do not clear what they read, but they are
// read once per output time with the sums.
constexpr std::array<Code, 40> kCodes{{
    {"TN", Kind::kState, peluna_nutrients::RETURNTOTALNITROGEN},
    {"TKN", Kind::kState, peluna_nutrients::RETURNTOTALKNITROGEN},
    {"TP", Kind::kState, peluna_nutrients::RETURNTOTALPHOSPHORUS},
    {"TA", Kind::kAlkalinity},
    {"TOC", Kind::kState, peluna_carbon::RETURNTOTALORGANICCARBON},
    {"TPOC", Kind::kState, peluna_carbon::RETURNTOTALPARTORGCARBON},
    {"TAC", Kind::kState, BioState<pb::RETURNTOTALALGALCARBON>},
    {"BOD", Kind::kState, peluna_carbon::RETURNBIOCHEMICALOXYGENDEMAND},
    {"COD", Kind::kState, peluna_carbon::RETURNCHEMICALOXYGENDEMAND},
    {"TCHLA", Kind::kState, BioState<pb::RETURNTOTALCHLOROPHYLLA>},
    {"CMR", Kind::kAccumulated, nullptr, BioAccumulated<Acc::CMR>},
    {"GPP", Kind::kAccumulated, nullptr, BioAccumulated<Acc::GPP>},
    {"NPP", Kind::kAccumulated, nullptr, BioAccumulated<Acc::NPP>},
    {"GZP", Kind::kAccumulated, nullptr, BioAccumulated<Acc::GZP>},
    {"NZP", Kind::kAccumulated, nullptr, BioAccumulated<Acc::NZP>},
    {"PPB", Kind::kAccumulated, nullptr, BioSums<pb::RETURNPHYTOPRODBIORATIO>},
    {"ZPB", Kind::kAccumulated, nullptr, BioSums<pb::RETURNZOOPPRODBIORATIO>},
    {"ZPR", Kind::kAccumulated, nullptr, BioSums<pb::RETURNGZPPERGPP>},
    {"NITRF", Kind::kAccumulated, nullptr, peluna_nutrients::RETURNNITRIFICATION},
    {"DENIT", Kind::kAccumulated, nullptr, peluna_nutrients::RETURNDENITRIFICATION},
    {"ZOONEX", Kind::kAccumulated, nullptr, BioAccumulated<Acc::ZOONEX>},
    {"ZOOPEX", Kind::kAccumulated, nullptr, BioAccumulated<Acc::ZOOPEX>},
    {"ZOOCEX", Kind::kAccumulated, nullptr, BioAccumulated<Acc::ZOOCEX>},
    {"BACPEX", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACPEXCRETION},
    {"BACNEX", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACNEXCRETION},
    {"BACCEX", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACCEXCRETION},
    {"BACPUP", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACPUPTAKE},
    {"BACNUP", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACNUPTAKE},
    {"BACCUP", Kind::kAccumulated, nullptr, peluna_carbon::RETURNBACCUPTAKE},
    {"PHYPEX", Kind::kAccumulated, nullptr, BioAccumulated<Acc::PHYPEX>},
    {"PHYNEX", Kind::kAccumulated, nullptr, BioAccumulated<Acc::PHYNEX>},
    {"PHYCEX", Kind::kAccumulated, nullptr, BioAccumulated<Acc::PHYCEX>},
    {"PHYPUP", Kind::kAccumulated, nullptr, BioAccumulated<Acc::PHYPUP>},
    {"PHYNUP", Kind::kAccumulated, nullptr, BioAccumulated<Acc::PHYNUP>},
    {"PHYCUP", Kind::kAccumulated, nullptr, BioAccumulated<Acc::PHYCUP>},
    {"LARVMN", Kind::kAccumulated, nullptr, BioSums<pb::RETURNMATUREDLARVAE>},
    {"NIR", Kind::kLight, nullptr, nullptr, "NIR"},
    {"PAR", Kind::kLight, nullptr, nullptr, "PAR"},
    {"UVA", Kind::kLight, nullptr, nullptr, "UVA"},
    {"UVB", Kind::kLight, nullptr, nullptr, "UVB"},
}};

// A symbol none of the codes names: the geochemistry's species.
constexpr int kGeochemical = -1;

// Compares exactly, so the caller must trim the padding first. The result is the 0-based position
// in kCodes: "TN" gives 0 and "TA" gives 3.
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
  // Leaving here on false spares the caller from copying values that were never provided.
  if (!peluna_gcsolver::RETURNGCDERIVEDVECTOR(m.geochem, symbol, values)) return false;
  // Replaces what the geochemistry has just delivered, so this must follow the call above. Without
  // a pH column the delivered values stand.
  if (symbol == "H+" && m.cols.colPH > 0) {
    const auto& a3d = m.WQ3D.a3d;
    const auto n = std::min(values.size(), static_cast<std::size_t>(a3d.rows()));
    for (std::size_t c = 0; c < n; ++c) {
      // A pH of 7 becomes 1.0e-7. The power is taken in double and narrowed to float only at the
      // end.
      values[c] = static_cast<float>(std::pow(10.0, -static_cast<double>(a3d(static_cast<int>(c), m.cols.colPH))));
    }
  }
  return true;
}

// The length of the column sets the number of cells copied, so values must hold at least that
// many.
void CopyColumn(peluna::Model& m, int column, std::span<const float> values) {
  auto out = m.WQ3D.tot.Column(column);
  for (std::size_t c = 0; c < out.size(); ++c) out[c] = values[c];
}

}  // namespace

// Only records the selection. ntot must stay equal to the length of tot_lookup, because
// CALCDERIVEDVALUES uses it as the bound for indexing both tot_lookup and source.
void checkForDerivedOutput(peluna::Model& model, std::span<const std::string> symbols) {
  auto& d = model.derived;
  d.tot_lookup = simulateableclass::ExtractTotalsWordSymbsUsed(symbols);
  d.ntot = static_cast<int>(d.tot_lookup.size());
  if (model.config.pmode) zlt::Out() << "     ntot = " << d.ntot << '\n';
}

void SetupDerivedOutputs(peluna::Model& m) {
  auto& d = m.derived;
  // Positions are appended below, so an old list must go first or source would no longer run
  // parallel to tot_lookup.
  d.source.clear();
  for (const auto& symbol : d.tot_lookup) {
    const std::string_view s = ftext::TrimRight(symbol);
    // An unknown symbol is not rejected here. It is marked kGeochemical and stops the run only
    // when the first evaluation finds that the geochemistry does not provide it.
    d.source.push_back(SourceOf(s));
  }
  // A negative cell count is raised to 0 before the cast, which would otherwise turn it into a
  // huge size.
  const auto ngrids = static_cast<std::size_t>(std::max(m.grid.ngrids, 0));
  peluna_3dbiology::setup3DbiolDerivedVars(m, d.tot_lookup, ngrids);
  peluna_nutrients::setupNutsDerivedVars(m, d.tot_lookup);
  peluna_carbon::setupCarbonDerivedVars(m, d.tot_lookup);
  if (m.sw.simGeochem) peluna_gcsolver::SETUPGCDERIVEDOUTPUT(m);
  d.values.assign(ngrids, 0.0f);
  d.cells.resize(ngrids);
  // Lists every cell, 0 to ngrids - 1, because the light source takes a list of cells and the
  // output wants them all.
  std::iota(d.cells.begin(), d.cells.end(), 0);
  d.accumulatedAt = -1.0e300;
  // While this is false the first evaluation reads the sums whatever the model time is.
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
  // k counts from 1 like the columns, while source and tot_lookup count from 0. With na3d = 20,
  // the third symbol is read from position 2 and written to column 23.
  for (int k = 1; k <= d.ntot; ++k) {
    const int source = d.source[static_cast<std::size_t>(k - 1)];
    const std::string_view s = ftext::TrimRight(d.tot_lookup[static_cast<std::size_t>(k - 1)]);
    // Must be handled before the table is indexed, since kGeochemical is -1 and is not a valid
    // position in kCodes.
    if (source == kGeochemical) {
      // With geochemistry switched off the solver is not called at all, and the symbol counts as
      // unsupported.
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
        // Skips the copy as well as the reading: the column keeps the values of the first
        // evaluation, whereas values still holds those of another symbol.
        if (!readSums) continue;
        code.sum(m, DZ, values);
        break;
      case Kind::kLight:
        peluna_light::GetLight(values, m, d.cells, code.band);
        break;
    }
    CopyColumn(m, na3d + k, values);
    if (debugging) peluna::DebugLine(m.debug, "   deriving " + std::string(s));
  }
  // Set only after the loop, so the whole selection is covered by one decision. If the lake
  // evaluates twice at time T, the first pass reads and stores T, the second finds T again and
  // leaves the sums alone; the next output time differs and reads anew.
  if (readSums) {
    d.accumulatedAt = m.run.simTime;
    d.accumulatedRead = true;
  }
  if (debugging) peluna::DebugLine(m.debug, "Derived variables updated OK\n");
}

}  // namespace peluna_derived
