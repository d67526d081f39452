// What the settling routines share inside their library.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/saturatingint.hpp"
#include "wq/transport/peluna_settling.hpp"

namespace peluna_settling_detail {

using peluna_settling::CellGrid;
using peluna_settling::kNoCell;

inline constexpr int kNAVRO = 1;
inline constexpr int kTOVRAL = 2;
inline constexpr int kPONTA = 3;
inline constexpr int kSOVARK = 4;

// The forms of the downward room of the distance limitation: velocities for
// 20 degC (and jellyfish), particles of Stokes' law, larvae.
enum class LimitForm { MuOnly, Particle, Larvae };

// A work vector of at least n values (grown on first use, never shrunk).
template <class T>
std::vector<T>& Sized(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v;
}

// The distance (m) of one step of DT at a velocity, truncated toward zero to
// a whole 0.1 mm.
inline float StepDistance(float velocity, float DT) {
  const float d = velocity * DT;
  return static_cast<float>(zlt::SaturatingInt(d * 10000.0f)) / 10000.0f;
}

// StepDistance of every velocity, into dist (as long as velocity), in passes
// without a test per value, which the processor takes several values at a
// time. False, dist left unusable, when a distance in tenths of a millimetre
// is not a number or lies out of the range of int, where StepDistance
// saturates: the caller then takes StepDistance one by one.
inline bool StepDistances(std::span<const float> velocity, float DT, std::span<float> dist) {
  const std::size_t n = velocity.size();
  unsigned inRange = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const float tenths = velocity[i] * DT * 10000.0f;
    dist[i] = tenths;
    // 2^31 is a float; NaN fails the test.
    inRange &= std::abs(tenths) < 2147483648.0f ? 1u : 0u;
  }
  if (inRange == 0) return false;
  for (std::size_t i = 0; i < n; ++i) dist[i] = static_cast<float>(static_cast<int>(dist[i])) / 10000.0f;
  return true;
}

// 1 where a cell of plan area `area` and thickness `DZ` holds water, else 0:
// where their product, exact in double, lies above 0, which it does when
// both are of one sign and neither is 0 or NaN. Tested by the signs alone, a
// loop over the cells takes several at a time.
inline unsigned char HoldsWaterMark(float area, float DZ) {
  return static_cast<unsigned char>(((area > 0.0f) & (DZ > 0.0f)) | ((area < 0.0f) & (DZ < 0.0f)));
}

// The end of the run of marks equal to marks[from], from `from` on; eight
// marks at a time where bytes lie in memory in the order of a word's bits.
inline std::size_t MarkRunEnd(std::span<const unsigned char> marks, std::size_t from) {
  const std::size_t n = marks.size();
  const unsigned char kind = marks[from];
  std::size_t end = from + 1;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t same = 0;
    std::memset(&same, kind, sizeof same);
    for (; end + 8 <= n; end += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, marks.data() + end, 8);
      if (const std::uint64_t other = word ^ same; other != 0) {
        return end + static_cast<std::size_t>(std::countr_zero(other)) / 8;
      }
    }
  }
  while (end < n && marks[end] == kind) ++end;
  return end;
}

// Cuts w so that one step of DT carries it no farther up than up and no
// farther down than down (both m); never reverses it.
inline void LimitOne(float& w, float up, float down, float DT) {
  if (w > 0.0f && up < w * DT) w = up / DT;
  if (w < 0.0f && down < -w * DT) w = -down / DT;
}

// The largest depth of a cell top over the listed cells, and over the bottom
// cells of their columns.
float LargestTop(std::span<const int> cells, const CellGrid& grid);
float LargestBottomTop(std::span<const int> cells, const CellGrid& grid);

// The largest top as above, kept for the rest of the settling step while
// `keepViscosities` is on (the grid and the list do not change within it).
float LargestTop(std::span<const int> cells, const CellGrid& grid, peluna::SettlingState& state);

void LimitDistance(std::span<float> w, std::span<const int> cells, LimitForm form, const CellGrid& grid);
// As above; the largest top comes from the step's state.
void LimitDistance(std::span<float> w, std::span<const int> cells, LimitForm form, const CellGrid& grid,
                   peluna::SettlingState& state);

// work.mu = viscosity at each listed cell's temperature, work.mu20 = at 20 degC.
void Viscosities(std::span<const int> cells, const CellGrid& grid, peluna::SettlingState& state);

}  // namespace peluna_settling_detail

namespace peluna_settling {

// The position updates of the NAVRO grid (driver 1) and of the one-layer
// PONTA and SOVARK grids (drivers 3 and 4), called by UpdatePositions after
// it cleared the result. Arguments as UpdatePositions takes them.
void UPDATEPOSITIONS_NAVRO(std::span<const float> velocity, std::span<const float> input,
                           std::span<const int> cells, std::span<float> result, const peluna::SedView* store,
                           const CellGrid& grid, peluna::SettlingState& state);
void UPDATEPOSITIONS_PONTA(std::span<const float> velocity, std::span<const float> input,
                           std::span<const int> cells, std::span<float> result, const peluna::SedView* store,
                           const CellGrid& grid, peluna::SettlingState& state);

// UpdatePositions on the pair grid of the bottom boundary layer for a column
// whose velocities move no slab, done in place on the column (one value per
// cell of the grid) with the bits UpdatePositions would give, when nothing
// reaches a cell without water. Returns false, the column untouched, when
// that does not hold or the grid is another.
bool UpdatePositionsStill(peluna::StridedView column, std::span<const float> velocity, std::span<const int> cells,
                          const CellGrid& grid, peluna::SettlingState& state);

// UpdatePositions on the pair grid of the bottom boundary layer done in place
// on a column (one value per cell of the grid), with the bits UpdatePositions
// and a copy back would give. Returns false, the column untouched, when the
// grid is another or the column is shorter than the grid. With `again`
// (another column follows with the same velocities) the shares the slabs lay
// are kept, so that within the settling step the next column moved with
// velocities of the same bits takes them without the walk.
bool UpdatePositionsInPlace(peluna::StridedView column, std::span<const float> velocity, std::span<const int> cells,
                            const peluna::SedView* store, const CellGrid& grid, peluna::SettlingState& state,
                            bool again = false);

// The most columns UpdatePositionsTogether moves at once.
inline constexpr std::size_t kMaxTogether = 8;

// Columns `columns` of `table` moved with the same velocities, each with its
// store, column `storeColumns` of `stores`, in place, every column with the
// bits UpdatePositionsInPlace gives it when they are moved one after the
// other: the kept shares of one walk are laid for all of them in one pass.
// Returns false, all untouched, unless the grid has pairs, the columns (two
// to kMaxTogether) are distinct and so are their stores in another table,
// and a slab moves without a report of its distance; the columns are then
// left to be moved one by one.
bool UpdatePositionsTogether(peluna::StateTable& table, std::span<const int> columns, peluna::SedTable& stores,
                             std::span<const int> storeColumns, std::span<const float> velocity,
                             std::span<const int> cells, const CellGrid& grid, peluna::SettlingState& state);

}  // namespace peluna_settling
