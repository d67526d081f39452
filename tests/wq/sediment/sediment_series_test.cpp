// The sediment time-series files: header, depth row and data rows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/testsupport.hpp"
#include "wq/sediment/peluna_sediment.hpp"

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A model of one column, TRACE, over `points` sediment points.
void OneColumn(peluna::Model& m, int points) {
  m.cols.na3d = 1;
  m.cols.sedColumn = {1};
  m.ident.iden3D.resize(1);
  // The name is padded with blanks to ten characters; the file name expected below, TRACE.SED,
  // carries none of them.
  m.ident.iden3D[0].name = "TRACE     ";
  m.grid.sgrids = points;
}

TEST(SedimentSeries, OneFilePerColumnWithHeaderDepthsAndRows) {
  testsupport::TempDir dir;
  peluna_units::Units units(dir.path());
  // The folders must exist before the set-up opens its files; the next test leaves this call out
  // and the run stops.
  ASSERT_EQ(units.CreateOutputFolders(), 0);
  peluna::Model m;
  OneColumn(m, 2);
  // Point 1 has no bed, which makes its output call below warn instead of writing a row.
  m.grid.DWQ.SEDAREA = {5.0f, 0.0f};
  const auto out = testsupport::Capture([&] { peluna_sediment::ConfigureSediment(m, units); });
  ASSERT_FALSE(out.stopped) << out.stopMessage;
  EXPECT_EQ(out.out, "    Sediment configured OK\n\n");
  m.sediment.Data(0, 1, 1) = 2.5f;
  peluna_sediment::OUTPUTSEDIMENTTSFILES(m, units, 0, 1.5);
  // Points count from 0 in the call but from 1 in the message, so point 1 is reported as 2.
  const auto warned = testsupport::Capture([&] { peluna_sediment::OUTPUTSEDIMENTTSFILES(m, units, 1, 2.0); });
  EXPECT_EQ(warned.out, "WARNING: Sediment output TS point invalid or has zero area;     2\n\n");
  // Closing flushes the buffered rows before the file is read back.
  units.CloseAll();
  // The row holds the store itself, 2.5, not 2.5 / 5 = 0.5 per unit area, and time 2.0 leaves no
  // row.
  EXPECT_EQ(Read(dir.file("Files/Sediment/TRACE.SED")),
            "%! PELUNA Sediment Time Series File:           Files/Sediment/TRACE.SED      \n"
            "%!   1st column is time, remainder   1 columns correspond to each sed layer\n"
            "%!   1st row is layer depths (cm)\n"
            "  0.00000E+00 0.1000E+01\n"
            "  0.15000E+01   0.2500E+01\n");
}

TEST(SedimentSeries, AMissingFolderStopsTheRun) {
  testsupport::TempDir dir;
  peluna_units::Units units(dir.path());
  peluna::Model m;
  OneColumn(m, 1);
  const auto out = testsupport::Capture([&] { peluna_sediment::ConfigureSediment(m, units); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, " STOPPING!");
  EXPECT_NE(out.out.find("Error on attempt to open SED var file:Files/Sediment/TRACE.SED"), std::string::npos);
}

}  // namespace
