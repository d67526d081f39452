// The nutrient step: the order of the phosphorus, nitrogen and silica
// processes and the static sediment releases they request.
#include "wq/chemistry/peluna_nutrients.hpp"
#include "wq/chemistry/peluna_nutrients_common.hpp"

namespace peluna_nutrients {

using namespace detail;

void SizeChemistryWork(peluna::Model& m, int sedPoints) {
  SizeWork(m, static_cast<std::size_t>(sedPoints > 0 ? sedPoints : 0));
}

namespace {

// The static releases are requested from the sediment model, which applies
// them later in the step; with the layered diagenesis model the sediment
// exchange comes from there instead. Nitrate counts beside oxygen as the
// oxidant that holds phosphate and ammonium back; the organic pools and
// nitrate itself are held back by oxygen alone.
void PhosphorusSedFlux(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                       const ReleaseOxidants& oxidants) {
  const auto& sp = m.params.sediment;
  auto& ts = m.nutrients.nut;
  Debug(m, "Start phosphorus sediment fluxes");
  StaticRelease(m, ph, cells, m.cols.colPO4, sp.Smppo4, sp.KDOSpo4, oxidants.oxygenAndNitrate, ts.PO4SedRel);
  for (int p = 0; p < m.cols.nDOM; ++p) {
    StaticRelease(m, ph, cells, m.cols.colDOP[static_cast<std::size_t>(p)], p == 0 ? sp.SmpdopL : sp.SmpdopR,
                  sp.KDOSdop, oxidants.oxygen, ts.DOPSedRel[static_cast<std::size_t>(p)]);
  }
  Debug(m, "  phosphorus sediment flux calculated OK");
}

void NitrogenSedFlux(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                     const ReleaseOxidants& oxidants) {
  const auto& sp = m.params.sediment;
  auto& ts = m.nutrients.nut;
  Debug(m, "Start nitrogen sediment fluxes");
  StaticRelease(m, ph, cells, m.cols.colNH4, sp.Smpnh4, sp.KDOSnh4, oxidants.oxygenAndNitrate, ts.NH4SedRel);
  StaticRelease(m, ph, cells, m.cols.colNO3, sp.Smpno3, sp.KDOSno3, oxidants.oxygen, ts.NO3SedRel);
  for (int p = 0; p < m.cols.nDOM; ++p) {
    StaticRelease(m, ph, cells, m.cols.colDON[static_cast<std::size_t>(p)], p == 0 ? sp.SmpdonL : sp.SmpdonR,
                  sp.KDOSdon, oxidants.oxygen, ts.DONSedRel[static_cast<std::size_t>(p)]);
  }
  Debug(m, "  nitrogen sediment flux calculated OK");
}

// PHOSPHORUS and NITROGEN with the releases' oxidants taken by the caller
// (none with the layered diagenesis model).
// PHOSPHORUS and NITROGEN take the factors of the organic breakdowns from
// `factors` where the caller gives them, else work them out.
void Phosphorus(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                std::span<const int> sedPoints, const ReleaseOxidants& oxidants, float stressBound,
                const OrganicFactors* factors = nullptr) {
  Debug(m, "Start phosphorus calculation");
  if (factors != nullptr) {
    OrganicPhosphorusWith(m, ph, cells, sedPoints, stressBound, *factors);
  } else {
    OrganicPhosphorus(m, ph, cells, sedPoints, stressBound);
  }
  CALCPO4(m, ph, cells);
  if (m.sw.simSSOL) CALCPIP(m, ph, cells, sedPoints);
  if (!m.sw.simCANDI) PhosphorusSedFlux(m, ph, cells, oxidants);
  if (ph.printStep) PHOSPHORUSROWS(m, ph, cells);
  Debug(m, "Phosphorus OK");
  Debug(m, "");
}

void Nitrogen(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
              std::span<const int> sedPoints, const ReleaseOxidants& oxidants, float stressBound,
              const OrganicFactors* factors = nullptr) {
  Debug(m, "Start nitrogen calculation");
  if (factors != nullptr) {
    OrganicNitrogenWith(m, ph, cells, sedPoints, stressBound, *factors);
  } else {
    OrganicNitrogen(m, ph, cells, sedPoints, stressBound);
  }
  CALCNH4ANDNO3(m, ph, cells);
  if (m.sw.simSSOL) CALCPIN(m, ph, cells, sedPoints);
  if (!m.sw.simCANDI) NitrogenSedFlux(m, ph, cells, oxidants);
  if (ph.printStep) NITROGENROWS(m, ph, cells);
  Debug(m, "Nitrogen OK");
  Debug(m, "");
}

ReleaseOxidants StepOxidants(peluna::Model& m, std::span<const int> cells) {
  return m.sw.simCANDI ? ReleaseOxidants{} : NutrientReleaseOxidants(m, cells);
}

}  // namespace

void DONUTRIENTS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                 std::span<const int> sedPoints) {
  // Every static release of the step is held back by the same start-of-step
  // oxidants: taken once, in work arrays that nothing else sets.
  const ReleaseOxidants oxidants = StepOxidants(m, cells);
  // Likewise the bound of the bottom stresses that the resuspension of
  // organic phosphorus and nitrogen tests.
  const float stressBound = QuietStressBound(m, ph, sedPoints);
  // And the bacterial factors of the organic breakdowns of both elements,
  // where the memo keeps them: nothing in between asks it for others.
  if (OrganicFactorsKept(m, cells)) {
    const OrganicFactors factors = OrganicBreakdownFactors(m, ph, cells);
    Phosphorus(m, ph, cells, sedPoints, oxidants, stressBound, &factors);
    Nitrogen(m, ph, cells, sedPoints, oxidants, stressBound, &factors);
  } else {
    Phosphorus(m, ph, cells, sedPoints, oxidants, stressBound);
    Nitrogen(m, ph, cells, sedPoints, oxidants, stressBound);
  }
  if (m.sw.simSilica) SILICA(m, ph, cells, oxidants.oxygen);
}

