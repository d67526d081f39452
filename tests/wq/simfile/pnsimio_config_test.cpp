// The configuration attributes, group lists and hard-wired settings: a round
// trip of the configuration text file through the writer and back through
// the readers, field by field over the layout tables, and the readers at
// their edges on a CDL fixture.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "pnsimio_fixture.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/pelunaconfigpreproc.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace {

using pnlayout::ConfigValues;
using pnlayout::HardwireValues;
using pnsimiotest::BoundTo;
using pnsimiotest::Cdl;
using pnsimiotest::Generate;
using pnsimiotest::Open;
using pnsimiotest::Reported;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// Checks that configuration values survive the trip from text file to netCDF and back, and how the
// readers behave when an attribute is absent, too long or inconsistent. The round trip walks the
// layout tables and visits each row's member pointer, so a row added to a table is covered without
// a change here. The edge tests share the ConfigEdges fixture, whose config_ keeps its values from
// one read to the next within a test. Hardwired settings need GETPNHARDWIREID first. Att finds a
// configuration row by name, and a name not in the table fails the test.
const pnlayout::ConfigAttributeDef& Att(std::string_view name) {
  const auto atts = pnlayout::ConfigAttributes();
  const auto it = std::find_if(atts.begin(), atts.end(), [&](const auto& a) { return a.name == name; });
  EXPECT_NE(it, atts.end()) << name;
  return *it;
}

// The same search as Att over the hardwired table, letting a test pick a row by name and not by
// its position.
const pnlayout::HardwireAttributeDef& Hw(std::string_view name) {
  const auto atts = pnlayout::HardwireAttributes();
  const auto it = std::find_if(atts.begin(), atts.end(), [&](const auto& a) { return a.name == name; });
  EXPECT_NE(it, atts.end()) << name;
  return *it;
}

// The readers hand names back blank-padded to 64 characters, so an expected name has to be padded
// before it is compared.
std::string Padded(const std::string& name) { return ftext::Pad(name, 64); }

TEST(ConfigReaders, EveryListHasItsCountAttribute) {
  for (const pnlayout::ConfigListDef& list : pnlayout::ConfigLists()) {
    // get_if gives null when the count attribute is not an integer field, so the assertion must
    // come before the dereference. The comparison is between member pointers: both table entries
    // must lead to the same field of ConfigValues.
    const auto* count = std::get_if<int ConfigValues::*>(&pnlayout::CountAttributeOf(list).field);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(*count, list.count) << list.variable;
  }
}

