// What the fish, their eggs and larvae, the jellyfish and the sloughed
// vegetation keep for the run: the per-point memory of the eggs, the values
// of the time series kept between print steps, the open series files and the
// work arrays of the steps, sized once so that no step allocates.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"

namespace peluna {

inline constexpr int kNumFishGroupNumbers = 3;
inline constexpr int kMaxEggGroupNumbers = 9;

// Per-cell work arrays of the fish step and the fish grazing, one value per
// position of the step's cell list; factors holds one block of cells per
// configured group.
struct FishWork {
  std::vector<float> FIP, FIN, AP, AN;  // mg P, mg N held or assimilated over the step
  std::vector<float> R, Pr, A, E, Mo, X;  // mg C/L/day
  std::vector<float> rP, rN;              // nutrient per carbon of the food
  std::vector<float> F, Nf, Fnew;         // biomass and numbers at the start, new biomass
  std::vector<float> T, S, s, a;          // gathered temperature and salinity, scratch
  std::vector<float> factors;             // grazing factor of every group, group-major
  std::vector<float> carbonFlux;          // column totals by prey, fish group fastest
  std::vector<float> shares;              // diet of the selected group and rates on phytoplankton
  // The benthic feeding of one group: its feeding coefficient by cell
  // number, and the listed cells that are the bottom cells of their points.
  std::vector<float> feed;
  std::vector<int> bottomCells;

  void Resize(std::size_t n, std::size_t groups, std::size_t prey) {
    for (auto* v :
         {&FIP, &FIN, &AP, &AN, &R, &Pr, &A, &E, &Mo, &X, &rP, &rN, &F, &Nf, &Fnew, &T, &S, &s, &a, &feed}) {
      v->assign(n, 0.0f);
    }
    bottomCells.assign(n, 0);
    factors.assign(n * groups, 0.0f);
    carbonFlux.assign(groups * prey, 0.0f);
    shares.assign(prey + groups + 2, 0.0f);
  }
};

// The open series files of the fish (null: not open, the row is dropped):
// "Files/Fish.WC", "Files/FishGrazing.WC", "Files/FishCarbonFlux.WC" and
// each group's own file, by position in afsh.
struct FishSeriesFiles {
  std::ostream* fishWC = nullptr;
  std::ostream* grazingWC = nullptr;
  std::ostream* carbonFluxWC = nullptr;
  std::array<std::ostream*, kNumFishGroupNumbers> group{};
  ffmt::Format row{"100E10.3"};
  ffmt::Format groupRow{"E13.5,11E11.3"};
  std::string line;
};

// Values of the fish time series kept between print steps.
struct FishSeries {
  std::array<float, kNumFishGroupNumbers> foodLimit{};  // at the time-series cell, by group number
  float selectedFoodLimit = 0.0f;                       // of the group selected for the series (fs)
};

// The eggs and larvae: per-point memory for the run, the egg files by
// group, and the work arrays of the step (by point or by cell number).
struct EggState {
  std::vector<float> development;  // negg x sgrids, group-major: fraction of the development done
  std::vector<float> tempAvg;      // degC, running mean of the temperature above each point
  std::vector<float> spawnClock;   // days; -1 until spawning is set off
  float avgTime = 0.0f;            // days, current length of the averaging window
  std::vector<int> active;         // listed points on the egg substrate
  std::vector<float> Tpoint;       // degC above each active point, by position
  std::vector<float> spawned, hatched, shear;  // by point
  std::vector<float> lost;                     // by cell
  std::array<std::ostream*, kMaxEggGroupNumbers> files{};
  ffmt::Format row{"E13.5,10E14.5"};
  std::string line;
};

// The jellyfish: the step totals live with the other consumers' totals;
// here the work arrays, the name and the series file.
struct JellyState {
  std::vector<float> fT, fBOD, fI, fS, O2, U, E, G, Loss;
  std::string name;  // 50-character descriptive name
  std::ostream* file = nullptr;  // "Files/Jellyfish.WC"
  ffmt::Format row{"E13.5,10E11.3"};
  std::string line;
};

// Work arrays of the sloughed vegetation: per listed cell, per cell number
// and per listed point.
struct SloughWork {
  std::vector<float> k, fT, O, T;
  std::vector<float> w;
  std::vector<float> C, tau, area, flux;
};

struct FishState {
  std::array<std::string, kNumFishGroupNumbers> groupNames;  // 50-character descriptive names
  FishWork work;
  FishSeries series;
  FishSeriesFiles files;
  EggState eggs;
  JellyState jelly;
  SloughWork slough;
};

}  // namespace peluna
