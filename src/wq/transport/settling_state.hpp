// What the migration and settling of the water-quality model keeps for a run:
// the position of the time-series cell in the step's settling list, the start
// of the light-optimum search, the velocities and changes that the process
// time series print, and the work arrays of the position update, sized once
// and reused in every step.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace peluna {

// The position update with the bottom boundary layer worked out for one field
// of velocities over the step's cells: what each moving cell gives to which
// cell or settled store, as factors of its concentration C. A share adds
// a x C x Z x f (Z the thickness of its source, evaluated in that order, as a
// double rounded to a float) to its target. Every column that moves with the
// same velocities in one settling step uses the plan; only C differs.
struct PairPlan {
  struct Share {
    std::size_t target;  // a row, or the row count plus a sediment point
    double a, f;
  };
  struct Source {
    int row;
    double Z;         // m
    std::size_t end;  // its shares end before this one
  };
  // Built for `velocity` (per list entry) within the current settling step.
  bool known = false;
  std::vector<float> velocity;
  const int* cells = nullptr;
  std::size_t ncells = 0, ncellsListed = 0;
  std::vector<Share> shares;
  std::vector<Source> sources;
  // Rows without water that may hold an amount after the shares, in row order.
  std::vector<int> dryRows;
  std::vector<char> marked;  // per row, while the plan is built
  // The size report printed with every use, or empty; whether a displaced
  // slab found no cell (the update then stops, naming the maps).
  std::string sizeLine;
  bool mapFailed = false;
  // Per list entry: the distance of the step (m) and the displaced top and
  // bottom (depths, m) and their cells.
  std::vector<float> dist, top, bot;
  std::vector<int> ks, kb;
};

struct SettlingState {
  // Position (0-based) of the time-series cell in the list in use; 0 when the
  // cell is not listed.
  int tsIndex = 0;
  // First cell of the light-optimum search under the lake grid (0-based);
  // -1 until a list with a surface cell has been searched.
  int maxLayerStart = -1;

  // Velocities at the time-series cell and volume-weighted means, m/s.
  std::array<float, 6> ssolVelTS{}, ssolVelMean{};
  std::array<float, 2> pomVelTS{};
  std::array<float, 7> phytoVelTS{}, phytoVelMean{}, phytoDensTS{}, phytoDensMean{};
  std::array<float, 7> phytoLightLayerTS{}, phytoLightUrgeTS{}, phytoNutUrgeTS{}, phytoNutLayerTS{};
  std::array<float, 1> jellyVelTS{};

  // Changes made by one migration and settling step, for the time series of
  // the process subsystems: at the time-series cell (TS), of the
  // volume-weighted mean over the settling cells (Mean), of a settled store
  // at the time-series point (Sed); rates per day.
  std::array<float, 7> phySettRate{}, phySettMean{}, icSettTS{};
  std::array<float, 1> jelySettRate{};
  std::array<float, 3> pathSettTS{}, pathSettMean{};
  std::array<float, 2> pocSettTS{}, pocSettMean{}, popSettTS{}, popSettMean{}, popSedTS{};
  std::array<float, 2> ponSettTS{}, ponSettMean{}, ponSedTS{};
  float bacSettTS = 0.0f, pipSettTS = 0.0f, pipSettMean = 0.0f, pinSettTS = 0.0f, pinSettMean = 0.0f;
  std::array<float, 6> ssolSettTS{}, ssolSettMean{};
  std::vector<float> algXSett, algXSetti, POXSett, POXSetti;  // per organic-chemistry component
  std::vector<float> gchcv, gchcvi;                            // per particulate mineral
  // Viable pathogens at the time-series cell and their mean before the
  // settling moved them, printed by the pathogen step of the next step.
  std::array<float, 3> pathBeforeTS{}, pathBeforeMean{};
  double settlingTime = 0.0;  // s of wall-clock time of the last step, with debug on

  // Work of the position update and of the step: per list entry, per cell
  // and per sediment point; grown on first use, never shrunk.
  struct Work {
    std::vector<float> dist, top, bot;
    std::vector<int> ks, kb;
    std::vector<float> sedWork;
    // Of the update with the bottom boundary layer: the rows and then the
    // settled amounts per sediment point of the column in hand, and the plan.
    std::vector<float> amounts;
    PairPlan plan;
    std::vector<float> velocity, values, mu, mu20, rho, light, field1, field2;
    // Within one settling step the temperatures do not change: mu and mu20
    // are computed once for the step's cells while `inStep` is on.
    bool inStep = false, viscositiesKnown = false;
    // The grid and the list of cells do not change within one settling step
    // either: the cells that hold water and those that do not (and of these
    // the ones with an area), and whether every walk from a listed cell along
    // its column ends, are found once while `inStep` is on.
    bool volumesKnown = false, walksKnown = false, walksEnd = false;
    std::vector<int> wetCells, dryCells, dryWithArea;
    std::vector<signed char> endsDown, endsUp;
    std::vector<int> walkPath;
    std::vector<int> cellMap1, cellMap2, walkCell;
    std::vector<float> colA, colB, colC0, moved, copyVI, copyDD, scaled, area;
    std::vector<int> settleCells;
    // Of the NAVRO position update, per list entry: the depth of the
    // column's sediment surface, the distance still to go, the cell of the
    // displaced top.
    std::vector<float> sedSurface, remaining;
    std::vector<int> upper;
    // What the step gathers for a phytoplankton group's velocity.
    std::vector<float> phyB, phyIN, phyNH4, phyNO3, phyIC, phyCN, phyCX, phyZero;
  } work;
};

}  // namespace peluna
