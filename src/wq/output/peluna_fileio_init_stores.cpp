// The algae's internal stores after the initial conditions are read: a
// negative initial value is a ratio to the group's biomass and becomes an
// amount; every store's ratio to the biomass is brought within the group's
// bounds (with a warning in peluna_confg.out); the internal-carbon range
// stores follow from the internal carbon store.
//
// Ratios: internal nitrogen and phosphorus in mg per mg chlorophyll-a (the
// biomass divided by the unit factor f: 1000 with biomass in chlorophyll-a
// units, 1 in carbon units), internal carbon in mg C per mg chlorophyll-a
// (biomass times 0.001), macroalgae stores in mg per mg C. The density store
// is read as a density and held as density times biomass: it is converted
// once, and both of its bounds are applied on that one scale.
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "wq/core/peluna_reports.hpp"
#include "wq/output/peluna_fileio_init.hpp"

namespace peluna_fileio {

namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

enum class Kind { Nitrogen, Phosphorus, Carbon, Density };

// One warning's second line: the text before the bound and after it.
struct BoundText {
  const char* before;
  const char* after;
};

struct StoreKind {
  Kind kind;
  peluna::StoreIndex peluna::PhytoState::*index;
  std::vector<int> peluna::Columns::*columns;
  const char* groupLine;
  BoundText waterMin, waterMax, sedMin, sedMax;
};

const StoreKind kPhytoStores[] = {
    {Kind::Nitrogen, &peluna::PhytoState::IN, &peluna::Columns::colIN,
     "WARNING : Initial internal nitrogen for phytoplankton group ",
     {" in the water column is below the minimum ratio of ", " (mg N/mg Chla)."},
     {" in the water coulmn is above the maximum ratio of ", " (mg N/mg Chla)."},
     {" in the sediments is below the minimum ratio of ", " (mg N/mg Chla)."},
     {" in the sediments is above the maximum ratio of ", " (mg N/mg Chla)."}},
    {Kind::Phosphorus, &peluna::PhytoState::IP, &peluna::Columns::colIP,
     "WARNING : Initial internal phosphorus for phytoplankton group ",
     {" in the water column is below the minimum ratio of ", " (mg P/mg Chla)."},
     {" in the water column is above the maximum ratio of ", " (mg P/mg Chla)."},
     {" in the sediments is below the minimum ratio of ", " (mg P/mg Chla)."},
     {" in the sediments is above the maximum ratio of ", " (mg P/mg Chla)."}},
    {Kind::Carbon, &peluna::PhytoState::IC, &peluna::Columns::colIC,
     "WARNING : Initial internal carbon for phytoplankton group ",
     {" in the water column is below the minimum ratio of ", " (mg C/mg Chla)."},
     {" in the water column is above the maximum ratio of ", " (mg C/mg Chla)."},
     {" in the sediments is below the minimum ratio of ", "(mg C/mg Chla)."},
     {" in the sediments is above the maximum ratio of ", "(mg C/mg Chla)."}},
    {Kind::Density, &peluna::PhytoState::DN, &peluna::Columns::colDN,
     "WARNING : Initial density for phytoplankton group ",
     {" in the water column  is below the minimum of ", " ()."},
     {" in the water column is above the maximum of ", " ()."},
     {" in the sediments is below the minimum of ", " ()."},
     {" in the sediments is above the maximum of ", " ()."}},
};

struct MacroKind {
  std::vector<int> peluna::Columns::*columns;
  const char* groupLine;
  BoundText min, max;
};

const MacroKind kMacroStores[] = {
    {&peluna::Columns::colINMac, "WARNING : Initial internal nitrogen for macroalgae group ",
     {"  is below the minimum ratio of ", " (mg N/mg C)."},
     {"  is above the maximum ratio of ", " (mg N/mg C)."}},
    {&peluna::Columns::colIPMac, "WARNING : Initial internal phosphorus for macroalgae group ",
     {"  is below the minimum ratio of ", " (mg P/mg C)."},
     {"  is above the maximum ratio of ", " (mg P/mg C)."}},
};

// One store over one layer (the water column or the sediment): the store's
// values and the biomass of the same cells or points.
// A store value of the water (single precision) or of the settled store
// (double precision).
struct StoreRef {
  float* water = nullptr;
  double* settled = nullptr;
  float Get() const { return water != nullptr ? *water : static_cast<float>(*settled); }
  void Set(float v) const {
    if (water != nullptr) {
      *water = v;
    } else {
      *settled = v;
    }
  }
};

struct Layer {
  std::vector<StoreRef> store;
  std::vector<float> biomass;
};

// The layer of a store column paired with a biomass column; the sediment
// layer is empty where either column has no sediment store.
Layer LayerOf(peluna::Model& model, int storeColumn, int biomassColumn, bool sediment) {
  Layer layer;
  if (!sediment) {
    auto& a3d = model.WQ3D.a3d;
    for (int c = 0; c < a3d.rows(); ++c) {
      layer.store.push_back(StoreRef{&a3d(c, storeColumn), nullptr});
      layer.biomass.push_back(a3d(c, biomassColumn));
    }
    return layer;
  }
  const int s = model.cols.SedColumnOf(storeColumn);
  const int b = model.cols.SedColumnOf(biomassColumn);
  if (s == 0 || b == 0) return layer;
  auto& sed = model.WQ3D.sed;
  for (int p = 0; p < sed.rows(); ++p) {
    layer.store.push_back(StoreRef{nullptr, &sed(p, s)});
    layer.biomass.push_back(static_cast<float>(sed(p, b)));
  }
  return layer;
}

// How one kind turns a ratio into an amount: amount = ratio x Scale(B).
float Scale(Kind kind, float B, float f) {
  switch (kind) {
    case Kind::Nitrogen:
    case Kind::Phosphorus: return B / f;
    case Kind::Carbon: return 0.001f * B;
    case Kind::Density: return B;
  }
  return B;
}

void Warn(peluna::Model& model, const char* groupLine, int group, const BoundText& text, float bound, bool minimum) {
  if (model.debug.currentStep <= 0) return;
  auto& out = peluna::ConfigReport(model.reports);
  out << groupLine << ffmt::I(group, 2) << '\n';
  out << text.before << ffmt::F(bound, 5, 2) << text.after << '\n';
  out << (minimum ? "  Resetting relevant locations to the minimum." : "  Resetting relevant locations to the maximum.")
      << '\n';
}

// Bounds the ratios r of a layer: below lo (and not 0) reset to lo x scale,
// then above hi (by the same ratios) to hi x scale.
void Bound(peluna::Model& model, Layer& layer, const std::vector<float>& r, const std::vector<float>& scale, float lo,
           float hi, const char* groupLine, int group, const BoundText& minText, const BoundText& maxText) {
  bool any = false;
  for (std::size_t k = 0; k < r.size(); ++k) any = any || (r[k] != 0.0f && r[k] < lo);
  if (any) Warn(model, groupLine, group, minText, lo, true);
  for (std::size_t k = 0; k < r.size(); ++k) {
    if (r[k] != 0.0f && r[k] < lo) layer.store[k].Set(lo * scale[k]);
  }
  any = false;
  for (std::size_t k = 0; k < r.size(); ++k) any = any || (r[k] != 0.0f && r[k] > hi);
  if (any) Warn(model, groupLine, group, maxText, hi, false);
  for (std::size_t k = 0; k < r.size(); ++k) {
    if (r[k] != 0.0f && r[k] > hi) layer.store[k].Set(hi * scale[k]);
  }
}

struct Bounds {
  float lo, hi;
};

Bounds PhytoBounds(const peluna_params::Parameters& p, Kind kind, int g) {
  const std::size_t s = At(g - 1);
  switch (kind) {
    case Kind::Nitrogen: return {p.nutrient.INmin[s], p.nutrient.INmax[s]};
    case Kind::Phosphorus: return {p.nutrient.IPmin[s], p.nutrient.IPmax[s]};
    case Kind::Carbon: return {p.biocon.ICmin[s], p.biocon.ICmax[s]};
    case Kind::Density: return {p.phyto.min_pd[s], p.phyto.max_pd[s]};
  }
  return {0.0f, 0.0f};
}

// Macroalgae group g takes the nutrient slot after the seven phytoplankton
// groups and the jellyfish.
std::size_t MacroSlot(int g) { return At(8 + g - 1); }

}  // namespace

