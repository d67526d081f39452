// A small diagenesis configuration for the tests: 38 water-quality columns
// (the named species, a dissolved and a solid tracer and fillers), optional
// refractory pools and manganese, iron and iron sulfide species, and a
// 10-node grid.
#pragma once

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/sediment/peluna_candi.hpp"

namespace candifixture {

namespace pc = peluna_candi;

// Species (column - 1) of the fixture.
inline constexpr int kTracer = 14;  // dissolved, in no reaction
inline constexpr int kSolid = 15;   // particulate, in no reaction

struct Columns {
  std::vector<std::string> names;
  std::vector<int> kinds;
  std::vector<std::string> elements;  // geochemical component element names
};

inline Columns MakeColumns(bool refractory = false, bool mnFe = false, bool feS = false) {
  Columns c;
  c.names = {"DO", "NO3", "SO4", "PO4", "NH4", "CH4", "H2S", "DIC", "DOCL", "DONL", "DOPL", "POCL", "PONL", "POPL",
             "TRACER", "SOLID"};
  while (c.names.size() < 38) c.names.push_back("X" + std::to_string(c.names.size()));
  if (refractory) {
    const char* pools[] = {"DOCR", "DONR", "DOPR", "POCR", "PONR", "POPR"};
    for (int j = 0; j < 6; ++j) c.names[16 + j] = pools[j];
  }
  if (mnFe) {
    const char* mnfe[] = {"MnIV", "Fe(OH)3_a", "MnII", "FeII"};
    for (int j = 0; j < 4; ++j) c.names[22 + j] = mnfe[j];
    c.elements = {"DO", "MnIV", "FeIII"};
  }
  if (feS) {
    c.names[26] = "Pyrite";
    c.elements.push_back("FeS");
  }
  c.kinds.assign(c.names.size(), 0);
  for (std::size_t j = 0; j < c.names.size(); ++j) {
    const std::string& n = c.names[j];
    if (n == "POCL" || n == "PONL" || n == "POPL" || n == "SOLID" || n == "POCR" || n == "PONR" || n == "POPR" ||
        n == "MnIV" || n == "Fe(OH)3_a" || n == "Pyrite") {
      c.kinds[j] = 1;
    }
  }
  return c;
}

// Constants of a lake sediment (cm, yr, umol/cm^3).
inline pc::DiagenesisConstants MakeConstants() {
  pc::DiagenesisConstants k;
  k.db0 = 5.0f;
  k.imix = 2;
  k.xs = 2.0f;
  k.irrg = 0;
  k.w00 = 0.1f;
  k.p0 = 0.9f;
  k.p00 = 0.8f;
  k.bp = 0.5f;
  k.xl = 10.0f;
  k.maxnpts = 10;
  k.docl2dic = 1.0f;
  k.donl2din = 1.0f;
  k.dopl2dip = 1.0f;
  k.pocl2docl = 0.5f;
  k.ponl2donl = 0.5f;
  k.popl2dopl = 0.5f;
  k.knh4ox = 100.0f;
  k.ksox = 100.0f;
  k.kch4ox = 100.0f;
  k.kch4so4 = 1.0f;
  k.kno3ts = 1.0f;
  k.ko2 = 0.02f;
  k.kno3 = 0.005f;
  k.kmn = 1.0f;
  k.kfe = 1.0f;
  k.kso4 = 0.1f;
  k.ibc2 = 0;
  k.flux_scale = 1.0f;
  k.OM_cf = 0.2f;
  k.OMImitMethod = "EX_I";
  return k;
}

// A column without reactions, mixing, advection or irrigation.
inline pc::DiagenesisConstants Inert() {
  pc::DiagenesisConstants k = MakeConstants();
  for (float* rate : {&k.docl2dic, &k.donl2din, &k.dopl2dip, &k.pocl2docl, &k.ponl2donl, &k.popl2dopl, &k.knh4ox,
                      &k.ksox, &k.kch4ox, &k.kch4so4, &k.kno3ts, &k.db0, &k.w00}) {
    *rate = 0.0f;
  }
  k.bp = 0.0f;
  k.xl = 2.0f;
  return k;
}

// A configured model (the configuration's console lines are swallowed).
inline pc::CandiModel Configure(const pc::DiagenesisConstants& k, const Columns& c) {
  pc::CandiModel m;
  auto o = testsupport::Capture([&] {
    pc::configureCANDI(m, k, k.maxnpts, static_cast<int>(c.names.size()), c.names, c.kinds, c.elements);
  });
  EXPECT_FALSE(o.stopped) << o.out << o.stopMessage;
  return m;
}

// Initialises the column with the given bottom-water and sediment values.
inline void Initialise(pc::CandiModel& m, const std::vector<double>& top, const std::vector<double>& sed) {
  auto o = testsupport::Capture([&] { pc::INITIALISECANDI(m, top, sed); });
  EXPECT_FALSE(o.stopped) << o.out << o.stopMessage;
}

}  // namespace candifixture
