// Coupled lake runs of the tests: their run folders, made from the Lough
// Feeagh inputs by the tool chain, and the amounts of a water-quality
// column in a run: in the lake's layers, in what left the lake on its last
// day and on the bed, each in the column's unit times m^3 (g for a
// concentration in g m^-3).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hydro/lake/basinclass.hpp"
#include "hydro/lake/lakeclass.hpp"
#include "hydro/lake/layerclass.hpp"
#include "hydro/lake/tovral.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_model.hpp"

namespace lakeruns {

inline const std::string kExamples = std::string(ZLT_TEST_DATA_DIR) + "/../examples/";
inline const std::string kFeeagh = kExamples + "feeagh/";

// The lake's own inputs: the Feeagh profile, parameters, morphometry,
// weather and withdrawals.
inline void CopyLakeInputs(const testsupport::TempDir& dir) {
  for (const char* name : {"profile.txt", "params.txt", "morphometry.txt", "met_daily.txt", "withdrawal.txt"}) {
    std::filesystem::copy_file(kFeeagh + name, dir.path() / name);
  }
}

// Every file of the folder `from` into the run folder, over what is there.
inline void CopyFolder(const std::string& from, const testsupport::TempDir& dir) {
  for (const auto& f : std::filesystem::directory_iterator(from)) {
    std::filesystem::copy_file(f.path(), dir.path() / f.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The Feeagh inflow with a column of each of `river`'s symbols at its
// constant concentration.
inline std::string FeeaghInflowWith(const std::vector<std::pair<std::string, std::string>>& river) {
  std::string inflow;
  for (const auto& line : testsupport::Lines(testsupport::ReadFile(kFeeagh + "inflow.txt"))) {
    inflow += line;
    const bool row = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
    for (const auto& [name, value] : river) {
      if (line.starts_with("Date")) inflow += "  " + name;
      if (row && line.find("number") == std::string::npos) inflow += "  " + value;
    }
    inflow += '\n';
  }
  return inflow;
}

// The simulation file of the run folder, made by the tool chain from its
// inputs (the water-quality configuration pelunaConfig.txt and the run's
// config.txt).
inline void MakeSimulationFile(const testsupport::TempDir& dir) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> chain{
      {"createTRsim", {"profile.txt", "params.txt", "pelunaConfig.txt", "TRsim.nc"}},
      {"createTRref", {"morphometry.txt", "met_daily.txt", "inflow.txt", "withdrawal.txt", "TRref.nc"}},
      {"extractTRinfo", {"TRref.nc", "TRsim.nc", "config.txt"}}};
  for (const auto& [program, args] : chain) {
    const auto r = testsupport::RunProgram(program, args, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << program << "\n" << r.out << r.err;
  }
}


// The run in this process up to its first day: files open, the static data
// read, the lake built and the clock at the simulation's start.
inline void StartRun(tovral::Program& p) {
  tovral::OpenFiles(p);
  tovral::GETANDSTORESTATICDATA(p);
  tovral::CREATETHELAKEDATASTRUCTURE(p);
  timemodule::InitTimeForStartOfSimulation(p.clock, trsetupdata::StartDate(p.setup),
                                           trsetupdata::SimTimeStep(p.setup));
}

// Concentration times volume over the layers of the lake's one layer list.
inline double InWater(const lakeclass::Lake& lake, int col) {
  const auto& ll = basinclass::LL(lake.Basins.front());
  double amount = 0.0;
  for (int k = 1; k <= ll.NumWetLayers; ++k) {
    const auto& l = ll.Layer[static_cast<std::size_t>(k)];
    amount += static_cast<double>(layerclass::Value(l, col)) * layerclass::LAYERVOLUME(l);
  }
  return amount;
}

// What left the lake on its last day.
inline double LeftLake(const lakeclass::Lake& lake, int col) {
  double out = 0.0;
  for (const auto& aliquot : lake.Basins.front().OutflowAliquot) {
    out += static_cast<double>(layerclass::Value(aliquot, col)) * layerclass::LAYERVOLUME(aliquot);
  }
  return out;
}

// The settled store summed over every sediment point: the store holds
// amounts.
inline double OnBed(const peluna::Model& m, int col) {
  double amount = 0.0;
  for (int p = 0; p < m.WQ3D.sed.rows(); ++p) amount += m.WQ3D.sed(p, m.cols.SedColumnOf(col));
  return amount;
}

}  // namespace lakeruns
