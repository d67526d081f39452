// Morphometry tables and their look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "hydro/lake/morphclass.hpp"
#include "lakefixtures.hpp"
#include "support/testsupport.hpp"

using namespace morphclass;
using lakefixtures::RunLogCapture;
using testsupport::Capture;
using testsupport::Lines;

namespace {

Morph Build(const std::vector<StagePoint>& stage, float zeroHtElev, float crestHeight,
            std::string* tables = nullptr) {
  std::ostringstream quiet;
  zlt::RunLogScope scope(quiet);
  std::ostringstream out;
  Morph m;
  BuildMorph(m, 0.1f, stage, zeroHtElev, crestHeight, out);
  if (tables != nullptr) *tables = out.str();
  return m;
}

// A bowl: stage points every metre from 100 m to 110 m above the datum, the
// zero-height elevation 99.5 m, so vertical walls below the lowest point.
std::vector<StagePoint> Bowl() {
  std::vector<StagePoint> stage;
  for (int i = 0; i <= 10; ++i) {
    stage.push_back({100.0f + static_cast<float>(i), 2000.0f + 800.0f * static_cast<float>(i * i)});
  }
  return stage;
}

float Area(const Morph& m, float ht) {
  float area = 0.0f;
  CalcAreaCumulVolFromHt(m, ht, area);
  return area;
}

float Volume(const Morph& m, float ht) {
  float area = 0.0f;
  float vol = 0.0f;
  CalcAreaCumulVolFromHt(m, ht, area, vol);
  return vol;
}

// A slab's centre of mass by the power law's closed form, as the look-up
// works it out: in double, with the exponent of the band of the slab's
// mid-point (the ceiling of mid-point / 5 cm, at most the last band), and
// rounded once to float.
float ClosedFormCofMassHt(const Morph& m, float lo, float hi) {
  const float mid = 0.5f * (lo + hi);
  const int k = std::min(static_cast<int>(std::ceil(mid / kCoeffDeltaZ)), m.K);
  const double a = m.AreaHtCoeffsTbl[static_cast<std::size_t>(std::max(k, 0))][1];
  const double r = static_cast<double>(lo) / hi;
  const double ra1 = std::exp((a + 1.0) * std::log(r));
  return static_cast<float>((a + 1.0) / (a + 2.0) * hi * (1.0 - ra1 * r) / (1.0 - ra1));
}

}  // namespace

TEST(Morphometry, LinearAreaGivesExactVolumes) {
  // A(z) = 100 + 100 z from height 0 to 10 m. The table's first millimetre
  // rises from area 0 at its bottom row, so above it V(z) = 100 z + 50 z^2
  // less half of that band, 0.05 m3.
  Morph m = Build({{0.0f, 100.0f}, {10.0f, 1100.0f}}, 0.0f, 10.0f);
  EXPECT_EQ(m.MaxInterpTblRowNum, 10000);
  EXPECT_EQ(m.InterpTbl[0][kA], 0.0f);
  EXPECT_EQ(m.InterpTbl[0][kAhat], -9999.0f);
  EXPECT_FLOAT_EQ(Area(m, 0.0005f), 0.5f * 100.1f);
  for (float z : {0.001f, 0.25f, 1.0f, 3.3333f, 7.5f, 10.0f}) {
    SCOPED_TRACE(z);
    const double exact = 100.0 * z + 50.0 * z * z - 0.05;
    EXPECT_NEAR(Area(m, z), 100.0f + 100.0f * z, 1e-3f);
    EXPECT_NEAR(Volume(m, z), exact, 2e-6 * exact + 1e-6);
  }
  EXPECT_NEAR(MaxStorageVolume(m), 5999.95f, 1e-2f);
  EXPECT_NEAR(MaxStorageSurfArea(m), 1100.0f, 1e-3f);
  EXPECT_NEAR(VolBetweenTwoHeights(m, 2.0f, 4.0f), (400.0f + 800.0f) - (200.0f + 200.0f), 1e-3f);
}

TEST(Morphometry, VerticalWallsBelowTheLowestStagePoint) {
  Morph m = Build(Bowl(), 99.5f, 10.5f);
  EXPECT_EQ(m.InterpTbl[0][kA], 0.0f);
  EXPECT_EQ(m.InterpTbl[1][kA], 2000.0f);  // the area jumps at the first row
  for (float z : {0.1f, 0.25f, 0.5f}) EXPECT_FLOAT_EQ(Area(m, z), 2000.0f);
  EXPECT_FLOAT_EQ(Area(m, 1.0f), 2400.0f);  // half way to the second stage point
}

