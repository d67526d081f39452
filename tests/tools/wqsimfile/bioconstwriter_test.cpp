// The biological constants through a simulation file: a constants text file
// with every section read, the layout defined, the constants written and the
// file read back with ncdump, slot by slot; the definitions of the groups and
// the failures of the writer.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/ncfile.hpp"
#include "reported.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/pelunabioconstpreproc.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using wqsimfiletest::Reported;
using Strings = std::vector<std::string>;

// Sends constants from a text file through pnlayout::Constants into a netCDF file and checks what
// arrives there. READPELUNACONSTANTS fills the structure, CreateLayoutFile defines the variables
// and leaves define mode, and writePNConstNCFields then looks the variables up by name and puts
// the values, so the layout must exist before the writing. Results are read back from an ncdump
// listing or through netCDF calls on the open file. ValuesOf turns the listing into numbers, and
// kGroups with UnfilledSlots gives the numbers to expect.
const std::string kConstantsFile = std::string(WQTEXT_TEST_DATA) + "/bioconstants.txt";

// The biological groups in writing order.
const std::vector<const pnlayout::ConstGroup*> kGroups{
    &pnlayout::kGeneralGroup, &pnlayout::kPhytoGroup,   &pnlayout::kJFGroup,     &pnlayout::kZoopGroup,
    &pnlayout::kFishGroup,    &pnlayout::kBenthicGroup, &pnlayout::kBioConGroup, &pnlayout::kPathGroup,
};

// A new file with the water-quality layout, in data mode.
void CreateLayoutFile(nc::File& file, const std::string& path) {
  ASSERT_EQ(file.Create(path), NC_NOERR);
  const pnlayout::InitAttributes init{0, {2}, {"init.txt"}};
  const auto out = Capture([&] {
    EXPECT_TRUE(pelunaCreateNetCDF::initPN_ncFields(file.id(), {&init, nullptr, nullptr}));
  });
  EXPECT_EQ(out.out, "");
  // A new netCDF file starts in define mode, where the writer's puts are refused, so the
  // definitions are closed here.
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
}

// The values of a number variable in an ncdump listing ("_" for a fill value
// read as NaN); none when the listing does not hold it.
std::vector<double> ValuesOf(const std::string& dump, const std::string& name) {
  // The line break and blank before the name and the " =" after it keep a longer name that
  // contains this one from matching. They also skip the header, where declarations start with a
  // tab.
  const std::size_t start = dump.find("\n " + name + " =");
  if (start == std::string::npos) return {};
  // The four extra characters are the line break, the blank and the " =", so first lands just past
  // the equals sign; for a name of two letters that is start + 6.
  const std::size_t first = start + name.size() + 4;
  std::string values = dump.substr(first, dump.find(" ;", first) - first);
  for (char& ch : values) {
    if (ch == ',') ch = ' ';
  }
  std::istringstream in(values);
  std::vector<double> v;
  // Blanks and line breaks both split the words, so a list that ncdump wraps over several lines
  // reads as one. NaN equals nothing, not even itself, so a slot left at its fill value fails an
  // equality check.
  for (std::string word; in >> word;) v.push_back(word == "_" ? std::nan("") : std::stod(word));
  return v;
}

