// Reaction half of the diagenesis equations: organic matter is oxidised
// along the primary pathways (oxygen, nitrate, manganese oxide, iron
// hydroxide, sulfate, methanogenesis), each limited by its oxidant and
// inhibited by the oxidants above it (Monod terms), and the reduced products
// are re-oxidised by the secondary redox reactions. Stoichiometry follows the
// local C:N:P of the labile dissolved pools, Redfield where the phosphorus
// pool is negligible.
//
// Rates per volume of pore water for dissolved species and per volume of
// solids for solid ones; solidToPore and poreToSolid convert between them.
// Both routines run at every right-hand-side evaluation and allocate nothing.
#include <algorithm>

#include "wq/sediment/peluna_candi.hpp"

namespace peluna_candi {

namespace {

constexpr float kNegligibleDOPL = 1.0e-8f;

}  // namespace

void RATES(CandiModel& m) {
  RateProfiles& r = m.rates;
  const CandiConstants& k = m.k;
  const double ko2 = k.ko2[0], ko2i = k.ko2[1];
  const double kno3 = k.kno3[0], kno3i = k.kno3[1];
  const double kmn = k.kmn[0], kmni = k.kmn[1];
  const double kfe = k.kfe[0], kfei = k.kfe[1];
  const double kso4 = k.kso4[0], kso4i = k.kso4[1];
  for (int node = 0; node < m.npts; ++node) {
    const double O2 = m.C(m.ixDO, node);
    const double NO3 = m.C(m.ixNO3, node);
    const double SO4 = m.C(m.ixSO4, node);
    const double NH4 = m.C(m.ixNH4, node);
    const double H2S = m.C(m.ixH2S, node);
    const double CH4 = m.C(m.ixCH4, node);
    r.fO2[node] = O2 / (ko2 + O2);
    r.fNO3[node] = NO3 / (kno3 + NO3) * ko2i / (ko2i + O2);
    if (m.candiMnFe) {
      const double MnIV = m.C(m.ixMnIV, node);
      const double FeOOH = m.C(m.ixFeOH3, node);
      r.fMnO2[node] = MnIV / (kmn + MnIV) * ko2i / (ko2i + O2) * kno3i / (kno3i + NO3);
      r.fFeOOH[node] = FeOOH / (kfe + FeOOH) * ko2i / (ko2i + O2) * kno3i / (kno3i + NO3) * kmni / (kmni + MnIV);
      r.fSO4[node] = SO4 / (kso4 + SO4) * ko2i / (ko2i + O2) * kno3i / (kno3i + NO3) * kmni / (kmni + MnIV) * kfei /
                     (kfei + FeOOH);
      r.fCH4[node] = ko2i / (ko2i + O2) * kno3i / (kno3i + NO3) * kmni / (kmni + MnIV) * kfei / (kfei + FeOOH) *
                     kso4i / (kso4i + SO4);
    } else {
      r.fMnO2[node] = 0.0;
      r.fFeOOH[node] = 0.0;
      r.fSO4[node] = SO4 / (kso4 + SO4) * ko2i / (ko2i + O2) * kno3i / (kno3i + NO3);
      r.fCH4[node] = ko2i / (ko2i + O2) * kno3i / (kno3i + NO3) * kso4i / (kso4i + SO4);
    }
    r.RNHOX[node] = k.knh4ox * O2 * NH4;
    r.RSOX[node] = k.ksox * O2 * H2S;
    r.RCH4OX[node] = k.kch4ox * O2 * CH4;
    r.RCH4SO4[node] = k.kch4so4 * SO4 * CH4;
    r.RNO3TS[node] = k.kno3ts * NO3 * H2S;
    // The labile dissolved carbon mineralises in the pore water; its rate
    // is held per volume of solids, as the balances of the solid oxidants
    // take it and as solidToPore turns it back into the pore water's.
    r.RC[node] = m.poreToSolid[node] * k.docl2dic * m.C(m.ixDOCL, node);
    r.RFENO3[node] = 0.0;
    if (m.candiMnFe) {
      const double MnII = m.C(m.ixMnII, node);
      const double FeII = m.C(m.ixFeII, node);
      const double MnIV = m.C(m.ixMnIV, node);
      const double FeOOH = m.C(m.ixFeOH3, node);
      r.RMNOX[node] = k.kmnox * O2 * MnII;
      r.RFEOX[node] = k.kfeox * O2 * FeII;
      r.RMNFE[node] = k.kmnfe * MnIV * FeII;
      r.RMNO2TS[node] = k.kmno2ts * MnIV * H2S;
      r.RMnNO3[node] = k.kmnno3 * NO3 * MnII;
      r.RTSFE3[node] = k.ktsfe3 * H2S * FeOOH;
    } else {
      r.RMNOX[node] = r.RFEOX[node] = r.RMNFE[node] = r.RMNO2TS[node] = r.RMnNO3[node] = r.RTSFE3[node] = 0.0;
    }
    if (m.candiFeS) {
      const double FeS = m.C(m.ixPyrite, node);
      r.RFESOX[node] = k.kfesox * O2 * FeS;
      r.RPYR[node] = k.kpyrit * FeS;
      r.RFESFE3[node] = k.kfesfe3 * FeS * (m.candiMnFe ? m.C(m.ixFeOH3, node) : 0.0);
      r.RFESMN4[node] = k.kfesmn4 * FeS * (m.candiMnFe ? m.C(m.ixMnIV, node) : 0.0);
    }
    r.fsum[node] = r.fO2[node] + r.fNO3[node] + r.fMnO2[node] + r.fFeOOH[node] + r.fSO4[node] + r.fCH4[node];
  }
}

void REACTION(CandiModel& m) {
  std::fill(m.reac.begin(), m.reac.end(), 0.0);
  const RateProfiles& r = m.rates;
  const CandiConstants& k = m.k;
  const int ns = m.nspec;
  for (int node = 1; node < m.npts; ++node) {
    double* R = m.reac.data() + static_cast<std::size_t>(node) * ns;
    const double* C = m.conc.data() + static_cast<std::size_t>(node) * ns;
    const double X = m.solidToPore[node];
    const double Y = m.poreToSolid[node];
    const double RC = r.RC[node];
    const double S = X * RC;
    const double fO2 = r.fO2[node], fNO3 = r.fNO3[node], fMnO2 = r.fMnO2[node], fFeOOH = r.fFeOOH[node];
    const double fSO4 = r.fSO4[node], fCH4 = r.fCH4[node], fsum = r.fsum[node];
    const double RNHOX = r.RNHOX[node], RSOX = r.RSOX[node], RMNOX = r.RMNOX[node], RFEOX = r.RFEOX[node];
    const double RMNFE = r.RMNFE[node], RMNO2TS = r.RMNO2TS[node], RMnNO3 = r.RMnNO3[node];
    const double RTSFE3 = r.RTSFE3[node], RCH4OX = r.RCH4OX[node], RCH4SO4 = r.RCH4SO4[node];
    const double RNO3TS = r.RNO3TS[node];

    double RCP = RCPfix, RNP = RNPfix;
    if (C[m.ixDOPL] > kNegligibleDOPL) {
      RCP = C[m.ixDOCL] / C[m.ixDOPL];
      RNP = C[m.ixDONL] / C[m.ixDOPL];
    }
    m.RCP = RCP;
    m.RNP = RNP;
    m.RPP = RPPfix;
    // S / RCP: the phosphorus (and, times RNP, nitrogen) mineralised with
    // the carbon. Without labile carbon RCP is 0 and so is S: the quotient
    // is then its limit, the rate of the phosphorus pool itself.
    const double SperRCP = RCP != 0.0 ? S / RCP : k.docl2dic * C[m.ixDOPL];

    // Oxidants.
    double rDO = -(2.0 * RSOX + 2.0 * RCH4OX + 2.0 * RNHOX + S * fO2 + 2.0 * RNP * fO2 * SperRCP + RMNOX + RFEOX);
    if (m.candiFeS) rDO -= 2.0 * X * r.RFESOX[node];
    R[m.ixDO] = rDO;
    R[m.ixNO3] = SperRCP * (RNP * fO2 - (0.8f * RCP + 0.6f * RNP) * fNO3) + RNHOX - RNO3TS - 2.0 * RMnNO3;
    double rSO4 = RSOX - 0.5 * S * fSO4 - RCH4SO4 + RNO3TS;
    if (m.candiFeS) rSO4 += X * r.RFESMN4[node] + X * r.RFESOX[node];
    R[m.ixSO4] = rSO4;
    R[m.ixPO4] = SperRCP * fsum * m.RPP;
    R[m.ixNH4] = SperRCP * RNP * (fMnO2 + fFeOOH + fSO4 + fCH4) - RNHOX + RNO3TS;

    if (m.candiMnFe) {
      double rMnIV = 5.0 * Y * RMnNO3 + 2.0 * Y * RMNOX - 2.0 * RC * fMnO2 - RMNFE - RMNO2TS;
      double rFeOH3 = 2.0 * RMNFE + 4.0 * Y * RFEOX - 4.0 * RC * fFeOOH - 2.0 * RTSFE3;
      double rMnII = 2.0 * S * fMnO2 - 2.0 * RMNOX + X * RMNFE + X * RMNO2TS - 5.0 * RMnNO3;
      double rFeII = 4.0 * S * fFeOOH - 4.0 * RFEOX + 2.0 * X * RTSFE3 - 2.0 * X * RMNFE;
      if (m.candiFeS) {
        rMnIV -= 4.0 * r.RFESMN4[node];
        rFeOH3 -= 2.0 * r.RFESFE3[node];
        rMnII += 4.0 * X * r.RFESMN4[node];
        rFeII += X * r.RFESOX[node] + 3.0 * X * r.RFESFE3[node] + X * r.RFESMN4[node];
      }
      R[m.ixMnIV] = rMnIV;
      R[m.ixFeOH3] = rFeOH3;
      R[m.ixMnII] = rMnII;
      R[m.ixFeII] = rFeII;
    }
    if (m.candiFeS) R[m.ixPyrite] = -r.RFESFE3[node] - r.RFESMN4[node] - r.RFESOX[node] - r.RPYR[node];

    // Organic matter: particulate pools hydrolyse into dissolved ones, the
    // labile dissolved pools mineralise, refractory ones age into labile.
    // What the solids lose per volume of solids the pore water gains per
    // volume of pore water: times solidToPore (X).
    const double POCL = C[m.ixPOCL], DOCL = C[m.ixDOCL], PONL = C[m.ixPONL], DONL = C[m.ixDONL];
    const double POPL = C[m.ixPOPL], DOPL = C[m.ixDOPL];
    R[m.ixPOCL] = -k.pocl2docl * POCL * fsum;
    R[m.ixPONL] = -k.ponl2donl * PONL * fsum;
    R[m.ixPOPL] = -k.popl2dopl * POPL * fsum;
    if (m.candiRefractory) {
      const double POCR = C[m.ixPOCR], DOCR = C[m.ixDOCR], PONR = C[m.ixPONR], DONR = C[m.ixDONR];
      const double POPR = C[m.ixPOPR], DOPR = C[m.ixDOPR];
      const double VC = k.POMVR * 0.5 / 12.0 * k.pocvr2docr;
      const double VN = k.POMVR * 0.075f / 14.0 * k.ponvr2donr;
      const double VP = k.POMVR * 0.005f / 30.9f * k.popvr2dopr;
      R[m.ixDOCL] = (X * k.pocl2docl * POCL - k.docl2dic * DOCL + k.docr2docl * DOCR) * fsum;
      R[m.ixDONL] = (X * k.ponl2donl * PONL - k.donl2din * DONL + k.donr2donl * DONR) * fsum;
      R[m.ixDOPL] = (X * k.popl2dopl * POPL - k.dopl2dip * DOPL + k.dopr2dopl * DOPR) * fsum;
      R[m.ixPOCR] = -k.pocr2docr * POCR * fsum;
      R[m.ixDOCR] = (X * (VC + k.pocr2docr * POCR) - k.docr2docl * DOCR) * fsum;
      R[m.ixPONR] = -k.ponr2donr * PONR * fsum;
      R[m.ixDONR] = (X * (VN + k.ponr2donr * PONR) - k.donr2donl * DONR) * fsum;
      R[m.ixPOPR] = -k.popr2dopr * POPR * fsum;
      R[m.ixDOPR] = (X * (VP + k.popr2dopr * POPR) - k.dopr2dopl * DOPR) * fsum;
    } else {
      R[m.ixDOCL] = (X * k.pocl2docl * POCL - k.docl2dic * DOCL) * fsum;
      R[m.ixDONL] = (X * k.ponl2donl * PONL - k.donl2din * DONL) * fsum;
      R[m.ixDOPL] = (X * k.popl2dopl * POPL - k.dopl2dip * DOPL) * fsum;
    }

    // Reduced products and inorganic carbon.
    R[m.ixCH4] = 0.5 * S * fCH4 - RCH4OX - RCH4SO4;
    R[m.ixH2S] = 0.5 * S * fSO4 - RSOX + RCH4SO4 - RNO3TS - X * RTSFE3 - X * RMNO2TS;
    R[m.ixDIC] = S * (0.5 * fCH4 + fO2 + fNO3 + fMnO2 + fFeOOH + fSO4) + RCH4OX + RCH4SO4;

    // The organic forms of the biologically active components follow the
    // labile carbon: hydrolysis, then mineralisation into the component,
    // whose other terms (if any) it adds to.
    for (const OrganicChain& c : m.organicChains) {
      const double P = C[c.particulate], D = C[c.dissolved];
      R[c.particulate] = -k.pocl2docl * P * fsum;
      R[c.dissolved] = (X * k.pocl2docl * P - k.docl2dic * D) * fsum;
      R[c.inorganic] += k.docl2dic * D * fsum;
    }
  }
}

}  // namespace peluna_candi
