// What the nutrient, carbon and oxygen routines share: the step-record
// bookkeeping, the bacterial limitation of organic-matter breakdown, the
// bottom and surface tests, resuspension into the bottom cells and the
// domain means of the time series. Internal to the chemistry library.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wq/chemistry/nutrient_state.hpp"
#include "wq/core/peluna_model.hpp"
#include "wq/chemistry/peluna_nutrients_theta.hpp"
#include "wq/core/peluna_utilities_work.hpp"

namespace peluna_nutrients::detail {

// Floor of the dissolved nutrients, organic carbon, bacteria, silica and oxygen.
inline constexpr float kFloor = 1.0e-10f;
// Bacterial carbon per unit of nitrogen and of phosphorus (mass ratios).
inline constexpr float kBacCN = 7.714f;
inline constexpr float kBacCP = 17.41f;

// Fixed columns of the benthic exchange buffer (1-based, as stored).
// Amounts per point (wq/biology/benthic_state.hpp): the readers divide them
// by the volume of the bottom cell.
inline constexpr int kBufMacroPO4 = 3;   // amount over the step
inline constexpr int kBufMacroNO3 = 4;   // amount per day
inline constexpr int kBufMacroNH4 = 5;   // amount per day
inline constexpr int kBufMacroO2 = 7;    // oxygen per day
inline constexpr int kBufSeagrassO2 = 8; // carbon of the net production per day
inline constexpr int kBufInvertPOC = 10; // per day, per sediment point
inline constexpr int kBufFaecesPOC = 11; // per day, per sediment point
inline constexpr int kBufMacroOrgC = 13; // per day

inline float DtDays(const peluna::Model& m) { return m.run.DTday; }

// A temperature response for a walk down the listed cells that misses its
// per-cell cache: the cells of a freshly mixed layer mostly share one
// temperature, bit for bit, and the response depends on the temperature
// alone, so a cell at the temperature of the last response worked out takes
// that value without a new evaluation.
template <class Response>
struct RunSharedResponse {
  Response response;
  bool have = false;
  std::uint32_t lastBits = 0;  // temperature of `last`, as bits
  double last = 0.0;
  double operator()(float T) {
    const auto bits = std::bit_cast<std::uint32_t>(T);
    if (!have || bits != lastBits) {
      last = static_cast<double>(response(T));
      lastBits = bits;
      have = true;
    }
    return last;
  }
};
template <class Response>
RunSharedResponse(Response) -> RunSharedResponse<Response>;

using peluna_utilities::ThetaPower;

using peluna_utilities::Unfilled;
using peluna_utilities::WorkSpan;

// Sizes the work arrays for the model's grid (call once at initialisation).
void SizeWork(peluna::Model& m, std::size_t sedPoints);

// Turns the accumulated rates of a column into the new value.
void CloseColumn(peluna::Model& m, std::span<const int> cells, int column);
// CloseColumn, then Floor, in one walk: each closed value raised to the
// floor as the walk comes to it.
void CloseColumnFloored(peluna::Model& m, std::span<const int> cells, int column);

// Closes `column` (CloseColumn), first adding the amounts over the step
// `amounts` to its rates as amount / dtDays (one per listed cell; none when
// empty), and raises it to the floor, borrowing the deficit from the labile
// dissolved organic column `donor` where that holds more. One walk: a cell's
// steps touch that cell alone.
void CloseFloorBorrowing(peluna::Model& m, std::span<const int> cells, int column, int donor,
                         std::span<const float> amounts);
// One cell of CloseFloorBorrowing without amounts: the record entry v closed
// from its start value x0, raised to the floor, the deficit borrowed from the
// donor's entry where that holds more.
inline void CloseFloorBorrowingCell(float x0, float dt, float& v, float& donor) {
  v = x0 + dt * v;
  if (!(v < kFloor)) return;
  const float deficit = kFloor - v;
  if (deficit < donor) donor -= deficit;
  v = kFloor;
}
// Raises a column of the step record to the floor.
void Floor(peluna::Model& m, std::size_t n, int column);

// Temperature factor of the bacteria at the listed cells (kept in the work
// arrays for the other breakdowns of the step).
void BacterialTemperature(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                          std::span<float> fT);
// The smaller of the oxygen factor and (with bacteria) the bacterial factor
// of preference `pref`, from the state at the start of the step.
void BacterialLimit(peluna::Model& m, std::span<const int> cells, float pref, std::span<float> fLim);

// The bacterial temperature factor and the limitation of preference `pref`
// at the listed cells, as BacterialTemperature and BacterialLimit give them.
// They come from the step's memo while its cells, start oxygen, bacteria,
// temperatures and constants are the same bit for bit, and are worked out
// (and kept) otherwise. Valid until the next call.
struct BacterialFactorSpans {
  std::span<const float> fT, fLim;
};
BacterialFactorSpans BacterialFactors(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                                      float pref);

// The factors of the organic breakdowns of an element at the listed cells:
// its particulate pools' (preferences PbPOC) and its dissolved pools'
// (PbDOC), for the pools in use, as BacterialFactors gives them, with one
// look at the memo's inputs for all of them. Valid until the next call.
struct OrganicFactors {
  static constexpr std::size_t kPools = 2;
  std::span<const float> fT;
  std::array<std::span<const float>, kPools> particulate, dissolved;  // limitation by pool
  BacterialFactorSpans Particulate(std::size_t pool) const { return {fT, particulate[pool]}; }
  BacterialFactorSpans Dissolved(std::size_t pool) const { return {fT, dissolved[pool]}; }
};
static_assert(2 * OrganicFactors::kPools <= peluna::BacterialFactorMemo::kPrefs);
OrganicFactors OrganicBreakdownFactors(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells);
// Whether the factors of the listed cells are kept in the memo, where only
// the next BacterialFactors or OrganicBreakdownFactors changes them (else
// they lie in work arrays that the steps reuse).
bool OrganicFactorsKept(const peluna::Model& m, std::span<const int> cells);

// OrganicPhosphorus and OrganicNitrogen with the factors of their breakdowns
// taken by the caller.
void OrganicPhosphorusWith(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                           std::span<const int> sedPoints, float stressBound, const OrganicFactors& factors);
void OrganicNitrogenWith(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                         std::span<const int> sedPoints, float stressBound, const OrganicFactors& factors);

// Closes column `from` (CloseColumn) and breaks it down bacterially over the
// step into `to` (added as a rate): rate x fT x fLim x start value x dtDays,
// never more than the closed value holds, with the factors of one pool. The
// amounts go to `D`. With `nothingLifted` the resuspension of the column,
// known to lift nothing, is done in the same walk: each closed value gains
// the +0 that ResuspendSettled would add (a -0 turns +0); with `floored` as
// well, each closed value is then raised to the floor (Floor) in that walk.
void Breakdown(peluna::Model& m, std::span<const int> cells, int from, int to, float rate,
               BacterialFactorSpans factors, bool nothingLifted, std::span<float> D, bool floored = false);

// Domain mean of one value per listed cell, weighted as the model's
// integrals weigh cells (VINTEGRATE over the geometry record).
float DomainMean(const peluna::Model& m, std::span<const int> cells, std::span<const float> values);

// Whether cell k is the bottom cell of its sediment point (a cell without a
// sediment point, BOT2SED < 0, is not).
inline bool IsSedimentBottom(const peluna::CellPhysics& ph, int k) {
  const int p = ph.BOT2SED[static_cast<std::size_t>(k)];
  return p >= 0 && ph.SED2BOT[static_cast<std::size_t>(p)] == k;
}
// The column of cell k in the surface map, and the row of the benthic buffer.
inline int BufRow(const peluna::Model& m, int k) { return m.grid.CELL2COL[static_cast<std::size_t>(k)]; }
// Whether cell k is the surface (bottom) cell of its water column.
inline bool IsSurface(const peluna::Model& m, int k) {
  return m.grid.ColMap(m.grid.SurfaceRow(), BufRow(m, k)) == k;
}
inline bool IsColumnBottom(const peluna::Model& m, int k) {
  return m.grid.ColMap(m.grid.BottomRow(), BufRow(m, k)) == k;
}
// Area through which a bottom cell exchanges with the benthos: under the
// lake model the cell's area (times its thickness, its volume), the sediment
// area of its point under other drivers.
float ContactArea(const peluna::Model& m, const peluna::CellPhysics& ph, int k);
// A surface cell takes from the air over its top face. Under the lake model
// that is the layer's plan area at its top, which holds more than the cell's
// area over a sloping shore: the factor, top area over cell area, that turns
// an exchange per unit of surface spread over the cell's thickness into the
// change of its concentration. 1 under the other drivers, whose cells are
// boxes, and wherever either area is missing.
inline double SurfaceAreaFactor(const peluna::CellPhysics& ph, std::size_t k) {
  if (k >= ph.topArea.size() || k >= ph.planArea.size()) return 1.0;
  const double top = ph.topArea[k], cell = ph.planArea[k];
  return top > 0.0 && cell > 0.0 ? top / cell : 1.0;
}

// Resuspension of a settled store: the flux of every listed sediment point
// (per m^2 of sediment and s) for the settled amounts C (one per listed
// point), with rate r, critical stress sc and half saturation k.
void ResuspensionFlux(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> sedPoints,
                      std::span<const float> C, float r, float sc, float k, std::span<float> flux);
// Whether bottom cell b has the thickness (and, under the lake model, the
// area) to receive resuspended matter; what it cannot receive stays settled.
bool HoldsWater(const peluna::Model& m, const peluna::CellPhysics& ph, int b);
// The concentration increment of the bottom cell b of point p for a flux F.
float FluxToConcentration(const peluna::Model& m, const peluna::CellPhysics& ph, int p, int b, float F);

// The settled mass a flux F lifts from point p over the step: what the
// bottom cell gains, so resuspension conserves mass.
inline float SettledMassLifted(const peluna::Model& m, const peluna::CellPhysics& ph, int p, float F) {
  return F * m.run.DT * ph.sedArea[static_cast<std::size_t>(p)];
}

// Whether the fluxes F of the listed points lift nothing at all: every one
// +0, over a finite step and finite sediment areas (where +0 x DT x area is
// +0 again).
bool LiftsNothing(const peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> sedPoints,
                  std::span<const float> F);

// The largest bottom stress of the listed points, when it alone tells that
// a critical stress sc lifts nothing anywhere (stressBound < sc: every flux
// is +0 whatever the stores hold). NaN, below which no critical stress is,
// for a NaN stress, a sediment area or a step that is not finite, or with the
// debug report open, where the flux routine writes its lines.
float QuietStressBound(const peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> sedPoints);

// Whether ResuspendSettled of `column` with the constants r, sc, k and the
// stress bound of the points (QuietStressBound) lifts nothing anywhere, and
// so only adds +0 to every listed cell: below the critical stress, or, with a
// bound that vouches for the step, the areas and the stresses, without a
// rate (+0) and with a half saturation not below 0, as every flux is then +0
// whatever the stores hold.
bool SettledStaysPut(const peluna::Model& m, int column, float r, float sc, float k, float stressBound);

// Resuspends the settled matter of `column` (a particle class with the
// constants r, sc, k before its sediment fraction): debits the sediment
// entries of the step, adds the concentration to the closed column at the
// bottom cells and returns it per listed cell in `added`.
void ResuspendSettled(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                      std::span<const int> sedPoints, int column, float r, float sc, float k, std::span<float> added);
// The same with the stress bound of the points, as QuietStressBound gives
// it, taken once by the caller for several columns.
void ResuspendSettled(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                      std::span<const int> sedPoints, int column, float r, float sc, float k, float stressBound,
                      std::span<float> added);

// Settled amount of column `column` at every listed point.
void GatherSettled(const peluna::Model& m, std::span<const int> sedPoints, int column, std::span<float> C);

// Requests the static sediment release of `column` (rate at 20 degC under
// anoxic water, half saturation K) against the start-of-step oxygen of every
// cell, plus nitrate where `withNitrate`; on print steps `v` takes the
// exchange the sediment step last made for the column.
void StaticRelease(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, int column,
                   float rate, float K, bool withNitrate, peluna::TsValue& v);
// The oxidant the static release is requested against, per cell (only the
// listed cells set): the start-of-step oxygen plus, where `withNitrate`,
// nitrate. Kept in the work array cellsA, so valid until that is reused.
std::span<const float> ReleaseOxidant(peluna::Model& m, std::span<const int> cells, bool withNitrate);
// Both oxidants of ReleaseOxidant at the listed cells, each in a work array
// of its own that only the nutrient step sets: taken once at its start for
// every release it requests, since the start-of-step state does not change
// during the step.
struct ReleaseOxidants {
  std::span<const float> oxygen, oxygenAndNitrate;
};
ReleaseOxidants NutrientReleaseOxidants(peluna::Model& m, std::span<const int> cells);
// StaticRelease against an oxidant the caller took once (ReleaseOxidant) for
// several columns.
void StaticRelease(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells, int column,
                   float rate, float K, std::span<const float> oxidant, peluna::TsValue& v);

// A debug line (written only while the debug report is open).
void Debug(const peluna::Model& m, std::string_view line);

// Stores an exchange for the time series: the value at position `pos` and,
// with the domain series on, the domain mean.
void Record(peluna::TsValue& v, const peluna::Model& m, std::span<const int> cells,
            std::span<const float> values, int pos);

// One time-series row to `out` (nothing when it is null): the model time in
// a field of 13 with 5 decimals, then each value in a field of 11 with 3
// decimals, exponent notation, no other separator.
void WriteRow(peluna::Model& m, std::ostream* out, double time, std::span<const float> values);
// The driver's change of `column` since the last step at the time-series
// cell (point) or in the domain mean; 0 when not given.
float DriverChange(std::span<const float> changes, int column);

// Whether `code` is among the requested derived-output symbols (32
// characters, blank-padded; exact and case-sensitive).
bool Requested(std::span<const std::string> codes, std::string_view code);
// A new accumulator of `cells` zeros (none for a negative count).
void CreateAccumulator(std::vector<float>& acc, int cells);
// Hands over what an accumulator gathered in the cells with thickness, then
// restarts it everywhere.
void Collect(std::vector<float>& acc, std::span<const float> DZ, std::span<float> out);

}  // namespace peluna_nutrients::detail