// Slots (1-based) that no section fills.
std::set<int> Range(int first, int last) {
  std::set<int> slots;
  for (int s = first; s <= last; ++s) slots.insert(s);
  return slots;
}
std::set<int> Join(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The table is built once, on the first call, and handed out by reference. The test compares an
// iterator from one call with end() from another, which is valid only because both calls return
// the same map.
const std::map<std::string, std::set<int>>& UnfilledSlots() {
  static const std::map<std::string, std::set<int>> unfilled = [] {
    const std::set<int> benthicFeeding = Join(Range(1, 5), {12});
    // A variable without an entry here is expected to have all its slots filled.
    const std::map<std::string, std::set<int>> m{
        {"pelunaConstBenthicVmax", Range(6, 12)},
        {"pelunaConstBenthicvB", {12}},
        {"pelunaConstBenthickb", {12}},
        {"pelunaConstBenthiccTn", {1}},
        {"pelunaConstBenthicIZ", benthicFeeding},
        {"pelunaConstBenthicKIZ", benthicFeeding},
        {"pelunaConstBenthicKDOi", benthicFeeding},
        {"pelunaConstBenthicBDOi", benthicFeeding},
        {"pelunaConstBenthickm", Join(Range(1, 8), {12})},
        {"pelunaConstBenthicke", Join(Range(1, 8), {12})},
        {"pelunaConstBioConINmin", {8}},
        {"pelunaConstBioConINmax", {8}},
        {"pelunaConstBioConIPmin", {8}},
        {"pelunaConstBioConIPmax", {8}},
        {"pelunaConstBioConICmin", Range(8, 12)},
        {"pelunaConstBioConICmax", Range(8, 12)},
        {"pelunaConstBioConUCmax", Range(8, 12)},
        {"pelunaConstBioConUNmax", Range(1, 12)},
        {"pelunaConstBioConUPmax", Range(1, 12)},
        {"pelunaConstBioConvT", {22}},
        {"pelunaConstBioConTsta", {22}},
        {"pelunaConstBioConTopt", {22}},
        {"pelunaConstBioConTmax", {22}},
        {"pelunaConstBioConSop", Range(9, 13)},
        {"pelunaConstBioConBep", Range(9, 13)},
        {"pelunaConstBioConAep", Range(9, 13)},
    };
    return m;
  }();
  return unfilled;
}

TEST(BioConstWriter, EverySlotOfAFullFileReachesItsPlace) {
  // No light-using group: the fixture's light fractions, which say where
  // they belong, are no fractions a lake can have.
  pnlayout::ConfigValues config;
  config.nzoo = 5;
  config.nfsh = 3;
  auto constants = std::make_unique<pnlayout::Constants>();
  bool ok = false;
  auto out = Capture([&] { ok = pelunaBioConstPreproc::READPELUNACONSTANTS(kConstantsFile, config, *constants); });
  ASSERT_TRUE(ok && !out.stopped) << out.out;

  testsupport::TempDir dir;
  const std::string path = dir.file("bio.nc");
  nc::File file;
  CreateLayoutFile(file, path);
  out = Capture([&] { ok = pelunaBioConstPreproc::writePNConstNCFields(file.id(), *constants); });
  ASSERT_TRUE(ok) << out.out;
  EXPECT_EQ(out.out, "");
  // ncdump is a separate program, so the file is closed first to have all the written values on
  // disk.
  ASSERT_EQ(file.Close(), NC_NOERR);

  // Each value of the fixture is group * 10000 + variable * 100 + slot.
  const std::string dump = testsupport::Shell("ncdump '" + path + "'");
  int written = 0;
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    for (std::size_t v = 0; v < kGroups[g]->variables.size(); ++v) {
      const std::string name(kGroups[g]->variables[v].name);
      SCOPED_TRACE(name);
      const std::vector<double> values = ValuesOf(dump, name);
      // An empty result means the listing lacks the variable; without this check the slot loop
      // would run zero times and pass.
      ASSERT_FALSE(values.empty());
      const auto unfilled = UnfilledSlots().find(name);
      for (std::size_t s = 1; s <= values.size(); ++s) {
        // g and v count from 0 and s from 1, so slot 3 of the first phytoplankton variable (g = 1,
        // v = 0) must hold 20103. The order of kGroups and of the variables within a group is
        // therefore part of the check.
        double expected = static_cast<double>((g + 1) * 10000 + (v + 1) * 100 + s);
        // This variable does not follow the numbering. The comparison is between doubles, which
        // works because ncdump prints the float as 9.9 and std::stod reads that text.
        if (name == "pelunaConstFishNspawn") expected = 9.9;
        // Tested last so that it overrides the values above. An unfilled slot must hold a written
        // zero, since a fill value would come back as NaN.
        if (unfilled != UnfilledSlots().end() && unfilled->second.count(static_cast<int>(s)) > 0) expected = 0.0;
        EXPECT_EQ(values[s - 1], expected) << "slot " << s;
      }
      ++written;
    }
  }
  // The loops follow the layout's own tables, so a variable dropped from them would simply go
  // unchecked; the fixed total catches that.
  EXPECT_EQ(written, 199);
}

TEST(BioConstWriter, ALightOnlyFileWritesZerosElsewhere) {
  testsupport::TempDir dir;
  const std::string text = "LIGHT section\nskipped\nheading\n0.1 0.2\n0.3 0.4\n0.5 0.6\n0.7 0.8\n";
  auto constants = std::make_unique<pnlayout::Constants>();
  bool ok = false;
  auto out =
      Capture([&] { ok = pelunaBioConstPreproc::READPELUNACONSTANTS(dir.Write("light.txt", text), {}, *constants); });
  ASSERT_TRUE(ok && !out.stopped) << out.out;
  const std::string path = dir.file("light.nc");
  nc::File file;
  CreateLayoutFile(file, path);
  out = Capture([&] { ok = pelunaBioConstPreproc::writePNConstNCFields(file.id(), *constants); });
  ASSERT_TRUE(ok) << out.out;
  ASSERT_EQ(file.Close(), NC_NOERR);
  const std::string dump = testsupport::Shell("ncdump '" + path + "'");
  EXPECT_EQ(ValuesOf(dump, "pelunaConstGeneralfrac_SWThatIsUVB"), std::vector<double>{0.8});
  // Comparing whole vectors checks the length too: 9 slots here, then 22 and 7, with none left at
  // the fill value.
  EXPECT_EQ(ValuesOf(dump, "pelunaConstPathPathLightDelta"), std::vector<double>(9, 0.0));
  EXPECT_EQ(ValuesOf(dump, "pelunaConstBioConvT"), std::vector<double>(22, 0.0));
  EXPECT_EQ(ValuesOf(dump, "pelunaConstPhytophsal"), std::vector<double>(7, 0.0));
}

