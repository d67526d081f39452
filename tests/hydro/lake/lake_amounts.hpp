// Amounts of a water-quality column in a lake run: in the lake's layers, in
// what left the lake on its last day and on the bed, each in the column's
// unit times m^3 (g for a concentration in g m^-3).
#pragma once

#include "hydro/lake/basinclass.hpp"
#include "hydro/lake/lakeclass.hpp"
#include "hydro/lake/layerclass.hpp"
#include "wq/core/peluna_model.hpp"

namespace lakeamounts {

// Concentration times volume over the layers of the lake's one layer list.
inline double InWater(const lakeclass::Lake& lake, int col) {
  const auto& ll = basinclass::LL(lake.Basins.front());
  double amount = 0.0;
  for (int k = 1; k <= ll.NumWetLayers; ++k) {
    const auto& l = ll.Layer[static_cast<std::size_t>(k)];
    amount += static_cast<double>(layerclass::Value(l, col)) * layerclass::LAYERVOLUME(l);
  }
  return amount;
}

// What left the lake on its last day.
inline double LeftLake(const lakeclass::Lake& lake, int col) {
  double out = 0.0;
  for (const auto& aliquot : lake.Basins.front().OutflowAliquot) {
    out += static_cast<double>(layerclass::Value(aliquot, col)) * layerclass::LAYERVOLUME(aliquot);
  }
  return out;
}

// The settled store summed over every sediment point: the store holds
// amounts.
inline double OnBed(const peluna::Model& m, int col) {
  double amount = 0.0;
  for (int p = 0; p < m.WQ3D.sed.rows(); ++p) amount += m.WQ3D.sed(p, m.cols.SedColumnOf(col));
  return amount;
}

}  // namespace lakeamounts
