// The water-quality layout of a simulation file: a configuration text file
// read, defined and written into a file and read back; the definition steps
// and their failures.
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/hlnetcdfops.hpp"
#include "common/ncfile.hpp"
#include "reported.hpp"
#include "support/testsupport.hpp"
#include "tools/wqtext/pelunaconfigpreproc.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// WQTEXT_TEST_DATA has to become a std::string first, since + cannot join two character literals.
const std::string kConfigFile = std::string(WQTEXT_TEST_DATA) + "/pelunaconfig.txt";
const std::string kData = WQSIMFILE_TEST_DATA;

// The leading number is one less than the count of files: 1 for the two files here, 0 in the
// records with a single file further down. Line counts and names run in the same order, so
// pelunaInit.txt has 12 lines and extra.txt has 5.
pnlayout::InitAttributes TwoInitFiles() { return {1, {12, 5}, {"pelunaInit.txt", "extra.txt"}}; }

// Builds a record that holds names and line counts but no text, which is enough for defining the
// layout. The configuration gets 4 lines; Forcing("force3d.txt", {10, 7}) adds data1.txt with 10
// lines and data2.txt with 7. An empty list gives a record with no data files, which the failure
// cases use.
pnlayout::ForcingText Forcing(std::string config, std::vector<int> dataLines) {
  pnlayout::ForcingText f;
  f.Config.FileName = std::move(config);
  f.Config.NumOfLines = 4;
  for (std::size_t k = 0; k < dataLines.size(); ++k) {
    pnlayout::StoredTextFile data;
    data.FileName = "data" + std::to_string(k + 1) + ".txt";
    data.NumOfLines = dataLines[k];
    f.Data.push_back(data);
  }
  f.NumOfDataFiles = static_cast<int>(dataLines.size());
  return f;
}

using wqsimfiletest::Reported;

// The dimensions the constant groups define for their texts.
int GroupDimensions() {
  // Summing over the group tables keeps the expected dimension counts in step when a group gains
  // or loses a dimension of its own.
  int n = 0;
  for (const pnlayout::ConstGroup* group : pnlayout::ConstantGroups()) n += static_cast<int>(group->ownDimensions.size());
  return n;
}

// Returns an empty string when nothing was written, because back() on an empty vector is
// undefined; a comparison with the expected line then simply fails.
std::string LastLine(const std::string& out) {
  const Strings lines = Lines(out);
  return lines.empty() ? std::string() : lines.back();
}

int IntAtt(int ncid, int varId, const char* name) {
  // The start value is one the tests do not expect, so a failed read also fails the caller's
  // comparison.
  int v = -12345;
  EXPECT_EQ(nc_get_att_int(ncid, varId, name, &v), NC_NOERR) << name;
  return v;
}

std::vector<int> IntsAtt(int ncid, int varId, const char* name) {
  // The length is asked for first so that the buffer fits the attribute. If the inquiry fails, n
  // stays 0, nothing is read and the caller gets an empty vector.
  std::size_t n = 0;
  EXPECT_EQ(nc_inq_attlen(ncid, varId, name, &n), NC_NOERR) << name;
  std::vector<int> v(n);
  if (n > 0) nc_get_att_int(ncid, varId, name, v.data());
  return v;
}

int VarId(int ncid, const char* name) {
  int id = -1;
  EXPECT_EQ(nc_inq_varid(ncid, name, &id), NC_NOERR) << name;
  return id;
}

