// The configuration and hard-wired settings readers on simulation files
// written by the configuration writer of the file builders, edited per case.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "input_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/input/peluna_input_config.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using testsupport::Outcome;
namespace pi = peluna_input;

// A read that reaches its end prints this line whatever pmode says. Tests compare it exactly,
// leading blanks included.
constexpr const char* kEndLine = "     End reading configuration fields from the simFile file";

// A test changes store_, calls Make to turn it into a bound file, then calls ReadConfig and checks
// config_, extras_ and the returned Outcome. What the store cannot express, such as a missing
// attribute, goes in through the edit passed to Make.
class ConfigFile : public inputtest::BoundFile {
 protected:
  // Writes store_ into a new file, lets `edit` change it in define mode and
  // binds the layer to it.
  void Make(const std::function<void(int)>& edit = {}) {
    // The counter gives each call its own file name (wq0.nc, wq1.nc), so a test can call Make in a
    // loop without writing over the file the layer is still bound to.
    const std::string path = dir_.file("wq" + std::to_string(files_++) + ".nc");
    // The store is written as it stands at this moment. A change made to store_ later reaches the
    // reader only through another Make.
    inputtest::WriteWQFile(path, store_, constants_, edit);
    Bind(path);
  }

  Outcome ReadConfig() {
    // Both results start empty at each read. Without this, values from an earlier read in the same
    // test could pass for values of this one, for instance salinity bounds kept after a read that
    // stopped.
    config_ = {};
    extras_ = {};
    // Capture hands a stop back as part of the Outcome, so a test can look at the output and the
    // stop message and then go on to its next case.
    return Capture([&] { pi::Read_config_simFile(input_, config_, extras_); });
  }

  pelunaConfigPreproc::ConfigStore store_ = inputtest::NamedStore();
  pnlayout::Constants constants_;
  pnlayout::ConfigValues config_;
  pi::ConfigExtras extras_;
  int files_ = 0;
};

// ASSERT macros only return from the function they stand in, which must return void. A failure
// here is recorded, but the calling edit still carries on.
void DeleteGlobal(int ncid, const char* name) { ASSERT_EQ(nc_del_att(ncid, NC_GLOBAL, name), NC_NOERR) << name; }

void PutGlobalInt(int ncid, const char* name, int value) {
  ASSERT_EQ(nc_put_att_int(ncid, NC_GLOBAL, name, NC_INT, 1, &value), NC_NOERR) << name;
}

// The lines of `out` after the getter's netCDF report.
std::vector<std::string> Tail(const std::string& out, std::size_t n) {
  // With fewer than n lines the whole output comes back, which keeps the start iterator inside the
  // vector and shows everything in the failed comparison.
  const std::vector<std::string> lines = Lines(out);
  return lines.size() < n ? lines : std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(n), lines.end());
}

