/*
 * Spreads values known at a few river bank sites over all the bottom points of one map level. Each
 * chosen bank is first interpolated along its own index map, which marks the points it passes as
 * filled. Values then creep outwards from filled points through the four neighbour maps until
 * nothing is left to fill or nothing more can be reached. The fill flags, one per point, tie the
 * two stages together: a bank clears them, and the spreading writes only where they are still set.
 * The neighbour search by direction number stands apart from this.
 */
#include "wq/core/peluna_utilities_river.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "wq/core/peluna_utilities_support.hpp"

namespace peluna_utilities {

namespace {

constexpr int kPassesBeforeWarning = 1000;

// Fill flags of the points: true while a point still needs a value.
using NeedsValue = std::vector<char>;

// Site positions index the bank's own cell list, not the grid, so they are checked against the
// length of indexMap.
void CheckBank(const RiverBank& bank) {
  if (bank.sites.size() != bank.values.size()) {
    zlt::Stop("RIVER_FILL2D:  " + std::to_string(bank.sites.size()) + " bank sites with " +
              std::to_string(bank.values.size()) + " values");
  }
  for (int site : bank.sites) {
    if (site < 0 || site >= static_cast<int>(bank.indexMap.size())) {
      zlt::Stop("RIVER_FILL2D:  bank site position " + std::to_string(site) + " is outside the bank's " +
                std::to_string(bank.indexMap.size()) + " cells");
    }
  }
}

// Interpolates the bank's site values along its index map into the points
// of the cells it passes.
void FillBank(std::span<float> field, NeedsValue& needs, const peluna::Grid& grid, const RiverBank& bank) {
  CheckBank(bank);
  const std::size_t m = bank.sites.size();
  if (m == 0) return;
  auto write = [&](int position, float value) {
    const int point = grid.CELL2COL[static_cast<std::size_t>(bank.indexMap[static_cast<std::size_t>(position)])];
    field[static_cast<std::size_t>(point)] = value;
    needs[static_cast<std::size_t>(point)] = 0;
  };
  const int last = static_cast<int>(bank.indexMap.size()) - 1;
  // Before the first site and after the last one the end values are held constant; a bank with a
  // single site is thus filled with one value throughout.
  for (int p = 0; p <= bank.sites[0]; ++p) write(p, bank.values[0]);
  for (int p = bank.sites[m - 1]; p <= last; ++p) write(p, bank.values[m - 1]);
  for (std::size_t a = 0; a + 1 < m; ++a) {
    const int s0 = bank.sites[a];
    const int s1 = bank.sites[a + 1];
    const long double v0 = bank.values[a];
    const long double v1 = bank.values[a + 1];
    if (s1 == s0) {
      write(s1, bank.values[a + 1]);  // two sites at one position: the later one's value
      continue;
    }
    // Sites 2 and 6 with values 10 and 30 give 10 + 20 x 1 / 4 = 15 at position 3. The product is
    // taken in floating point before the division, so no integer division occurs. The loop is
    // empty when s1 lies below s0, so sites have to be listed in ascending order.
    for (int p = s0; p <= s1; ++p) write(p, static_cast<float>(v0 + (v1 - v0) * (p - s0) / (s1 - s0)));
  }
}

}  // namespace

// Directions run round the cell in a ring, so opposite ones differ by 4 (2 is i + 1, 6 is i - 1).
// A diagonal steps along j first and then along i from the cell reached.
int FINDNEIGHBOURCELL(const peluna::Grid& grid, int direction, int cell) {
  auto at = [](const std::vector<int>& map, int c) { return map[static_cast<std::size_t>(c)]; };
  switch (direction) {
    case 1: return at(grid.IP1, at(grid.JM1, cell));
    case 2: return at(grid.IP1, cell);
    case 3: return at(grid.IP1, at(grid.JP1, cell));
    case 4: return at(grid.JP1, cell);
    case 5: return at(grid.IM1, at(grid.JP1, cell));
    case 6: return at(grid.IM1, cell);
    case 7: return at(grid.IM1, at(grid.JM1, cell));
    case 8: return at(grid.JM1, cell);
    default:
      zlt::Stop("FINDNEIGHBOURCELL:  search direction " + std::to_string(direction) + " is not one of 1 to 8");
  }
}

void RIVER_FILL2D(std::span<float> field, int mode, int level, const peluna::Grid& grid, const RiverBank& down,
                  const RiverBank& up) {
  const auto points = static_cast<std::size_t>(grid.bgrids);
  detail::RequireLength("RIVER_FILL2D", field, points);
  if (level < 0 || level >= grid.mapRows()) {
    zlt::Stop("RIVER_FILL2D:  level " + std::to_string(level) + " is not a row of the surface map");
  }
  std::fill(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(points), 0.0f);
  NeedsValue needs(points, 1);
  std::vector<int> fillList;
  for (int j = 0; j < grid.bgrids; ++j) {
    const int cell = grid.ColMap(level, j);
    if (cell == peluna::kNoCell) {
      // A point without a cell at this level counts as done: it keeps 0, does not hold up the
      // completeness test and is never a target.
      needs[static_cast<std::size_t>(j)] = 0;
    } else {
      fillList.push_back(cell);
    }
  }

  // Order matters: where both banks pass the same point, the upward bank's value replaces the
  // downward one's.
  if (mode == kBothBanks || mode == kDownwardBank) FillBank(field, needs, grid, down);
  if (mode == kBothBanks || mode == kUpwardBank) FillBank(field, needs, grid, up);

  auto pointOf = [&](int cell) { return static_cast<std::size_t>(grid.CELL2COL[static_cast<std::size_t>(cell)]); };
  const std::vector<int>* maps[] = {&grid.IP1, &grid.IM1, &grid.JP1, &grid.JM1};
  std::vector<int> selected;
  selected.reserve(fillList.size());
  // Ends without a pass limit, because every pass that continues has cleared at least one flag and
  // none is set again.
  for (int pass = 1;; ) {
    bool incomplete = false;
    for (int x : fillList) incomplete = incomplete || needs[pointOf(x)] != 0;
    if (!incomplete) return;

    // Within one map a value moves one step only: the cells are selected
    // before any neighbour is given a value.
    bool filled = false;
    // The maps run in turn on the same flags, so a value moved along i can move on along j in the
    // same pass, and an earlier map wins a point that several could fill.
    for (const auto* map : maps) {
      selected.clear();
      for (int x : fillList) {
        if (needs[pointOf(x)] == 0 && needs[pointOf((*map)[static_cast<std::size_t>(x)])] != 0) selected.push_back(x);
      }
      for (int x : selected) {
        const std::size_t target = pointOf((*map)[static_cast<std::size_t>(x)]);
        field[target] = field[pointOf(x)];
        needs[target] = 0;
      }
      filled = filled || !selected.empty();
    }
    // Points that no neighbour chain joins to a filled one keep 0.
    if (!filled) return;
    // The warning only reports: it appears after the 1000th filling pass and after each later one,
    // while the filling goes on.
    ++pass;
    if (pass > kPassesBeforeWarning) zlt::Out() << " WARNING : Endless loop in River_fill()\n";
  }
}

}  // namespace peluna_utilities