// Follows the configuration along its whole path: text file to store, layout and values into a
// file, then three views of the result. These are the ncdump header against a stored listing, the
// data of two variables, and single values read through the netCDF calls.
TEST(WQLayout, ConfigurationTextThroughASimulationFileAndBack) {
  testsupport::TempDir dir;
  pelunaConfigPreproc::ConfigStore store;
  pelunaConfigPreproc::ConfigFileNames names;
  bool ok = false;
  auto out = Capture([&] {
    // ok takes the result of the read alone. The check that follows runs with two empty arguments
    // and leaves its complaint about the inorganic particles as the last line of output, without
    // changing ok.
    ok = pelunaConfigPreproc::ReadPelunaConfig(kConfigFile, store, names);
    pelunaConfigPreproc::CHECKPELUNACONFIG(store.config, {}, {});
  });
  ASSERT_TRUE(ok) << out.out;
  EXPECT_EQ(LastLine(out.out),
            "  Suspended solids are enabled but the INORGANIC PARTICLES parameters were not found ");

  const std::string path = dir.file("wq.nc");
  nc::File file;
  ASSERT_EQ(file.Create(path), NC_NOERR);
  const pnlayout::InitAttributes init = TwoInitFiles();
  const pnlayout::ForcingText forcing = Forcing("force3d.txt", {10, 7});
  out = Capture([&] {
    // The order matters: variables and attributes are defined first, then define mode ends, then
    // values are written. Every step depends on ok, so a failed definition is not followed by
    // writes. The null third source means that no boundary forcing is defined.
    ok = pelunaCreateNetCDF::initPN_ncFields(file.id(), {&init, &forcing, nullptr});
    if (ok) hlnetcdfops::EndNCdefMode(file.id(), path);
    if (ok) ok = pelunaConfigPreproc::writePNConfigNCFields(file.id(), store);
  });
  ASSERT_TRUE(ok) << out.out;
  // A successful definition and write print nothing, so stray output counts as a failure here.
  EXPECT_EQ(out.out, "");
  // The file is closed before ncdump, a separate process, reads it, so that buffered data has
  // reached the disk.
  ASSERT_EQ(file.Close(), NC_NOERR);

  // The whole layout as ncdump shows it.
  std::string header = testsupport::Shell("ncdump -h '" + path + "'");
  // The first line of the dump gives way to fixed text, which leaves the layout itself to be
  // compared. If ncdump printed nothing, find returns npos, the header becomes just this text and
  // the comparison fails.
  header.replace(0, header.find('\n'), "netcdf wq {");
  EXPECT_EQ(header, testsupport::ReadFile(kData + "/layout_header.cdl"));

  // The group lists as ncdump shows their data (line breaks and blanks
  // between values taken out).
  const std::string data = testsupport::Shell("ncdump -v pelunaConfigPhyto,pelunaConfigChmComp '" + path + "'");
  // Cuts the text between " name =" and the next semicolon. The pattern matches in the data part
  // only, as the header has a bracket or a colon after the name. The 3 added to the name's length
  // covers the blank before it and the " =" after it. A name that is not found gives an empty
  // string.
  auto valuesOf = [&](const std::string& name) {
    const std::size_t start = data.find(" " + name + " =");
    const std::size_t end = data.find(';', start);
    if (start == std::string::npos || end == std::string::npos) return std::string();
    std::string v;
    bool quoted = false;
    for (char ch : data.substr(start + name.size() + 3, end - start - name.size() - 3)) {
      // The flag flips before the test below, so blanks inside quotes, which are the padding of
      // names, are kept while those between values are dropped. The quote characters themselves
      // are always kept.
      if (ch == '"') quoted = !quoted;
      if (quoted || (ch != ' ' && ch != '\n')) v += ch;
    }
    return v;
  };
  // Three group numbers and 61 zeros make up the 64 places of the variable; the unused places are
  // written as 0 and not left at the fill value.
  std::string phyto = "1,2,4";
  for (int k = 3; k < 64; ++k) phyto += ",0";
  EXPECT_EQ(valuesOf("pelunaConfigPhyto"), phyto);
  auto quoted = [](const std::string& text) { return std::string(1, '"').append(text).append(1, '"'); };
  // The names fill 64 rows of 64 characters: two padded names, then 62 rows of blanks. Unused rows
  // are therefore written as blanks, not left as NUL characters.
  std::string chm = quoted(ftext::Pad("Fe(OH)3", 64)) + "," + quoted(ftext::Pad("CO3-2", 64));
  for (int k = 2; k < 64; ++k) chm.append(",").append(quoted(std::string(64, ' ')));
  EXPECT_EQ(valuesOf("pelunaConfigChmComp"), chm);

  // Values read back through the library.
  nc::File back;
  ASSERT_EQ(back.Open(path, false), NC_NOERR);
  const int id = back.id();
  EXPECT_EQ(IntAtt(id, NC_GLOBAL, "peluna_nsol"), 2);
  EXPECT_EQ(IntAtt(id, NC_GLOBAL, "peluna_itsf"), 1);
  EXPECT_EQ(IntAtt(id, NC_GLOBAL, "peluna_npath"), 2);
  EXPECT_EQ(IntAtt(id, NC_GLOBAL, "pelunaAbstractInput"), 1);
  float dtprt = 0.0F;
  EXPECT_EQ(nc_get_att_float(id, NC_GLOBAL, "peluna_DTprt", &dtprt), NC_NOERR);
  EXPECT_EQ(dtprt, 60.0F);
  EXPECT_EQ(IntAtt(id, VarId(id, "pelunaConfigFish"), "peluna_negg"), 0);
  const int hw = VarId(id, "pelunaHW");
  EXPECT_EQ(IntsAtt(id, hw, "pgin"), (std::vector<int>{1, 2}));
  EXPECT_EQ(IntsAtt(id, hw, "pgip"), (std::vector<int>{0}));
  EXPECT_EQ(IntsAtt(id, hw, "nera"), (std::vector<int>{7}));
  float minbioP = 0.0F;
  EXPECT_EQ(nc_get_att_float(id, hw, "minbioP", &minbioP), NC_NOERR);
  EXPECT_EQ(minbioP, 0.001F);
  // The variable serves as a carrier for attributes: the writer gives it no value, so reading it
  // returns the netCDF default fill for integers.
  int hwValue = 0;
  EXPECT_EQ(nc_get_var_int(id, hw, &hwValue), NC_NOERR);
  EXPECT_EQ(hwValue, NC_FILL_INT);
  const int init1 = VarId(id, "pelunaINIT");
  // The attribute keeps the line count of each file, while the dimension for lines has a single
  // length for all files.
  EXPECT_EQ(IntsAtt(id, init1, "NumOfLines"), (std::vector<int>{12, 5}));
  EXPECT_EQ(IntsAtt(id, VarId(id, "pelunaFData3D"), "NumOfLines"), (std::vector<int>{10, 7}));
}