TEST(Morphometry, HeightVolumeHeightRoundTripWithinTheTableResolution) {
  Morph m = Build(Bowl(), 99.5f, 10.5f);
  for (int k = 1; k <= 2000; ++k) {
    const float ht = 10.5f * static_cast<float>(k) / 2000.0f;
    float area = 0.0f;
    float vol = 0.0f;
    CalcAreaCumulVolFromHt(m, ht, area, vol);
    float back = 0.0f;
    float backArea = 0.0f;
    CalcHtAreaFromCumulVol(m, vol, back, backArea);
    ASSERT_NEAR(back, ht, 2e-5f) << "height " << ht;
    ASSERT_NEAR(backArea, area, 1e-4f * area) << "height " << ht;
    ASSERT_NEAR(DerivedHeight(m, vol), ht, 2e-5f);
    // A split's cut is found without the memo, to the same bits.
    ASSERT_EQ(DerivedHeight(m, vol), back) << "height " << ht;
  }
  // The table's own rows come back to their heights.
  for (int j = 1; j <= m.MaxInterpTblRowNum; j += 37) {
    EXPECT_NEAR(DerivedHeight(m, m.InterpTbl[static_cast<std::size_t>(j)][kV]), m.InterpTbl[static_cast<std::size_t>(j)][kZ],
                1e-5f);
  }
}

// A split's cut height, found from its volume's bucket where that bucket's
// first row or the next holds the volume, is the searched row's height to
// the bit: on rows and just past them, at the buckets' starts, at 0 and at
// the top, in the bottom's narrow rows (many to a bucket) and the wide ones
// above (a bucket is less than a row).
TEST(Morphometry, CutHeightFromTheBucketAsFromTheSearch) {
  Morph m = Build(Bowl(), 99.5f, 10.5f);
  const int M = m.MaxInterpTblRowNum;
  const float topVol = m.InterpTbl[static_cast<std::size_t>(M)][kV];
  std::vector<float> volumes{0.0f, topVol, std::nextafter(topVol, 0.0f)};
  for (int r = 1; r <= M; ++r) {
    const float v = m.InterpTbl[static_cast<std::size_t>(r)][kV];
    volumes.insert(volumes.end(), {v, std::nextafter(v, topVol), std::nextafter(v, 0.0f)});
  }
  for (int b = 0; b < M; ++b) volumes.push_back(static_cast<float>(b * m.volBucket_m3));
  for (const float vol : volumes) {
    if (vol > topVol) continue;
    float searchedHt = 0.0f;
    float searchedArea = 0.0f;
    LookupMemo::HtArea unkept;
    detail::HtAreaInRow(m, vol, InterpTblRowNum(m, vol, 4), searchedHt, searchedArea, unkept);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(DerivedHeight(m, vol)), std::bit_cast<std::uint32_t>(searchedHt)) << vol;
  }
}

TEST(Morphometry, RowSearchIsTheFirstQualifyingRow) {
  Morph m = Build(Bowl(), 99.5f, 10.5f);
  const int M = m.MaxInterpTblRowNum;
  auto bruteForce = [&m, M](float value, int col) {
    for (int r = 1; r <= M; ++r) {
      if (m.InterpTbl[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] >= value) return r;
    }
    return -1;
  };
  const float topVol = m.InterpTbl[static_cast<std::size_t>(M)][kV];
  for (int k = 0; k <= 3000; ++k) {
    const float vol = topVol * static_cast<float>(k) / 3000.0f;
    ASSERT_EQ(InterpTblRowNum(m, vol, 4), bruteForce(vol, kV)) << vol;
    const float ht = 10.5f * static_cast<float>(k) / 3000.0f;
    ASSERT_EQ(InterpTblRowNum(m, ht, 1), bruteForce(ht, kZ)) << ht;
  }
  // Values exactly on rows.
  for (int r = 1; r <= M; r += 101) {
    EXPECT_EQ(InterpTblRowNum(m, m.InterpTbl[static_cast<std::size_t>(r)][kV], 4), r);
    EXPECT_EQ(InterpTblRowNum(m, m.InterpTbl[static_cast<std::size_t>(r)][kZ], 1), r);
  }
}