// The configuration text, through createTRsim's reader and writer, and back.
TEST(ConfigReaders, RoundTripOfTheConfigurationText) {
  pelunaConfigPreproc::ConfigStore store;
  pelunaConfigPreproc::ConfigFileNames names;
  const std::string text = std::string(WQTEXT_TEST_DATA) + "/pelunaconfig.txt";
  auto out = Capture([&] { ASSERT_TRUE(pelunaConfigPreproc::ReadPelunaConfig(text, store, names)); });
  testsupport::TempDir dir;
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("wq.nc")), NC_NOERR);
  // The count of 0 goes with one stored text of 2 lines, because the count leaves out the first
  // text.
  const pnlayout::InitAttributes init{0, {2}, {"pelunaInit.txt"}};
  out = Capture([&] {
    ASSERT_TRUE(pelunaCreateNetCDF::initPN_ncFields(file.id(), {&init, nullptr, nullptr}));
    // Classic netCDF files accept variable data only outside define mode, so the definitions are
    // closed before the writer runs.
    ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
    ASSERT_TRUE(pelunaConfigPreproc::writePNConfigNCFields(file.id(), store));
  });
  ASSERT_EQ(out.out, "");

  // Under the lake model the readers take the handle of the lake's file.
  pnsimio::PnSimIO io;
  out = Capture([&] { ASSERT_TRUE(pnsimio::InitPNSimIO_OK(io, pnsimio::kLakeDriver, file.id(), pnsimio::kVoid)); });
  ASSERT_FALSE(out.stopped) << out.out;

  const ConfigValues& want = store.config;
  ConfigValues got;
  out = Capture([&] {
    // Scalars are read before the lists. Each starts from a default ConfigValues, and the visitor
    // picks the comparison by field type: text against its padded form, other types directly.
    for (const pnlayout::ConfigAttributeDef& att : pnlayout::ConfigAttributes()) {
      EXPECT_TRUE(pnsimio::ConfigAttribute_OK(io, att, got)) << att.name;
      std::visit(
          [&](auto field) {
            if constexpr (std::is_same_v<decltype(field), std::string ConfigValues::*>) {
              EXPECT_EQ(got.*field, Padded(want.*field)) << att.name;
            } else {
              EXPECT_EQ(got.*field, want.*field) << att.name;
            }
          },
          att.field);
    }
    // The reader fills the slots it is given and does not size the list, so each list is resized
    // first. The size comes from the expected count, held at 0 or above because a negative one
    // would turn into a huge unsigned size.
    for (const pnlayout::ConfigListDef& list : pnlayout::ConfigLists()) {
      std::visit(
          [&](auto field) {
            (got.*field).resize(static_cast<std::size_t>(std::max(want.*list.count, 0)));
            EXPECT_TRUE(pnsimio::ConfigList_OK(io, list, got)) << list.variable;
            if constexpr (std::is_same_v<decltype(field), std::vector<std::string> ConfigValues::*>) {
              Strings padded;
              for (const std::string& name : want.*field) padded.push_back(Padded(name));
              EXPECT_EQ(got.*field, padded) << list.variable;
            } else {
              EXPECT_EQ(got.*field, want.*field) << list.variable;
            }
          },
          list.values);
    }
  });
  EXPECT_EQ(out.out, "");
  // Literal values guard against a round trip that agrees only because both sides are empty.
  EXPECT_EQ(got.aphy, (std::vector<int>{1, 2, 4}));  // the table above reached the lists
  EXPECT_EQ(got.agch[0], Padded("Fe(OH)3"));

  HardwireValues gotHw;
  const HardwireValues& wantHw = store.hardwire;
  out = Capture([&] {
    // Has to come before the loop: it looks up the variable that holds the hardwired settings, and
    // the reads below depend on its id.
    ASSERT_TRUE(pnsimio::GETPNHARDWIREID(io));
    for (const pnlayout::HardwireAttributeDef& att : pnlayout::HardwireAttributes()) {
      std::visit(
          [&](auto field) {
            if constexpr (std::is_same_v<decltype(field), pnlayout::HardwireList>) {
              // A list is sized from the count already read into gotHw, so this loop relies on the
              // table placing each count ahead of its list. A list whose count is still 0 is
              // skipped and not compared.
              if (gotHw.*field.count <= 0) return;  // no list to read
              (gotHw.*field.values).resize(static_cast<std::size_t>(gotHw.*field.count));
              EXPECT_TRUE(pnsimio::HardwireAttribute_OK(io, att, gotHw)) << att.name;
              EXPECT_EQ(gotHw.*field.values, wantHw.*field.values) << att.name;
            } else {
              EXPECT_TRUE(pnsimio::HardwireAttribute_OK(io, att, gotHw)) << att.name;
              EXPECT_EQ(gotHw.*field, wantHw.*field) << att.name;
            }
          },
          att.field);
    }
  });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(gotHw.pgnf, (std::vector<int>{4}));
}

// Gives each test a freshly generated file bound to a reader. Members are destroyed in reverse
// order, so file_ goes before the directory that holds its file.
class ConfigEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = Open(Generate(dir_, Cdl("config_edges.cdl")));
    io_ = BoundTo(file_);
  }
  // A reader's result, with what it printed in out_.
  bool Read(std::string_view name) {
    // ok stays false if the reader stops the run before returning. Only the printed text is kept,
    // so tests that expect a stop call Capture themselves.
    bool ok = false;
    out_ = Capture([&] { ok = pnsimio::ConfigAttribute_OK(io_, Att(name), config_); }).out;
    return ok;
  }
  bool ReadList(pnlayout::ConfigList list) {
    bool ok = false;
    out_ = Capture([&] { ok = pnsimio::ConfigList_OK(io_, pnlayout::ConfigListOf(list), config_); }).out;
    return ok;
  }

  testsupport::TempDir dir_;
  nc::File file_;
  pnsimio::PnSimIO io_;
  ConfigValues config_;
  std::string out_;
};