// Defines a layout with a boundary forcing but no 3-D forcing and checks that dimension lengths
// follow the source records. The file stays in define mode, where inquiries already work.
TEST(WQLayout, ForcingTypesAndInitialisationSizes) {
  testsupport::TempDir dir;
  const pnlayout::InitAttributes init{0, {3}, {"pelunaInit.txt"}};
  const pnlayout::ForcingText boundary = Forcing("bndry.txt", {2, 9, 4});
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("b.nc")), NC_NOERR);
  bool ok = false;
  auto out = Capture([&] { ok = pelunaCreateNetCDF::initPN_ncFields(file.id(), {&init, nullptr, &boundary}); });
  ASSERT_TRUE(ok) << out.out;
  const int id = file.id();
  int ndims = 0;
  nc_inq_ndims(id, &ndims);
  // 33 dimensions come from the fixed set together with the initialisation files, 3 from the one
  // forcing type given, and the rest from the constant groups.
  EXPECT_EQ(ndims, 33 + 3 + GroupDimensions());
  auto dimLength = [&](const char* name) {
    int dim = -1;
    std::size_t len = 0;
    EXPECT_EQ(nc_inq_dimid(id, name, &dim), NC_NOERR) << name;
    nc_inq_dimlen(id, dim, &len);
    return len;
  };
  EXPECT_EQ(dimLength("PelunaInitNumFiles"), 1U);
  EXPECT_EQ(dimLength("PelunaInitNumLines"), 3U);
  EXPECT_EQ(dimLength("pelunaFConfigBNDRY_NumLines"), 4U);
  // The data variable is as long as its longest file: the line counts are 2, 9 and 4, so the
  // dimension is 9. The 4 configuration lines come from the fixed number in Forcing.
  EXPECT_EQ(dimLength("pelunaFDataBNDRY_NumLines"), 9U);
  EXPECT_EQ(dimLength("pelunaFDataBNDRY_NumFiles"), 3U);
  int var = -1;
  // A null source must leave no trace in the file, so looking up the 3-D variable has to fail.
  EXPECT_NE(nc_inq_varid(id, "pelunaFConfig3D", &var), NC_NOERR);
  EXPECT_EQ(nc_inq_varid(id, "pelunaFDataBNDRY_NameOfFiles", &var), NC_NOERR);
  std::size_t len = 0;
  EXPECT_EQ(nc_inq_attlen(id, VarId(id, "pelunaFConfigBNDRY"), "NameOfFile", &len), NC_NOERR);
  // "bndry.txt" has 9 characters, so the name is stored without padding or a terminating NUL.
  EXPECT_EQ(len, 9U);
}