// The in-line height look-up answers as the checked one, to the bit, at
// heights between rows, on rows and a float either side of them (where its
// first guess of the row is one high or right), at the bottom and at the
// top; a height that is not a number is refused as above the table.
TEST(Morphometry, HeightLookUpInLineAsTheCheckedOne) {
  Morph m = Build(Bowl(), 99.5f, 10.5f);
  const int M = m.MaxInterpTblRowNum;
  std::vector<float> heights{0.0f, m.InterpTbl[static_cast<std::size_t>(M)][kZ]};
  for (int k = 1; k < 3000; ++k) heights.push_back(10.5f * static_cast<float>(k) / 3000.0f);
  for (int r = 1; r <= M; r += 97) {
    const float rowHt = m.InterpTbl[static_cast<std::size_t>(r)][kZ];
    heights.insert(heights.end(), {std::nextafter(rowHt, 0.0f), rowHt, std::nextafter(rowHt, 20.0f)});
  }
  for (const float ht : heights) {
    float area = -1.0f;
    float vol = -1.0f;
    CalcAreaCumulVolFromHt(m, ht, area, vol);
    float checkedArea = -2.0f;
    float checkedVol = -2.0f;
    AreaCumulVolFromHtChecked(m, ht, checkedArea, checkedVol);
    ASSERT_EQ(area, checkedArea) << ht;
    ASSERT_EQ(vol, checkedVol) << ht;
  }
  RunLogCapture log;
  float area = 0.0f;
  float vol = 0.0f;
  EXPECT_EQ(Capture([&] { CalcAreaCumulVolFromHt(m, std::numeric_limits<float>::quiet_NaN(), area, vol); }).stopMessage,
            "InterpTblRowNum: given value exceeds maximum in Interpolation table");
}

// A hinted look-up answers as the plain one, to the bit, whether the hint
// holds the volume, is one row low or high, or is wrong (stale, past the
// top, 0), and leaves the hint at the row that holds the volume. The in-line look-up
// answers the same way from a hint that holds or is one row low, and
// otherwise declines without writing anything.
TEST(Morphometry, HintedVolumeLookUpAsThePlainOne) {
  Morph m = Build(Bowl(), 99.5f, 10.5f);
  const int M = m.MaxInterpTblRowNum;
  const float topVol = m.InterpTbl[static_cast<std::size_t>(M)][kV];
  for (int k = 0; k <= 400; ++k) {
    const float vol = topVol * static_cast<float>(k) / 400.0f;
    const int row = InterpTblRowNum(m, vol, 4);
    float ht = 0.0f;
    float area = 0.0f;
    LookUpHtAreaFromCumulVol(m, vol, ht, area);
    for (int hint : {row, row - 1, row - 2, row + 1, row + 50, 0, M + 1}) {
      int kept = hint;
      float hintedHt = -1.0f;
      float hintedArea = -1.0f;
      LookUpHtAreaFromCumulVol(m, vol, hintedHt, hintedArea, &kept);
      ASSERT_EQ(hintedHt, ht) << vol << " hint " << hint;
      ASSERT_EQ(hintedArea, area) << vol << " hint " << hint;
      ASSERT_EQ(kept, row) << vol << " hint " << hint;

      int inLine = hint;
      float inLineHt = -1.0f;
      float inLineArea = -1.0f;
      LookupMemo::HtArea entry;
      const bool answered = LookUpInHintedRow(m, vol, inLineHt, inLineArea, inLine, entry);
      ASSERT_EQ(answered, vol > 0.0f && (hint == row || hint == row - 1)) << vol << " hint " << hint;
      if (answered) {
        ASSERT_EQ(inLineHt, ht) << vol << " hint " << hint;
        ASSERT_EQ(inLineArea, area) << vol << " hint " << hint;
        ASSERT_EQ(inLine, row) << vol << " hint " << hint;
        ASSERT_EQ(entry.cumulVol, vol);
        ASSERT_EQ(entry.ht, ht);
        ASSERT_EQ(entry.row, row);
      } else {
        ASSERT_EQ(inLineHt, -1.0f);
        ASSERT_EQ(inLine, hint);
        ASSERT_TRUE(std::isnan(entry.cumulVol));
      }
    }
  }
  // No row holds a negative volume: it is left to the look-up's report.
  int hint = 1;
  float ht = -1.0f;
  float area = -1.0f;
  LookupMemo::HtArea entry;
  EXPECT_FALSE(LookUpInHintedRow(m, -1.0f, ht, area, hint, entry));
  EXPECT_EQ(hint, 1);
}

