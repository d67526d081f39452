// What the benthic group routines share inside the biology library: the
// accessors of the benthic state by column, the slot conversions, the debug
// lines and the guarded quotient.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "wq/biology/peluna_2dbiology.hpp"
#include "wq/core/peluna_utilities_limits.hpp"

namespace peluna_2dbiology::detail {

// Benthic slot (from 1) of each kind of group; constants are stored 0-based.
inline int MacroSlot(int g) { return g; }
inline int SeagrassSlot(int g) { return g + 4; }
inline int InvertSlot(int g) { return g + 5; }
inline int ClamSlot(int g) { return g + 8; }
inline std::size_t Ix(int slotFrom1) { return static_cast<std::size_t>(slotFrom1 - 1); }
// Slots of the composite arrays for macroalgal group g: nutrient and light
// g + 8, salinity g + 13, temperature g + 16 (all from 1).
inline int MacroBioSlot(int g) { return g + 8; }

// A benthic (or settled) variable of column `col` at sediment point p.
inline double& Sed(peluna::Model& m, int p, int col) { return m.WQ3D.sed(p, m.cols.SedColumnOf(col)); }
inline double Sed(const peluna::Model& m, int p, int col) { return m.WQ3D.sed(p, m.cols.SedColumnOf(col)); }
// The whole column over all sediment points.
inline peluna::SedView SedColumn(peluna::Model& m, int col) { return m.WQ3D.sed.Column(m.cols.SedColumnOf(col)); }
inline float& Buf(peluna::Model& m, int p, int col) { return m.WQ3D.buf(p, col); }

inline int At(const std::vector<int>& v, int j) { return v[static_cast<std::size_t>(j)]; }

// a / b, or 0 where b is 0 or the quotient is not finite: a quotient the
// model has no value for never reaches the state.
double Quotient(double a, double b);

// The share of losses `losses` (an amount over the step) that a store
// holding `available` can give: 1 when it holds enough, less when the losses
// would take it below 0, 0 when it holds nothing. A benthic group never
// respires, dies or egests more than it holds.
double LossShare(double available, double losses);

// The net carbon production rate `net` (per unit biomass, per day) of the
// benthic plants on point p with biomass B, cut so that over the step it
// takes no more inorganic carbon than the bottom cell still holds for them
// (with the inorganic carbon simulated); what it takes is counted.
double CarbonLimitedNet(peluna::Model& m, const peluna::BioStepInputs& in, int p, double B, double net);

// Raises a benthic amount below `floor` to the floor and books what that
// added in the floor ledger of its column, where budgets find it.
void RaiseToFloor(peluna::Model& m, int col, double& amount, double floor);

// The bottom cell above point p, and the values of the step's inputs there.
inline int Cell(const peluna::BioStepInputs& in, int p) { return in.sed2bot[static_cast<std::size_t>(p)]; }
inline float Area(const peluna::BioStepInputs& in, int p) { return in.sedArea[static_cast<std::size_t>(p)]; }
inline float TempOf(const peluna::BioStepInputs& in, int cell) { return in.temperature[static_cast<std::size_t>(cell)]; }
inline float SalOf(const peluna::BioStepInputs& in, int cell) { return in.salinity[static_cast<std::size_t>(cell)]; }
inline float DZOf(const peluna::BioStepInputs& in, int cell) { return in.DZ[static_cast<std::size_t>(cell)]; }
// Area through which the bottom cell above point p exchanges with the
// benthos, as the nutrient step divides the exchange buffers by it: the
// layer area under the lake model, the sediment area under other drivers.
float ContactArea(const peluna::Model& m, const peluna::BioStepInputs& in, int p);

// A line of the debug log, `indent` blanks before the text.
void Debug(const peluna::Model& m, int indent, std::string_view text);
// "<lead>" g as I2, " : " and the 50-character name of benthic slot `slot`.
void GroupLine(const peluna::Model& m, std::string_view lead, int g, int slot);

// Temperature factor of the benthic animals of slot `slot` at the water above
// each point: vB^(T - 20), 0 at -41 degC and below. Writes the debug line.
void AnimalTemperature(const peluna::Model& m, const peluna::BioStepInputs& in, Points P, int slot,
                       std::span<float> fT);

}  // namespace peluna_2dbiology::detail
