// A layer list built from a small fixture set-up: the layers bound to the
// stores, their derived values, the stream entrainment coefficients and the
// construction report in the run log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "hydro/lake/layerlistclass.hpp"
#include "hydro/setup/physdatastruct.hpp"
#include "hydro/setup/pseudoconsts.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"
#include "hydro/setup/wqdatastruct.hpp"
#include "support/wqstandin.hpp"
#include "lakefixtures.hpp"
#include "support/testsupport.hpp"

using namespace layerlistclass;
using namespace layerclass;
using lakefixtures::RunLogCapture;
using testsupport::Capture;
using testsupport::Lines;

namespace {

// Slot 0 lies below the lowest water layer, so a list of 31 slots can hold at most 30 wet layers.
constexpr int kRows = 31;  // layer slots: 24 wet layers of 0.5 m plus 7

// A 12 m deep basin whose stage points lie every metre from its zero-height
// elevation of 100 m, a five-point initial profile 2 m apart, a surface
// stream and a subsurface one.
trsetupdata::SetupData FixtureSetup() {
  trsetupdata::SetupData s;
  s.lakeInfo.NumOfBasins = 1;
  s.lakeInfo.Latitude_deg = 52.0f;
  s.lakeInfo.Latitude_rad = 52.0f * trsetupdata::kDegToRad;
  s.lakeInfo.ElevAboveSeaLevel = 100.0f;
  s.config.DoWQcalcns = false;
  s.config.AbsorpCoeffsV = {0.3f};
  s.config.MinLayerDeltaZsV = {0.5f};
  s.config.MaxLayerDeltaZsV = {3.0f};
  s.config.SimTimeStep = 3600;
  s.config.DoNeutralAtmosCalc = true;

  trsetupdata::MorphRecord m;
  m.ZeroHtElevation = 100.0f;
  m.CrestElevation = 112.0f;
  // Stage points carry elevations, while the list works in heights above ZeroHtElevation: the
  // crest at 112 m becomes a CrestHeight of 12. The second value rises steadily from 10000 at the
  // bottom to 298000 at the crest.
  for (int i = 0; i <= 12; ++i) {
    m.StgPointV.push_back({100.0f + static_cast<float>(i), 1.0e4f + 2.0e3f * static_cast<float>(i * i)});
  }
  m.NumOfStgPoints = static_cast<int>(m.StgPointV.size());
  trsetupdata::StreamRecord surface;
  // The value -8888 stands in place of a height for a stream that enters at the surface; the list
  // keeps it as it is in InflowHt.
  surface.InflowHt = -8888.0f;
  surface.HalfAngle = 60.0f;
  surface.BedSlope = 2.0f;
  surface.DragCoeff = 0.016f;
  // The name is padded with blanks to 20 characters, and the padding survives into the list's
  // StreamName, where it is compared.
  surface.Name = "North brook         ";
  surface.IsSurfInflow = true;
  trsetupdata::StreamRecord deep = surface;
  deep.InflowHt = 4.0f;
  deep.HalfAngle = 45.0f;
  deep.BedSlope = 5.0f;
  deep.DragCoeff = 0.02f;
  deep.Name = "South river         ";
  // A stream that is not a surface inflow makes the build create PlumeParcel and work out
  // BetaSinglePhase.
  deep.IsSurfInflow = false;
  m.StreamV = {surface, deep};
  m.NumOfStreams = 2;
  s.morph.push_back(m);

  trsetupdata::InitProfRecord prof;
  // Temperatures run from the bottom point up, so the warmest and lightest water is on top. The
  // points lie at heights 2, 4, 6, 8 and 10 m, which leaves the top 2 m of the basin empty.
  const float temps[] = {8.0f, 10.0f, 12.0f, 15.0f, 18.0f};
  for (int i = 0; i < 5; ++i) prof.ProfPointV.push_back({2.0f * static_cast<float>(i + 1), temps[i], 0.0002f});
  prof.NumOfInitProfilePoints = 5;
  s.initProf.push_back(prof);

  // For sensor type 1 a height of 10 m is accepted although the crest is at 12 m; type 2, a fixed
  // height, must be above the crest.
  s.metInstrInfo.WindSpeedSensorHtType = 1;
  s.metInstrInfo.WindSpeedSensorHt = 10.0f;
  // A default destratifier record has no diffusers, so BetaTwoPhase keeps its marker value of
  // -9999.
  s.destratSys.emplace_back();
  return s;
}

// The coefficient decides whether boundary-layer lists are built: zero leaves them out, a positive
// value builds them and a negative one stops the build.
pseudoconsts::PseudoConsts FixtureConsts(float bblDissCoeff = 0.0f) {
  pseudoconsts::PseudoConsts pc;
  pc.BBLDissipationCoeff = bblDissCoeff;
  pc.BuoyantPlumeEntrainCoeff = 0.083f;
  pc.BubPlumeEntrainCoeff = 0.1f;
  return pc;
}

// One run's set-up, stores and layer list, with the run log of the build.
struct Built {
  trsetupdata::SetupData setup;
  pseudoconsts::PseudoConsts consts;
  physdatastruct::PhysDataStore phys;
  // The list's slots point into the rows of phys, so the store has to live as long as the list
  // does.
  LayerList ll;
  std::string log;
  std::string morphOut;
  testsupport::Outcome outcome;
};

// storeRows: rows per list of the physical store; listRows: the slots the
// list is asked to take (the same unless given).
std::unique_ptr<Built> Build(trsetupdata::SetupData setup, pseudoconsts::PseudoConsts consts, int storeRows = kRows,
                             int listRows = 0) {
  // Store and list sizes can differ, so that a list which is too short can be tried against a
  // store of full size.
  const int rows = listRows > 0 ? listRows : storeRows;
  auto b = std::make_unique<Built>();
  b->setup = std::move(setup);
  b->consts = consts;
  {
    std::ostringstream quiet;
    zlt::RunLogScope scope(quiet);
    physdatastruct::InstantiatePhysDataStore(b->phys, b->setup, b->consts, 1, storeRows);
  }
  RunLogCapture log;
  std::ostringstream morphOut;
  // The two null pointers stand where the water-quality store and model go in a coupled run;
  // DoWQcalcns is false in this set-up.
  BuildContext ctx{b->setup, b->consts, b->phys, nullptr, nullptr, morphOut};
  // Capture turns a stop into a recorded outcome instead of ending the test program. A caller must
  // look at outcome.stopped before reading the list, which may be only partly built after a stop.
  b->outcome = Capture([&] { NewLayerLists(ctx, b->ll, 1, rows, 100.0f, 12.0f, 3600); });
  b->log = log.text();
  b->morphOut = morphOut.str();
  return b;
}

// Lines of a report from the first line equal to `first` on.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first) {
  // The whole line has to match. If none does, the result is empty, so the function also serves to
  // check that a line is present or absent; callers that index the result assert its size first.
  auto it = std::find(lines.begin(), lines.end(), first);
  return {it, lines.end()};
}