// A caller's slot brought to a new volume answers as the plain look-up,
// whichever way it gets there: its own row, a row hint that holds or one far
// off (a search), the memo, or the slot itself.
TEST(Morphometry, SlotRefreshAnswersAsThePlainLookUp) {
  const Morph plain = Build(Bowl(), 99.5f, 10.5f);
  const int M = plain.MaxInterpTblRowNum;
  const float topVol = plain.InterpTbl[static_cast<std::size_t>(M)][kV];
  std::vector<float> vols;
  for (int k = 0; k <= 300; ++k) vols.push_back(topVol * static_cast<float>(k) / 300.0f);
  // Steps of a few rows, which the slot's own row does not reach, and small
  // steps, which the slot's row or the next mostly holds.
  for (int k = 1; k <= 40; ++k) vols.push_back(0.5f * topVol + 7.0f * static_cast<float>(k));

  enum class Hint { kSlotsOwn, kHoldingRow, kRowBelow, kFarOff };
  for (Hint hint : {Hint::kSlotsOwn, Hint::kHoldingRow, Hint::kRowBelow, Hint::kFarOff}) {
    Morph m = Build(Bowl(), 99.5f, 10.5f);  // a memo of its own, empty
    LookupMemo::HtArea slot;
    // The second pass meets every volume in the memo.
    for (int pass = 0; pass < 2; ++pass) {
      for (float vol : vols) {
        const int row = InterpTblRowNum(plain, vol, 4);
        float ht = 0.0f;
        float area = 0.0f;
        LookUpHtAreaFromCumulVol(plain, vol, ht, area);
        std::optional<int> rowHint;
        if (hint == Hint::kHoldingRow) rowHint = row;
        if (hint == Hint::kRowBelow) rowHint = row - 1;
        if (hint == Hint::kFarOff) rowHint = std::max(1, row - 500);
        // The repeat is answered by the slot itself; the last one, told the
        // slot cannot hold the volume, asks the memo and gives the same.
        for (int repeat = 0; repeat < 3; ++repeat) {
          if (repeat < 2) {
            RefreshHtAreaSlot(m, vol, slot, rowHint);
          } else {
            RefreshHtAreaSlot<false>(m, vol, slot, rowHint);
          }
          ASSERT_EQ(slot.cumulVol, vol) << vol;
          ASSERT_EQ(slot.ht, ht) << vol << " hint " << static_cast<int>(hint) << " pass " << pass;
          ASSERT_EQ(slot.area, area) << vol;
          ASSERT_EQ(slot.row, row) << vol;
        }
      }
    }
  }

  // A negative volume is looked up as an empty basin and never kept, so
  // that each refresh writes its report.
  RunLogCapture log;
  Morph m = Build(Bowl(), 99.5f, 10.5f);
  LookupMemo::HtArea slot;
  for (int repeat = 0; repeat < 2; ++repeat) {
    RefreshHtAreaSlot(m, -1.0f, slot, 5);
    EXPECT_EQ(slot.ht, 0.0f);
    EXPECT_TRUE(std::isnan(slot.cumulVol));
  }
  EXPECT_EQ(Lines(log.text()).size(), 2u);
}

TEST(Morphometry, TheTopOfTheTableIsTheLimit) {
  RunLogCapture log;
  Morph m = Build({{0.0f, 100.0f}, {2.0f, 300.0f}}, 0.0f, 2.0f);
  EXPECT_NO_THROW(Area(m, 2.0f));
  log.clear();
  auto outcome = Capture([&] { Area(m, 2.001f); });
  EXPECT_EQ(outcome.stopMessage, "InterpTblRowNum: given value exceeds maximum in Interpolation table");
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{
                " InterpTblRowNum:",
                "    input values:  interpAttrib = 1   value =   2.001000E+00",
                "    interpolation table limits:  MaxInterpTblRowNum = 2000   rowNum = 2001",
                "       MorphomertryTbl(MaxInterpTblRowNum,interpAttrib) =   2.000000E+00",
                "    Problem may be that the amount of water exceeds that of the provided morphometry data."}));
  EXPECT_TRUE(Capture([&] { DerivedHeight(m, 401.0f); }).stopped);
}

TEST(Morphometry, LastRowExtendedAboveAnOddHighestStagePoint) {
  Morph m = Build({{0.0f, 100.0f}, {2.0005f, 300.05f}}, 0.0f, 2.0005f);
  const int M = m.MaxInterpTblRowNum;
  ASSERT_EQ(M, 2001);
  const auto& last = m.InterpTbl[static_cast<std::size_t>(M)];
  const auto& prev = m.InterpTbl[static_cast<std::size_t>(M) - 1];
  EXPECT_FLOAT_EQ(last[kZ], 2.001f);
  EXPECT_NEAR(last[kA], prev[kA] + (300.05f - prev[kA]) * 0.001f / (2.0005f - prev[kZ]), 1e-3f);
  EXPECT_NEAR(last[kA], 300.1f, 1e-3f);  // along the same straight line
  // A crest between the highest stage point and the table's top is accepted;
  // one above the top stops while the table is built.
  EXPECT_NO_THROW(Build({{0.0f, 100.0f}, {2.0005f, 300.05f}}, 0.0f, 2.001f));
  std::ostringstream quiet;
  zlt::RunLogScope scope(quiet);
  std::ostringstream out;
  Morph high;
  auto outcome = Capture([&] { BuildMorph(high, 0.1f, std::vector<StagePoint>{{0.0f, 100.0f}, {2.0005f, 300.05f}}, 0.0f, 2.002f, out); });
  EXPECT_EQ(outcome.stopMessage, "InterpTblRowNum: given value exceeds maximum in Interpolation table");
}