TEST_F(ConfigEdges, Attributes) {
  // 77 is a marker: a failed integer read must leave the field as it was. Status -43 is netCDF's
  // code for an attribute that was not found.
  config_.tmode = 77;
  EXPECT_FALSE(Read("peluna_tmode"));
  EXPECT_EQ(config_.tmode, 77);
  EXPECT_TRUE(Reported(out_, "NF_GET_ATT_INT peluna_tmode"));
  EXPECT_NE(out_.find("    netCDF status value = -43\n"), std::string::npos);
  EXPECT_EQ(out_.find("netCDF entity"), std::string::npos);

  EXPECT_TRUE(Read("peluna_colf"));
  EXPECT_TRUE(config_.colf);
  // Set to true first, since a default of false could not show that the reader stored anything.
  config_.metf = true;
  EXPECT_TRUE(Read("peluna_metf"));
  EXPECT_FALSE(config_.metf);
  EXPECT_TRUE(Read("peluna_DTprt"));
  EXPECT_EQ(config_.DTprt, 30.0F);

  // A scalar attribute of two values is refused.
  EXPECT_FALSE(Read("peluna_obf"));
  EXPECT_EQ(out_, " pnsimio:  peluna_obf holds 2 values, where one is expected.\n");

  // Names: blank-padded to 64; a longer one is refused, not cut.
  EXPECT_TRUE(Read("peluna_init_name"));
  EXPECT_EQ(config_.init_name, Padded("abc"));
  EXPECT_TRUE(Read("peluna_const_name"));
  EXPECT_EQ(config_.const_name, Padded(""));
  EXPECT_FALSE(Read("peluna_gchm_name"));
  EXPECT_EQ(config_.gchm_name, Padded(""));
  EXPECT_EQ(out_, " pnsimio:  peluna_gchm_name holds 70 characters, more than the 64 of a name.\n");
  // Unlike a number, a name does not keep its old value on failure: the field comes back as 64
  // blanks, whether the attribute is absent, as here, or too long, as above.
  config_.bnd_name = "old";
  EXPECT_FALSE(Read("peluna_bnd_name"));
  EXPECT_EQ(config_.bnd_name, Padded(""));
  EXPECT_TRUE(Reported(out_, "NF_GET_ATT_TEXT peluna_bnd_name"));

  // The time-series point: is read, js missing.
  EXPECT_TRUE(Read("peluna_is"));
  EXPECT_EQ(config_.is, 4);
  EXPECT_FALSE(Read("peluna_js"));
  EXPECT_TRUE(Read("peluna_ks"));
  EXPECT_EQ(config_.ks, 1.5F);

  // The number of salinity divisions names its attribute as the entity.
  EXPECT_FALSE(Read("peluna_nsdiv"));
  EXPECT_TRUE(Reported(out_, "NF_GET_ATT_INT"));
  EXPECT_NE(out_.find("    netCDF entity:  peluna_nsdiv\n"), std::string::npos);

  // A count larger than its list is refused before anything is sized by it.
  config_.nfsh = 1;
  EXPECT_FALSE(Read("peluna_nfsh"));
  EXPECT_EQ(config_.nfsh, 1);
  EXPECT_EQ(out_, " ConfigAttribute_OK:  pelunaConfigFish:peluna_nfsh = 65 is more than the 64 entries of "
                  "pelunaConfigFish.\n");

  // A switch holding 2 stops the run.
  const auto stop = Capture([&] { pnsimio::ConfigAttribute_OK(io_, Att("peluna_reff"), config_); });
  // A switch field accepts 0 and 1 only. A 2 ends the run through the conversion, where the other
  // bad values in this test merely make the reader return false.
  EXPECT_TRUE(stop.stopped);
  EXPECT_EQ(stop.stopMessage, "Integer2Logical:  invalid integer value");
  EXPECT_EQ(Lines(stop.out).front(), " Integer2Logical:  integerValue =     2");

  // Before the binding every read fails with the library's bad-id status.
  io_ = pnsimio::PnSimIO{};
  EXPECT_FALSE(Read("peluna_colf"));
  EXPECT_NE(out_.find("    netCDF status value = -33\n"), std::string::npos);
}

