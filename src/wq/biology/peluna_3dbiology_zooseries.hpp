// The zooplankton step's own time-series rows, written on print steps from
// the work arrays of a group's pass (peluna_3dbiology_zooframe.cpp).
#pragma once

#include <cstddef>

#include "wq/biology/peluna_3dbiology_zoo.hpp"

namespace peluna_3dbiology::zooseries {

// The volume-weighted mean of x over the listed cells (x[k] belongs to the
// k-th listed cell).
float ListMean(const peluna::Model& m, std::span<const float> x, Cells cells);

// At the end of the pass of the group at position i (of the selected group,
// or of every group when none was selected): one row of the group's
// water-column series and, with the integrated series on, one of its
// integrated series.
void GroupRows(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells, std::size_t i);

// After the last group: the biomass of every group at the time-series cell
// at the start of the step, one row of "Files/Zooplankton.WC".
void BiomassRow(peluna::Model& m, const peluna::BioStepInputs& in, Cells cells);

}  // namespace peluna_3dbiology::zooseries