TEST(Morphometry, CentreOfMassOfASlab) {
  RunLogCapture log;
  // Vertical walls throughout: the centre of mass is the mid-point.
  Morph walls = Build({{0.0f, 500.0f}, {10.0f, 500.0f}}, 0.0f, 10.0f);
  EXPECT_NEAR(CofMassHt(walls, 2.0f, 3.0f), 2.5f, 1e-5f);
  // A slab on the bottom: three quarters of its height, whatever the band.
  EXPECT_FLOAT_EQ(CofMassHt(walls, 0.0f, 4.0f), 3.0f);
  log.clear();
  EXPECT_FLOAT_EQ(CofMassHt(walls, 2.0f, 2.004f), 2.002f);
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{
                " CofMassHt:  Very thin layer:    Zlower =   2.000000E+00   Zupper =   2.004000E+00",
                "    Set CofMass height to mid-point:   2.002000E+00"}));

  // A cone (area proportional to z^2): the centre of mass of the slab
  // between a and b is 3/4 (b^4 - a^4) / (b^3 - a^3).
  std::vector<StagePoint> cone;
  for (int i = 1; i <= 200; ++i) {
    const float z = 0.05f * static_cast<float>(i);
    cone.push_back({z, 40.0f * z * z});
  }
  Morph m = Build(cone, 0.0f, 10.0f);
  for (auto [a, b] : {std::pair{2.0f, 3.0f}, std::pair{5.0f, 9.0f}, std::pair{1.0f, 1.5f}}) {
    const double exact = 0.75 * (std::pow(b, 4.0) - std::pow(a, 4.0)) / (std::pow(b, 3.0) - std::pow(a, 3.0));
    EXPECT_NEAR(CofMassHt(m, a, b), exact, 2e-3 * exact) << a << " " << b;
  }

  // An exponent of -1 makes the formula singular: the slab's mid-point,
  // reported on every call (a fallback is never kept).
  Morph singular = walls;
  singular.memo = {};
  for (auto& row : singular.AreaHtCoeffsTbl) row[1] = -1.0f;
  SetCofMassTerms(singular);
  log.clear();
  EXPECT_EQ(CofMassHt(singular, 2.0f, 3.0f), 2.5f);
  EXPECT_EQ(CofMassHt(singular, 2.0f, 3.0f), 2.5f);
  const auto lines = Lines(log.text());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "    CofM Ht set to mid-point of [  2.000000E+00,  3.000000E+00]; i.e.,   2.500000E+00");
  EXPECT_EQ(lines[3], lines[1]);

  log.clear();
  auto outcome = Capture([&] { CofMassHt(walls, 3.0f, 2.0f); });
  EXPECT_EQ(outcome.stopMessage, "CofMassHt:  invalid upper and/or lower bounds");
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{" ***!  CofMassHt:  Zlower > Zupper  .OR.  Zlower < 0",
                                                         "    Zlower =   3.000000E+00   Zupper =   2.000000E+00"}));
}

// The look-ups that answer in line from the memo or the series (with and
// without a caller's slot) answer as the plain computation, found in the
// memo or computed, with the same reports, and put in the slot exactly the
// answers the memo keeps: never a thin slab, a slab on the bottom or a
// reported fallback, whose reports must be written on every call. The
// look-up without the memo answers and reports the same, and leaves the
// memo's entry for the slab empty.
TEST(Morphometry, CentreOfMassIntoASlotAsThePlainLookUp) {
  RunLogCapture log;
  std::vector<StagePoint> cone;
  for (int i = 1; i <= 200; ++i) {
    const float z = 0.05f * static_cast<float>(i);
    cone.push_back({z, 40.0f * z * z});
  }
  const Morph m = Build(cone, 0.0f, 10.0f);
  Morph singular = m;
  for (auto& row : singular.AreaHtCoeffsTbl) row[1] = -1.0f;
  SetCofMassTerms(singular);
  struct Case {
    const Morph* morph;
    float lo, hi;
    bool kept;
  };
  const Case cases[] = {
      {&m, 2.0f, 2.1f, true},         // a regular slab, by the series
      {&m, 2.0f, 3.0f, true},         // a regular slab, by the power form
      {&m, 5.0f, 9.0f, true},         // another band
      {&m, 2.0f, 2.004f, false},      // thin: its mid-point, reported
      {&m, 0.0f, 4.0f, false},        // on the bottom
      {&singular, 2.0f, 3.0f, false}, // singular exponent: reported fallback
  };
  for (const Case& c : cases) {
    for (bool inMemo : {false, true}) {
      c.morph->memo = {};
      log.clear();
      const float plain = ComputeCofMassHt(*c.morph, c.lo, c.hi);
      const std::string plainReport = log.text();
      if (!inMemo) c.morph->memo = {};
      log.clear();
      LookupMemo::CofM slot;
      EXPECT_EQ(CofMassHtIntoSlot(*c.morph, c.lo, c.hi, slot), plain) << c.lo << " " << c.hi << " " << inMemo;
      EXPECT_EQ(log.text(), plainReport) << c.lo << " " << c.hi << " " << inMemo;
      if (!inMemo) c.morph->memo = {};
      log.clear();
      EXPECT_EQ(CofMassHt(*c.morph, c.lo, c.hi), plain) << c.lo << " " << c.hi << " " << inMemo;
      EXPECT_EQ(log.text(), plainReport) << c.lo << " " << c.hi << " " << inMemo;
      c.morph->memo = {};
      log.clear();
      EXPECT_EQ(std::bit_cast<std::uint32_t>(CofMassHtUnkept(*c.morph, c.lo, c.hi)),
                std::bit_cast<std::uint32_t>(plain))
          << c.lo << " " << c.hi;
      EXPECT_EQ(log.text(), plainReport) << c.lo << " " << c.hi;
      EXPECT_TRUE(std::isnan(c.morph->memo.cofM[LookupMemo::Slot(c.lo, c.hi)].zLower)) << c.lo << " " << c.hi;
      if (c.kept) {
        EXPECT_EQ(slot.zLower, c.lo);
        EXPECT_EQ(slot.zUpper, c.hi);
        EXPECT_EQ(slot.cofMHt, plain);
        EXPECT_EQ(CofMassHt(*c.morph, c.lo, c.hi), plain);  // and the memo holds it
      } else {
        EXPECT_TRUE(std::isnan(slot.zLower)) << c.lo << " " << c.hi;
      }
    }
  }
}

