// The configuration and hard-wired settings writers on a defined layout:
// list edges, empty names and the failures they report.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/ncfile.hpp"
#include "reported.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/pelunaconfigpreproc.hpp"

namespace {

using pelunaConfigPreproc::ConfigStore;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// A new file with the water-quality layout, in data mode.
nc::File LayoutFile(const std::string& path) {
  nc::File file;
  // EXPECT is used throughout because an ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(file.Create(path), NC_NOERR);
  const pnlayout::InitAttributes init{0, {2}, {"init.txt"}};
  const auto out = Capture([&] { EXPECT_TRUE(pelunaCreateNetCDF::initPN_ncFields(file.id(), {&init, nullptr, nullptr})); });
  EXPECT_EQ(out.out, "");
  // The writers switch to define mode themselves, and that switch fails on a file already in it,
  // so the file is handed over in data mode.
  EXPECT_EQ(nc_enddef(file.id()), NC_NOERR);
  return file;
}

using wqsimfiletest::Reported;

std::vector<int> Ints(int ncid, const char* var) {
  int id = -1;
  EXPECT_EQ(nc_inq_varid(ncid, var, &id), NC_NOERR);
  // nc_get_var_int copies the whole variable without knowing the buffer's size, so this helper
  // suits only variables of at most 64 values.
  std::vector<int> v(64);
  EXPECT_EQ(nc_get_var_int(ncid, id, v.data()), NC_NOERR);
  return v;
}

TEST(WQConfigWriter, ListEdgesAndEmptyNames) {
  testsupport::TempDir dir;
  nc::File file = LayoutFile(dir.file("w.nc"));
  ConfigStore store;
  auto& c = store.config;
  c.nphy = -3;  // stored as read, with no list
  c.nzoo = 64;
  // Sixty-four entries fill the list exactly; the next test shows that 65 are refused.
  for (int k = 1; k <= 64; ++k) c.azoo.push_back(k);
  c.init_name = "";
  // An empty name and the word NULL are both stored as they are, giving attributes of length 0 and
  // 4.
  c.gchm_name = "NULL";
  store.hardwire.nern = 2;
  store.hardwire.nera = {11, 12};
  bool ok = false;
  const auto out = Capture([&] { ok = pelunaConfigPreproc::writePNConfigNCFields(file.id(), store); });
  ASSERT_TRUE(ok) << out.out;
  const int id = file.id();
  // With a count below zero there are no entries to store, yet the variable must read as 64 zeros
  // and not as fill values.
  EXPECT_EQ(Ints(id, "pelunaConfigPhyto"), std::vector<int>(64, 0));
  EXPECT_EQ(Ints(id, "pelunaConfigZoop"), c.azoo);
  int phy = -1;
  nc_inq_varid(id, "pelunaConfigPhyto", &phy);
  int count = 0;
  EXPECT_EQ(nc_get_att_int(id, phy, "peluna_nphy", &count), NC_NOERR);
  EXPECT_EQ(count, -3);
  std::size_t len = 99;
  EXPECT_EQ(nc_inq_attlen(id, NC_GLOBAL, "peluna_init_name", &len), NC_NOERR);
  EXPECT_EQ(len, 0U);
  EXPECT_EQ(nc_inq_attlen(id, NC_GLOBAL, "peluna_gchm_name", &len), NC_NOERR);
  EXPECT_EQ(len, 4U);
  int chm = -1;
  nc_inq_varid(id, "pelunaConfigPPComp", &chm);
  // Filled with x first, so blanks in all 64 * 64 = 4096 characters can only have come from the
  // file.
  std::string names(64 * 64, 'x');
  EXPECT_EQ(nc_get_var_text(id, chm, names.data()), NC_NOERR);
  EXPECT_EQ(names, std::string(64 * 64, ' '));
  int hw = -1;
  nc_inq_varid(id, "pelunaHW", &hw);
  EXPECT_EQ(nc_inq_attlen(id, hw, "nera", &len), NC_NOERR);
  EXPECT_EQ(len, 2U);
}

TEST(WQConfigWriter, FailuresAreReportedAndEndTheWriter) {
  testsupport::TempDir dir;
  ConfigStore store;
  bool ok = true;

  // No layout in the file.
  nc::File bare;
  ASSERT_EQ(bare.Create(dir.file("bare.nc")), NC_NOERR);
  ASSERT_EQ(nc_enddef(bare.id()), NC_NOERR);
  auto out = Capture([&] { ok = pelunaConfigPreproc::writePNConfigNCFields(bare.id(), store); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_INQ_VARID pelunaConfigPhyto")) << out.out;
  // Called directly because the configuration writer gives up at its first list and does not get
  // as far as pelunaHW.
  out = Capture([&] { ok = pelunaConfigPreproc::WRITEPNHWNCFIELDS(bare.id(), store.hardwire); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_INQ_VARID pelunaHW"));

  // Still in define mode: the switch to define mode fails.
  nc::File defining = LayoutFile(dir.file("d.nc"));
  ASSERT_EQ(nc_redef(defining.id()), NC_NOERR);
  out = Capture([&] { ok = pelunaConfigPreproc::writePNConfigNCFields(defining.id(), store); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, " NF_REDEF")) << out.out;
  out = Capture([&] { ok = pelunaConfigPreproc::WRITEPNHWNCFIELDS(defining.id(), store.hardwire); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_REDEF"));

  // More entries than a list variable holds.
  nc::File full = LayoutFile(dir.file("f.nc"));
  ConfigStore big;
  // The count and the list agree at 65, so the refusal comes from netCDF, as the write runs one
  // past the variable's 64 entries.
  big.config.nclm = 65;
  big.config.aclm.assign(65, 1);
  out = Capture([&] { ok = pelunaConfigPreproc::writePNConfigNCFields(full.id(), big); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_PUT_VARA_INT")) << out.out;

  // A layout without pelunaHW: the lists are written, then the run stops.
  nc::File noHW;
  ASSERT_EQ(noHW.Create(dir.file("h.nc")), NC_NOERR);
  const pnlayout::InitAttributes init{0, {1}, {"init.txt"}};
  // Defines only the dimensions and the configuration variables, so the lists can be written and
  // pelunaHW is what the writer fails to find.
  auto dims = pelunaCreateNetCDF::NoDimensions();
  ASSERT_TRUE(pelunaCreateNetCDF::defPN_ncDimID(noHW.id(), dims, &init));
  ASSERT_TRUE(pelunaCreateNetCDF::defPN_CONFIG_CONFIGVarID(noHW.id(), dims));
  ASSERT_EQ(nc_enddef(noHW.id()), NC_NOERR);
  // The return value is not used because a stop ends the call before it returns; Capture records
  // the stop and its message.
  out = Capture([&] { pelunaConfigPreproc::writePNConfigNCFields(noHW.id(), store); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage,
            "createTRsim: Unable to create the simulation file due to error in writing PELUNA hardwire info.");
  EXPECT_EQ(Lines(out.out).back(), " writePNConfigNCFields: Error in writing PELUNA hardwire info to the SimFile.");
}

TEST(WQConfigWriter, ReportOfTheHardwiredSettings) {
  pnlayout::HardwireValues hw;
  // Six entries are one more than a row of the report holds, so the list wraps after 5 and a blank
  // line closes it.
  hw.ning = 6;
  hw.pgin = {1, 2, 3, 4, 5, 6};
  hw.minbioP = 0.001F;
  hw.settf = true;
  const auto out = Capture([&] { pelunaConfigPreproc::ReportHardwireValues(hw); });
  const Strings lines = Lines(out.out);
  // An ASSERT, since the checks below index up to lines[7] and must not run past the end.
  ASSERT_GE(lines.size(), 8U);
  EXPECT_EQ(lines[0], " ReportHardwireValues:  Contents of hardwire values data structure:");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], " ning:  6");
  EXPECT_EQ(lines[3], " pgin:");
  EXPECT_EQ(lines[4], " 1 2 3 4 5");
  EXPECT_EQ(lines[5], " 6");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], " nipg:  0");
  const std::string text = out.out;
  // The line breaks on both sides pin the whole line, so the blanks and the number format count
  // too.
  EXPECT_NE(text.find("\n minbioP:    1.000000E-03\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n settf:  T\n"), std::string::npos);
  EXPECT_EQ(text.find("pgip:"), std::string::npos);  // a count of 0 has no list
}

}  // namespace