void AdjustInternalStores(peluna::Model& model) {
  const peluna::Columns& cols = model.cols;
  const auto& aphy = model.config.aphy;
  const auto& amac = model.config.amac;
  const int nphy = static_cast<int>(cols.colPhyto.size());
  const int nmac = static_cast<int>(cols.colMacro.size());
  const float f = model.phyto.phytoUnitFactor;

  // The store column of phytoplankton position i of one kind, 0 for none.
  auto storeColumn = [&](const StoreKind& k, int i) {
    const int ordinal = (model.phyto.*k.index).of(aphy[At(i)]);
    return ordinal == 0 ? 0 : (cols.*k.columns)[At(ordinal - 1)];
  };

  // Negative values: ratios to the biomass. The density store is only
  // turned positive here; it becomes an amount with the bounds.
  for (int i = 0; i < nphy; ++i) {
    for (const StoreKind& k : kPhytoStores) {
      const int col = storeColumn(k, i);
      if (col == 0) continue;
      for (bool sediment : {false, true}) {
        Layer layer = LayerOf(model, col, cols.colPhyto[At(i)], sediment);
        for (std::size_t c = 0; c < layer.store.size(); ++c) {
          const float S = layer.store[c].Get();
          if (S < 0.0f) layer.store[c].Set(k.kind == Kind::Density ? -S : -S * Scale(k.kind, layer.biomass[c], f));
        }
      }
    }
  }
  for (int m = 0; m < nmac; ++m) {
    for (const MacroKind& k : kMacroStores) {
      Layer layer = LayerOf(model, (cols.*k.columns)[At(m)], cols.colMacro[At(m)], true);
      for (std::size_t c = 0; c < layer.store.size(); ++c) {
        const float S = layer.store[c].Get();
        if (S < 0.0f) layer.store[c].Set(-S * layer.biomass[c]);
      }
    }
  }

  // Bounds.
  std::vector<float> r, scale;
  for (int i = 0; i < nphy; ++i) {
    const int g = aphy[At(i)];
    for (const StoreKind& k : kPhytoStores) {
      const int col = storeColumn(k, i);
      if (col == 0) continue;
      const Bounds b = PhytoBounds(model.params, k.kind, g);
      for (bool sediment : {false, true}) {
        Layer layer = LayerOf(model, col, cols.colPhyto[At(i)], sediment);
        r.assign(layer.store.size(), 0.0f);
        scale.assign(layer.store.size(), 0.0f);
        for (std::size_t c = 0; c < layer.store.size(); ++c) {
          const float B = layer.biomass[c];
          float S = layer.store[c].Get();
          scale[c] = Scale(k.kind, B, f);
          if (k.kind == Kind::Density) {
            const float given = S;
            S = S * B;
            layer.store[c].Set(S);
            r[c] = S != 0.0f ? given : 0.0f;
          } else {
            r[c] = B != 0.0f ? S / scale[c] : 0.0f;
          }
        }
        Bound(model, layer, r, scale, b.lo, b.hi, k.groupLine, g, sediment ? k.sedMin : k.waterMin,
              sediment ? k.sedMax : k.waterMax);
      }
    }
  }
  for (int m = 0; m < nmac; ++m) {
    const int g = amac[At(m)];
    for (const MacroKind& k : kMacroStores) {
      const bool nitrogen = k.columns == &peluna::Columns::colINMac;
      const auto& p = model.params.nutrient;
      const float lo = nitrogen ? p.INmin[MacroSlot(g)] : p.IPmin[MacroSlot(g)];
      const float hi = nitrogen ? p.INmax[MacroSlot(g)] : p.IPmax[MacroSlot(g)];
      Layer layer = LayerOf(model, (cols.*k.columns)[At(m)], cols.colMacro[At(m)], true);
      r.assign(layer.store.size(), 0.0f);
      for (std::size_t c = 0; c < layer.store.size(); ++c) {
        r[c] = layer.biomass[c] != 0.0f ? layer.store[c].Get() / layer.biomass[c] : 0.0f;
      }
      Bound(model, layer, r, layer.biomass, lo, hi, k.groupLine, g, k.min, k.max);
    }
  }

  peluna::DebugLine(model.debug, "  Internal nutrient concentrations checked OK");

  // The internal-carbon range stores start at the internal carbon store.
  if (model.phyto.IC.count <= 0) return;
  for (int i = 0; i < nphy; ++i) {
    const int g = aphy[At(i)];
    const int k = model.phyto.IC.of(g);
    if (k == 0) continue;
    const float UCmax = model.params.biocon.UCmax[At(g - 1)];
    const int ic = cols.colIC[At(k - 1)];
    for (bool sediment : {false, true}) {
      Layer carbon = LayerOf(model, ic, cols.colPhyto[At(i)], sediment);
      Layer low = LayerOf(model, cols.colCN[At(k - 1)], cols.colPhyto[At(i)], sediment);
      Layer high = LayerOf(model, cols.colCX[At(k - 1)], cols.colPhyto[At(i)], sediment);
      for (std::size_t c = 0; c < carbon.store.size() && c < low.store.size() && c < high.store.size(); ++c) {
        low.store[c].Set(carbon.store[c].Get());
        high.store[c].Set(carbon.store[c].Get() + 0.0005f * UCmax * carbon.biomass[c]);
      }
    }
  }
}

}  // namespace peluna_fileio
