// A water-quality model laid onto a synthetic lake of one basin: one layer
// list, or two with the bottom boundary layer, of zn rows each. The lake's
// per-slot values are given list by list from the top row down.
#pragma once

#include <vector>

#include "support/testsupport.hpp"
#include "wq/coupling/peluna_physical.hpp"

namespace lakegrid {

using Column = std::vector<float>;  // one value per row, top row first

struct Lake {
  peluna::Model m;
  float airTemp = 12.0f, vapPres = 9.0f, shortwave = 250.0f;  // the lake's step values
  std::vector<float> winds;
  testsupport::Outcome mapped;  // what the grid mapping printed

  // tsDepth: the configured time-series point (a level when > 0, minus a
  // depth when <= 0).
  Lake(int lists, int zn, float tsDepth = 0.0f, float thickness = 0.5f) {
    m.run.DriverID = peluna::kDriverTOVRAL;
    m.run.bblMixing = lists == 2;
    m.grid.xn = lists;
    m.grid.yn = 1;
    m.grid.zn = zn;
    m.grid.airTempSrc = &airTemp;
    m.grid.vapPresSrc = &vapPres;
    m.grid.shortwaveSrc = &shortwave;
    m.configExtras.ts_d = m.configExtras.ts_d_read = tsDepth;
    std::vector<float> fetches(static_cast<std::size_t>(lists * zn)), areas(fetches.size(), 1.0f),
        thick(fetches.size(), thickness);
    for (std::size_t i = 0; i < fetches.size(); ++i) fetches[i] = 100.0f + static_cast<float>(i);
    winds.assign(static_cast<std::size_t>(lists), 3.0f);
    mapped = testsupport::Capture([&] { peluna_physical::TOVRAL_map(m, fetches, areas, thick); });
  }

  // Per (list, slot) values, list fastest, with one spare slot as the lake passes them.
  std::vector<float> Values(const std::vector<Column>& lists) const {
    const int zn = m.grid.zn, n = static_cast<int>(lists.size());
    std::vector<float> v(static_cast<std::size_t>(n * (zn + 1)), 0.0f);
    for (int x = 0; x < n; ++x) {
      for (int k = 0; k < zn; ++k) v[static_cast<std::size_t>(k * n + x)] = lists[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)];
    }
    return v;
  }
  peluna_physical::LakeLayerValues View(const std::vector<float>& v) const {
    return {v, m.grid.xn, m.grid.zn + 1};
  }

  // Packs thicknesses and plan areas (temperature 10 + row, salinity 0.1 x
  // row), with the layers' volumes when given.
  testsupport::Outcome Pack(const std::vector<Column>& thick, const std::vector<Column>& area,
                            const std::vector<Column>& volume = {}) {
    std::vector<Column> temp = thick, sal = thick;
    for (auto& c : temp) for (std::size_t k = 0; k < c.size(); ++k) c[k] = 10.0f + static_cast<float>(k);
    for (auto& c : sal) for (std::size_t k = 0; k < c.size(); ++k) c[k] = 0.1f * static_cast<float>(k);
    const auto t = Values(temp), s = Values(sal), d = Values(thick), a = Values(area);
    const auto v = volume.empty() ? std::vector<float>{} : Values(volume);
    return testsupport::Capture([&] {
      peluna_physical::Pack_TOVRAL(m, View(t), View(s), View(d), View(a), winds,
                                   volume.empty() ? peluna_physical::LakeLayerValues{} : View(v));
    });
  }
};

}  // namespace lakegrid
