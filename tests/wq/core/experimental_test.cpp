/*
 * Checks the hooks that the flag hw.exrf selects. Each case builds a fresh model with one flag
 * value, runs a hook inside Capture, and compares the printed lines and, for EXPERIMENT_INIT, the
 * floors or temperatures left behind. Between them the Experiment_pre cases take every flag from 0
 * to 10, plus -1 and 11 just outside.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/fortranformat.hpp"
#include "support/testsupport.hpp"
#include "wq/core/peluna_experimental.hpp"
#include "wq/core/peluna_model.hpp"

using testsupport::Capture;
using testsupport::Lines;

namespace {

// Gives all groups the same floor as hw.minbioP, so a floor that a hook rewrites stands out from
// the rest.
peluna::Model WithExperiment(int exrf, float minbioP = 0.05f) {
  peluna::Model m;
  m.hw.exrf = exrf;
  m.hw.minbioP = minbioP;
  m.phyto.phytoMinBiomass.fill(minbioP);
  return m;
}

}  // namespace

TEST(Experiments, InitialisationHooks) {
  // Marovale: two groups get floors of their own, the note is written once.
  {
    auto m = WithExperiment(6);
    std::vector<float> temperature{10.0f, 12.0f};
    auto o = Capture([&] { peluna_experimental::EXPERIMENT_INIT(m, temperature); });
    // Only the first and last of the seven floors change; the middle five keep the 0.05 set by
    // WithExperiment.
    EXPECT_EQ(m.phyto.phytoMinBiomass, (std::array<float, 7>{0.01f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.001f}));
    EXPECT_EQ(Lines(o.out),
              (std::vector<std::string>{"", " ******** NOTE USING SPECIAL MAROVALE MIN BIOMASS **********", ""}));
    EXPECT_EQ(temperature, (std::vector<float>{10.0f, 12.0f}));
  }
  // Light attenuation: every cell at 26 degC.
  {
    auto m = WithExperiment(3);
    std::vector<float> temperature{10.0f, 12.0f, 4.0f};
    auto o = Capture([&] { peluna_experimental::EXPERIMENT_INIT(m, temperature); });
    // The parentheses matter: they make three elements of 26, where braces would make the two
    // elements 3 and 26.
    EXPECT_EQ(temperature, (std::vector<float>(3, 26.0f)));
    EXPECT_EQ(o.out, "");
  }
  // The others leave everything alone.
  for (int exrf : {0, 1, 2, 4, 5, 7, 8, 9, 10, -1, 11}) {
    auto m = WithExperiment(exrf);
    std::vector<float> temperature{10.0f};
    auto o = Capture([&] { peluna_experimental::EXPERIMENT_INIT(m, temperature); });
    EXPECT_EQ(temperature[0], 10.0f) << exrf;
    EXPECT_EQ(m.phyto.phytoMinBiomass[0], 0.05f) << exrf;
    EXPECT_EQ(o.out, "") << exrf;
  }
}

TEST(Experiments, NoticesOfEachStep) {
  for (int exrf : {0, 2, 4, 6, 7}) {
    auto m = WithExperiment(exrf);
    EXPECT_EQ(Capture([&] { peluna_experimental::Experiment_pre(m); }).out, "") << exrf;
  }
  {
    auto m = WithExperiment(10);
    // Two calls in one capture show that this notice repeats on each call, giving six lines.
    auto o = Capture([&] {
      peluna_experimental::Experiment_pre(m);
      peluna_experimental::Experiment_pre(m);
    });
    const std::vector<std::string> notice{" ****  NOTICE: Experiment_pre  ****",
                                          "  experiment flag " + ffmt::ListInt(10) + "  enabled",
                                          "  Acid Sulfate Soils (ASS) module will be simulated"};
    auto twice = notice;
    // Inserts from the separate notice, since a vector must not be given its own range to insert.
    twice.insert(twice.end(), notice.begin(), notice.end());
    EXPECT_EQ(Lines(o.out), twice);
  }
  // Flag 3 is unknown here although EXPERIMENT_INIT acts on it.
  for (int exrf : {1, 3, 5, 8, 9, -1, 11}) {
    auto m = WithExperiment(exrf);
    auto o = Capture([&] { peluna_experimental::Experiment_pre(m); });
    EXPECT_EQ(Lines(o.out), (std::vector<std::string>{" ****  NOTICE: Experiment_pre  ****",
                                                      "  experiment flag " + ffmt::ListInt(exrf) +
                                                          "  unknown at present",
                                                      "  Continuing with no experimental modules"}))
        << exrf;
  }
}