void PHOSPHORUS(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
                std::span<const int> sedPoints) {
  Phosphorus(m, ph, cells, sedPoints, StepOxidants(m, cells), QuietStressBound(m, ph, sedPoints));
}

void NITROGEN(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells,
              std::span<const int> sedPoints) {
  Nitrogen(m, ph, cells, sedPoints, StepOxidants(m, cells), QuietStressBound(m, ph, sedPoints));
}

void PHOSPHORUSSEDFLUX(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  if (!m.sw.simCANDI) PhosphorusSedFlux(m, ph, cells, NutrientReleaseOxidants(m, cells));
}

void NITROGENSEDFLUX(peluna::Model& m, const peluna::CellPhysics& ph, std::span<const int> cells) {
  if (!m.sw.simCANDI) NitrogenSedFlux(m, ph, cells, NutrientReleaseOxidants(m, cells));
}

void SEDIMENTNUTRIENTS(peluna::Model& m, std::span<const int> sedPoints) {
  Debug(m, "Start sediment nutrients");
  const auto& cols = m.cols;
  auto add = [&](int column) {
    const int sc = cols.SedColumnOf(column);
    for (const int p : sedPoints) m.WQ3F.sed(p, sc) += m.WQ3D.sed(p, sc);
  };
  for (int p = 0; p < cols.nPOM; ++p) {
    add(cols.colPOP[static_cast<std::size_t>(p)]);
    add(cols.colPON[static_cast<std::size_t>(p)]);
  }
  if (m.sw.simSSOL) {
    add(cols.colPIP);
    add(cols.colPIN);
  }
  Debug(m, "Sediment nutrients OK");
  Debug(m, "");
}

}  // namespace peluna_nutrients