// Width 13 with six decimals matches the numbers in the log: 0.083 becomes 8.300000E-02 with one
// blank before it, the place of a minus sign.
std::string Sci13(double v) { return ffmt::ES(v, 13, 6); }

}  // namespace

// Each profile point becomes the top of one layer, so five points give five wet layers. The
// derived values are worked out again here from the morphometry and the density function and
// compared with the stored ones.
TEST(LayerListBuild, InitialLayersFollowTheProfileAndTheMorphometry) {
  auto b = Build(FixtureSetup(), FixtureConsts());
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  const LayerList& ll = b->ll;
  EXPECT_EQ(ll.NumWetLayers, 5);
  EXPECT_EQ(ll.MaxNumWetLayers, kRows - 1);
  EXPECT_EQ(ll.Layer.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(ll.MinLayerThickness, 0.5f);
  EXPECT_EQ(ll.MaxLayerThickness, 3.0f);
  EXPECT_EQ(ll.CrestHeight, 12.0f);
  // Slot 0 has zero height, so it can serve as the layer below layer 1 in the differences taken
  // further down.
  EXPECT_EQ(LAYERDENSITY(ll.Layer[0]), 0.0f);
  EXPECT_EQ(LAYERHEIGHT(ll.Layer[0]), 0.0f);

  // Bound layers view the store's rows: layer k of the list is row R - k.
  EXPECT_EQ(ll.Layer[3].PhysAttrib, b->phys.physclAttribsArray.Row(kRows - 3));
  // Rows are counted from 1 but this vector from 0, so layer 3 in row 28 has its coefficient at
  // element 27.
  EXPECT_EQ(ll.Layer[3].AbsorpCoeff, b->phys.muAbsrpV.data() + (kRows - 3 - 1));
  EXPECT_FLOAT_EQ(LAYERSW_ABSRPCOEFF(ll.Layer[3]), 0.3f);

  const float temps[] = {8.0f, 10.0f, 12.0f, 15.0f, 18.0f};
  float pressAbove = 0.0f;  // gauge pressure at the top of the layer [Pa]
  // The loop runs from the surface down because a layer's pressure depends on the weight of the
  // water above it, gathered in pressAbove.
  for (int i = 5; i >= 1; --i) {
    SCOPED_TRACE(i);
    const Layer& l = ll.Layer[static_cast<std::size_t>(i)];
    const Layer& below = ll.Layer[static_cast<std::size_t>(i) - 1];
    EXPECT_FLOAT_EQ(LAYERHEIGHT(l), 2.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(LAYERTEMPTURE(l), temps[i - 1]);
    EXPECT_FLOAT_EQ(LAYERSALINITY(l), 0.0002f);
    EXPECT_FLOAT_EQ(LAYERTHICKNESS(l), 2.0f);
    float area = 0.0f;
    float cumulVol = 0.0f;
    morphclass::CalcAreaCumulVolFromHt(ll.Morph, LAYERHEIGHT(l), area, cumulVol);
    EXPECT_FLOAT_EQ(LAYERAREA(l), area);
    EXPECT_FLOAT_EQ(LAYERCUMULVOL(l), cumulVol);
    EXPECT_FLOAT_EQ(LAYERVOLUME(l), cumulVol - LAYERCUMULVOL(below));
    EXPECT_GT(LAYERCOFMHT(l), LAYERHEIGHT(below));
    EXPECT_LT(LAYERCOFMHT(l), LAYERHEIGHT(l));
    // Gauge pressure at the centre of mass, the first density estimate taken
    // with the water above; the layer's density at that pressure.
    const Layer& above = ll.Layer[static_cast<std::size_t>(std::min(i + 1, 5))];
    // Density depends on pressure and pressure on density, so the build starts from an estimate
    // with the salt and temperature of the layer above. The top layer has none above it: min(6, 5)
    // picks the layer itself, at zero gauge pressure.
    const float firstDensity = trutilities::Density(LAYERSALINITY(above), LAYERTEMPTURE(above), pressAbove);
    const float press = pressAbove + firstDensity * 9.81f * (LAYERHEIGHT(l) - LAYERCOFMHT(l));
    EXPECT_FLOAT_EQ(LAYERPRESSURE(l), press);
    EXPECT_FLOAT_EQ(LAYERDENSITY(l), trutilities::Density(0.0002f, temps[i - 1], press));
    // Attribute 508 is the density less 1000.
    EXPECT_FLOAT_EQ(Value(l, 508), LAYERDENSITY(l) - 1000.0f);
    EXPECT_FLOAT_EQ(LAYERMASS(l), LAYERVOLUME(l) * LAYERDENSITY(l));
    // Going on to the next layer takes the full 2 m and the final density, not the estimate and
    // the distance to the centre of mass used for the layer's own pressure.
    pressAbove += LAYERDENSITY(l) * 9.81f * 2.0f;
  }
  // The bottom layer is a cone-shaped bowl: three quarters of its height.
  EXPECT_FLOAT_EQ(LAYERCOFMHT(ll.Layer[1]), 1.5f);
  // Roughly 2 m of water weighs 19.6 kPa; the pressure grows downward.
  EXPECT_NEAR(LAYERPRESSURE(ll.Layer[4]) - LAYERPRESSURE(ll.Layer[5]), 1000.0f * 9.81f * 2.0f, 200.0f);

  // The water surface is the highest profile point, 10 m, and not the crest.
  EXPECT_FLOAT_EQ(CurrentLayerListSurfHeight(ll), 10.0f);
  // Adding up float volumes rounds differently from reading the cumulative volume, hence a
  // relative tolerance.
  EXPECT_NEAR(CurrentLayerListVolume(ll), LAYERCUMULVOL(ll.Layer[5]), 1e-6 * LAYERCUMULVOL(ll.Layer[5]));
  EXPECT_NEAR(CurrentLayerListMass(ll), CurrentLayerListH2OMass(ll) + CurrentLayerListSaltMass(ll),
              1e-6 * CurrentLayerListMass(ll));
  EXPECT_EQ(ll.InitH2OMass, CurrentLayerListH2OMass(ll));
  EXPECT_EQ(ll.PrevSaltMass, ll.InitSaltMass);

  // Work layers and vectors exist for the time step.
  EXPECT_NE(ll.Aliquot.PhysAttrib, nullptr);
  EXPECT_NE(ll.ThisLayer.PhysAttrib, nullptr);
  EXPECT_NE(ll.PlumeParcel.PhysAttrib, nullptr);  // a subsurface stream
  // The build has already made the parcel for the subsurface stream and leaves this flag false; in
  // EdgeSettings, with no streams, it ends true.
  EXPECT_FALSE(ll.plumeParcelNeeded);
  EXPECT_EQ(ll.Nsq_V.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(ll.LayerHeat_V.size(), static_cast<std::size_t>(kRows));
  EXPECT_TRUE(ll.BottomStressMags_V.empty());
  EXPECT_TRUE(ll.BBL.empty());
  // The product comes to about 0.14706, with 0.083 being the entrainment coefficient from the
  // fixture constants.
  EXPECT_NEAR(ll.BetaSinglePhase, 0.083f * 0.6f * 6.283184f * 0.1f * 4.7f, 1e-7f);
  EXPECT_EQ(ll.BetaTwoPhase, -9999.0f);  // no diffusers
  EXPECT_NEAR(ll.AtmosPressure, trutilities::ATMOSPHERICPRESSURE(100.0f), 1e-4f);
}

// The entrainment coefficient E is put back into a * E^2 + bq * E + c = 0. With a positive and c
// negative, the two roots have opposite signs, so exactly one is positive, and that is the root
// the list must hold.
TEST(LayerListBuild, StreamEntrainmentSolvesItsQuadratic) {
  auto b = Build(FixtureSetup(), FixtureConsts());
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  const LayerList& ll = b->ll;
  ASSERT_EQ(ll.EntrainCoeff.size(), 2u);
  EXPECT_FLOAT_EQ(ll.StreamHalfAngle[1], 45.0f * 0.017453289f);
  EXPECT_FLOAT_EQ(ll.StreamBedSlope[1], 5.0f * 0.017453289f);
  EXPECT_EQ(ll.InflowHt[0], -8888.0f);
  EXPECT_EQ(ll.StreamName[1], "South river         ");
  for (std::size_t s = 0; s < 2; ++s) {
    const double sinA = std::sin(static_cast<double>(ll.StreamHalfAngle[s]));
    const double tanP = std::tan(static_cast<double>(ll.StreamBedSlope[s]));
    const double cd = ll.StreamBedDragCoeff[s];
    // For a drag coefficient of 0.016 this is 2.2 * 0.002024 + 0.0001, about 0.00455, which makes
    // a about 3.88.
    const double fc = 2.2 * std::pow(cd, 1.5) + 0.0001;
    const double E = ll.EntrainCoeff[s];
    const double Rin = ll.Rin[s];
    EXPECT_GT(E, 0.0);
    EXPECT_LT(E, 15.0 / 8.0 * tanP);
    const double a = 4.0 - 80.0 / 3.0 * fc;
    const double bq = 5.0 * cd / sinA + fc * (50.0 * tanP + 8.0 / 3.0);
    const double c = -5.0 * tanP * fc;
    // The terms cancel to nearly zero, so the error is measured against c, one of the terms, and
    // not against the sum.
    EXPECT_NEAR(a * E * E + bq * E + c, 0.0, 1e-6 * std::fabs(c));
    EXPECT_NEAR(fc / (Rin + 10.0 * fc), E, 1e-5 * E);  // E from the inflow Richardson number
  }

  const auto lines = From(Lines(b->log), " CalcEntrainCoeffAndRi: ----------");
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[1], "                        streamNum = 1");
  EXPECT_EQ(lines[2], " CalcEntrainCoeffAndRi:  sinAlpha =   0.86603   tanPhi = " + Sci13(std::tan(2.0 * 0.017453289)));
  EXPECT_EQ(lines[3], "    Cd =   0.01600");
  EXPECT_EQ(lines[4], "    Stream entrainment coefficient and Richardson number:");
  EXPECT_EQ(lines[5], "    streamNum =   1    E = " + Sci13(ll.EntrainCoeff[0]) + "   Rin = " + Sci13(ll.Rin[0]));
  EXPECT_EQ(lines[6], "    Substitute calculated Rin back into equation for E as a check:");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], " CalcEntrainCoeffAndRi: ----------");
}