TEST_F(ConfigEdges, GroupLists) {
  using L = pnlayout::ConfigList;
  // The file lists three groups, 4, 1 and 2. With five slots the last two keep their 9; with two
  // slots, further down, the third group is dropped and the read still succeeds.
  config_.aphy.assign(5, 9);
  EXPECT_TRUE(ReadList(L::Phyto));
  EXPECT_EQ(config_.aphy, (std::vector<int>{4, 1, 2, 9, 9}));
  config_.aphy.assign(2, 0);
  EXPECT_TRUE(ReadList(L::Phyto));  // never more than the list holds
  EXPECT_EQ(config_.aphy, (std::vector<int>{4, 1}));

  // Here the list variable itself is absent, status -49 in netCDF. The read ends at the look-up,
  // so there is no closing line about the count.
  config_.azoo.assign(1, 5);
  EXPECT_FALSE(ReadList(L::Zoop));
  EXPECT_EQ(config_.azoo, std::vector<int>{5});
  EXPECT_TRUE(Reported(out_, "NF_INQ_VARID pelunaConfigZoop"));
  EXPECT_NE(out_.find("    netCDF status value = -49\n"), std::string::npos);
  EXPECT_EQ(out_.find("function err val"), std::string::npos);

  // This variable exists but lacks its count attribute. The netCDF report comes first, then the
  // list reader adds a line naming the count reader that failed.
  config_.ajel.assign(1, 5);
  EXPECT_FALSE(ReadList(L::JF));
  EXPECT_EQ(config_.ajel, std::vector<int>{5});
  EXPECT_TRUE(Reported(out_, "NF_GET_ATT_INT pelunaConfigJF:peluna_njel"));
  EXPECT_EQ(Lines(out_).back(), " ajel_OK:  function err val for njel_OK is TRUE");

  // The fish count is present but is the refused 65, and the list reader closes with the same kind
  // of line as for an absent count.
  EXPECT_FALSE(ReadList(L::Fish));
  EXPECT_EQ(Lines(out_).back(), " afsh_OK:  function err val for nfsh_OK is TRUE");

  // Names: the count report comes before the names are read.
  config_.agch.assign(1, "old");
  EXPECT_FALSE(ReadList(L::ChmComp));
  EXPECT_EQ(config_.agch, Strings{"old"});
  EXPECT_TRUE(Reported(out_, "NF_GET_ATT_INT peluna_ngch"));
  EXPECT_EQ(Lines(out_).back(), " agch_OK:  function err val for ngch_OK is TRUE");

  // Each name is padded to 64 on its own, and the two empty slots receive the two stored names in
  // file order.
  config_.apps.assign(2, "");
  EXPECT_TRUE(ReadList(L::PPComp));
  EXPECT_EQ(config_.apps, (Strings{Padded("Calcite"), Padded("Gypsum")}));
}

TEST_F(ConfigEdges, SalinityLowerBounds) {
  // The number of bounds must match exactly. Three are stored, so asking for two is refused and
  // both slots keep their -1, unlike the group lists, which are cut to the slots available.
  std::vector<float> bounds(3, -1.0F);
  bool ok = false;
  out_ = Capture([&] { ok = pnsimio::SALLOWERBOUNDS_OK(io_, 3, bounds); }).out;
  EXPECT_TRUE(ok);
  EXPECT_EQ(bounds, (std::vector<float>{0.0F, 5.0F, 10.0F}));

  std::vector<float> two(2, -1.0F);
  out_ = Capture([&] { ok = pnsimio::SALLOWERBOUNDS_OK(io_, 2, two); }).out;
  EXPECT_FALSE(ok);
  EXPECT_EQ(two, (std::vector<float>{-1.0F, -1.0F}));
  EXPECT_EQ(out_, " pnsimio:  peluna_SalLowerBounds holds 3 values, where 2 are expected.\n");

  // The other fixture has no such attribute, which leads to a netCDF report that names it as the
  // entity.
  nc::File other = Open(Generate(dir_, Cdl("texts.cdl"), "texts"));
  out_ = Capture([&] { ok = pnsimio::SALLOWERBOUNDS_OK(BoundTo(other), 2, two); }).out;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out_, "NF_GET_ATT_REAL"));
  EXPECT_NE(out_.find("    netCDF entity:  peluna_SalLowerBounds\n"), std::string::npos);
}