TEST(Morphometry, CentreOfMassTakesTheExponentOfItsMidPointsBand) {
  // Every other 5 cm band twice as wide: each band has its own exponent.
  std::vector<StagePoint> stage;
  for (int i = 1; i <= 200; ++i) {
    const float z = 0.05f * static_cast<float>(i);
    stage.push_back({z, (i % 2 == 0 ? 80.0f : 40.0f) * z * z + 10.0f});
  }
  Morph m = Build(stage, 0.0f, 10.0f);
  // The band is the ceiling of mid-point / 5 cm: a mid-point on a boundary
  // belongs to the band below it.
  auto reference = [&m](float lo, float hi) { return ClosedFormCofMassHt(m, lo, hi); };
  int checked = 0;
  for (int band = 2; band <= 150; band += 7) {
    const float boundary = static_cast<float>(band) * kCoeffDeltaZ;
    for (float mid : {boundary, std::nextafter(boundary, 0.0f), std::nextafter(boundary, 20.0f)}) {
      const float lo = mid - 0.04f;
      const float hi = mid + 0.04f;
      if (0.5f * (lo + hi) != mid) continue;  // only slabs whose mid-point is exactly mid
      EXPECT_EQ(ComputeCofMassHt(m, lo, hi), reference(lo, hi)) << lo << " " << hi;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
  // Mid-points in the first band, on its top, and above the last band
  // (which takes the last band's exponent).
  for (auto [lo, hi] : {std::pair{0.001f, 0.03f}, std::pair{0.01f, 0.09f}, std::pair{9.97f, 10.4f}}) {
    EXPECT_EQ(ComputeCofMassHt(m, lo, hi), reference(lo, hi)) << lo << " " << hi;
  }
}

// Most slabs take their centre of mass from a series in place of the
// closed form, only where the two are sure to round to the same float: the
// answer must be the closed form's, bit for bit, in every band and for
// every thickness, above all the thinnest, whose closed form is least
// accurate and whose margin is widest. The exponents cover the range the
// series serves (alpha + 1 from 0.5 to 8), its ends, integers (where its
// terms vanish) and some left to the closed form; the slabs run from the
// bottom to above the last band.
TEST(Morphometry, CentreOfMassSeriesRoundsAsTheClosedForm) {
  std::vector<StagePoint> cone;
  for (int i = 1; i <= 1000; ++i) {
    const float z = 0.05f * static_cast<float>(i);
    cone.push_back({z, 40.0f * z * z});
  }
  Morph m = Build(cone, 0.0f, 50.0f);
  const float special[] = {-0.5f, std::nextafter(-0.5f, 0.0f), 7.0f, std::nextafter(7.0f, 0.0f), 0.0f, 1.0f, 2.0f, 3.0f};
  for (std::size_t i = 0; i < m.AreaHtCoeffsTbl.size(); ++i) {
    const float spread = -0.8f + 9.0f * static_cast<float>((i * 37) % 101) / 100.0f;  // -0.8 to 8.2
    m.AreaHtCoeffsTbl[i][1] = i % 5 == 0 ? special[(i / 5) % std::size(special)] : spread;
  }
  SetCofMassTerms(m);
  std::mt19937 rng(20261216);
  auto unit = [&rng] { return static_cast<double>(rng()) / 4294967296.0; };
  long compared = 0;
  long mismatched = 0;
  for (int band = 1; band <= m.K + 2; ++band) {
    for (int i = 0; i < 2000; ++i) {
      const double mid = (band - unit()) * kCoeffDeltaZ;
      // Half the slabs thin (5.1 mm to 5 cm), half up to the whole height
      // below them, both spread evenly in the logarithm of the thickness.
      const double thickest = i % 2 == 0 ? 0.05 : std::max(2.0 * mid, 0.0052);
      const double thickness = 0.0051 * std::exp(unit() * std::log(thickest / 0.0051));
      const auto lo = static_cast<float>(mid - 0.5 * thickness);
      const auto hi = static_cast<float>(mid + 0.5 * thickness);
      if (!(lo > 0.0f && hi - lo > kThinSlab)) continue;
      const float inLine = CofMassHt(m, lo, hi);  // the memo holds few of these slabs
      const float got = ComputeCofMassHt(m, lo, hi);
      const float closed = ClosedFormCofMassHt(m, lo, hi);
      // Every answer lies within its slab; one outside would be a reported
      // fallback, as tested above.
      const bool wrong = std::bit_cast<std::uint32_t>(inLine) != std::bit_cast<std::uint32_t>(got) ||
                         !(got >= lo && got <= hi) ||
                         (closed >= lo && closed <= hi && std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(closed));
      ++compared;
      if (wrong && ++mismatched <= 5) {
        ADD_FAILURE() << std::hexfloat << lo << " " << hi << ": " << got << " (in line " << inLine << ") against "
                      << closed;
      }
    }
  }
  EXPECT_EQ(mismatched, 0);
  EXPECT_GT(compared, 1500000);

  // Thin slabs whose series value lies a few hundred to a few thousand last
  // places of a double from a rounding boundary of a float, on the other
  // side from the closed form's value (found by a sweep of 5 x 10^8 slabs):
  // a margin that did not grow as the slab thins would take the wrong side.
  struct Near {
    float alpha, lo, hi;
  };
  const Near nearBoundary[] = {
      {-0x1.f8dc96p-13f, 0x1.722626p+5f, 0x1.7232a8p+5f}, {-0x1.3913dp-12f, 0x1.80e6bp+5f, 0x1.80f21ep+5f},
      {-0x1.360dbep-14f, 0x1.e0560ep+4f, 0x1.e06bd8p+4f}, {0x1.0876f2p+1f, 0x1.c3086ep+4f, 0x1.c33b9ep+4f},
      {0x1.ee020ap+1f, 0x1.89907cp+5f, 0x1.89b378p+5f},   {0x1.22d25ap+2f, 0x1.cd0c6ep+4f, 0x1.cd3dc8p+4f},
  };
  for (const Near& c : nearBoundary) {
    for (auto& row : m.AreaHtCoeffsTbl) row[1] = c.alpha;
    SetCofMassTerms(m);
    const float closed = ClosedFormCofMassHt(m, c.lo, c.hi);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ComputeCofMassHt(m, c.lo, c.hi)), std::bit_cast<std::uint32_t>(closed))
        << std::hexfloat << c.alpha << " " << c.lo << " " << c.hi;
  }
}