// The log is checked in sections, each found by its first line, so lines between the sections may
// change without failing the test. The last section is the exception: it must match to the end of
// the log.
TEST(LayerListBuild, ConstructionReportInTheRunLog) {
  auto b = Build(FixtureSetup(), FixtureConsts());
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  const LayerList& ll = b->ll;
  const auto lines = Lines(b->log);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], " NewLayerLists:  ENTRY POINT----------");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], " -------NewMorph:");

  auto after = From(lines, " FlagNewLLforPhysData:---------");
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[2], "    numStreams = 2");

  // Each mean slot is bound and reported in turn.
  auto bound = From(lines, " ---- Layer constructor for Mean LL layer number     3");
  ASSERT_GE(bound.size(), 3u);
  // rfind with position 0 tests for a prefix, leaving the rest of the line unchecked.
  EXPECT_EQ(bound[1].rfind(" MapTovralLayerPhys:  for physical attributes, layer 3", 0), 0u);
  auto named = From(bound, " LayerClass.NewLayer: Mean LL:  layerNum = 3");
  // Between the name and the dashes at index 7 lies the six-line layer report: a heading, three
  // lines of values, the absorption coefficient and a blank.
  ASSERT_GE(named.size(), 9u);
  EXPECT_EQ(named[1], " Physical attributes:");
  EXPECT_EQ(named[7], " --------------");

  auto built = From(lines, " Mean Layer List: data structure is now built.");
  ASSERT_GE(built.size(), 2u);
  EXPECT_EQ(built[1], "    SEDMNT_LAYER_NUM = 0   thisLL%MaxNumWetLayers = 30");
  EXPECT_EQ(From(built, "    Created thisLL%AliquotLower.").size() > 0, true);

  // The expected text is made from the list's own value, so this checks the wording and format;
  // the value itself is checked in the first test.
  auto masses = From(lines, "    initial layer list H2O Mass  = " + Sci13(ll.InitH2OMass) + "  [kg]");
  ASSERT_GE(masses.size(), 3u);
  EXPECT_EQ(masses[1], "    initial layer list salt Mass = " + Sci13(ll.InitSaltMass) + "  [kg]");
  EXPECT_EQ(masses[2], "    CurrentLayerListMass = " + Sci13(CurrentLayerListMass(ll)) +
                           "   (should = sum of H2O and salt masses)");

  // Tcoriolis is 86400 / sin(52 deg), about 109643 s. That is under the limit of 604800 s, so it
  // becomes MaxShearProdTime. The latitude is 52 * pi / 180, or 0.91 rad.
  const std::vector<std::string> tail = {
      "    Created thisLL%PlumeParcel for potential subsurface single-phase inflow plume.",
      "    1-phase plume entrainment coefficient =  8.300000E-02",
      "    thisLL%BetaSinglePhase = " + Sci13(ll.BetaSinglePhase),
      "    latitudeDegrees =   52.00   latitudeRadians =    0.91",
      "    effectiveAbsLat =    0.91  [rad]",
      "    MAX_ALLOWED_SHEAR_PROD_TIME = 604800  [s]      Tcoriolis = " +
          ffmt::I0(static_cast<int>(86400.0f / std::sin(52.0f * trsetupdata::kDegToRad))) + "  [s]",
      "    MaxShearProdTime =  1.096430E+05  [s]",
      "    elevAboveSeaLevel =  1.000000E+02  [m]",
      "    thisLL%AtmosPressure = " + Sci13(ll.AtmosPressure) + "  [hPa]",
      "    thisLL%WindSpeedSensorHtType = 1   thisLL%WindSpeedSensorHt =  1.000000E+01  [m]",
      "    DoNeutralAtmosCalc() = T",
      "    i.e., do calculations assuming a neutral atmosphere",
      "",
      " CreateLayerObj:-------",
      "    Physical attibutes vector created; size = 13",
      "    Created thisLL%ThisLayer.",
      " CreateLayerObj:-------",
      "    Physical attibutes vector created; size = 13",
      "    Created thisLL%LowerLayer.",
      "    Created thisLL%Nsq_V.",
      "    Created thisLL%PrevThick_V.",
      "    Created thisLL%PrevHeight_V.",
      "    Created thisLL%VolIntoAliquot_V.",
      " NewLayerLists:  EXIT POINT----------",
      "",
  };
  // Comparing whole vectors also fixes the order of the steps and shows that nothing is logged
  // after the exit point.
  EXPECT_EQ(From(lines, tail[0]), tail);
}

