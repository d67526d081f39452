// The forcing of one run as the water-quality initialisation leaves it: the
// boundary inflows and the three-dimensional forcing regions with their
// identifiers and bathymetry values, the two forcing sets the engine built
// from their texts, and the cells of every region.
#pragma once

#include <string>
#include <vector>

#include "wq/input/peluna_fdrout.hpp"

namespace peluna {

struct ForcingData {
  // Boundary inflows.
  int ninf = 0;
  std::vector<std::string> inf_iden;  // 10 characters at most, trailing blanks removed
  std::vector<float> inf_bathy;       // m
  std::vector<float> inf_marks;       // 0, then inf_bathy
  // The cells (0-based) where each boundary inflow enters, from the front of
  // its row, then kNoCell; bndLocsWidth slots per row. Empty until an
  // inflow matching of a three-dimensional driver has run.
  std::vector<int> bnd_locs;
  int bndLocsWidth = 0;
  // Three-dimensional forcing regions.
  int nreg3d = 0;                     // 0 also when the regions cannot be used
  std::vector<std::string> reg_iden;
  std::vector<float> reg_bathy;       // m
  // The cells of each region (0-based) from the front of its row, then
  // kNoCell; regLocsWidth slots per row.
  std::vector<int> reg_locs;
  int regLocsWidth = 0;
  // Under the lake model the regions follow the layers: every surface map
  // places them again on its depths. Set at set-up: the regions by
  // decreasing bathymetry value (0-based), and rows wide enough for every
  // cell of the grid. regCells counts each row's cells at the last placing;
  // depthChecked tells whether the depth warning has been weighed on the
  // lake's own layers (once, at their first packing).
  bool followLayers = false;
  std::vector<int> regOrder;
  std::vector<int> regCells;
  bool depthChecked = false;

  peluna_fdrout::ForcingSet set3D;        // refreshed at every step
  peluna_fdrout::ForcingSet setBoundary;  // set up once, never refreshed
  peluna_fdrout::UpdateWork work;         // the update's work arrays

  peluna_fdrout::RegionCells Regions() const { return {reg_locs, regLocsWidth}; }
};

}  // namespace peluna
