// What the migration and settling of the water-quality model keeps for a run:
// the position of the time-series cell in the step's settling list, the start
// of the light-optimum search, the velocities and changes that the process
// time series print, and the work arrays of the position update, sized once
// and reused in every step.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace peluna {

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
    std::vector<double> sedWork;
    std::vector<float> velocity, values, mu, mu20, rho, light, field1, field2;
    // Within one settling step the temperatures do not change: mu and mu20
    // are computed once for the step's cells while `keepViscosities` is on.
    bool keepViscosities = false, viscositiesKnown = false;
    // So is the largest depth of a listed cell top, which bounds every
    // downward distance: found once while `keepViscosities` is on.
    bool largestTopKnown = false;
    float largestTop = 0.0f;
    // The grid and the cell list do not change within one settling step
    // either: the runs of cells that hold water and of those that do not,
    // and whether the walks of the bottom-boundary-layer remap from the
    // listed cells end, are found once while `keepViscosities` is on.
    bool volumesKnown = false;
    struct Run {
      std::size_t begin, end;
    };
    std::vector<Run> wetRuns, dryRuns;
    std::span<const int> listedCells;
    // Whether every walk up (down) from a listed cell ends: -1 not yet known.
    signed char walksUp = -1, walksDown = -1;
    // The list and the cells below (KM1) for which walksDown was found.
    std::vector<int> walkedCells, walkedKM1;
    std::vector<unsigned char> cellMarks;  // a mark per cell, for the search at hand
    // The shares the slabs of one remap lay, kept for further columns moved
    // with the same velocities in the same settling step. A share puts
    // C x k into the cell `at` (a cell share) or on the store at the point
    // `at` (a bed share), C being the concentration of the slab and k its
    // factor a x Z x f, worked out once when the share is written down: a
    // the plan area, Z the slab's thickness and f the fraction (1 for a share
    // that lays a x C x Z whole; one that parts a x C x Z between a cell and
    // the bed is a share of each with the same a). The cells and the store
    // take their shares in separate lists, each in the order the walk laid
    // them. Each slab's shares end at its `cellEnd` and `bedEnd`; then its
    // own cell gives up C x AZ, AZ being its area times Z.
    struct Share {
      int at;
      double k;
    };
    struct SlabShares {
      int cell;
      std::size_t cellEnd, bedEnd;
      double AZ;
    };
    std::vector<Share> cellShares, bedShares;
    std::vector<SlabShares> slabShares;
    // The concentrations of the slabs' sources in the columns laid from the
    // kept shares together, slab by slab.
    std::vector<double> slabC;
    // Of a slab that sinks out of its own pair into the next one, what its
    // shares take of the grid alone, per list entry, worked out once per
    // settling step (the grid and the list do not change within it) for
    // every velocity that moves it: the slab's top and bottom, the tops and
    // bottoms of the two pairs, its thickness Z, the fraction of a slab that
    // fills the own pair (its thickness over Z), the factors a x Z of the
    // mean and boundary-layer cells of the own pair and of the next one, the
    // plan areas that land on the bed under the own pair's boundary-layer
    // and mean cells (`bed1`, `bed2` at the store points `p1`, `p2`), and the
    // slab's area times Z; `m0` is the own pair. `planned` is false where the slab cannot sink
    // that way whatever its velocity, or where the grid is not as the plan
    // reads it.
    struct SinkPlan {
      bool planned;
      int m0, p1, p2;
      float zt, zb, top0, bot0, top1, bot1;
      double Z, fill0, aZ0Mean, aZ0BBL, aZ1Mean, aZ1BBL, bed1, bed2, AZ;
    };
    std::vector<SinkPlan> sinkPlans;
    bool sinkPlansKnown = false;
    // The velocities, list and grid the kept shares hold for, and whether
    // they are kept.
    std::vector<float> sharedVelocity;
    const int* sharedCells = nullptr;
    const void* sharedGrid = nullptr;
    std::size_t sharedCellCount = 0;
    bool sharesKept = false;
    // Shares that lay nothing for a finite concentration were left out.
    bool sharesDropped = false;
    // The amounts of the columns moved together, side by side cell by cell
    // (lanes of four or eight a cell, the lanes past the columns left at 0).
    std::vector<float> togetherAmounts;
    // Columns that settle with the same particles, each with where the
    // changes of its move at the time-series cell, of the mean and of its
    // store at the time-series point go (none where not kept); their values
    // before the move, three a column, and their state and store columns.
    struct Rider {
      int column;
      float *ts, *mean, *sed;
    };
    std::vector<Rider> riders;
    std::vector<float> riderValues;
    // Per organic-chemistry component of a phytoplankton group: the changes
    // of its move at the time-series cell and of the mean.
    std::vector<float> chmTS;
    // The rows of the water-quality geometry without volume, marked once per
    // settling step for the floors.
    std::vector<unsigned char> noVolume;
    bool noVolumeKnown = false;
    // Where each run of rows alike (with or without volume) ends, in row
    // order, found with the marks; the first run is of the first row's kind.
    std::vector<std::size_t> volumeRunEnds;
    std::vector<int> riderColumns;
    std::vector<int> cellMap1, cellMap2;
    std::vector<float> colA, colB, colC0, moved, copyVI, copyDD, scaled, area;
    // Of the particulate inorganic nutrients (PIP, PIN) that ride on the
    // solids, per cell: what no group of solids has yet carried, and what
    // the groups' moves have brought together.
    std::array<std::vector<float>, 2> boundLeft, boundMoved;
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