TEST(LayerListBuild, TheReportedLayerListMatchesTheLayers) {
  auto b = Build(FixtureSetup(), FixtureConsts());
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  RunLogCapture log;
  OutputLayerList(b->ll);
  const auto lines = Lines(log.text());
  ASSERT_EQ(lines.size(), 5u * 9u);
  for (int i = 1; i <= 5; ++i) {
    const auto first = static_cast<std::size_t>(i - 1) * 9;
    EXPECT_EQ(lines[first], " ================");
    EXPECT_EQ(lines[first + 1], " Mean LL:");
    EXPECT_EQ(lines[first + 2], " ---Layer " + std::to_string(i) + ":");
    // Read the thirteen values back from the report.
    std::vector<float> values;
    for (std::size_t k = first + 4; k <= first + 6; ++k) {
      std::istringstream in(lines[k]);
      float v = 0.0f;
      while (in >> v) values.push_back(v);
    }
    ASSERT_EQ(values.size(), 13u);
    const Layer& l = b->ll.Layer[static_cast<std::size_t>(i)];
    for (int n = 0; n < 13; ++n) {
      // Six decimals in scientific form round by at most 5e-7 of the value; the added 1e-12 allows
      // for attributes that are zero.
      EXPECT_NEAR(values[static_cast<std::size_t>(n)], l.PhysAttrib[n], 5e-7f * std::fabs(l.PhysAttrib[n]) + 1e-12f)
          << "layer " << i << " attribute " << 501 + n;
    }
  }
}

