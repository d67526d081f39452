// Shared set-up of the trsimio tests: a fixture file in a fresh folder and a
// SimFile opened on it.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <optional>
#include <string>
#include <vector>

#include "hydro/simfile/trsimio.hpp"
#include "support/simfixture.hpp"
#include "support/testsupport.hpp"

namespace simtest {

using Strings = std::vector<std::string>;

// The first lines of a CheckNetCDFStatus report (the library's error text,
// which varies between versions, is left out).
inline Strings NcReport(int status, const std::string& label, const std::optional<std::string>& entity = {}) {
  Strings lines{" CheckNetCDFStatus:  A netCDF access error has occurred."};
  if (entity) lines.push_back("    netCDF entity:  " + *entity);
  lines.push_back("    Reported by:  " + label);
  lines.push_back("    netCDF status value = " + std::to_string(status));
  return lines;
}

// The output's lines without the library's error-text lines of the reports.
inline Strings WithoutErrorTexts(const std::string& out) {
  Strings lines = testsupport::Lines(out);
  Strings kept;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0 && lines[k - 1].rfind("    netCDF status value = ", 0) == 0) continue;
    kept.push_back(lines[k]);
  }
  return kept;
}

// Every configuration item of an opened simulation file, each read expected
// to succeed.
struct ConfigItems {
  Strings paragraph, symbols;
  int startDay = 0, days = 0, stride = 0, selections = 0, basins = 0, display = 0, step = 0, metStep = 0;
  bool doWQ = true, doDestrat = false, nonNeutral = true;
  float latitude = 0, elevation = 0, windMult = 0;
  std::vector<float> absorp = std::vector<float>(1), minThick = std::vector<float>(1),
                     maxThick = std::vector<float>(1);
  std::string opPeriod;
};

inline ConfigItems ReadConfigItems(trsimio::SimFile& sim) {
  using namespace trsimio;
  ConfigItems c;
  EXPECT_TRUE(Paragraph_OK(sim, c.paragraph));
  EXPECT_TRUE(StartDate_OK(sim, c.startDay));
  EXPECT_TRUE(NumOfModelDays_OK(sim, c.days));
  EXPECT_TRUE(OutputStride_OK(sim, c.stride));
  EXPECT_TRUE(DoWQ_OK(sim, c.doWQ));
  EXPECT_TRUE(NumOfOutputAttribs_OK(sim, c.selections));
  EXPECT_TRUE(WordSymbols_OK(sim, c.symbols));
  EXPECT_TRUE(LakeLatitude_OK(sim, c.latitude));
  EXPECT_TRUE(LakeElevAboveSeaLevel_OK(sim, c.elevation));
  EXPECT_TRUE(WindMult_OK(sim, c.windMult));
  EXPECT_TRUE(NumOfBasins_OK(sim, c.basins));
  EXPECT_TRUE(AbsorpCoeffs_OK(sim, c.absorp));
  EXPECT_TRUE(MinLayerThickness_OK(sim, c.minThick));
  EXPECT_TRUE(MaxLayerThickness_OK(sim, c.maxThick));
  EXPECT_TRUE(DisplayParam_OK(sim, c.display));
  EXPECT_TRUE(SimulationTimeStep_OK(sim, c.step));
  EXPECT_TRUE(MetDataTimeStep_OK(sim, c.metStep));
  EXPECT_TRUE(DoDestrat_2_OK(sim, c.doDestrat));
  EXPECT_TRUE(DestratOpPeriod_OK(sim, 1, c.opPeriod));
  EXPECT_TRUE(DoNonNeutralAtmosCalc_OK(sim, c.nonNeutral));
  return c;
}

class SimFileTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string path = dir.file("TRsim.nc");
  trsimio::SimFile sim;

  void Make(const simfixture::Spec& spec = simfixture::ReaderSpec()) { simfixture::Write(path, spec); }

  // Opens the fixture file; the open's own line is not kept.
  void Open() {
    const auto outcome = testsupport::Capture([&] { ASSERT_TRUE(trsimio::InitTrSimIO_OK(sim, path)); });
    ASSERT_FALSE(outcome.stopped) << outcome.stopMessage;
  }

  void MakeAndOpen(const simfixture::Spec& spec = simfixture::ReaderSpec()) {
    Make(spec);
    Open();
  }
};

}  // namespace simtest
