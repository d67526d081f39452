// An inflow aliquot filled from the forcing series of a simulation file.
#include <gtest/gtest.h>

#include "hydro/lake/layerclass.hpp"
#include "hydro/setup/setupfixture.hpp"
#include "hydro/setup/trforcingdata.hpp"
#include "lakefixtures.hpp"
#include "wq/core/peluna_model.hpp"

using namespace layerclass;

TEST(InflowAliquot, OneRecordPerStreamInTurn) {
  simfixture::Spec spec;
  simfixture::Stream second;
  second.name = "Dry creek";
  spec.streams = {simfixture::Stream{}, second};
  // Day 1: stream 1 brings 1200 m3 at 12 deg C and 0.5 psu; stream 2 nothing.
  spec.inflows = {{{1200.0f, 12.0f, 0.5f}, {0.0f, 7.0f, 0.3f}},
                  {{900.0f, 11.0f, 0.4f}, {10.0f, 6.0f, 0.2f}},
                  {{800.0f, 10.0f, 0.3f}, {20.0f, 5.0f, 0.1f}}};
  auto run = setupfixture::Load(spec);
  ASSERT_FALSE(run->outcome.stopped) << run->outcome.stopMessage << run->logText();
  trforcingdata::ForcingData fd;
  peluna::Model noModel;
  ASSERT_TRUE(run->Step([&] { trforcingdata::InitForForcingData(fd, run->sim, run->setup, noModel, 0); }))
      << run->outcome.stopMessage;

  zlt::CaptureOut quiet;  // the series reader's own lines
  Layer aliquot = lakefixtures::Scratch({{505, 9.0f}, {511, 5.0f}});
  int date = 0;
  READINFLOWALIQUOT(fd, run->sim, run->setup, 1, aliquot, date);
  EXPECT_EQ(date, 2000060);  // the default start, 29 February 2000
  EXPECT_EQ(LAYERVOLUME(aliquot), 1200.0f);
  EXPECT_EQ(LAYERTEMPTURE(aliquot), 12.0f);
  EXPECT_FLOAT_EQ(LAYERSALINITY(aliquot), 0.0005f);  // a mass fraction
  EXPECT_EQ(LAYERCUMULVOL(aliquot), 0.0f);            // every other attribute cleared
  EXPECT_EQ(LAYERMASS(aliquot), 0.0f);
  EXPECT_FLOAT_EQ(LAYERSW_ABSRPCOEFF(aliquot), spec.absorpCoeff);

  READINFLOWALIQUOT(fd, run->sim, run->setup, 2, aliquot, date);
  EXPECT_EQ(date, 2000060);  // the default start, 29 February 2000
  EXPECT_EQ(LAYERVOLUME(aliquot), 0.0f);
  EXPECT_FLOAT_EQ(LAYERSALINITY(aliquot), 0.3f);  // no water: left in psu
  READINFLOWALIQUOT(fd, run->sim, run->setup, 1, aliquot, date);
  EXPECT_EQ(date, 2000061);
  EXPECT_EQ(LAYERVOLUME(aliquot), 900.0f);
}