// A positive coefficient builds two partner lists beside the mean one. At the start the internal
// layers hold all that the mean layers hold and the boundary layers nothing, so the partners
// together match the mean list.
TEST(LayerListBuild, PartnerListsWithBottomBoundaryLayerMixing) {
  auto b = Build(FixtureSetup(), FixtureConsts(0.5f));
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  const LayerList& ll = b->ll;
  EXPECT_TRUE(ll.doBBL);
  EXPECT_EQ(ll.NumWetBBLs, 5);
  EXPECT_EQ(ll.NumWetInternals, 5);
  ASSERT_EQ(ll.BBL.size(), static_cast<std::size_t>(kRows));
  // The loop starts at 0 because the slot below the water is copied to the internal list too.
  for (int i = 0; i <= 5; ++i) {
    const auto k = static_cast<std::size_t>(i);
    for (int n = 0; n < 13; ++n) EXPECT_EQ(ll.Internal[k].PhysAttrib[n], ll.Layer[k].PhysAttrib[n]);
    EXPECT_EQ(LAYERMASS(ll.BBL[k]), 0.0f);  // the BBL rows start empty
  }
  // Each partner list views a store of its own but counts rows down in the same way, so layer 2 is
  // row 29 in both.
  EXPECT_EQ(ll.Internal[2].PhysAttrib, b->phys.physclAttribsArrayInternal.Row(kRows - 2));
  EXPECT_EQ(ll.BBL[2].PhysAttrib, b->phys.physclAttribsArrayBBL.Row(kRows - 2));
  // This vector has one element more than there are slots, while BBLHeat_V has just as many as the
  // slots.
  EXPECT_EQ(ll.BottomStressMags_V.size(), static_cast<std::size_t>(kRows) + 1);
  EXPECT_EQ(ll.BBLHeat_V.size(), static_cast<std::size_t>(kRows));
  EXPECT_FLOAT_EQ(ll.BBLdissCoeff, 0.5f);

  const auto lines = Lines(b->log);
  auto partners = From(lines, " BBL and Internal Layer Lists: data structures are  now built.");
  ASSERT_GE(partners.size(), 2u);
  EXPECT_EQ(partners[1], "    thisLL%NumWetBBLs = 5   thisLL%NumWetInternals = 5");
  auto internal = From(lines, " LayerClass.NewInternal:  layerNum = 4");
  ASSERT_GE(internal.size(), 2u);
  EXPECT_EQ(internal[1], " LayerClass.NewInternal:  layerNum = 4");  // the line comes twice
  EXPECT_FALSE(From(lines, "    Re-initialise Internal layer list.").empty());

  // Report of the whole list: mean, internal and BBL layer of each slot.
  RunLogCapture log;
  OutputLayerList(ll);
  // Each slot prints two heading lines, then seven lines for the mean layer and eight for each
  // partner, its title included: 25 lines, or 125 for five slots.
  EXPECT_EQ(Lines(log.text()).size(), 5u * (2u + 7u + 1u + 7u + 1u + 7u));
}