TEST_F(ConfigEdges, HardwiredSettings) {
  HardwireValues hw;
  bool ok = true;
  // Reads one setting into the shared hw and leaves its output in out_. Values stay in hw between
  // calls, which the checks on nern and minbioP rely on.
  const auto read = [&](std::string_view name) {
    out_ = Capture([&] { ok = pnsimio::HardwireAttribute_OK(io_, Hw(name), hw); }).out;
    return ok;
  };
  // Before the look-up a reader asks for a global attribute of its name.
  EXPECT_FALSE(read("ning"));
  EXPECT_TRUE(Reported(out_, " NF_GET_ATT_INT ning "));
  EXPECT_EQ(out_.find("netCDF entity"), std::string::npos);

  nc::File noHW = Open(Generate(dir_, Cdl("texts.cdl"), "texts"));
  pnsimio::PnSimIO without = BoundTo(noHW);
  // A file without the variable makes the look-up itself fail, before any setting is asked for.
  out_ = Capture([&] { ok = pnsimio::GETPNHARDWIREID(without); }).out;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out_, "NF_INQ_VARID pelunaHW"));

  Capture([&] { ASSERT_TRUE(pnsimio::GETPNHARDWIREID(io_)); });
  EXPECT_TRUE(read("ning"));
  EXPECT_EQ(hw.ning, 3);
  // Three values are stored. Five slots take them in front and keep -1 behind; two slots are
  // refused outright and nothing is written, where a group list would be filled as far as it goes.
  hw.pgin.assign(5, -1);
  EXPECT_TRUE(read("pgin"));
  EXPECT_EQ(hw.pgin, (std::vector<int>{5, 6, 7, -1, -1}));
  hw.pgin.assign(2, -1);
  EXPECT_FALSE(read("pgin"));
  EXPECT_EQ(hw.pgin, (std::vector<int>{-1, -1}));
  EXPECT_EQ(out_, " pnsimio:  pelunaHW:pgin holds 3 values, more than the 2 of its destination.\n");

  // A count that disagrees with its list.
  EXPECT_FALSE(read("nern"));
  EXPECT_EQ(hw.nern, 0);
  EXPECT_EQ(Lines(out_), (Strings{" pnsimio:  pelunaHW:nera holds 1 values, where 2 are expected.",
                                  " HardwireAttribute_OK:  nern = 2 does not match nera."}));

  EXPECT_TRUE(read("osedm"));
  EXPECT_TRUE(hw.osedm);
  hw.omode = true;
  EXPECT_TRUE(read("omode"));
  EXPECT_FALSE(hw.omode);
  // The preset 0.25 shows that a failed real read leaves the field alone, just as a failed integer
  // read does.
  hw.minbioP = 0.25F;
  EXPECT_FALSE(read("minbioP"));
  EXPECT_EQ(hw.minbioP, 0.25F);
  EXPECT_TRUE(Reported(out_, " NF_GET_ATT_REAL minbioP "));
  EXPECT_TRUE(read("minbioZ"));
  EXPECT_EQ(hw.minbioZ, 0.5F);

  // Hardwired switches go through the same conversion as the configuration ones, so a value other
  // than 0 or 1 stops the run here too.
  const auto stop = Capture([&] { pnsimio::HardwireAttribute_OK(io_, Hw("resuf"), hw); });
  EXPECT_TRUE(stop.stopped);
  EXPECT_EQ(stop.stopMessage, "Integer2Logical:  invalid integer value");
}

}  // namespace