// Each case stops the layout at a different step and checks the netCDF report, the closing lines
// and the number of dimensions already defined. That number shows how far the definition got
// before it stopped.
TEST(WQLayout, DefinitionFailuresNameTheirStep) {
  testsupport::TempDir dir;
  struct Case {
    const char* what;
    const pnlayout::InitAttributes* init;
    const pnlayout::ForcingText* forcing3D;
    const pnlayout::ForcingText* boundary;
    std::string reportedBy;  // empty: no netCDF report
    Strings lines;           // the last lines written
    // The counts reveal the order of steps. 28 dimensions precede the need for an initialisation
    // record, and 33 are there after it. The 3-D forcing comes before the boundary forcing, both
    // come before the constant groups, and the groups come before the initialisation variable.
    int ndims;               // dimensions left in the file
  };
  const pnlayout::InitAttributes init = TwoInitFiles();
  const pnlayout::InitAttributes emptyInit{0, {0}, {"pelunaInit.txt"}};
  const pnlayout::ForcingText noData = Forcing("bndry.txt", {});
  const pnlayout::ForcingText forcing = Forcing("force3d.txt", {3});
  const std::vector<Case> cases = {
      {"no initialisation record", nullptr, nullptr, nullptr, "",
       {" defPN_ncDimID: Error intialising PELUNA dimensions in the netCDF file"}, 28},
      {"forcing without data files", &init, &forcing, &noData, "NF_DEF_DIM",
       {" defPN_Forcing_ncDimID: Error intialising PELUNA dimensions in the netCDF file",
        " Error while intialising the Boundary Forcing fields"},
       33 + 3 + 1},
      {"3-D forcing without data files", &init, &noData, nullptr, "NF_DEF_DIM",
       {" defPN_Forcing_ncDimID: Error intialising PELUNA dimensions in the netCDF file",
        " Error while intialising the 3D Forcing fields"},
       33 + 1},
      // No stored initialisation line: the unlimited dimension, which the
      // initialisation variable cannot have as its second dimension.
      {"empty initialisation files", &emptyInit, nullptr, nullptr, "NF_DEF_VAR pelunaINIT",
       {" defPN_Init_InitVarID: Error defining PELUNA initialisation fields in the netCDF file"},
       33 + GroupDimensions()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nc::File file;
    ASSERT_EQ(file.Create(dir.file("f.nc")), NC_NOERR);
    // ok starts with the opposite of the expected result, so the check cannot pass on a value that
    // was never assigned.
    bool ok = true;
    const auto out = Capture([&] { ok = pelunaCreateNetCDF::initPN_ncFields(file.id(), {c.init, c.forcing3D, c.boundary}); });
    EXPECT_FALSE(ok);
    if (!c.reportedBy.empty()) {
      EXPECT_TRUE(Reported(out.out, c.reportedBy)) << out.out;
    }
    Strings lines = Lines(out.out);
    // Keeps just the closing lines, since the netCDF report ahead of them is checked separately by
    // Reported. The output must have at least as many lines as the case lists.
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(c.lines.size()));
    EXPECT_EQ(lines, c.lines);
    int ndims = 0;
    nc_inq_ndims(file.id(), &ndims);
    EXPECT_EQ(ndims, c.ndims);
  }

  // Only the two forcing types have names.
  {
    nc::File file;
    ASSERT_EQ(file.Create(dir.file("t.nc")), NC_NOERR);
    // The type number 3 is refused while the names are looked up, before a netCDF call is made, so
    // the output is this one line with no netCDF report.
    auto dims = pelunaCreateNetCDF::NoDimensions();
    bool ok = true;
    const auto out = Capture([&] { ok = pelunaCreateNetCDF::defPN_Forcing_ncDimID(file.id(), dims, 3, forcing); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.out, " GetPNForcingFieldName: Error getting the Forcing configuration and data field names.\n");
  }

  // Outside define mode the first definition fails.
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("g.nc")), NC_NOERR);
  // Leaving define mode at once makes the very first dimension fail, and likewise the first global
  // attribute, as a new attribute also needs define mode.
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
  bool ok = true;
  auto out = Capture([&] { ok = pelunaCreateNetCDF::initPN_ncFields(file.id(), {&init, nullptr, nullptr}); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_DEF_DIM PELUNA_PHYG_SIZE")) << out.out;
  out = Capture([&] { ok = pelunaCreateNetCDF::defPN_GLOBAL_Att(file.id()); });
  EXPECT_FALSE(ok);
  // Reported compares whole lines, so the leading blank is part of the expected text.
  EXPECT_TRUE(Reported(out.out, " NF_PUT_ATT_INT pelunaAbstractInput"));
  EXPECT_EQ(LastLine(out.out),
            " defPN_GLOBAL_Att: Error in initialising PELUNA's Global Attributes, pelunaAbstractInput");
}

// Uses a small made-up group, so that the handling of shapes, labels and own dimensions is tested
// apart from the real tables.
TEST(WQLayout, ConstantGroupsGetTheirShapesAndLabels) {
  using pnlayout::Dim;
  // The title has trailing blanks and the units are a single blank to show that labels are
  // trimmed: the dump must give "scalar" and "". No field is bound, since defining a variable
  // takes just its shape and labels.
  const pnlayout::ConstVariable variables[] = {
      {"pelunaConstTestscalar", pnlayout::NcType::Float, {Dim::ScalarSize}, "scalar   ", " ", "A single value"},
      {"pelunaConstTestPz", pnlayout::NcType::Int, {Dim::ZoogSize, Dim::PhygSize}, "Pz", "", "Preferences"},
  };
  // The name length is not among the dimensions defined for every file; the group brings it along,
  // and it must appear in the header with length 12.
  const Dim own[] = {Dim::OrgCompNameLength};
  const pnlayout::ConstGroup group{"defPNConstTestVarID: failed", own, variables};
  testsupport::TempDir dir;
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("c.nc")), NC_NOERR);
  const pnlayout::InitAttributes init = TwoInitFiles();
  pelunaCreateNetCDF::DimensionIds dims = pelunaCreateNetCDF::NoDimensions();
  bool ok = false;
  auto out = Capture([&] {
    // The general dimensions must come first, because the group's variables look up their ids in
    // dims.
    ok = pelunaCreateNetCDF::defPN_ncDimID(file.id(), dims, &init) &&
         pelunaCreateNetCDF::defPNConstGroupVarID(file.id(), dims, group);
  });
  ASSERT_TRUE(ok) << out.out;
  ASSERT_EQ(file.Close(), NC_NOERR);
  const std::string header = testsupport::Shell("ncdump -h '" + dir.file("c.nc") + "'");
  for (const char* line : {"\tPelunaOrgCompNameLength = 12 ;", "\tfloat pelunaConstTestscalar(PelunaConstScalarSize) ;",
                           "\t\tpelunaConstTestscalar:title = \"scalar\" ;",
                           "\t\tpelunaConstTestscalar:units = \"\" ;",
                           "\tint pelunaConstTestPz(PelunaConstZoogSize, PelunaConstPhygSize) ;",
                           "\t\tpelunaConstTestPz:long_name = \"Preferences\" ;"}) {
    EXPECT_NE(header.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << header;
  }

  // A variable defined twice, and labels on a variable that is not there.
  ASSERT_EQ(file.Open(dir.file("c.nc"), true), NC_NOERR);
  ASSERT_EQ(nc_redef(file.id()), NC_NOERR);
  // The group has no own dimensions this time. Otherwise defining the name length again would fail
  // first, and the duplicate variable would not be reached. The ids in dims still fit, as netCDF
  // numbers dimensions by their order in the file.
  const pnlayout::ConstGroup again{"", {}, variables};
  out = Capture([&] { ok = pelunaCreateNetCDF::defPNConstGroupVarID(file.id(), dims, again); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_DEF_VAR pelunaConstTestscalar"));
  // No variable has the id 99, so the title, the first of the three labels, is the one reported.
  out = Capture([&] { ok = pelunaCreateNetCDF::defPNConstVarAtt(file.id(), 99, "t", "u", "l"); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, " NF_PUT_ATT_TEXT title"));
  out = Capture([&] { pelunaCreateNetCDF::ReportVarAttError("pelunaConstTestPz"); });
  EXPECT_EQ(out.out, "    defPNConstVarAtt: Unable to label field, pelunaConstTestPz, with a title, unit and long name\n");
}

}  // namespace