TEST(LayerListBuild, SetUpFailuresStop) {
  struct Case {
    const char* name;
    // The function gets the set-up, the constants and the list's row count by reference, so a case
    // can spoil one input and leave the others valid.
    std::function<void(trsetupdata::SetupData&, pseudoconsts::PseudoConsts&, int&)> change;
    const char* stopText;
    const char* firstLine;  // a run-log line that must be present
  };
  // Some cases sit right at a limit: five rows leave four wet slots for five profile points, and a
  // fixed sensor at 12 m only equals the crest. A drag coefficient of 0.5 gives fc of about 0.778,
  // so the quadratic's leading coefficient, 4 - 80/3 * fc, falls to about -16.7.
  const std::vector<Case> cases = {
      {"too few rows", [](auto&, auto&, int& rows) { rows = 5; }, "NewLayerLists:  not enough layers for initial profile",
       " ***!  For this basin the maximum number of wet layers allocated is less than the number of"},
      {"bad quadratic", [](auto& s, auto&, int&) { s.morph[0].StreamV[1].DragCoeff = 0.5f; },
       "CalcEntrainCoeffAndRi:  error(s) determining coeffs. of quadratic in E.",
       "    ***! Error: Error(s) in determining coefficients of quadratic in E"},
      {"no single-phase entrainment", [](auto&, auto& pc, int&) { pc.BuoyantPlumeEntrainCoeff = 0.0f; },
       "NewLayerLists:  beta (for single-phase plume) must be strictly positive.",
       " ***!  BetaSinglePhase =  0.000000E+00   Must be a positive quantity."},
      {"latitude", [](auto& s, auto&, int&) { s.lakeInfo.Latitude_deg = 91.0f; },
       "NewLayerLists:  lake latitude is out of range", " ***!  Must have:  -90 <= latitudeDegrees <= 90"},
      {"fixed sensor at the crest",
       [](auto& s, auto&, int&) {
         s.metInstrInfo.WindSpeedSensorHtType = 2;
         s.metInstrInfo.WindSpeedSensorHt = 12.0f;
       },
       "NewLayerLists:  fixed-height wind speed sensor <= crest height",
       " ***!  Fixed-height wind speed sensor must have a height greater than crest height."},
      {"negative BBL coefficient", [](auto&, auto& pc, int&) { pc.BBLDissipationCoeff = -1.0f; },
       "NewLayerLists:  given benthic boundary layer thickness must be non-negative.",
       " ***!  BBLdissCoeff = -1.000000E+00   Must be a  non-negative quantity."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh set-up for each case keeps one case's change from reaching the next.
    auto setup = FixtureSetup();
    auto pc = FixtureConsts();
    int rows = kRows;
    c.change(setup, pc, rows);
    // The store keeps its full size even when the list is given five rows, so the stop comes from
    // the list's own check.
    auto b = Build(setup, pc, kRows, rows);
    EXPECT_TRUE(b->outcome.stopped);
    EXPECT_EQ(b->outcome.stopMessage, c.stopText);
    // On failure the last 600 characters of the log are shown, since the lines about a stop come
    // near its end.
    EXPECT_FALSE(From(Lines(b->log), c.firstLine).empty()) << b->log.substr(b->log.size() > 600 ? b->log.size() - 600 : 0);
  }
}

TEST(LayerListBuild, EdgeSettings) {
  // Exactly as many wet slots as profile points; no streams; the equator.
  auto setup = FixtureSetup();
  setup.morph[0].StreamV.clear();
  setup.morph[0].NumOfStreams = 0;
  setup.lakeInfo.Latitude_deg = 0.0f;
  setup.lakeInfo.Latitude_rad = 0.0f;
  setup.metInstrInfo.WindSpeedSensorHtType = 2;
  // Half a metre above the crest is enough for a fixed sensor; at the crest itself the build
  // stops.
  setup.metInstrInfo.WindSpeedSensorHt = 12.5f;
  // Six rows leave five wet slots for the five points, one row more than the failing case above.
  auto b = Build(setup, FixtureConsts(), 6);
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  EXPECT_EQ(b->ll.MaxNumWetLayers, 5);
  EXPECT_TRUE(b->ll.EntrainCoeff.empty());
  EXPECT_TRUE(b->ll.plumeParcelNeeded);  // all streams (none) at the surface
  // Without a subsurface stream the single-phase value is not worked out and keeps its marker.
  EXPECT_EQ(b->ll.BetaSinglePhase, -9999.0f);
  const auto lines = Lines(b->log);
  EXPECT_TRUE(From(lines, " CalcEntrainCoeffAndRi: ----------").empty());
  // At the equator the sine of the latitude is zero and the quotient has no finite value. The
  // build reports 604799 s instead, one second below the limit, and uses it as MaxShearProdTime.
  EXPECT_FALSE(From(lines, "    MAX_ALLOWED_SHEAR_PROD_TIME = 604800  [s]      Tcoriolis = 604799  [s]").empty());
  EXPECT_FALSE(From(lines, "    MaxShearProdTime =  6.047990E+05  [s]").empty());
}

TEST(LayerListGeometry, UpdateMorphAttribsFollowsTheVolumes) {
  auto b = Build(FixtureSetup(), FixtureConsts());
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  LayerList& ll = b->ll;
  const float surfBefore = CurrentLayerListSurfHeight(ll);
  const float heightOf2 = LAYERHEIGHT(ll.Layer[2]);
  // Water added to layer 3 raises layers 3..5 only.
  AddValue(ll.Layer[3], kVolume, 5000.0f);
  // The sweep must follow the change of volume and start at the lowest layer changed, because each
  // layer's cumulative volume builds on the one below. Layer 2 and those under it are left alone.
  UpdateMorphAttribs(ll, 3);
  EXPECT_EQ(LAYERHEIGHT(ll.Layer[2]), heightOf2);
  EXPECT_GT(CurrentLayerListSurfHeight(ll), surfBefore);
  for (int i = 3; i <= 5; ++i) {
    const Layer& l = ll.Layer[static_cast<std::size_t>(i)];
    const Layer& below = ll.Layer[static_cast<std::size_t>(i) - 1];
    EXPECT_FLOAT_EQ(LAYERCUMULVOL(l), LAYERCUMULVOL(below) + LAYERVOLUME(l));
    EXPECT_NEAR(LAYERHEIGHT(l), morphclass::DerivedHeight(ll.Morph, LAYERCUMULVOL(l)), 1e-5f);
    EXPECT_FLOAT_EQ(LAYERTHICKNESS(l), LAYERHEIGHT(l) - LAYERHEIGHT(below));
  }
  const float top = LAYERHEIGHT(ll.Layer[5]);
  UpdateMorphAttribs(ll, 5, 4);  // end below begin: nothing changes
  EXPECT_EQ(LAYERHEIGHT(ll.Layer[5]), top);

  RunLogCapture log;
  // Slot 6 exists in the list but lies above the five wet layers, so the check is against
  // NumWetLayers and not the size of the list.
  auto outcome = Capture([&] { UpdateMorphAttribs(ll, 6); });
  EXPECT_EQ(outcome.stopMessage, "UpdateMorphAttribs:  start layer number is outside bounds");
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{" ***! UpdateMorphAttribs:  beginLayerNum out of bounds:",
                                      std::string(26, ' ') + "beginLayerNum = 6   thisLL%NumWetLayers = 5"}));
}