TEST(BioConstWriter, DefinitionsOfTheGroups) {
  testsupport::TempDir dir;
  const std::string path = dir.file("def.nc");
  {
    // The block ends the file object's life before ncdump opens the same path.
    nc::File file;
    CreateLayoutFile(file, path);
  }
  const Strings header = Lines(testsupport::Shell("ncdump -h '" + path + "'"));
  const std::set<std::string> lines(header.begin(), header.end());
  // Lines must match to the character, with one tab before a declaration and two before an
  // attribute. Spelling and double blanks in the long names are part of the expected text.
  for (const char* line : {
           "\tint pelunaConstPhytophsal(PelunaConstPhygSize) ;",
           "\t\tpelunaConstPhytophsal:units = \"\" ;",
           "\tfloat pelunaConstPhytopw20(PelunaConstScalarSize) ;",
           "\tfloat pelunaConstJFvdk(PelunaConstJelgSize) ;",
           "\tfloat pelunaConstZoopPzPHY(PelunaConstZoogSize, PelunaConstPhygSize) ;",
           "\tfloat pelunaConstFishPfAUX(PelunaConstFshgSize, PelunaConstPocgSize) ;",
           "\tfloat pelunaConstFishfSpawn(PelunaConstEgggSize) ;",
           "\t\tpelunaConstFishLarvalMigVel:long_name = \"Maximum  larval migration velocity\" ;",
           "\tfloat pelunaConstBenthiccTn(PelunaConstSeagSize) ;",
           "\tint pelunaConstBioConalgt(PelunaConstPJMSize) ;",
           "\tfloat pelunaConstBioConSop(PelunaConstPJZMSICSize) ;",
           "\t\tpelunaConstBioConYcc:units = \"micro g C/micro g chla\" ;",
           "\tfloat pelunaConstPathPathLightInvRate(PelunaConstPATHLIGHTSize, PelunaConstPathSize) ;",
           "\t\tpelunaConstPathPathLightPHConst:long_name = \"Light inactivation pH cpnsatnt\" ;",
       }) {
    EXPECT_EQ(lines.count(line), 1U) << line;
  }
}

TEST(BioConstWriter, TheFirstVariableThatCannotBeWrittenEndsTheWriting) {
  testsupport::TempDir dir;
  pnlayout::Constants constants;
  // Pmax is written before pelunaConstPhytoKep and Sicon after it, so these two values show how
  // far the writer got.
  constants.lightPhytoJF.phyto.Pmax[0] = 1.5F;
  constants.lightPhytoJF.phyto.Sicon[0] = 2.5F;
  bool ok = true;

  // A layout that lacks pelunaConstPhytoKep.
  nc::File file;
  CreateLayoutFile(file, dir.file("nokep.nc"));
  const int id = file.id();
  int kep = -1;
  ASSERT_EQ(nc_inq_varid(id, "pelunaConstPhytoKep", &kep), NC_NOERR);
  ASSERT_EQ(nc_redef(id), NC_NOERR);
  // Renaming makes the lookup by name fail while the rest of the layout stays, which puts the
  // failure in the middle of a group.
  ASSERT_EQ(nc_rename_var(id, kep, "renamedKep"), NC_NOERR);
  ASSERT_EQ(nc_enddef(id), NC_NOERR);
  auto out = Capture([&] { ok = pelunaBioConstPreproc::writePNConstNCFields(id, constants); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_INQ_VARID pelunaConstPhytoKep")) << out.out;
  Strings lines = Lines(out.out);
  lines.erase(lines.begin(), lines.end() - 5);
  EXPECT_EQ(lines, (Strings{"", " WriteAndCheck:  error during write of PELUNA constants/parameter", "",
                            " Stop due to fatal write error of PELUNA consts/params ",
                            " writePNConstNCFields: Unable to write the Phytoplankton constants/parameters to the "
                            "simulation file."}));
  // Reads the first element only. The checks are EXPECT because an ASSERT cannot stand in a lambda
  // that returns a value.
  auto first = [&](const char* name) {
    int var = -1;
    float v = 0.0F;
    EXPECT_EQ(nc_inq_varid(id, name, &var), NC_NOERR);
    EXPECT_EQ(nc_get_var1_float(id, var, std::vector<std::size_t>{0}.data(), &v), NC_NOERR);
    return v;
  };
  EXPECT_EQ(first("pelunaConstGeneralbase_NIRext"), 0.0F);
  EXPECT_EQ(first("pelunaConstPhytoPmax"), 1.5F);
  EXPECT_EQ(first("pelunaConstPhytoSicon"), NC_FILL_FLOAT);  // never reached

  // A file still in define mode: the first put fails.
  ASSERT_EQ(nc_redef(id), NC_NOERR);
  // The failure now falls in the first group, so the variable renamed above is not reached.
  out = Capture([&] { ok = pelunaBioConstPreproc::writePNConstNCFields(id, constants); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_PUT_VAR_REAL pelunaConstGeneralbase_NIRext")) << out.out;
  EXPECT_EQ(Lines(out.out).back(),
            " writePNConstNCFields: Unable to write the General constants/parameters to the simulation file.");
}

}  // namespace
