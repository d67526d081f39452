// The derived biological outputs: which accumulators exist (set once from
// the requested symbols), and the per-cell values handed to the driver, from
// the accumulators (emptied as they are read) or from the current state.
#include <algorithm>

#include "wq/biology/peluna_3dbiology_zoo.hpp"

namespace peluna_3dbiology {

namespace {

// A code matches only after its trailing blanks are cut, so "GPP   " equals "GPP"; leading blanks
// and case still count. A code of blanks alone becomes an empty view and matches none of the
// symbols listed below.
bool Requested(std::span<const std::string> codes, std::initializer_list<std::string_view> symbols) {
  for (const auto& code : codes) {
    std::string_view c = code;
    const auto end = c.find_last_not_of(' ');
    c = end == std::string_view::npos ? std::string_view{} : c.substr(0, end + 1);
    for (auto s : symbols) {
      if (c == s) return true;
    }
  }
  return false;
}

// Assigning replaces size and contents together, so a second setup discards sums already gathered.
void Size(std::initializer_list<std::vector<float>*> accs, std::size_t n) {
  for (auto* a : accs) a->assign(n, 0.0f);
}

std::span<const float> DZ(const peluna::Model& m) { return m.grid.DWQ.DZ; }

void Clear(std::span<float> out) { std::fill(out.begin(), out.end(), 0.0f); }

// The sum over the configured phytoplankton groups of value(slot, biomass)
// in every cell with water.
template <class Value>
void SumOverPhytoGroups(std::span<float> out, const peluna::Model& m, Value value) {
  Clear(out);
  const auto dz = DZ(m);
  const std::size_t n = std::min(out.size(), dz.size());
  for (std::size_t j = 0; j < m.cols.colPhyto.size(); ++j) {
    // Group numbers in aphy count from 1, the slots of the per-group arrays from 0: group 3 reads
    // slot 2. Entry j of aphy must describe the same group as entry j of colPhyto.
    const auto s = static_cast<std::size_t>(m.config.aphy[j] - 1);
    const int col = m.cols.colPhyto[j];
    for (std::size_t i = 0; i < n; ++i) {
      if (dz[i] > 0.0f) out[i] += value(s, m.WQ3D.a3d(static_cast<int>(i), col));
    }
  }
}

}  // namespace

// Flags are only switched on here, and each one goes with the sizing of its arrays. The
// zooplankton pass tests the flag and then indexes by grid cell without a bounds check, so ngrids
// must exceed every listed cell index.
void setup3DbiolDerivedVars(peluna::Model& m, std::span<const std::string> codes, std::size_t ngrids) {
  auto& pa = m.phyto.acc;
  auto& za = m.zoo.acc;
  // ZPR stands in this list and the next, so asking for it alone still sizes both GPP and GZP, the
  // pair RETURNGZPPERGPP divides.
  if (Requested(codes, {"GPP", "NPP", "ZPR", "PPB"})) {
    pa.production = true;
    Size({&pa.GPP, &pa.NPP}, ngrids);
  }
  if (Requested(codes, {"GZP", "NZP", "ZPR", "ZPB"})) {
    za.production = true;
    Size({&za.GZP, &za.NZP}, ngrids);
  }
  if (Requested(codes, {"CMR"})) {
    // CMR is kept with the phytoplankton accumulators, but the zooplankton pass adds its own
    // respiration to it under this same flag.
    pa.respiration = true;
    Size({&pa.CMR}, ngrids);
  }
  if (Requested(codes, {"ZOONEX", "ZOOPEX", "ZOOCEX"})) {
    za.excretion = true;
    Size({&za.ZOONEX, &za.ZOOPEX, &za.ZOOCEX}, ngrids);
  }
  if (Requested(codes, {"PHYNEX", "PHYPEX", "PHYCEX"})) {
    pa.excretion = true;
    Size({&pa.PHYNEX, &pa.PHYPEX}, ngrids);
  }
  if (Requested(codes, {"PHYNUP", "PHYPUP", "PHYCUP"})) {
    pa.uptake = true;
    Size({&pa.PHYNUP, &pa.PHYPUP}, ngrids);
  }
  if (Requested(codes, {"LARVMN"})) {
    za.larvae = true;
    Size({&za.LARVMN}, ngrids);
  }
}

// Reading empties the accumulator, so the ratio functions that use the same sums must be called
// first: after NZP is read here, RETURNZOOPPRODBIORATIO gives zero until new production is added.
void RETURNACCUMULATED(std::span<float> out, peluna::Model& m, BioAccumulator which) {
  using enum BioAccumulator;
  auto& pa = m.phyto.acc;
  auto& za = m.zoo.acc;
  std::vector<float>* acc = nullptr;
  switch (which) {
    case GPP: acc = &pa.GPP; break;
    case NPP: acc = &pa.NPP; break;
    case GZP: acc = &za.GZP; break;
    case NZP: acc = &za.NZP; break;
    case CMR: acc = &pa.CMR; break;
    case ZOONEX: acc = &za.ZOONEX; break;
    case ZOOPEX: acc = &za.ZOOPEX; break;
    case ZOOCEX: acc = &za.ZOOCEX; break;
    case PHYNEX: acc = &pa.PHYNEX; break;
    case PHYPEX: acc = &pa.PHYPEX; break;
    case PHYNUP: acc = &pa.PHYNUP; break;
    case PHYPUP: acc = &pa.PHYPUP; break;
    // These two have no array, so acc stays null and the result is all zeros.
    case PHYCEX:
    case PHYCUP: break;
  }
  Clear(out);
  if (acc == nullptr) return;
  const auto dz = DZ(m);
  // An accumulator that was never sized has length 0, which leaves the output at zero.
  const std::size_t n = std::min({out.size(), acc->size(), dz.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (dz[i] > 0.0f) out[i] = (*acc)[i];
  }
  // The whole array is reset, including cells that are dry now: their sums are dropped, not
  // carried to the next read.
  std::fill(acc->begin(), acc->end(), 0.0f);
}

// Unlike RETURNACCUMULATED, this leaves the accumulator as it is, so a repeated call returns the
// same values.
void RETURNMATUREDLARVAE(std::span<float> out, const peluna::Model& m) {
  Clear(out);
  const auto& acc = m.zoo.acc.LARVMN;
  const auto dz = DZ(m);
  const std::size_t n = std::min({out.size(), acc.size(), dz.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (dz[i] > 0.0f) out[i] = acc[i];
  }
}

void RETURNTOTALCHLOROPHYLLA(std::span<float> out, const peluna::Model& m) {
  // CorChla at or below 1: the groups are carried in chlorophyll already.
  const bool chlorophyllUnits = m.config.CorChla <= 1;
  SumOverPhytoGroups(out, m, [&](std::size_t s, float B) {
    // In carbon units a group without a positive ratio as read has no
    // chlorophyll to give: it adds nothing rather than dividing by zero.
    const float ratio = m.phyto.carbonRatio[s];
    if (chlorophyllUnits) return B;
    return ratio > 0.0f ? B / ratio : 0.0f;
  });
}

void RETURNTOTALALGALCARBON(std::span<float> out, const peluna::Model& m) {
  const bool chlorophyllUnits = m.config.CorChla < 2;
  SumOverPhytoGroups(out, m, [&](std::size_t s, float B) {
    // The same conversion to carbon as in the zooplankton's weighted food: with B = 2000, Ycc = 50
    // and a unit factor of 1000, the group adds 100.
    return chlorophyllUnits ? B * m.params.biocon.Ycc[s] / m.phyto.phytoUnitFactor : B;
  });
}

void RETURNPHYTOPRODBIORATIO(std::span<float> out, const peluna::Model& m) {
  RETURNTOTALALGALCARBON(out, m);
  const auto& npp = m.phyto.acc.NPP;
  // The output holds the carbon until it is overwritten by the ratio, so the loop must cover all
  // of it: 6 of NPP over 120 of carbon becomes 0.05, and a cell beyond the end of NPP becomes 0
  // instead of keeping its carbon.
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = out[i] > 0.0f && i < npp.size() ? npp[i] / out[i] : 0.0f;
  }
}

// NZP is a sum over the steps since it was last emptied, while the biomass is the current one, so
// the ratio grows with the interval between reads. It can be negative, since respiration,
// mortality, excretion and pellets are subtracted from NZP.
void RETURNZOOPPRODBIORATIO(std::span<float> out, const peluna::Model& m) {
  Clear(out);
  const auto dz = DZ(m);
  const auto& nzp = m.zoo.acc.NZP;
  const std::size_t n = std::min({out.size(), dz.size(), nzp.size()});
  for (std::size_t i = 0; i < n; ++i) {
    float zsum = 0.0f;
    for (int col : m.cols.colZoop) zsum += m.WQ3D.a3d(static_cast<int>(i), col);
    if (dz[i] > 0.0f && zsum > 0.0f) out[i] = nzp[i] / zsum;
  }
}

void RETURNGZPPERGPP(std::span<float> out, const peluna::Model& m) {
  Clear(out);
  const auto dz = DZ(m);
  const auto& gzp = m.zoo.acc.GZP;
  const auto& gpp = m.phyto.acc.GPP;
  const std::size_t n = std::min({out.size(), dz.size(), gzp.size(), gpp.size()});
  for (std::size_t i = 0; i < n; ++i) {
    // Both sums should span the same interval; once either has been emptied, the ratio is 0 until
    // both are filled again.
    if (dz[i] > 0.0f && gpp[i] > 0.0f) out[i] = gzp[i] / gpp[i];
  }
}

}  // namespace peluna_3dbiology