TEST(LayerListGeometry, EachSweepAnswersForTheVolumesItFinds) {
  auto b = Build(FixtureSetup(), FixtureConsts());
  ASSERT_FALSE(b->outcome.stopped) << b->outcome.stopMessage;
  LayerList& ll = b->ll;
  std::vector<float> heights;
  for (int i = 1; i <= 5; ++i) heights.push_back(LAYERHEIGHT(ll.Layer[static_cast<std::size_t>(i)]));
  // A volume changed and changed back: every sweep gives the geometry of the
  // volumes as they are, whatever an earlier sweep kept.
  const float v2 = LAYERVOLUME(ll.Layer[2]);
  Set(ll.Layer[2], kVolume, 0.5f * v2);
  UpdateMorphAttribs(ll, 1);
  // The heights vector counts from 0, so element 1 belongs to layer 2.
  EXPECT_LT(LAYERHEIGHT(ll.Layer[2]), heights[1]);
  Set(ll.Layer[2], kVolume, v2);
  UpdateMorphAttribs(ll, 1);
  // Exact equality is meant: the same volumes must give the same floats again, with no trace of
  // the halved volume.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(LAYERHEIGHT(ll.Layer[static_cast<std::size_t>(i)]), heights[i - 1]) << i;

  // A negative cumulative volume is reported by every sweep that meets it.
  RunLogCapture log;
  // With slot 0 adding nothing, layer 1's cumulative volume is -1. The sweep reports it, gives the
  // layer zero height and goes on without stopping.
  Set(ll.Layer[1], kVolume, -1.0f);
  UpdateMorphAttribs(ll, 1, 1);
  UpdateMorphAttribs(ll, 1, 1);
  const std::string report = "***! CalcHtAreaFromCumulVol:  cumulVol =  -1.000000E+00   i.e., cumulVol < 0";
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{report, report}));
  EXPECT_EQ(LAYERHEIGHT(ll.Layer[1]), 0.0f);
}