TEST(Morphometry, QueriesOutsideTheirDomain) {
  RunLogCapture log;
  Morph m = Build({{0.0f, 100.0f}, {2.0f, 300.0f}}, 0.0f, 2.0f);
  auto outcome = Capture([&] { Area(m, -0.5f); });
  EXPECT_EQ(outcome.stopMessage, "CalcAreaCumulVolFromHt:  height is negative");
  EXPECT_EQ(Lines(log.text()),
            std::vector<std::string>{"***! CalcAreaCumulVolFromHt:  ht =  -5.000000E-01   i.e., given ht < 0"});

  log.clear();
  float ht = 1.0f;
  float area = 0.0f;
  EXPECT_FALSE(Capture([&] { CalcHtAreaFromCumulVol(m, -1.0f, ht, area); }).stopped);
  EXPECT_EQ(ht, 0.0f);
  EXPECT_EQ(Lines(log.text()),
            std::vector<std::string>{"***! CalcHtAreaFromCumulVol:  cumulVol =  -1.000000E+00   i.e., cumulVol < 0"});

  log.clear();
  outcome = Capture([&] { DerivedHeight(m, -1.0f); });
  EXPECT_EQ(outcome.stopMessage, "DerivedHeight:  given cumulative volume is negative.");
  EXPECT_EQ(Lines(log.text()).size(), 3u);

  log.clear();
  outcome = Capture([&] { VolBetweenTwoHeights(m, 1.0f, 1.0f); });
  EXPECT_EQ(outcome.stopMessage, "ASSERT:  program terminated");
  EXPECT_EQ(Lines(log.text()), (std::vector<std::string>{
                                   " *** ASSERT:  the following condition is FALSE:    upperHt > lowerHt",
                                   "    VolBetweenTwoHeights"}));
  EXPECT_TRUE(Capture([&] { VolBetweenTwoHeights(m, -1.0f, 1.0f); }).stopped);
}

