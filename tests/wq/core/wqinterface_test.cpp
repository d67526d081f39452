/*
 * Checks the entry points a driver calls: WQ_initial must refuse an unsuitable driver or grid, and
 * WQ_do must refuse to run before WQ_initial has succeeded. Each refusal is observed through
 * Capture, which records the stop, its message and the printed lines so that the test can carry
 * on. The name and version strings are checked as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_derived.hpp"
#include "wq/core/peluna_info.hpp"
#include "wq/core/peluna_main.hpp"

using testsupport::Capture;
using testsupport::Lines;
namespace pm = peluna_main;

namespace {

pm::XZArray Grid(int nx, int nz, float v) { return pm::XZArray(nx, nz, v); }

// The four fields always measure xn by zn, whatever yn is. With xn = 2, yn = 1 and zn = 5 they
// hold 2 x 5 values, which is what the depth check rejects for a horizontal grid of 2 x 1.
testsupport::Outcome Initial(peluna::Model& model, int xn, int yn, int zn) {
  return Capture([&] {
    pm::WQ_initial(model, xn, yn, zn, 3600.0f, 2000060.0f, -35.0f, 100.0f, Grid(xn, zn, 1), Grid(xn, zn, 1),
                   Grid(xn, zn, 1), Grid(xn, zn, 1));
  });
}

}  // namespace

// An empty lastLine marks the case that gets past the checks in WQ_initial itself and stops in
// GRELD_map, whose own abort line then comes last.
TEST(WaterQualityInterface, InitialisationChecksTheDriver) {
  struct Case {
    int driver, yn;
    std::string lastLine, stopMessage;
  } cases[] = {
      {pm::kDriverTOVRAL, 2, "  yn /= 1, when using TOVRAL yn > 1 is nonsensical", "Stop - Program terminated."},
      {7, 1, "  Driver ID# 7 is not supported!", "Stop - Program terminated."},
      {pm::kDriverGRELD, 1, "", "Stop - Program terminated."},
      // The depth field of another driver must cover its horizontal grid.
      {pm::kDriverNAVRO, 1, "  The driver's depth field holds 2 x 5 values for a grid of 2 x 1 positions",
       "Stop - Program terminated."},
  };
  for (const auto& c : cases) {
    peluna::Model model;
    model.run.DriverID = c.driver;
    const auto o = Initial(model, 2, c.yn, 5);
    EXPECT_TRUE(o.stopped);
    EXPECT_NE(o.exitStatus, 0);
    EXPECT_EQ(o.stopMessage, c.stopMessage) << c.driver;
    const auto lines = Lines(o.out);
    // Guards the fixed index 2 and the second-to-last line read below.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "        Starting PELUNA Initialization (WQ_initial)");
    if (!c.lastLine.empty()) {
      EXPECT_EQ(lines[lines.size() - 2], "****  ABORT(WQ_initial)  ****");
      EXPECT_EQ(lines.back(), c.lastLine);
    } else {
      EXPECT_EQ(lines.back(), " ****  ABORT(GRELD_map)\t ****");
    }
    // The grid size and altitude are stored before the checks stop the run, so they are set even
    // after a refusal.
    EXPECT_EQ(model.run.xn, 2);
    EXPECT_EQ(model.run.yn, c.yn);
    EXPECT_FLOAT_EQ(model.run.altitude, 100.0f);
  }
}

TEST(WaterQualityInterface, StepBeforeInitialisationIsRefused) {
  peluna::Model model;
  auto o = Capture([&] { pm::WQ_do(model, 1, 10.0f); });
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.stopMessage, "WQ_do:  the water-quality model has not been initialised (WQ_initial)");
  // Without selected derived outputs there is nothing to compute.
  o = Capture([&] { peluna_derived::CALCDERIVEDVALUES(model); });
  EXPECT_FALSE(o.stopped);
}

TEST(WaterQualityInterface, NameAndVersion) {
  // The name is padded with blanks to a fixed 80 characters; the blank ending each compared prefix
  // shows that the text stops there.
  EXPECT_EQ(peluna_info::PELUNA_NAME().size(), 80u);
  EXPECT_EQ(peluna_info::PELUNA_NAME().substr(0, 7), "PELUNA ");
  EXPECT_EQ(peluna_info::PELUNA_VERSION().substr(0, 9), "3.1.0-06 ");
}
