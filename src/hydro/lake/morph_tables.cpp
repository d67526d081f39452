// Construction of a basin's morphometry tables and their report.
//
// Stage table -> interpolation table: below the lowest stage point the basin
// has vertical walls (the area of that point down to height 0); between stage
// points the area is linear in height. Each 1 mm row holds the area, the
// cumulative volume by the trapezoid rule over the band below it, and the
// band's area gradient and mean area. The 5 cm coefficient table fits the
// area of each band to A = beta z^alpha, with a paraboloid (alpha = 2) in the
// bottom band. Volumes are summed in double precision and stored as reals, so
// the table's error does not grow with the number of rows.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "hydro/lake/morphclass.hpp"
#include "hydro/setup/trsetupdata.hpp"
#include "hydro/setup/trutilities.hpp"

namespace morphclass {

namespace {

using StageRow = std::array<float, 3>;  // z [m], A [m2], bi

std::string Sci(double v) { return "   " + ffmt::ES(v, 14, 6); }

std::string Bounds(std::initializer_list<int> values, int width) {
  std::string s;
  for (int v : values) s += ffmt::I(v, width) + "   ";
  return s;
}

// Area at height z [m] from the stage table, linear between the two stage
// rows that bracket z; `row` is a search start that only moves upward.
float AreaCumulVolFromMorphTbl(const std::vector<StageRow>& stageTbl, float z, std::size_t& row) {
  if (z < 0.0f) {
    zlt::StopReport report;
    report << "***! AreaCumulVolFromMorphTbl:  height = " << ffmt::F(z, 7, 2) << "   i.e., height < 0\n";
    report.Stop("AreaCumulVolFromMorphTbl:  height < 0");
  }
  while (row < stageTbl.size() && stageTbl[row][0] < z) ++row;
  if (row >= stageTbl.size()) {
    zlt::StopReport report;
    report << " AreaCumulVolFromMorphTbl:  height = " << ffmt::F(z, 7, 2) << '\n'
           << "    maxMorphTblRowNum = " << ffmt::I0(static_cast<long long>(stageTbl.size())) << "   rowNum = "
           << ffmt::I0(static_cast<long long>(row + 1)) << "   MorphomertryTbl(MaxMorphTblRowNum,HtCol) = "
           << ffmt::ES(stageTbl.back()[0], 14, 6) << '\n';
    report.Stop("AreaCumulVolFromMorphTbl: given value exceeds array bounds");
  }
  if (row == 0) return stageTbl[0][1];  // z = 0: the bottom row itself
  const StageRow& hi = stageTbl[row];
  const StageRow& lo = stageTbl[row - 1];
  return hi[1] + (z - hi[0]) * (lo[1] - hi[1]) / (lo[0] - hi[0]);
}

void InitInterpTbl(Morph& m, std::vector<StageRow>& stageTbl, std::span<const StagePoint> stage,
                   float zeroHtElev) {
  auto& log = zlt::RunLog();
  log << " -------InitInterpTbl:\n\n";
  m.zeroHtElev = zeroHtElev;
  for (auto& row : stageTbl) row = {0.0f, 0.0f, 0.0f};

  log << "    elevRead, height and area;  zeroHtElev = " << ffmt::ES(zeroHtElev, 14, 6) << '\n';
  for (std::size_t i = 0; i < stage.size(); ++i) {
    const float elevRead = stage[i].elevation_m;
    stageTbl[i + 1][0] = elevRead - zeroHtElev;
    stageTbl[i + 1][1] = stage[i].area_m2;
    log << ' ' << Sci(elevRead) << Sci(stageTbl[i + 1][0]) << Sci(stageTbl[i + 1][1]) << '\n';
  }
  const std::size_t top = stageTbl.size() - 1;
  m.MaxMorphWaterHt = stageTbl[top][0];
  log << "    thisMorph%MaxMorphWaterHt = " << ffmt::ES(m.MaxMorphWaterHt, 14, 6) << "\n\n";

  // Vertical walls below the lowest stage point.
  stageTbl[0][1] = stageTbl[1][1];
  stageTbl[1][2] = 1.0f;
  for (std::size_t i = 2; i <= top; ++i) {
    stageTbl[i][2] = std::log(stageTbl[i][1] / stageTbl[i - 1][1]) / std::log(stageTbl[i][0] / stageTbl[i - 1][0]);
  }

  const float zMaxMorph = m.MaxMorphWaterHt;
  const int M = static_cast<int>(std::ceil(zMaxMorph / INTERP_DELTA_Z));
  const float zMaxInterp = static_cast<float>(M) * INTERP_DELTA_Z;
  log << " InitInterpTbl:  zMaxMorph = " << ffmt::ES(zMaxMorph, 14, 6) << '\n'
      << "    maxInterpRowNum = " << ffmt::I0(M) << "   zMaxInterp = " << ffmt::ES(zMaxInterp, 14, 6) << '\n';
  trutilities::ASSERT(zMaxMorph <= zMaxInterp, "zMaxMorph <= zMaxInterp", "InitInterpTbl", true);
  if (M < 1) {
    // A table without a single band would leave every look-up without a row.
    zlt::StopReport report;
    report << " ***! InitInterpTbl:  the highest stage point must lie above the zero-height elevation\n";
    report.Stop("InitInterpTbl:  stage table lies below the zero-height elevation");
  }

  m.InterpTbl.assign(static_cast<std::size_t>(M) + 1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  m.MaxInterpTblRowNum = M;
  log << " InitInterpTbl:  maxInterpRowNum = " << ffmt::I(M, 5) << '\n'
      << "    low/upper bounds(thisMorph%InterpTbl) = " << Bounds({0, 1, M, 5}, 4) << '\n';
  auto& tbl = m.InterpTbl;
  tbl[0] = {0.0f, 0.0f, -9999.0f, 0.0f, -9999.0f};

  const bool extendLastRow = zMaxMorph < zMaxInterp;
  const int last = extendLastRow ? M - 1 : M;
  double cumulVol = 0.0;  // m3
  auto finishRow = [&](int j, float z, float area, double newCumulVol) {
    auto& row = tbl[static_cast<std::size_t>(j)];
    const auto& prev = tbl[static_cast<std::size_t>(j) - 1];
    row[kZ] = z;
    row[kA] = area;
    row[kV] = static_cast<float>(newCumulVol);
    row[kAhat] = static_cast<float>((static_cast<double>(area) - prev[kA]) / INTERP_DELTA_Z);
    row[kVhat] = static_cast<float>((newCumulVol - cumulVol) / INTERP_DELTA_Z);
    cumulVol = newCumulVol;
  };
  // The stage rows' rise and run, taken once for all the rows between them;
  // a height past the upper one, or the first, goes through the search.
  std::size_t stageRow = 0;
  float rise = 0.0f;
  float run = 0.0f;
  for (int j = 1; j <= last; ++j) {
    const float z = static_cast<float>(j) * INTERP_DELTA_Z;
    float area = 0.0f;
    if (stageRow > 0 && stageRow < stageTbl.size() && !(stageTbl[stageRow][0] < z)) {
      area = stageTbl[stageRow][1] + (z - stageTbl[stageRow][0]) * rise / run;
    } else {
      area = AreaCumulVolFromMorphTbl(stageTbl, z, stageRow);
      if (stageRow > 0) {
        rise = stageTbl[stageRow - 1][1] - stageTbl[stageRow][1];
        run = stageTbl[stageRow - 1][0] - stageTbl[stageRow][0];
      }
    }
    const float prevArea = tbl[static_cast<std::size_t>(j) - 1][kA];
    finishRow(j, z, area, cumulVol + 0.0005 * (static_cast<double>(prevArea) + area));
  }
  if (extendLastRow) {
    // The last row lies above the highest stage point: extend the area along
    // the line from row M-1 through that point.
    const auto& prev = tbl[static_cast<std::size_t>(M) - 1];
    const float areaTop = stageTbl[top][1];
    const float area = prev[kA] + (areaTop - prev[kA]) * INTERP_DELTA_Z / (zMaxMorph - prev[kZ]);
    const double newCumulVol = M == 1 ? 0.0 : cumulVol + 0.0005 * (static_cast<double>(prev[kA]) + area);
    finishRow(M, zMaxInterp, area, newCumulVol);
  }

  // Bucket index over the cumulative volume: one bucket per row on average.
  const double totalVol = tbl[static_cast<std::size_t>(M)][kV];
  m.volRow.clear();
  m.volBucket_m3 = 0.0;
  m.volBucketsPerM3 = 0.0;
  if (totalVol > 0.0) {
    m.volBucket_m3 = totalVol / M;
    m.volBucketsPerM3 = 1.0 / m.volBucket_m3;
    m.volRow.resize(static_cast<std::size_t>(M) + 1);
    // Up to the table's total the top row stops the walk by itself; the
    // few buckets whose rounded start lies above it stop at the top row.
    int r = 1;
    int b = 0;
    for (; b <= M; ++b) {
      const double v = b * m.volBucket_m3;
      if (v > totalVol) break;
      while (tbl[static_cast<std::size_t>(r)][kV] < v) ++r;
      m.volRow[static_cast<std::size_t>(b)] = r;
    }
    for (; b <= M; ++b) {
      const double v = b * m.volBucket_m3;
      while (r < M && tbl[static_cast<std::size_t>(r)][kV] < v) ++r;
      m.volRow[static_cast<std::size_t>(b)] = r;
    }
  }
}

void InitAreaHtCoeffsTbl(Morph& m) {
  auto& log = zlt::RunLog();
  const float tableTop = m.InterpTbl[static_cast<std::size_t>(m.MaxInterpTblRowNum)][kZ];
  const int K = static_cast<int>(std::ceil(tableTop / kCoeffDeltaZ));
  m.K = K;
  m.AreaHtCoeffsTbl.assign(static_cast<std::size_t>(K) + 1, {0.0f, 0.0f, 0.0f});
  log << " InitAreaHtCoeffsTbl:   low/upper bounds(thisMorph%AreaHtCoeffsTbl) = " << Bounds({0, 1, K, 3}, 3)
      << '\n';
  auto areaAt = [&m](float z) {
    float area = 0.0f;
    CalcAreaCumulVolFromHt(m, z, area);
    return area;
  };

  // Bottom band: a paraboloid through the (whole m2) area at 5 cm.
  const float area5 = std::trunc(areaAt(kCoeffDeltaZ));
  const float beta0 = area5 / (kCoeffDeltaZ * kCoeffDeltaZ);
  m.AreaHtCoeffsTbl[0] = {0.0f, 2.0f, beta0};
  if (K >= 1) m.AreaHtCoeffsTbl[1] = {kCoeffDeltaZ, 2.0f, beta0};

  for (int i = 2; i <= K - 1; ++i) {
    const float z = static_cast<float>(i) * kCoeffDeltaZ;
    const float zprev = static_cast<float>(i - 1) * kCoeffDeltaZ;
    const float area = areaAt(z);
    const float areaPrev = areaAt(zprev);
    const float alpha = std::log(area / areaPrev) / std::log(z / zprev);
    if (alpha == -2.0f) {
      zlt::StopReport report;
      report << " ***! RUN-TIME DIVISION BY ZERO WILL RESULT:\n"
             << "      InitAreaHtCoeffsTbl:  table: AreaHtCoeffsTbl alpha calculated to be -2 for row number "
             << ffmt::I(i, 4) << '\n'
             << "     height = " << ffmt::ES(z, 14, 6) << '\n';
      report.Stop("InitAreaHtCoeffsTbl: alpha = -2");
    }
    m.AreaHtCoeffsTbl[static_cast<std::size_t>(i)] = {z, alpha, area * std::pow(z, -alpha)};
  }

  if (K >= 1) {
    // Top band: from the row below to the highest stage point.
    const float zprev = K <= 2 ? kCoeffDeltaZ : static_cast<float>(K - 1) * kCoeffDeltaZ;
    const float zTop = m.MaxMorphWaterHt;
    const float areaPrev = areaAt(zprev);
    const float areaTop = areaAt(zTop);
    float alpha = std::log(areaTop / areaPrev) / std::log(zTop / zprev);
    // A top band with no height of its own keeps the paraboloid.
    if (!std::isfinite(alpha)) alpha = 2.0f;
    m.AreaHtCoeffsTbl[static_cast<std::size_t>(K)] = {static_cast<float>(K) * kCoeffDeltaZ, alpha,
                                                      areaTop * std::pow(zTop, -alpha)};
  }
}

}  // namespace

void BuildMorph(Morph& thisMorph, float minLayerThickness, std::span<const StagePoint> stage,
                float zeroHtElev, float crestHeight, std::ostream& morphOut) {
  auto& log = zlt::RunLog();
  log << " -------NewMorph:\n\n";
  if (minLayerThickness <= INTERP_DELTA_Z) {
    zlt::StopReport report;
    report << "    NewMorph:  minimum specified layer thickness must be greater than the morphometry "
              "interpolation grid size\n"
           << "    MinLayerThickness = " << ffmt::ES(minLayerThickness, 14, 6)
           << "   INTERP_DELTA_Z = " << ffmt::ES(INTERP_DELTA_Z, 14, 6) << '\n';
    report.Stop();
  }
  const int numStgPts = static_cast<int>(stage.size());
  log << "    numStgPts = " << ffmt::I0(numStgPts) << '\n';
  if (numStgPts < 1) {
    zlt::Stop("NewMorph:  the stage table holds no points");
  }
  std::vector<StageRow> stageTbl(static_cast<std::size_t>(numStgPts) + 1);
  log << "    low/upper bounds(thisMorph%MorphTbl) = " << Bounds({1, 1, numStgPts + 1, 3}, 4) << '\n';

  InitInterpTbl(thisMorph, stageTbl, stage, zeroHtElev);

  CalcAreaCumulVolFromHt(thisMorph, crestHeight, thisMorph.MaxStorageSurfArea, thisMorph.MaxStorageVolume);
  log << "    crestHeight = " << ffmt::ES(crestHeight, 14, 6)
      << "   MaxMorphWaterHt = " << ffmt::ES(thisMorph.MaxMorphWaterHt, 14, 6) << '\n'
      << "    MaxStorageSurfArea = " << ffmt::ES(thisMorph.MaxStorageSurfArea, 14, 6)
      << "   MaxStorageVolume = " << ffmt::ES(thisMorph.MaxStorageVolume, 14, 6) << '\n';

  InitAreaHtCoeffsTbl(thisMorph);
  SetCofMassTerms(thisMorph);
  thisMorph.memo = {};  // answers kept from earlier tables are void
  OutputTables(thisMorph, stageTbl, morphOut);
  log << " -------END NewMorph:\n\n";
}

void NewMorph(Morph& thisMorph, trsetupdata::SetupData& setup, int basinNum, float zeroHtElev,
              float crestHeight, std::ostream& morphOut) {
  // The lake has one basin: its stage points are those of basin 1.
  const int numStgPts = trsetupdata::NumOfStgPoints(setup, 1);
  std::vector<StagePoint> stage(static_cast<std::size_t>(numStgPts > 0 ? numStgPts : 0));
  for (auto& point : stage) trsetupdata::GetMorphPtAttribs(setup, 1, point.elevation_m, point.area_m2);
  BuildMorph(thisMorph, trsetupdata::MinLayerThickness(setup, basinNum), stage, zeroHtElev, crestHeight,
             morphOut);
}

void OutputTables(const Morph& thisMorph, std::span<const std::array<float, 3>> stageTbl,
                  std::ostream& morphOut) {
  // The interpolation table alone has a row per millimetre of height: the
  // lines are built in one buffer, written in large pieces.
  constexpr std::size_t kFlushAt = std::size_t{1} << 16;
  constexpr std::size_t kLinesAtOnce = 16;
  std::string text;
  text.reserve(kFlushAt + kLinesAtOnce * (2 + 5 * 17));  // the widest lines: five fields
  const std::string b(1, ' ');
  auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  // Each value three blanks apart in ES14.6. No value fills those 14
  // characters (the longest, -1.234567E+38 or -Infinity, takes 13), so
  // ES17.6 writes the same line in one field per value; the lines go in a
  // few at a time, each piece blanked in one short fill.
  auto rows = [&]<std::size_t N>(std::span<const std::array<float, N>> table) {
    for (std::size_t i = 0; i < table.size(); i += kLinesAtOnce) {
      ffmt::AppendESLines(text, table.subspan(i, std::min(kLinesAtOnce, table.size() - i)), 17, 6);
      if (text.size() >= kFlushAt) {
        morphOut.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
      }
    }
  };

  text += " OutputTables: ------------\n\n";
  text += b + blanks(13) + "==== Morphometry Table ====\n";
  text += b + blanks(11) + 'z' + blanks(4) + blanks(11) + 'A' + blanks(4) + blanks(11) + "bi\n";
  rows(stageTbl);

  text += '\n' + b + blanks(25) + "==== Interpolation Table ====\n";
  text += b + blanks(8) + 'z' + blanks(6);
  for (auto [first, second] : {std::pair{"A", "Ahat"}, std::pair{"V", "Vhat"}}) {
    text += blanks(11) + first + blanks(5) + blanks(9) + second + blanks(4);
  }
  text += '\n';
  rows(std::span<const std::array<float, 5>>(thisMorph.InterpTbl));

  text += '\n' + b + blanks(20) + "==== Area-Height Coefficients Table ====\n";
  text += b + blanks(10) + 'z' + blanks(15) + "alpha" + blanks(13) + "beta\n";
  rows(std::span<const std::array<float, 3>>(thisMorph.AreaHtCoeffsTbl));
  text += b + blanks(20) + std::string(26, '=') + '\n';
  morphOut.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace morphclass
