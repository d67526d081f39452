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