TEST(LayerListBuild, WaterQualityViewsWhenTheModelIsCoupled) {
  // Five state columns, the extinction last; columns 1, 2 and 4 advected.
  peluna::Model model;
  // The flags follow the order of the names, so the 1s at places 1, 2 and 4 put DO, PO4 and TRACE
  // in the volume-concentration group and leave out NO3 and EXTC.
  const wqstandin::Columns columns{{"DO", "PO4", "NO3", "TRACE", "EXTC"}, {}, {1, 1, 0, 1, 0}};
  auto setup = FixtureSetup();
  setup.config.DoWQcalcns = true;
  const auto consts = FixtureConsts();
  physdatastruct::PhysDataStore phys;
  wqdatastruct::WQDataStore wq;
  {
    std::ostringstream quiet;
    zlt::RunLogScope scope(quiet);
    physdatastruct::InstantiatePhysDataStore(phys, setup, consts, 1, kRows);
    auto o = Capture([&] {
      wqdatastruct::InstantiateWQDataStore(wq, model, setup, consts, 2000060, 1, kRows, 0.5f,
                                           std::vector<std::string>{"TN"}, columns);
    });
    ASSERT_FALSE(o.stopped) << o.stopMessage << o.out;
  }
  LayerList ll;
  RunLogCapture log;
  std::ostringstream morphOut;
  // Here the water-quality store and the model are passed in, and both must outlive the list,
  // whose layers point into them.
  BuildContext ctx{setup, consts, phys, &wq, &model, morphOut};
  auto o = Capture([&] { NewLayerLists(ctx, ll, 1, kRows, 100.0f, 12.0f, 3600); });
  ASSERT_FALSE(o.stopped) << o.stopMessage;
  ASSERT_TRUE(ll.doWQ);
  EXPECT_EQ(std::vector<int>(ll.volConc.begin(), ll.volConc.end()), (std::vector<int>{1, 2, 4}));

  // Layer k views water-quality row N - k + 1; its absorption coefficient
  // is that row's extinction column.
  const int N = kRows - 1;
  // N is 30, so layer 1 views row 30 and layer 5 row 26. Column 5, the extinction, is element 4 of
  // the row.
  for (int k = 1; k <= ll.NumWetLayers; ++k) {
    const Layer& l = ll.Layer[static_cast<std::size_t>(k)];
    EXPECT_EQ(l.numWQ, 5);
    EXPECT_EQ(l.numTots, 1);
    EXPECT_EQ(l.WQAttrib, wqstandin::Row(model.WQ3D.a3d, N - k + 1));
    EXPECT_EQ(l.AbsorpCoeff, l.WQAttrib + 4);
    EXPECT_EQ(l.TotsAttrib, wqstandin::Row(model.WQ3D.tot, N - k + 1));
  }
  // Slot 0 has no row in the model's arrays; it views a separate vector in the water-quality
  // store.
  EXPECT_EQ(ll.Layer[0].WQAttrib, wq.pseudoSedLayerForWQ_V.data());

  Layer& l3 = ll.Layer[3];
  for (int j = 1; j <= 5; ++j) Set(l3, j, 1.0f);
  // Layer 3 is row 28, that is N - 2. Its one total has number 6, right after the five columns.
  wqstandin::Row(model.WQ3D.tot, N - 2)[0] = 42.0f;
  EXPECT_EQ(Value(l3, 6), 42.0f);
  // Columns 1, 2 and 4 go from 1 to 3; column 3 and the extinction column stay at 1.
  AddValue(l3, 498, 2.0f, ll.volConc);
  EXPECT_EQ(wqstandin::Row(model.WQ3D.a3d, N - 2)[0], 3.0f);  // the model sees the same numbers
  EXPECT_EQ(Value(l3, 3), 1.0f);
  EXPECT_EQ(Value(l3, 5), 1.0f);

  // Scratch layers carry the same columns, their extinction their own.
  EXPECT_EQ(ll.Aliquot.numWQ, 5);
  EXPECT_EQ(ll.Aliquot.numTots, 1);
  EXPECT_EQ(ll.Aliquot.AbsorpCoeff, ll.Aliquot.WQAttrib + 4);

  // Water drawn from the layer into the aliquot carries its constituents.
  const float before = Value(l3, 1) * LAYERVOLUME(l3);
  // A quarter of the layer's volume moves out, and with it a quarter of each amount, so
  // concentration times volume summed over both must equal the amount from before.
  TransferWater(l3, ll.Aliquot, ll.volConc, 0.25f * LAYERVOLUME(l3), true);
  EXPECT_NEAR(Value(l3, 1) * LAYERVOLUME(l3) + Value(ll.Aliquot, 1) * LAYERVOLUME(ll.Aliquot), before,
              1e-5f * before);
  // The layer now holds three quarters of its old volume, so dividing by 0.75 gives the old one
  // back. Had it held 400, 100 would have moved, and 42 * 0.25 * 300 / 0.75 = 4200 = 42 * 100.
  // Totals thus travel with the water, although Set refuses to write them.
  EXPECT_FLOAT_EQ(Value(ll.Aliquot, 6) * LAYERVOLUME(ll.Aliquot), 42.0f * 0.25f * LAYERVOLUME(l3) / 0.75f);
}
