/*
 * Exercises the physical and water-quality stores and the layer records that hold pointers into
 * them. A typical test loads a simulation file through LoadWith, creates a store, calls the
 * FlagNewLL function to put the binding position at the bottom of a layer list, and then binds
 * layers upward from k = 0, the pseudo-sediment layer. Row numbers fall as layers rise, so layer k
 * of a physical list sits in row R - k. Results are then read through layers, column views or
 * gathered matrices. Calls expected to stop run inside Run::Step, which keeps the stop message for
 * comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/trtypes.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "setupfixture.hpp"
#include "support/wqstandin.hpp"

using setupfixture::Load;
using testsupport::Lines;
namespace pds = physdatastruct;
namespace wds = wqdatastruct;

namespace {

// The worked example: one basin 20 m deep, minimum layer thickness 1 m, so
// R = ceil(20 / 1) + 7 = 27 rows per layer list.
constexpr int R = 27;

// params[10] is the boundary-layer dissipation coefficient: 0 leaves the store with mean layers
// only, while 1.4e-5 makes it add the internal and BBL partner stores. spec is taken by value, so
// the change does not reach the caller's copy. A failed load is reported, but the run is still
// returned.
std::unique_ptr<setupfixture::Run> LoadWith(simfixture::Spec spec, float bblDissipation = 0.0f) {
  spec.params[10] = bblDissipation;
  auto run = Load(spec, true);
  EXPECT_FALSE(run->outcome.stopped) << run->outcome.stopMessage;
  return run;
}

std::size_t CountLines(const std::string& text, const std::string& fragment) {
  std::size_t n = 0;
  for (const auto& l : Lines(text)) n += l.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

// Binds the mean layers 0..R-1 of a fresh list, as the lake model does.
std::vector<layerclass::Layer> BindMeanList(pds::PhysDataStore& store) {
  // The vector has its full size before binding. FlagNewLLforPhysData must come first, because
  // each Map call takes the next row up from the position it sets.
  std::vector<layerclass::Layer> layers(R);
  pds::FlagNewLLforPhysData(store);
  for (int k = 0; k < R; ++k) pds::MapTovralLayerPhys(store, layers[k].PhysAttrib, layers[k].AbsorpCoeff, k);
  return layers;
}

// Twenty state columns (EXTC last) for the water-quality store tests.
wqstandin::Columns ModelWithColumns(int numColumns = 20) {
  std::vector<std::string> names;
  for (int i = 1; i < numColumns; ++i) names.push_back("C" + std::to_string(i));
  names.push_back("EXTC");
  // Code 1 marks a transported column; the 0 for EXTC keeps it out of the 19 columns mixed by
  // concentration in RowsOfOneBasin.
  std::vector<int> codes(numColumns, 1);
  codes.back() = 0;
  return wqstandin::Columns{names, {}, codes};
}

}  // namespace

// The three default profile points, bottom first, go to rows 26, 25 and 24; row 27 is kept for the
// pseudo-sediment layer, and the rows above the surface stay zero.
TEST(PhysDataStore, InitialProfileRowsAndBinding) {
  auto run = LoadWith(simfixture::Spec{});
  EXPECT_EQ(trsetupdata::MaxDepthOfBasinsV(run->setup)[0], 20.0f);
  pds::PhysDataStore store;
  pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R);
  EXPECT_EQ(store.totNumOfRows, 27);
  const auto& M = store.physclAttribsArray;
  struct Row {
    int row;
    float height, temperature, salinity, thickness;
  } rows[] = {{26, 2.0f, 8.0f, 0.0005f, 2.0f}, {25, 5.0f, 10.0f, 0.0005f, 3.0f}, {24, 9.0f, 14.0f, 0.0004f, 4.0f}};
  // Thickness is the step between heights, 2 - 0 = 2, 5 - 2 = 3 and 9 - 5 = 4, and salinity is
  // stored as a fraction, 0.5 psu becoming 0.0005.
  for (const auto& r : rows) {
    EXPECT_FLOAT_EQ(M.At(r.row, 501), r.height);
    EXPECT_FLOAT_EQ(M.At(r.row, 502), r.temperature);
    EXPECT_FLOAT_EQ(M.At(r.row, 503), r.salinity);
    EXPECT_FLOAT_EQ(M.At(r.row, 509), r.thickness);
    for (int a : {504, 505, 506, 507, 508, 510, 511, 512, 513}) EXPECT_EQ(M.At(r.row, a), 0.0f);
  }
  for (int row : {1, 12, 23, 27}) {
    for (int a = 501; a <= 513; ++a) EXPECT_EQ(M.At(row, a), 0.0f) << row << " " << a;
  }
  EXPECT_EQ(store.muAbsrpV, std::vector<float>(R, 0.25f));
  const auto log = run->logText();
  EXPECT_NE(log.find("       bottomLayerRow = 26   surfaceLayerRow = 24\n"), std::string::npos);
  EXPECT_NE(log.find("    number of wet rows = 3\n"), std::string::npos);
  EXPECT_NE(log.find("       numOfBasins = 1       NUM_MEAN_LL_PER_BASIN = 1\n"
                     "    numLayersPerLL = 27      totNumOfRows = 27\n"), std::string::npos) << log;

  auto layers = BindMeanList(store);
  EXPECT_NE(run->logText().find(
                "    physArrayRowIndex= 27 (for pseudo-sediment layer)   thisLLNum = 1   totNumLayersPerLL = 27\n"),
            std::string::npos);
  // k = 0 gives row 27 and k = 26 gives row 1. muAbsrpV counts from 0, hence the extra 1: row 27
  // is element 26.
  for (int k = 0; k < R; ++k) {
    EXPECT_EQ(layers[k].PhysAttrib, store.physclAttribsArray.Row(R - k)) << k;
    EXPECT_EQ(layers[k].AbsorpCoeff, &store.muAbsrpV[R - k - 1]);
  }
  EXPECT_EQ(store.physArrayRowIndex, 0);
  EXPECT_FLOAT_EQ(layerclass::Value(layers[1], 501), 2.0f);  // the bottom layer
  EXPECT_FLOAT_EQ(layerclass::Value(layers[3], 509), 4.0f);
  EXPECT_FLOAT_EQ(layerclass::Value(layers[3], 499), 0.25f);

  // Writing through a layer's view is writing the store.
  layers[2].PhysAttrib[trutilities::INDEX(502) - 1] = 12.5f;
  EXPECT_FLOAT_EQ(pds::PhysclColumnPtr(store, 502)(25), 12.5f);

  // A 28th mean layer in this list has no row.
  float* view = nullptr;
  float* mu = nullptr;
  EXPECT_FALSE(run->Step([&] { pds::MapTovralLayerPhys(store, view, mu, R); }));
  EXPECT_EQ(run->outcome.stopMessage, "ASSERT:  program terminated");
  EXPECT_NE(run->logText().find("    This assertion is from MapTovralLayerPhys\n"), std::string::npos);
}

// One row goes to the sediment layer, so R = 27 rows take at most 26 profile points. Both sides of
// that limit are tried.
TEST(PhysDataStore, ProfileSizeLimit) {
  for (int points : {26, 27}) {
    simfixture::Spec spec;
    spec.profile.clear();
    for (int i = 1; i <= points; ++i) spec.profile.push_back({0.5f * i, 10.0f, 0.1f});
    auto run = LoadWith(spec);
    pds::PhysDataStore store;
    const bool ok = run->Step([&] { pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R); });
    if (points == 26) {
      ASSERT_TRUE(ok) << run->outcome.stopMessage;
      EXPECT_FLOAT_EQ(store.physclAttribsArray.At(1, 501), 13.0f);  // the surface layer lands in row 1
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(run->outcome.stopMessage, "GetInitialProfilePhys: too many initial profile points for data array");
    EXPECT_NE(run->logText().find(" There are too many initial profile points for the physical data store.\n"
                                  "    There are 27 initial profile points.\n"
                                  "    The maximum number of initial profile points allowed is 26.\n"),
              std::string::npos);
  }
}

// Each call on a store not yet created must stop with its own message. The cases hold the store by
// reference, so they have to run before the InstantiatePhysDataStore call that follows the loop.
TEST(PhysDataStore, OnceOnlyAndUseBeforeCreation) {
  auto run = LoadWith(simfixture::Spec{});
  pds::PhysDataStore store;
  float* view = nullptr;
  float* mu = nullptr;
  struct Case {
    std::function<void()> call;
    const char* stop;
  } cases[] = {
      {[&] { pds::FlagNewLLforPhysData(store); },
       "FlagNewLLforPhysData:  Physical parameters data structure does not exist."},
      {[&] { pds::MapTovralLayerPhys(store, view, mu, 0); },
       "MapTovralLayerPhys:  physical params. data store does not exist."},
      {[&] { pds::MapTovralBBLPhys(store, view, mu); }, "MapTovralBBLPhys:  physical params. data store does not exist."},
      {[&] { pds::MapTovralInternalPhys(store, view, mu); },
       "MapTovralInternalPhys:  physical params. data store does not exist."},
      {[&] { pds::OutputPhysDataStore(store); }, "OutputPhysDataStore:  physical params. data store does not exist."},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run->Step(c.call));
    EXPECT_EQ(run->outcome.stopMessage, c.stop);
  }
  pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R);
  // The second creation asks for 40 rows, so an unchanged totNumOfRows shows that it stopped
  // before altering the size.
  EXPECT_FALSE(run->Step([&] { pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, 40); }));
  EXPECT_EQ(run->outcome.stopMessage, "InstantiatePhysDataStore:  Physical params. data structure already exists.");
  EXPECT_EQ(store.totNumOfRows, R);
}

// Without the index checks the calls below would read outside the store, so the test is skipped in
// such builds.
TEST(PhysDataStore, IndexesAreChecked) {
  if (!trtypes::kCheckStoreIndexes) {
    GTEST_SKIP() << "the index checks of the store columns are compiled into the test and debug builds only";
  }
  auto run = LoadWith(simfixture::Spec{});
  pds::PhysDataStore store;
  pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R);
  auto column = pds::PhysclColumnPtr(store, 503);
  EXPECT_EQ(column.size(), R);
  for (int row : {0, R + 1}) {
    EXPECT_FALSE(run->Step([&] { column(row); }));
    EXPECT_EQ(run->outcome.stopMessage, "ColumnView:  index out of range");
  }
  // 513 is the last attribute code, so 514 falls one column past the end.
  EXPECT_FALSE(run->Step([&] { store.physclAttribsArray.At(1, 514); }));
}

// Binding is checked in every build: it happens once per layer list, not in
// the step loop.
TEST(PhysDataStore, BindingToAMissingStoreStops) {
  auto run = LoadWith(simfixture::Spec{});
  pds::PhysDataStore store;
  pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R);
  // Without boundary-layer mixing there is no BBL store to bind to.
  pds::FlagNewLLforPhysData(store);
  float* view = nullptr;
  float* mu = nullptr;
  EXPECT_FALSE(run->Step([&] { pds::MapTovralBBLPhys(store, view, mu); }));
}

// With water quality on, the physical store keeps no absorption coefficients, and binding must
// leave the layer's pointer as it finds it; the address of untouched shows whether it was changed.
TEST(PhysDataStore, DumpAndWaterQualityOn) {
  simfixture::Spec spec;
  spec.doWQ = 1;
  auto run = LoadWith(spec);
  pds::PhysDataStore store;
  pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R);
  EXPECT_TRUE(store.muAbsrpV.empty());
  layerclass::Layer layer;
  float untouched = 3.0f;
  layer.AbsorpCoeff = &untouched;
  pds::FlagNewLLforPhysData(store);
  pds::MapTovralLayerPhys(store, layer.PhysAttrib, layer.AbsorpCoeff, 0);
  EXPECT_EQ(layer.AbsorpCoeff, &untouched);
  EXPECT_EQ(CountLines(run->logText(), "muAbsrpPtr"), 0u);

  std::ostringstream dump;
  {
    // The inner scope sends the log to dump for this one call, so the line positions checked below
    // count from the start of the dump.
    zlt::RunLogScope scope(dump);
    pds::OutputPhysDataStore(store);
  }
  auto lines = Lines(dump.str());
  EXPECT_EQ(lines[1], " OutputPhysDataStore:  Direct output of current contents of physclAttribsArray ---");
  EXPECT_EQ(lines[2], "    firstRow =    1   lastRow =    27   firstCol =    1   lastCol =    13");
  EXPECT_EQ(lines[3], " Physical params:  row =     1");
  // Row 26: 13 values, five to a line.
  std::size_t at = 0;
  while (lines[at] != " Physical params:  row =    26") ++at;
  // Attributes 501 to 513 fill lines of 5, 5 and 3 values. Thickness, code 509, is the ninth value
  // and so the fourth on the second line; the last line is 3 * 17 = 51 characters long.
  EXPECT_EQ(lines[at + 1], "     2.000000E+00     8.000000E+00     5.000000E-04     0.000000E+00     0.000000E+00");
  EXPECT_EQ(lines[at + 2].rfind("     0.000000E+00     0.000000E+00     0.000000E+00     2.000000E+00", 0), 0u);
  EXPECT_EQ(lines[at + 3].size(), 3u * 17u);
  EXPECT_EQ(dump.str().find("Absorption Coefficient vector"), std::string::npos);
  EXPECT_EQ(lines.back(), "");
}

// The gathering turns attribute columns into matrices addressed by cell and row, and brings
// salinity back to psu: 0.0005 * 1000 = 0.5.
TEST(PhysDataStore, ValuesForTheWaterQualityStep) {
  auto run = LoadWith(simfixture::Spec{});
  pds::PhysDataStore store;
  pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R);
  auto& M = store.physclAttribsArray;
  M.At(26, 504) = 100.0f;
  M.At(26, 510) = 200.0f;
  peluna_main::XZArray T(1, R), S(1, R), Z(1, R), A(1, R), V(1, R);
  pds::GETATTRIBVALSFORWQCALCN(store, T, S, Z, A, V);
  EXPECT_FLOAT_EQ(S(1, 26), 0.5f);  // psu
  EXPECT_FLOAT_EQ(T(1, 24), 14.0f);
  EXPECT_FLOAT_EQ(Z(1, 25), 3.0f);
  EXPECT_FLOAT_EQ(A(1, 26), 100.0f);
  EXPECT_FLOAT_EQ(V(1, 26), 200.0f);
  EXPECT_FLOAT_EQ(V(1, R), 0.0f);  // the sediment row is copied too
  // Matrices of another extent stop rather than run past a row.
  peluna_main::XZArray shortT(1, R - 1);
  EXPECT_FALSE(run->Step([&] { pds::GETATTRIBVALSFORWQCALCN(store, shortT, S, Z, A, V); }));
}

// With boundary-layer mixing, cell 1 of a row holds the internal partner and cell 2 the BBL
// partner, and the mean area is split between them by volume.
TEST(PhysDataStore, BoundaryLayerPartnersShareTheMeanLayer) {
  auto run = LoadWith(simfixture::Spec{}, 1.4e-5f);
  pds::PhysDataStore store;
  pds::InstantiatePhysDataStore(store, run->setup, run->consts, 1, R);
  ASSERT_TRUE(store.doBBLMixing);
  EXPECT_EQ(store.physclAttribsArrayBBL.At(26, 501), 0.0f);  // the profile goes to the mean store only
  pds::FlagNewLLforPhysData(store);
  EXPECT_EQ(store.targetRowNumBBL, R);
  EXPECT_EQ(store.targetRowNumInternal, R);
  std::vector<layerclass::Layer> internal(R), bbl(R);
  // The internal and BBL lists keep separate row counters, which is why their bindings can
  // alternate and take no layer number.
  for (int k = 0; k < R; ++k) {
    pds::MapTovralInternalPhys(store, internal[k].PhysAttrib, internal[k].AbsorpCoeff);
    pds::MapTovralBBLPhys(store, bbl[k].PhysAttrib, bbl[k].AbsorpCoeff);
  }
  EXPECT_EQ(bbl[1].PhysAttrib, store.physclAttribsArrayBBL.Row(26));
  EXPECT_EQ(internal[1].AbsorpCoeff, &store.muAbsrpVInternal[25]);

  auto& M = store.physclAttribsArray;
  auto& I = store.physclAttribsArrayInternal;
  auto& B = store.physclAttribsArrayBBL;
  // Row 26: mean thickness 2, area 100; partners of volume 60 and 40.
  M.At(26, 504) = 100.0f;
  I.At(26, 510) = 60.0f;
  I.At(26, 509) = 2.0f;
  B.At(26, 510) = 40.0f;
  B.At(26, 509) = 2.0f;
  // Row 25: the BBL partner is dry; row 24: positive volume, no thickness.
  M.At(25, 504) = 80.0f;
  I.At(25, 510) = 60.0f;
  I.At(25, 509) = 2.0f;
  B.At(25, 503) = 0.0002f;
  B.At(24, 510) = 5.0f;
  peluna_main::XZArray T(2, R), S(2, R), Z(2, R), A(2, R), V(2, R);
  pds::GETATTRIBVALSFORWQCALCN(store, T, S, Z, A, V);
  EXPECT_FLOAT_EQ(Z(1, 26), 2.0f);
  // The expected shares of the mean area are 100 * 60 / (60 + 40) = 60 here and 100 * 40 / (60 +
  // 40) = 40 for the BBL partner.
  EXPECT_FLOAT_EQ(A(1, 26), 60.0f);
  EXPECT_FLOAT_EQ(V(1, 26), 60.0f);
  EXPECT_FLOAT_EQ(Z(2, 26), 2.0f);
  EXPECT_FLOAT_EQ(A(2, 26), 40.0f);
  // The dry partner has no volume, so the internal one takes the whole area, 80 * 60 / 60 = 80.
  EXPECT_FLOAT_EQ(A(1, 25), 80.0f);
  EXPECT_FLOAT_EQ(Z(2, 25), 0.0f);
  EXPECT_FLOAT_EQ(A(2, 25), 0.0f);
  // Salinity is still copied for a dry partner, 0.0002 becoming 0.2 psu.
  EXPECT_FLOAT_EQ(S(2, 25), 0.2f);
  // Without thickness a partner gets no area, but its volume is passed on.
  EXPECT_FLOAT_EQ(Z(2, 24), 0.0f);
  EXPECT_FLOAT_EQ(A(2, 24), 0.0f);
  EXPECT_FLOAT_EQ(V(2, 24), 5.0f);
  // The partners' areas add up to the mean layer's.
  EXPECT_FLOAT_EQ(A(1, 26) + A(2, 26), M.At(26, 504));
}

// Wet, dry and stale rows of every store, each value its own, and (with
// boundary-layer mixing) a partner without thickness.
void FillStoresForGathering(pds::PhysDataStore& store) {
  // Requires a created store: with mixing off, the internal and BBL stores do not exist and are
  // passed over.
  for (auto* s : {&store.physclAttribsArray, &store.physclAttribsArrayInternal, &store.physclAttribsArrayBBL}) {
    if (!s->exists()) continue;
    for (int r = 1; r <= R; ++r) {
      // Rows 4, 8 and so on to 24 are zero. Elsewhere the + 1 keeps values above zero, for example
      // 0.17 at row 1, code 501 (501 % 97 = 16), and 97 being prime makes the 13 values of a row
      // differ.
      for (int a = 501; a <= 513; ++a) s->At(r, a) = r % 4 == 0 ? 0.0f : 0.01f * static_cast<float>(r * a % 97 + 1);
    }
  }
  // Row 7 keeps its positive volume, which gives the case of a wet partner without thickness.
  if (store.doBBLMixing) store.physclAttribsArrayBBL.At(7, 509) = 0.0f;
}

// A lake's stores, filled for the gathering (FillStoresForGathering), with
// the cells per row the gathering writes.
struct GatheringStores {
  std::unique_ptr<setupfixture::Run> run;
  pds::PhysDataStore store;
  int nx = 0;
};
// The order matters: creation sets doBBLMixing, which decides nx and which stores get filled.
std::unique_ptr<GatheringStores> StoresForGathering(float bblDissipation) {
  auto s = std::make_unique<GatheringStores>();
  s->run = LoadWith(simfixture::Spec{}, bblDissipation);
  pds::InstantiatePhysDataStore(s->store, s->run->setup, s->run->consts, 1, R);
  s->nx = s->store.doBBLMixing ? 2 : 1;
  FillStoresForGathering(s->store);
  return s;
}

// Work done on a row as it is gathered (the packing makes each cell hold its
// layer there) sees the row complete, once, in order, and is not undone by
// the gathering of the rows after it: the matrices end as a whole gathering
// followed by the same work row by row.
TEST(PhysDataStore, RowWorkDuringTheGatheringEqualsWorkAfterIt) {
  for (const float bblCoeff : {0.0f, 1.4e-5f}) {
    SCOPED_TRACE(bblCoeff);
    const auto stores = StoresForGathering(bblCoeff);
    pds::PhysDataStore& store = stores->store;
    const int nx = stores->nx;
    // i is the position of the row's first cell in the flat arrays. The nx cells each subtract the
    // area of that first cell, and tripling z makes repeated work give a different result.
    auto rowWork = [nx](peluna_main::XZArray& Z, peluna_main::XZArray& A, const peluna_main::XZArray& V,
                        std::size_t i) {
      float* z = Z.values().data() + i;
      const float* v = V.values().data() + i;
      for (int c = 0; c < nx; ++c) z[c] = z[c] * 3.0f + v[c] - A.values()[i];
    };
    peluna_main::XZArray T(nx, R), S(nx, R), Z(nx, R), A(nx, R), V(nx, R);
    peluna_main::XZArray T2(nx, R), S2(nx, R), Z2(nx, R), A2(nx, R), V2(nx, R);
    // Plain gathering as the reference. It must stay unworked until the callback below has
    // compared the rows against it.
    pds::GETATTRIBVALSFORWQCALCN(store, T2, S2, Z2, A2, V2);
    std::vector<std::size_t> seen;
    pds::GatherForWQ(store, T, S, Z, A, V, [&](std::size_t i) {
      // The row is complete when its work starts.
      for (std::size_t c = i; c < i + static_cast<std::size_t>(nx); ++c) {
        // A failing ASSERT leaves only the lambda, so the gathering goes on and the row is absent
        // from seen.
        ASSERT_EQ(T.values()[c], T2.values()[c]);
        ASSERT_EQ(Z.values()[c], Z2.values()[c]);
        ASSERT_EQ(A.values()[c], A2.values()[c]);
      }
      rowWork(Z, A, V, i);
      seen.push_back(i);
    });
    for (int r = 0; r < R; ++r) rowWork(Z2, A2, V2, static_cast<std::size_t>(r * nx));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(R));
    // With two cells per row the expected offsets are 0, 2, 4 and so on up to 52.
    for (int r = 0; r < R; ++r) EXPECT_EQ(seen[static_cast<std::size_t>(r)], static_cast<std::size_t>(r * nx));
    for (auto [a, b] : {std::pair{&T, &T2}, {&S, &S2}, {&Z, &Z2}, {&A, &A2}, {&V, &V2}}) {
      EXPECT_TRUE(std::ranges::equal(a->values(), b->values()));
    }
  }
}

// A row's thicknesses and areas changed by hold before they are stored (the
// packing makes each cell hold its layer so) end as the same change made
// on the matrices after a whole gathering, to the bit; hold sees each row
// with the cells the gathering writes.
TEST(PhysDataStore, RowHeldBeforeItIsStoredEqualsHoldingAfterTheGathering) {
  for (const float bblCoeff : {0.0f, 1.4e-5f}) {
    SCOPED_TRACE(bblCoeff);
    const auto stores = StoresForGathering(bblCoeff);
    pds::PhysDataStore& store = stores->store;
    const int nx = stores->nx;
    // The thickness is worked out before the area changes, so it uses the gathered area: 2, 4 and
    // 6 for thickness, area and volume give 6 / 4 = 1.5 and then 4 * 3 - 6 = 6.
    const auto hold = [](float& thick, float& area, float vol) {
      if (thick > 0.0f && area > 0.0f && vol > 0.0f) thick = vol / area;
      area = area * 3.0f - vol;
    };
    peluna_main::XZArray T(nx, R), S(nx, R), Z(nx, R), A(nx, R), V(nx, R);
    peluna_main::XZArray T2(nx, R), S2(nx, R), Z2(nx, R), A2(nx, R), V2(nx, R);
    pds::GETATTRIBVALSFORWQCALCN(store, T2, S2, Z2, A2, V2);
    for (int r = 1; r <= R; ++r) {
      for (int c = 1; c <= nx; ++c) hold(Z2(c, r), A2(c, r), V2(c, r));
    }
    int rows = 0;
    // This form takes two callbacks: the first edits the row while it is still held in
    // GatheredRow, the second runs per row and here just counts.
    pds::GatherForWQ(
        store, T, S, Z, A, V, 0,
        [&](pds::GatheredRow& row) {
          ASSERT_EQ(row.cells, nx);
          for (int c = 0; c < row.cells; ++c) hold(row.thick[c], row.area[c], row.vol[c]);
        },
        [&](std::size_t) { ++rows; });
    EXPECT_EQ(rows, R);
    for (auto [a, b] : {std::pair{&T, &T2}, {&S, &S2}, {&Z, &Z2}, {&A, &A2}, {&V, &V2}}) {
      // Comparing bytes is stricter than comparing floats, as it tells -0 from +0.
      EXPECT_EQ(std::memcmp(a->values().data(), b->values().data(), a->values().size_bytes()), 0);
    }
  }
}

// The column queries answer without a created store, with -9999 for the limits and 0 for the pH
// index.
TEST(WQDataStore, NoColumnsWithWaterQualityOff) {
  wds::WQDataStore store;
  EXPECT_EQ(wds::LowestWQColumnNum(store), -9999);
  EXPECT_EQ(wds::HighestWQColumnNum(store), -9999);
  EXPECT_FALSE(wds::PH_ISSIMULATED(store));
  EXPECT_EQ(wds::PH_INDEX(store), 0);
  // The model configures itself from the lake's simulation file, which
  // here carries no water-quality inputs.
  simfixture::Spec spec;
  spec.doWQ = 1;
  auto run = LoadWith(spec);
  peluna::Model model;
  model.run.driverSimFileId = trsimio::GETSIMFILEID_OK(run->sim);
  EXPECT_FALSE(run->Step([&] {
    wds::InstantiateWQDataStore(store, model, run->setup, run->consts, 2000060, 1, R, 1.0f,
                                trsetupdata::WordSymbolsV(run->setup));
  }));
  EXPECT_NE(run->outcome.exitStatus, 0);
  // The captured output shows that configuration had begun before the stop, and the flag below
  // that a failed creation does not mark the store as existing.
  EXPECT_NE(run->outcome.out.find("Starting PELUNA Configuration"), std::string::npos);
  EXPECT_FALSE(store.WQdataStructExists);
}

// The state has R - 1 = 26 rows per list, one fewer than the physical store, because the
// pseudo-sediment layer is kept apart from the model's arrays.
TEST(WQDataStore, RowsOfOneBasin) {
  simfixture::Spec spec;
  spec.doWQ = 1;
  auto run = LoadWith(spec);
  const auto columns = ModelWithColumns();
  peluna::Model model;
  wds::WQDataStore store;
  ASSERT_TRUE(run->Step([&] {
    wds::InstantiateWQDataStore(store, model, run->setup, run->consts, 2000060, 1, R, 1.0f,
                                trsetupdata::WordSymbolsV(run->setup), columns);
  })) << run->outcome.stopMessage << run->outcome.out;
  EXPECT_EQ(store.numOfPelunaRowsPerLL, 26);
  EXPECT_EQ(store.totNumOfTovralRows, 27);
  EXPECT_EQ(store.totNumOfPelunaRows, 26);
  EXPECT_EQ(model.WQ3D.a3d.rows(), 26);
  EXPECT_EQ(wds::LowestWQColumnNum(store), 1);
  EXPECT_EQ(wds::HighestWQColumnNum(store), 20);
  // Depths run against the row number: 26 in row 1, 22 in row 5 and 1 in row 26.
  for (int i : {1, 5, 26}) EXPECT_FLOAT_EQ(store.depths_V(1, i), static_cast<float>(27 - i));
  // Every transported column is mixed by volume concentration (pH is never simulated).
  EXPECT_EQ(store.WQ_VolConcIndicesV.size(), 19u);
  EXPECT_EQ(store.WQ_VolConcIndicesV.front(), 1);
  const auto log = run->logText();
  EXPECT_NE(log.find("    startDay = 2000060   (ordinal date)\n"), std::string::npos);
  EXPECT_NE(log.find("    lastColNumPELUNA  (= UBOUND(WQ3D%a3d, DIM = 2)) = 20\n"), std::string::npos);
  EXPECT_NE(log.find("    pH is not simulated.\n"), std::string::npos);

  wds::FlagNewLLforWQData(store);
  std::vector<layerclass::Layer> layers(R);
  for (int k = 0; k < R; ++k) {
    auto& l = layers[k];
    wds::MapTovralLayerWQ(store, model, l.WQAttrib, l.AbsorpCoeff, l.TotsAttrib, k);
  }
  // Layer 0 points at the store's own sediment buffer and coefficient; layers 1 to 26 point into
  // the model's state, at row 27 - k.
  EXPECT_EQ(layers[0].WQAttrib, store.pseudoSedLayerForWQ_V.data());
  EXPECT_EQ(layers[0].AbsorpCoeff, &store.pseudoSedLayerForAbsrpCoeff);
  EXPECT_EQ(layers[1].WQAttrib, wqstandin::Row(model.WQ3D.a3d, 26));
  EXPECT_EQ(layers[26].WQAttrib, wqstandin::Row(model.WQ3D.a3d, 1));
  // EXTC is column 20, so the layer's absorption coefficient is the element 19 places into its
  // row.
  EXPECT_EQ(layers[26].AbsorpCoeff, wqstandin::Row(model.WQ3D.a3d, 1) + 19);
  EXPECT_EQ(store.WQArrayRowIndex, 0);
  EXPECT_NE(run->logText().find("        muAbsrpPtr for this layer is mapped to WQ3D%a3d(26,20)\n"), std::string::npos);
  float *a = nullptr, *b = nullptr, *c = nullptr;
  EXPECT_FALSE(run->Step([&] { wds::MapTovralLayerWQ(store, model, a, b, c, R); }));
  EXPECT_EQ(run->outcome.stopMessage, "ASSERT:  program terminated");

  // A column view reads the state the layers write.
  layers[3].WQAttrib[6] = 4.5f;
  EXPECT_FLOAT_EQ(wds::WQColumnPtr(store, model, 7)(24), 4.5f);
  // Columns 1 to 20 exist here; 21 would be the first derived total.
  EXPECT_FALSE(run->Step([&] { wds::WQColumnPtr(store, model, 0); }));
  EXPECT_FALSE(run->Step([&] { wds::WQColumnPtr(store, model, 21); }));  // no totals selected
  EXPECT_FALSE(run->Step([&] {
    wds::InstantiateWQDataStore(store, model, run->setup, run->consts, 2000060, 1, R, 1.0f, {}, columns);
  }));
  EXPECT_EQ(run->outcome.stopMessage, "InstantiateWQDataStore:  WQ data structure already exists.");
}

// Mixing makes two lists of 26 rows, 52 in all, in the model's state. The internal partners take
// rows 1 to 26 and the BBL partners 27 to 52, while the mean layers live in the store's own
// arrays.
TEST(WQDataStore, RowsWithBoundaryLayerMixing) {
  simfixture::Spec spec;
  spec.doWQ = 1;
  spec.selections = {2, 1, 96};  // TEMPTURE, SALINITY and one derived total
  spec.numOutputSelections = 3;
  auto run = LoadWith(spec, 1.4e-5f);
  peluna::Model model;
  std::vector<std::string> symbols = {"TEMPTURE", "TN"};
  wds::WQDataStore store;
  ASSERT_TRUE(run->Step([&] {
    wds::InstantiateWQDataStore(store, model, run->setup, run->consts, 2000060, 1, R, 1.0f, symbols,
                                ModelWithColumns());
  })) << run->outcome.stopMessage;
  EXPECT_EQ(store.numOfLayerLists, 2);
  EXPECT_EQ(store.totNumOfPelunaRows, 52);
  EXPECT_EQ(model.run.xn, 2);
  EXPECT_TRUE(model.run.bblMixing);
  EXPECT_EQ(model.WQ3D.a3d.rows(), 52);
  EXPECT_EQ(model.derived.ntot, 1);

  wds::FlagNewLLforWQData(store);
  std::vector<layerclass::Layer> mean(R), internal(R), bbl(R);
  for (int k = 0; k < R; ++k) {
    wds::MapTovralLayerWQ(store, model, mean[k].WQAttrib, mean[k].AbsorpCoeff, mean[k].TotsAttrib, k);
  }
  for (int k = 0; k < R; ++k) {
    wds::MapTovralInternalLayerWQ(store, model, internal[k].WQAttrib, internal[k].AbsorpCoeff,
                                  internal[k].TotsAttrib, k);
    wds::MapTovralBBLLayerWQ(store, model, bbl[k].WQAttrib, bbl[k].AbsorpCoeff, bbl[k].TotsAttrib, k);
  }
  EXPECT_EQ(internal[1].WQAttrib, wqstandin::Row(model.WQ3D.a3d, 26));
  EXPECT_EQ(internal[26].WQAttrib, wqstandin::Row(model.WQ3D.a3d, 1));
  EXPECT_EQ(bbl[1].WQAttrib, wqstandin::Row(model.WQ3D.a3d, 52));
  EXPECT_EQ(bbl[26].WQAttrib, wqstandin::Row(model.WQ3D.a3d, 27));
  EXPECT_EQ(bbl[26].TotsAttrib, wqstandin::Row(model.WQ3D.tot, 27));
  // Mean rows lie one after another, 20 columns each, so row 26 starts at 25 * 20 = 500. There is
  // one total per row, hence 25 in the totals.
  EXPECT_EQ(mean[1].WQAttrib, store.WQAttribsArray.data() + 25 * 20);
  EXPECT_EQ(mean[1].TotsAttrib, store.WQTotalsArray.data() + 25);

  // The fetches of both lists are equal; the column views are the mean
  // layers' own 26 rows.
  const auto log = run->logText();
  EXPECT_NE(log.find(" SetupFetchVector: ----------\n"), std::string::npos);
  mean[2].WQAttrib[0] = 7.0f;
  mean[2].TotsAttrib[0] = 9.0f;
  auto column = wds::WQColumnPtr(store, model, 1);
  EXPECT_EQ(column.size(), 26);
  EXPECT_FLOAT_EQ(column(25), 7.0f);
  // Column numbers beyond the 20 state columns lead on to the totals, so 21 is the first total.
  EXPECT_FLOAT_EQ(wds::WQColumnPtr(store, model, 21)(25), 9.0f);
}

// Two states the store must refuse: one with 498 columns, and one whose rows do not match the
// lake's two basins.
TEST(WQDataStore, StateShapeChecks) {
  simfixture::Spec spec;
  spec.doWQ = 1;
  auto run = LoadWith(spec);
  peluna::Model wide;
  wds::WQDataStore store;
  EXPECT_FALSE(run->Step([&] {
    wds::InstantiateWQDataStore(store, wide, run->setup, run->consts, 2000060, 1, R, 1.0f, {}, ModelWithColumns(498));
  }));
  EXPECT_EQ(run->outcome.stopMessage, "InstantiateWQDataStore:  upper limit error for WQ array");

  // The lake hands the model its basins as the y extent, which the model
  // refuses under the lake's driver (the stand-in allocates them, and the
  // store finds the rows differing).
  peluna::Model model;
  wds::WQDataStore twoBasins;
  int yn = 0;
  const auto columns = ModelWithColumns();
  EXPECT_FALSE(run->Step([&] {
    wds::InstantiateWQDataStore(twoBasins, model, run->setup, run->consts, 2000060, 2, R, 1.0f, {},
                                [&](peluna::Model& m, std::span<const std::string> s, bool b, const wds::WQGrid& g) {
                                  yn = g.yn;
                                  columns(m, s, b, g);
                                });
  }));
  EXPECT_EQ(yn, 2);
  EXPECT_EQ(run->outcome.stopMessage, "ASSERT:  program terminated");
}