TEST(Morphometry, MinimumLayerThicknessMustExceedTheGridStep) {
  RunLogCapture log;
  std::ostringstream out;
  Morph m;
  auto outcome = Capture([&] { BuildMorph(m, 0.001f, std::vector<StagePoint>{{0.0f, 1.0f}}, 0.0f, 0.0f, out); });
  EXPECT_EQ(outcome.stopMessage, "Stop - Program terminated.");
  EXPECT_EQ(Lines(log.text()),
            (std::vector<std::string>{
                " -------NewMorph:", "",
                "    NewMorph:  minimum specified layer thickness must be greater than the morphometry interpolation "
                "grid size",
                "    MinLayerThickness =   1.000000E-03   INTERP_DELTA_Z =   1.000000E-03"}));
}

TEST(Morphometry, ConstructionReportAndTables) {
  RunLogCapture log;
  std::ostringstream out;
  Morph m;
  BuildMorph(m, 0.5f, std::vector<StagePoint>{{10.0f, 50.0f}, {10.125f, 70.0f}}, 10.0f, 0.125f, out);
  const auto lines = Lines(log.text());
  ASSERT_GE(lines.size(), 19u);
  EXPECT_EQ(lines[0], " -------NewMorph:");
  EXPECT_EQ(lines[2], "    numStgPts = 2");
  EXPECT_EQ(lines[3], "    low/upper bounds(thisMorph%MorphTbl) =    1      1      3      3   ");
  EXPECT_EQ(lines[4], " -------InitInterpTbl:");
  EXPECT_EQ(lines[6], "    elevRead, height and area;  zeroHtElev =   1.000000E+01");
  EXPECT_EQ(lines[7], "      1.000000E+01     0.000000E+00     5.000000E+01");
  EXPECT_EQ(lines[9], "    thisMorph%MaxMorphWaterHt =   1.250000E-01");
  EXPECT_EQ(lines[11], " InitInterpTbl:  zMaxMorph =   1.250000E-01");
  EXPECT_EQ(lines[12], "    maxInterpRowNum = 125   zMaxInterp =   1.250000E-01");
  EXPECT_EQ(lines[13], " InitInterpTbl:  maxInterpRowNum =   125");
  EXPECT_EQ(lines[14], "    low/upper bounds(thisMorph%InterpTbl) =    0      1    125      5   ");
  EXPECT_EQ(lines[15].substr(0, 18), "    crestHeight = ");
  EXPECT_EQ(lines[17], " InitAreaHtCoeffsTbl:   low/upper bounds(thisMorph%AreaHtCoeffsTbl) =   0     1     3     3   ");
  EXPECT_EQ(lines[lines.size() - 2], " -------END NewMorph:");
  EXPECT_EQ(m.K, 3);
  EXPECT_EQ(m.AreaHtCoeffsTbl[1][1], 2.0f);

  const auto tables = Lines(out.str());
  ASSERT_EQ(tables.size(), 2u + 2u + 3u + 3u + 126u + 3u + 4u + 1u);
  EXPECT_EQ(tables[0], " OutputTables: ------------");
  EXPECT_EQ(tables[1], "");
  EXPECT_EQ(tables[2], std::string(14, ' ') + "==== Morphometry Table ====");
  EXPECT_EQ(tables[3], std::string(12, ' ') + "z" + std::string(15, ' ') + "A" + std::string(15, ' ') + "bi");
  EXPECT_EQ(tables[4], "      0.000000E+00     5.000000E+01     0.000000E+00");
  EXPECT_EQ(tables[8], std::string(26, ' ') + "==== Interpolation Table ====");
  EXPECT_EQ(tables[10], "      0.000000E+00     0.000000E+00    -9.999000E+03     0.000000E+00    -9.999000E+03");
  EXPECT_EQ(tables[137], std::string(21, ' ') + "==== Area-Height Coefficients Table ====");
  EXPECT_EQ(tables[138], std::string(11, ' ') + "z" + std::string(15, ' ') + "alpha" + std::string(13, ' ') + "beta");
  EXPECT_EQ(tables.back(), std::string(21, ' ') + std::string(26, '='));
}