TEST_F(ConfigFile, CountsAreLoweredToTheCapacitiesWithoutAWord) {
  auto& c = store_.config;
  c.nphy = 9;
  // Nine groups against a capacity of seven: the list is cut at its end together with the count,
  // so the last two entries, 1 and 2, are dropped and the order of the rest is kept.
  c.aphy = {3, 1, 2, 4, 5, 6, 7, 1, 2};
  c.nsea = 2;
  c.asea = {1, 1};
  c.nfsh = -1;
  c.ninv = 5;  // read before the clams, lowered after them
  c.ainv = {2, 3, 1, 1, 2};
  c.nclm = 4;
  c.aclm = {3, 2, 1, 1};
  c.ngch = 2;
  c.agch = {"Fe", "Mn"};
  c.npath = 1;
  c.apth = {2};
  c.ks = 2.5f;
  c.DTtim = 60.0f;
  c.init_name = std::string(64, 'n');
  Make();
  const Outcome out = ReadConfig();
  EXPECT_EQ(out.out, std::string(kEndLine) + "\n");  // pmode off: the end line alone
  EXPECT_EQ(config_.nphy, 7);
  EXPECT_EQ(config_.aphy, (std::vector<int>{3, 1, 2, 4, 5, 6, 7}));
  EXPECT_EQ(config_.nsea, 1);
  EXPECT_EQ(config_.asea, (std::vector<int>{1}));
  EXPECT_EQ(config_.nfsh, -1);  // a negative count stays, without a list
  EXPECT_TRUE(config_.afsh.empty());
  EXPECT_EQ(config_.fs, 0);
  EXPECT_EQ(config_.nzoo, 0);
  EXPECT_TRUE(config_.azoo.empty());
  EXPECT_EQ(config_.ninv, 3);
  EXPECT_EQ(config_.ainv, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(config_.nclm, 3);
  EXPECT_EQ(config_.aclm, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(config_.ivs, 2);  // the first listed invertebrate group
  ASSERT_EQ(config_.agch.size(), 2u);
  // Trimming makes the check independent of blanks that may pad the stored group name.
  EXPECT_EQ(ftext::TrimRight(config_.agch[1]), "Mn");
  EXPECT_EQ(config_.apth, (std::vector<int>{2}));
  EXPECT_EQ(config_.DTtim, 60.0f);
  // The value set as ks in the store comes back in both of these fields.
  EXPECT_EQ(extras_.ts_d, 2.5f);
  EXPECT_EQ(extras_.ts_d_read, 2.5f);
  EXPECT_EQ(config_.init_name, std::string(64, 'n'));  // a name keeps its stored length
  EXPECT_EQ(config_.const_name, "const.txt");          // without the blanks that pad it
  EXPECT_EQ(config_.nsdiv, 0);
  EXPECT_TRUE(extras_.SAL_lower.empty());
}

TEST_F(ConfigFile, AZeroTimeSeriesGroupBecomesTheFirstListedGroup) {
  auto& c = store_.config;
  c.njel = 1;
  c.ajel = {2};
  c.nmac = 2;
  c.amac = {4, 1};
  c.pmode = true;
  // Group 3 is not in the list {4, 1}, yet it is kept: the fallback acts on a zero and does not
  // check a given group against the list.
  Make([](int ncid) { PutGlobalInt(ncid, "peluna_ms", 3); });  // a group given stays
  Outcome out = ReadConfig();
  EXPECT_EQ(config_.jes, 2);
  EXPECT_EQ(config_.ms, 3);
  EXPECT_EQ(out.out,
            "  Read_config_simFile : Jellyfish time series group is not defined.\n"
            "            Setting to group   2\n"
            "\n" +
                std::string(kEndLine) + "\n");

  // The switch is part of the file, so changing it takes a new Make. This file has no edit, so ms
  // now falls back to 4, the first entry of amac, and with pmode off neither fallback is reported.
  store_.config.pmode = false;
  Make();
  out = ReadConfig();
  EXPECT_EQ(config_.jes, 2);
  EXPECT_EQ(config_.ms, 4);
  EXPECT_EQ(out.out, std::string(kEndLine) + "\n");
}

TEST_F(ConfigFile, AnItemThatCannotBeReadStops) {
  struct Case {
    const char* attribute;
    bool debug;
    bool pmode;
    std::vector<std::string> lines;
  };
  // The two texts differ in the blanks around "simFile" and "input" as well as in when they
  // appear. The comparison is exact, so neither can stand in for the other.
  const std::string first = "  Read_config_simFile: Invalid configuration flag input  : ";
  const std::string second = "  Read_config_simFile : Invalid configuration flag input : ";
  // The second line is expected in all six cases. The first precedes it for DTtim and ks with
  // debug on and for gs with pmode alone. For ss it is not listed although both switches are on,
  // so it does not depend on the switches alone.
  const Case cases[] = {
      {"peluna_DTtim", true, false, {first + "DTtim", second + "DTtim"}},
      {"peluna_DTtim", false, false, {second + "DTtim"}},
      {"peluna_obf", true, false, {second + "obf"}},  // debug is not read yet
      {"peluna_gs", false, true, {first + "gs", second + "gs"}},
      {"peluna_ss", true, true, {second + "ss"}},
      {"peluna_ks", true, false, {first + "is,ja,ts_d", second + "is,js,ts_d"}},
  };
  for (const Case& c : cases) {
    store_.config.debug = c.debug;
    store_.config.pmode = c.pmode;
    Make([&](int ncid) { DeleteGlobal(ncid, c.attribute); });
    const Outcome out = ReadConfig();
    ASSERT_TRUE(out.stopped) << c.attribute;
    EXPECT_EQ(Tail(out.out, c.lines.size()), c.lines) << out.out;
    EXPECT_EQ(out.stopMessage, zlt::kPlainStopText);
    EXPECT_EQ(out.exitStatus, zlt::kExitFailure);
  }
}

// A file of an older builder may hold an interval today's builders refuse.
TEST_F(ConfigFile, AnIntervalThatIsNotFiniteOrIsNegativeStops) {
  struct Case {
    const char* attribute;
    float value;
    const char* line;
  };
  const Case cases[] = {
      {"peluna_DTprt", std::numeric_limits<float>::quiet_NaN(), "configuration DTprt = NaN in the simulation file"},
      {"peluna_DTgch", -60.0f, "configuration DTgch = -6.000000E+01 in the simulation file"},
      {"peluna_DTtim", std::numeric_limits<float>::infinity(), "configuration DTtim = Infinity in the simulation"},
  };
  for (const Case& c : cases) {
    Make([&](int ncid) {
      // Writing the attribute directly replaces the valid interval the store has just put into the
      // file.
      ASSERT_EQ(nc_put_att_float(ncid, NC_GLOBAL, c.attribute, NC_FLOAT, 1, &c.value), NC_NOERR);
    });
    const Outcome out = ReadConfig();
    ASSERT_TRUE(out.stopped) << c.attribute;
    EXPECT_NE(out.out.find(std::string("  Read_config_simFile : ") + c.line), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("an interval must be a finite number, not negative."), std::string::npos);
    EXPECT_EQ(out.exitStatus, zlt::kExitFailure);
  }
  // Zero is the lower edge of the allowed range: -60 stops the run, 0 does not.
  Make([](int ncid) {
    const float zero = 0.0f;
    ASSERT_EQ(nc_put_att_float(ncid, NC_GLOBAL, "peluna_DTgch", NC_FLOAT, 1, &zero), NC_NOERR);
  });
  EXPECT_FALSE(ReadConfig().stopped);
}

TEST_F(ConfigFile, ASwitchOutOfRangeStopsInsideItsGetter) {
  Make([](int ncid) { PutGlobalInt(ncid, "peluna_colf", 2); });
  const Outcome out = ReadConfig();
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "Integer2Logical:  invalid integer value");
  // The stop comes while the getter converts the integer 2 to a logical. Control never returns to
  // the reader, so no line with its name is printed.
  EXPECT_EQ(out.out.find("Read_config_simFile"), std::string::npos);
}

TEST_F(ConfigFile, SalinityClasses) {
  const auto bounds = [](std::vector<float> values) {
    // The values are captured by copy because the returned edit runs after bounds has returned and
    // its parameter is gone.
    return [values](int ncid) {
      ASSERT_EQ(nc_put_att_float(ncid, NC_GLOBAL, "peluna_SalLowerBounds", NC_FLOAT, values.size(), values.data()),
                NC_NOERR);
    };
  };
  // Three classes and their four bounds.
  Make([&](int ncid) {
    // A number of classes n needs n + 1 bounds. Here 3 classes take 4 values: 0 to 5, 5 to 10 and
    // 10 to 35.
    PutGlobalInt(ncid, "peluna_nsdiv", 3);
    bounds({0, 5, 10, 35})(ncid);
  });
  Outcome out = ReadConfig();
  EXPECT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(extras_.SAL_lower, (std::vector<float>{0, 5, 10, 35}));

  // Bounds that cannot be read stop, with debug on or off.
  for (const bool debug : {false, true}) {
    store_.config.debug = debug;
    // The empty vector stands for bounds that this edit does not write; the other holds three
    // values where three classes need four. A list that is one short fails just like an absent
    // one.
    for (const std::vector<float>& held : {std::vector<float>{}, std::vector<float>{0, 5, 10}}) {
      Make([&](int ncid) {
        PutGlobalInt(ncid, "peluna_nsdiv", 3);
        if (!held.empty()) bounds(held)(ncid);
      });
      out = ReadConfig();
      ASSERT_TRUE(out.stopped);
      EXPECT_EQ(Tail(out.out, 1), std::vector<std::string>{"  Read_config_simFile :  Cannot get SAL_lower."});
      EXPECT_EQ(out.stopMessage, "ABORT: Could not read SAL_lower");
      EXPECT_TRUE(extras_.SAL_lower.empty());
    }
  }

  // A negative number of classes.
  Make([](int ncid) { PutGlobalInt(ncid, "peluna_nsdiv", -2); });
  out = ReadConfig();
  ASSERT_TRUE(out.stopped);
  // The whole output is this one line, so a negative count stops before the bounds are asked for
  // and before the end line.
  EXPECT_EQ(out.out, "   ABORT: nsdiv < 0 or invalid range!\n");
  EXPECT_EQ(out.stopMessage, zlt::kPlainStopText);

  // No number of classes: the run goes on without them.
  Make([](int ncid) { DeleteGlobal(ncid, "peluna_nsdiv"); });
  // Unlike the items whose absence stops the run, a missing nsdiv is reported and then taken as 0,
  // and the end line still follows.
  out = ReadConfig();
  EXPECT_FALSE(out.stopped);
  EXPECT_EQ(Tail(out.out, 2), (std::vector<std::string>{
                                  "  Read_config_simFile : Invalid configuration flag input : nsdiv", kEndLine}));
  EXPECT_EQ(config_.nsdiv, 0);
}

// ---- hard-wired settings ------------------------------------------------------------

TEST_F(ConfigFile, HardwiredSettingsAsStored) {
  auto& h = store_.hardwire;
  h.ning = 2;
  h.pgin = {3, 6};
  h.nern = 0;
  h.nera = {};
  h.minbioP = -1.0f;
  // Values such as 99 here, or the -1 used for minbioP and search_dir_e, must come back unchanged:
  // the reader passes them on without a range check.
  h.wmode = 99;
  h.exrf = 57;
  h.settf = true;
  h.search_dir_e = -1;
  Make([](int ncid) {
    // The settings are attributes of the variable pelunaHW, not global ones, so an edit needs its
    // id first.
    int hw = -1;
    ASSERT_EQ(nc_inq_varid(ncid, "pelunaHW", &hw), NC_NOERR);
    ASSERT_EQ(nc_del_att(ncid, hw, "intef"), NC_NOERR);  // not read
  });
  pnlayout::HardwireValues got;
  const Outcome out = Capture([&] { pi::Read_Hardwire_simFile(input_, got); });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(got.ning, 2);
  EXPECT_EQ(got.pgin, (std::vector<int>{3, 6}));
  EXPECT_TRUE(got.nera.empty());
  EXPECT_EQ(got.minbioP, -1.0f);
  EXPECT_EQ(got.wmode, 99);
  EXPECT_EQ(got.exrf, 57);
  EXPECT_TRUE(got.settf);
  EXPECT_EQ(got.search_dir_e, -1);

  // The report prints the values just read; the read itself is expected to print nothing.
  const Outcome report = Capture([&] { pi::OUTPUT_READ_HARDWIRE_NETCDF(got); });
  const std::vector<std::string> lines = Lines(report.out);
  ASSERT_EQ(lines.size(), 27u);  // five counts (not nnfx), the one list in use, 21 settings
  EXPECT_EQ(lines[0], " ning:            2");
  EXPECT_EQ(lines[1], " pgin:            3           6");
  EXPECT_EQ(lines.back(), " search_dir_e:          -1");
}

TEST_F(ConfigFile, AHardwiredSettingThatCannotBeReadStops) {
  struct Case {
    std::function<void(int, int)> edit;  // (file, pelunaHW)
    std::string line;
  };
  const Case cases[] = {
      {[](int ncid, int hw) { ASSERT_EQ(nc_rename_var(ncid, hw, "pelunaHWx"), NC_NOERR); },
       "  Read_Hardwire_simFile: error whilst obtaining hardwire ID"},
      {[](int ncid, int hw) { ASSERT_EQ(nc_del_att(ncid, hw, "settf"), NC_NOERR); },
       "  Read_Hardwire_simFile: error whilst obtaining flag for  simulate settling"},
      {[](int ncid, int hw) {
         // A count and its list must agree. With nipg at 3 and a single value in pgip the read
         // fails, and the message names the count, not the list.
         const int n = 3;
         ASSERT_EQ(nc_put_att_int(ncid, hw, "nipg", NC_INT, 1, &n), NC_NOERR);  // pgip holds one value
       },
       "  Read_Hardwire_simFile: error whilst obtaining Number of  phytoplankton groups with internal phosphorus "
       "stores"},
  };
  for (const Case& c : cases) {
    Make([&](int ncid) {
      int hw = -1;
      ASSERT_EQ(nc_inq_varid(ncid, "pelunaHW", &hw), NC_NOERR);
      c.edit(ncid, hw);
    });
    pnlayout::HardwireValues got;
    // This preset is a marker: had the reader gone on to this setting, the stored value would have
    // replaced it. The check tells something only while the store holds false here.
    got.stoke_sed = true;
    const Outcome out = Capture([&] { pi::Read_Hardwire_simFile(input_, got); });
    ASSERT_TRUE(out.stopped);
    EXPECT_EQ(Tail(out.out, 1), std::vector<std::string>{c.line}) << out.out;
    EXPECT_EQ(out.stopMessage, zlt::kPlainStopText);
    EXPECT_TRUE(got.stoke_sed);  // nothing after the failure is read
  }
}

}  // namespace
