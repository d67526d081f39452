// A water-quality model driven as the lake model drives it: text inputs
// written into a run folder, built into a simulation file by createTRsim
// with the Lough Feeagh physics, then configured, initialised on a lake of
// one layer list, packed and re-initialised, and stepped by WQ_do. The lake
// has zn rows of equal thickness whose areas shrink with depth; its top
// `dry` rows hold no water. A lake of two lists keeps a bottom boundary
// layer in the second, whose rows `boundary` lays out.
#pragma once

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_main.hpp"
#include "wq/core/peluna_main_frame.hpp"
#include "wq/core/peluna_utilities.hpp"
#include "wq/coupling/peluna_initial.hpp"
#include "wq/coupling/peluna_physical.hpp"
#include "wq/simfile/pnsimio_fixture.hpp"

namespace drivenlake {

inline const std::string kExamples = ZLT_EXAMPLES_DIR;
inline const std::string kFeeagh = kExamples + "/feeagh/";
inline const std::string kWaterQuality = kFeeagh + "water-quality/";

inline std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `text` with its line that ends in `label` (after the line's values; not a
// comment line of dashes) replaced by `lines`, which may be several or none.
inline std::string ReplaceLine(const std::string& text, const std::string& label, const std::string& lines) {
  std::istringstream in(text);
  std::string out, line;
  int found = 0;
  while (std::getline(in, line)) {
    std::string trimmed = line;
    trimmed.erase(trimmed.find_last_not_of(" \t\r") + 1);
    const std::string tail = " " + label;
    if (trimmed.size() > tail.size() && trimmed.ends_with(tail) && line.rfind("--", 0) != 0) {
      ++found;
      if (!lines.empty()) out += lines + "\n";
      continue;
    }
    out += line + "\n";
  }
  EXPECT_EQ(found, 1) << label;
  return out;
}

// Gives the line of a keyword file that ends in `label` the values `values`.
inline void SetLine(std::string& text, const std::string& label, const std::string& values) {
  text = ReplaceLine(text, label, values + "    " + label);
}

struct Lake {
  testsupport::TempDir dir;
  peluna::Model m;
  nc::File file;
  int zn = 6, dry = 0;
  float thickness = 1.0f;  // m
  // The thickness of every row that WQ_initial is handed, before the first
  // packing (the lake hands its minimum layer thickness); 0: `thickness`.
  float placeholder = 0.0f;  // m
  float stepSeconds = 3600.0f;
  float topArea = 1.0e4f;  // m2, of the top row; the rows below shrink linearly
  float airTemp = 12.0f, vapPres = 9.0f, shortwave = 250.0f;
  std::vector<float> winds{0.0f};  // one per list
  // With `lists` 2, the thickness and area of each row of the second list
  // (0 and 0: dry); the first list's rows are as above.
  int lists = 1;
  std::function<std::pair<float, float>(int row)> boundary = [](int) { return std::pair{0.0f, 0.0f}; };
  std::function<float(int row)> temperature = [](int) { return 15.0f; };  // degC
  float salinity = 0.05f;
  // The lake's extinction and bottom stress by row, as WQ_do takes them.
  std::vector<float> ext, stress;
  testsupport::Outcome out;  // what the set-up printed, and whether it stopped

  float Area(int row) const {
    return topArea * static_cast<float>(zn - row) / static_cast<float>(zn);
  }

  // Builds the simulation file from the inputs written in `dir` and sets
  // the model up on the lake; `out` tells whether it stopped.
  void Start(float startDate, const std::vector<std::string>& symbols = {}) {
    const auto made = testsupport::RunProgram(
        "createTRsim", {kFeeagh + "profile.txt", kFeeagh + "params.txt", "pelunaConfig.txt", "TRsim.nc"},
        dir.path());
    EXPECT_EQ(made.exitStatus, 0) << made.out << made.err;
    file = pnsimiotest::Open(dir.file("TRsim.nc"));
    m.run.driverSimFileId = file.id();
    m.reports.dir = dir.path();
    out = testsupport::Capture(
        [&] { peluna_main::WQ_configuration(m, peluna::kDriverTOVRAL, symbols, false); });
    if (out.stopped) return;
    m.grid.airTempSrc = &airTemp;
    m.grid.vapPresSrc = &vapPres;
    m.grid.shortwaveSrc = &shortwave;
    const float initial = placeholder > 0.0f ? placeholder : thickness;
    peluna_main::XZArray geometry(lists, zn), fetch(lists, zn), areas(lists, zn), DZ(lists, zn, initial);
    std::vector<float> depths;
    for (int x = 1; x <= lists; ++x) {
      for (int k = 0; k < zn; ++k) {
        geometry(x, k + 1) = initial * (static_cast<float>(k) + 0.5f);
        areas(x, k + 1) = Area(k);
        fetch(x, k + 1) = 2.0f * std::sqrt(Area(k) / 3.1415927f);
        if (x == 1) depths.push_back(geometry(x, k + 1));
      }
    }
    ext.assign(static_cast<std::size_t>(zn * lists), 0.0f);
    stress.assign(static_cast<std::size_t>(zn * lists), 0.0f);
    if (winds.size() < static_cast<std::size_t>(lists)) winds.resize(static_cast<std::size_t>(lists), winds.front());
    out = testsupport::Capture([&] {
      peluna_main::WQ_initial(m, lists, 1, zn, stepSeconds, startDate, 53.9f, 10.0f, geometry, fetch, areas, DZ);
      Pack();
      peluna_initial::REINITIALISEPELUNA(m, depths);
    });
  }

  void Pack() {
    const auto n = static_cast<std::size_t>(lists);
    thick.assign(static_cast<std::size_t>(zn + 1) * n, 0.0f);
    area = temp = sal = thick;
    for (int k = dry; k < zn; ++k) {
      const auto i = static_cast<std::size_t>(k) * n;
      thick[i] = thickness;
      area[i] = Area(k);
      for (std::size_t x = 1; x < n; ++x) std::tie(thick[i + x], area[i + x]) = boundary(k);
      for (std::size_t x = 0; x < n; ++x) {
        temp[i + x] = temperature(k);
        sal[i + x] = salinity;
      }
    }
    auto view = [&](const std::vector<float>& v) { return peluna_physical::LakeLayerValues{v, lists, zn + 1}; };
    peluna_physical::Pack_TOVRAL(m, view(temp), view(sal), view(thick), view(area), winds);
  }

  // Hourly steps first .. last; `before` may set the step's forcing.
  testsupport::Outcome Steps(int first, int last, const std::function<void(int step)>& before = {}) {
    return testsupport::Capture([&] {
      for (int step = first; step <= last; ++step) {
        if (before) before(step);
        Pack();
        peluna_main::WQ_do(m, step, 10.0f, ext, stress, stress);
      }
    });
  }

  // The amount of a column in the water (value times cell volume) and in
  // the settled store, in the column's unit times m3.
  double Water(int col) const {
    double mass = 0.0;
    for (int c = 0; c < m.grid.ngrids; ++c) {
      const auto i = static_cast<std::size_t>(c);
      mass += static_cast<double>(m.WQ3D.a3d(c, col)) * m.grid.DWQ.DZ[i] * m.grid.DWQ.AREA[i];
    }
    return mass;
  }
  double Settled(int col) const {
    double mass = 0.0;
    for (int p = 0; p < m.WQ3D.sed.rows(); ++p) mass += m.WQ3D.sed(p, m.cols.SedColumnOf(col));
    return mass;
  }

  int Column(const std::string& name) const {
    const int col = peluna_utilities::GetPELUNAColNum(m, name);
    EXPECT_GT(col, 0) << name;
    return col;
  }

  // The first value of the state, in the water or the settled store (the
  // benthic columns included), that is not finite or is below 0; empty when
  // there is none. pH, pe and the charge balance may take either sign.
  std::string Unsound() const {
    const int columns = m.cols.na3d + m.cols.na2d;
    for (int col = 1; col <= columns; ++col) {
      bool anySign = false;
      if (col <= m.cols.na3d) {
        std::string name = m.ident.names3D[static_cast<std::size_t>(col - 1)];
        name.erase(name.find_last_not_of(' ') + 1);
        anySign = name == "pH" || name == "pe" || name == "CHGBAL";
        for (int c = 0; c < m.grid.ngrids; ++c) {
          const double v = m.WQ3D.a3d(c, col);
          if (!std::isfinite(v) || (!anySign && v < 0.0)) {
            return "cell " + std::to_string(c) + " column " + std::to_string(col) + ": " + std::to_string(v);
          }
        }
      }
      for (int p = 0; p < m.WQ3D.sed.rows(); ++p) {
        const double v = m.WQ3D.sed(p, m.cols.SedColumnOf(col));
        if (!std::isfinite(v) || (!anySign && v < 0.0)) {
          return "point " + std::to_string(p) + " column " + std::to_string(col) + ": " + std::to_string(v);
        }
      }
    }
    return {};
  }

  // The last row of a time-series file (flushed first): the time, then its
  // values.
  std::vector<double> LastRow(const std::string& name) {
    auto& units = m.frame->units;
    units.Flush(units.Id(name));
    std::ifstream in(dir.path() / name);
    std::string line, last;
    while (std::getline(in, line)) last = line.empty() ? last : line;
    std::istringstream fields(last);
    std::vector<double> v;
    for (double x = 0.0; fields >> x;) v.push_back(x);
    return v;
  }

 private:
  std::vector<float> thick, area, temp, sal;
};

}  // namespace drivenlake
