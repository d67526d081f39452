// The geochemistry, sediment, initialisation and forcing text files read,
// written into a simulation file with the water-quality layout and read back;
// the writers' failures.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "reported.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/pelunaforcingpreproc.hpp"
#include "tools/wqtext/pelunageochempreproc.hpp"
#include "tools/wqtext/pelunainitpreproc.hpp"
#include "tools/wqtext/pelunasedimentpreproc.hpp"
#include "wq/simfile/pnconstslots.hpp"

namespace {

using testsupport::Capture;
using testsupport::Lines;
using wqsimfiletest::Reported;
using Strings = std::vector<std::string>;

const std::string kText = WQTEXT_TEST_DATA;

// A new file with the water-quality layout, in data mode.
nc::File LayoutFile(const std::string& path, const pelunaCreateNetCDF::LayoutSources& sources) {
  // Checks with EXPECT, because ASSERT returns without a value and cannot be used in a function
  // that returns a file.
  nc::File file;
  EXPECT_EQ(file.Create(path), NC_NOERR);
  const auto out = Capture([&] { EXPECT_TRUE(pelunaCreateNetCDF::initPN_ncFields(file.id(), sources)); });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(nc_enddef(file.id()), NC_NOERR);
  return file;
}

// The smallest initialisation the tests use for a layout. A record has to be given and must have
// at least one line, since both a missing record and a line count of 0 end the layout with an
// error.
const pnlayout::InitAttributes kOneInitFile{0, {2}, {"init.txt"}};

int VarId(int ncid, std::string_view name) {
  int id = -1;
  EXPECT_EQ(nc_inq_varid(ncid, std::string(name).c_str(), &id), NC_NOERR) << name;
  return id;
}

// The values of a variable as written, or its fill when `fill` is asked for,
// compared with what the record binds.
void ExpectGroupInFile(int ncid, const pnlayout::ConstGroup& group, pnlayout::Constants& record, bool fill) {
  // Reads every variable of the group in full and compares it with the bound field of the record.
  // With fill set, the file is expected to be untouched, and the record's values play no part.
  for (const pnlayout::ConstVariable& v : group.variables) {
    SCOPED_TRACE(std::string(v.name));
    const int id = VarId(ncid, v.name);
    const auto count = static_cast<std::size_t>(pnlayout::ValueCount(v.shape));
    // A row without a field has nothing to be written from, so it must still hold the fill value
    // after a writer has run. This is allowed for in the float branch; integer and text rows must
    // have a field, or std::get throws.
    const bool unbound = std::holds_alternative<std::monostate>(v.field);
    if (v.type == pnlayout::NcType::Float) {
      std::vector<float> values(count);
      ASSERT_EQ(nc_get_var_float(ncid, id, values.data()), NC_NOERR);
      if (fill || unbound) {
        EXPECT_EQ(values, std::vector<float>(count, NC_FILL_FLOAT));
      } else {
        const std::span<float> slots = std::get<pnlayout::FloatSlots>(v.field)(record);
        EXPECT_EQ(values, std::vector<float>(slots.begin(), slots.end()));
      }
    } else if (v.type == pnlayout::NcType::Int) {
      std::vector<int> values(count);
      ASSERT_EQ(nc_get_var_int(ncid, id, values.data()), NC_NOERR);
      const std::span<int> slots = std::get<pnlayout::IntSlots>(v.field)(record);
      EXPECT_EQ(values, fill ? std::vector<int>(count, NC_FILL_INT) : std::vector<int>(slots.begin(), slots.end()));
    } else {
      // The buffer starts with question marks, so characters that were not read cannot pass for
      // NUL or blanks.
      std::string chars(count, '?');
      ASSERT_EQ(nc_get_var_text(ncid, id, chars.data()), NC_NOERR);
      const std::span<std::string> texts = std::get<pnlayout::TextSlots>(v.field)(record);
      std::string expected;
      // The width of a row is the number of characters divided by the number of texts, so the
      // padded texts line up with the variable's rows.
      for (const std::string& text : texts) expected += ftext::Pad(text, count / texts.size());
      // Characters nobody wrote read as NUL, the netCDF fill for text, which sets them apart from
      // written blanks.
      EXPECT_EQ(chars, fill ? std::string(count, '\0') : expected);
    }
  }
}

// The groups written by WRITEPNCHMCONSTNCFIELDS. The nitrogen and phosphorus groups are left out
// because no writer fills them.
const std::array<const pnlayout::ConstGroup*, 10> kGeochemGroups{
    &pnlayout::kBacGroup, &pnlayout::kColourGroup, &pnlayout::kFeGroup, &pnlayout::kMnGroup, &pnlayout::kAsGroup,
    &pnlayout::kSuGroup,  &pnlayout::kAlGroup,     &pnlayout::kZnGroup, &pnlayout::kDOGroup, &pnlayout::kCNPGroup};
// The groups written by WRITEPNSEDCONSTNCFIELDS.
const std::array<const pnlayout::ConstGroup*, 4> kSedimentGroups{&pnlayout::kSSGroup, &pnlayout::kSedimentGroup,
                                                                 &pnlayout::kDiagenesisGroup, &pnlayout::kASSGroup};

// Both text files are read into one record, and both writers then fill one file. Reading the file
// back against the same record shows that the two writers cover their own groups and leave the
// nitrogen and phosphorus groups alone.
TEST(WQTextInputs, GeochemistryAndSedimentConstantsThroughASimulationFile) {
  testsupport::TempDir dir;
  pnlayout::Constants record;
  pelunaConfigPreproc::GeochemSectionsFound geochem;
  pelunaConfigPreproc::SedSectionRead sediment;
  auto out = Capture([&] {
    pelunaGeochemPreproc::readPelunaGeochem(kText + "/geochem.txt", record, geochem, nullptr);
    pelunaSedimentPreproc::ReadPelunaSedConstants(kText + "/sediment.txt", record, sediment);
  });
  ASSERT_FALSE(out.stopped) << out.out;

  const std::string path = dir.file("wq.nc");
  {
    // The inner block limits the life of the writing handle; the file is closed in it before it is
    // opened again for reading.
    nc::File file = LayoutFile(path, {&kOneInitFile, nullptr, nullptr});
    bool ok = false;
    out = Capture([&] {
      ok = pelunaGeochemPreproc::WRITEPNCHMCONSTNCFIELDS(file.id(), record) &&
           pelunaSedimentPreproc::WRITEPNSEDCONSTNCFIELDS(file.id(), record);
    });
    ASSERT_TRUE(ok) << out.out;
    EXPECT_EQ(out.out, "");
    ASSERT_EQ(file.Close(), NC_NOERR);
  }
  nc::File back;
  ASSERT_EQ(back.Open(path, false), NC_NOERR);
  for (const pnlayout::ConstGroup* group : kGeochemGroups) ExpectGroupInFile(back.id(), *group, record, false);
  for (const pnlayout::ConstGroup* group : kSedimentGroups) ExpectGroupInFile(back.id(), *group, record, false);
  // Defined, written by nobody.
  ExpectGroupInFile(back.id(), pnlayout::kNitroGroup, record, true);
  ExpectGroupInFile(back.id(), pnlayout::kPhosGroup, record, true);

  // As ncdump shows a few of them: pairs labile first, the method code in
  // its five characters, the unfilled DO values as zeros.
  const std::string dump = testsupport::Shell(
      "ncdump -v pelunaConstCNPPOCmax,pelunaConstDiagenesisOMImitMethod,pelunaConstDOfres,pelunaConstCNPIonic,"
      "pelunaConstSSdenSS,pelunaConstDiagenesismaxnpts '" +
      path + "'");
  // The underscore is how ncdump prints a fill value: pelunaConstCNPIonic is defined but has no
  // field, so nothing is written to it. The DO values are real zeros, written from the record's
  // defaults.
  for (const char* line : {" pelunaConstCNPPOCmax = 0.07, 0.001 ;", " pelunaConstDiagenesisOMImitMethod = \"LI_I \" ;",
                           " pelunaConstDOfres = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;", " pelunaConstCNPIonic = _ ;",
                           " pelunaConstSSdenSS = 0, 0, 0, 0, 0, 0 ;", " pelunaConstDiagenesismaxnpts = 30 ;"}) {
    EXPECT_NE(dump.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << dump;
  }
}

// Separates two states that are easily confused: a group nobody has written, which holds fill
// values, and a group written from an empty record, which holds that record's defaults.
TEST(WQTextInputs, WithoutTheFilesTheGroupsKeepTheirFill) {
  testsupport::TempDir dir;
  nc::File file = LayoutFile(dir.file("f.nc"), {&kOneInitFile, nullptr, nullptr});
  pnlayout::Constants record;
  for (const pnlayout::ConstGroup* group : kGeochemGroups) ExpectGroupInFile(file.id(), *group, record, true);
  for (const pnlayout::ConstGroup* group : kSedimentGroups) ExpectGroupInFile(file.id(), *group, record, true);

  // A sediment file with no sections writes every group, the method code as
  // NUL characters.
  bool ok = false;
  // No sediment text was read, yet the writer succeeds and replaces the fill of its groups with
  // the record's default values.
  const auto out = Capture([&] { ok = pelunaSedimentPreproc::WRITEPNSEDCONSTNCFIELDS(file.id(), record); });
  ASSERT_TRUE(ok) << out.out;
  for (const pnlayout::ConstGroup* group : kSedimentGroups) ExpectGroupInFile(file.id(), *group, record, false);
}

// A layout file whose group `cut` lacks its variables from `keep` on.
nc::File CutLayout(const std::string& path, std::span<const pnlayout::ConstGroup* const> groups,
                   const pnlayout::ConstGroup* cut, std::size_t keep) {
  nc::File file;
  EXPECT_EQ(file.Create(path), NC_NOERR);
  // The layout is put together from its single steps here, because initPN_ncFields defines
  // complete groups and gives no way to leave variables out.
  auto dims = pelunaCreateNetCDF::NoDimensions();
  const auto out = Capture([&] {
    EXPECT_TRUE(pelunaCreateNetCDF::defPN_ncDimID(file.id(), dims, &kOneInitFile));
    for (const pnlayout::ConstGroup* group : groups) {
      // Works on a copy, so the shared table keeps its full list. first(keep) is a view of the
      // leading rows: with keep at 7, rows 0 to 6 are defined and the eighth is the first one
      // missing.
      pnlayout::ConstGroup defined = *group;
      if (group == cut) defined.variables = group->variables.first(keep);
      EXPECT_TRUE(pelunaCreateNetCDF::defPNConstGroupVarID(file.id(), dims, defined));
    }
  });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(nc_enddef(file.id()), NC_NOERR);
  return file;
}

// Shows how much of the file is written when a variable is missing: the groups before it in full,
// its own group up to the gap, and the later groups not at all.
TEST(WQTextInputs, AMissingVariableEndsTheWriterAtItsGroup) {
  testsupport::TempDir dir;
  pnlayout::Constants record;
  // Values other than the defaults, so that a written variable can be told from one written out of
  // an untouched record.
  record.bacMetals.bac.KDOB = 0.3F;
  record.bacMetals.fe.kFeOf = 0.4F;
  record.sediment.staticRelease.SPb = 0.7F;
  const Strings writeCheck{"", " WriteAndCheck:  error during write of PELUNA constants/parameter", "",
                           " Stop due to fatal write error of PELUNA consts/params "};
  {
    // Keeping 7 variables of the iron group makes pelunaConstFetcFe the first one the writer
    // cannot find.
    nc::File file = CutLayout(dir.file("g.nc"), kGeochemGroups, &pnlayout::kFeGroup, 7);
    bool ok = true;
    const auto out = Capture([&] { ok = pelunaGeochemPreproc::WRITEPNCHMCONSTNCFIELDS(file.id(), record); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Reported(out.out, "NF_INQ_VARID pelunaConstFetcFe")) << out.out;
    // The general lines about a fatal write error come first, and the line naming the group comes
    // last.
    Strings tail = writeCheck;
    tail.push_back(" writePNConstNCFields: Unable to write the Iron constants/parameters to the simulation file.");
    Strings lines = Lines(out.out);
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(tail.size()));
    EXPECT_EQ(lines, tail);
    ExpectGroupInFile(file.id(), pnlayout::kBacGroup, record, false);
    ExpectGroupInFile(file.id(), pnlayout::kColourGroup, record, false);
    float kFeOf = 0.0F;
    // This variable stands before the gap, so its value has reached the file although the writer
    // reported failure; nothing is rolled back.
    EXPECT_EQ(nc_get_var_float(file.id(), VarId(file.id(), "pelunaConstFekFeOf"), &kFeOf), NC_NOERR);
    EXPECT_EQ(kFeOf, 0.4F);
    // Manganese follows iron in the writer, so its variables are all there but still hold the fill
    // value.
    ExpectGroupInFile(file.id(), pnlayout::kMnGroup, record, true);
  }
  {
    // With a single variable left, the writer fails at the second one of its first group, so the
    // sediment group after it stays unwritten.
    nc::File file = CutLayout(dir.file("s.nc"), kSedimentGroups, &pnlayout::kSSGroup, 1);
    bool ok = true;
    const auto out = Capture([&] { ok = pelunaSedimentPreproc::WRITEPNSEDCONSTNCFIELDS(file.id(), record); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Reported(out.out, "NF_INQ_VARID pelunaConstSSdes")) << out.out;
    EXPECT_EQ(Lines(out.out).back(),
              " writePNConstNCFields: Unable to write the Suspended solids constants/parameters to the simulation "
              "file.");
    ExpectGroupInFile(file.id(), pnlayout::kSedimentGroup, record, true);
  }
}

// Sends small text files through their readers, the layout and the writers, and then checks chosen
// rows by position. Files of unequal length are used on purpose, to show the difference between
// stored blank lines and rows never written.
TEST(WQTextInputs, InitialisationAndForcingTextsThroughASimulationFile) {
  testsupport::TempDir dir;
  const std::string profile = dir.Write("profile.txt", "3\n0 5 10\n");
  // Eight lines that name the same profile file twice. Each mention is stored as a file of its
  // own, so together with init.txt there are 3 files.
  const std::string init =
      dir.Write("init.txt", "3D DATA\nPO4\nFI_I\n'" + profile + "'\nDOC\nFI_I\n'" + profile + "'\nEOF\n");
  // Four lines here against one in the next file, so the data variable gets 2 files of 4 lines,
  // and the second file leaves 3 rows unused.
  const std::string data = dir.Write("data.txt", "2001001 1.0\n2001002 2.0\n2001003 3.0\nEOF\n");
  const std::string short_ = dir.Write("short.txt", "EOF\n");
  const std::string config =
      dir.Write("force.txt", "1\nlake\n0.0\n2\n'" + data + "'\n1\nDOC\n'" + short_ + "'\n1\nPO4\n");
  pelunaInitPreproc::InitStore initStore;
  pelunaForcingPreproc::ForcingStore forcingStore;
  pnlayout::InitAttributes att;
  auto out = Capture([&] {
    EXPECT_TRUE(pelunaInitPreproc::ReadPelunaInitialisation(init, initStore));
    // The attributes are taken from the store once the files have been read, since the layout
    // needs the final numbers of files and lines for its dimensions.
    EXPECT_TRUE(pelunaInitPreproc::getPNInitAttTrans(initStore, att));
    EXPECT_TRUE(pelunaForcingPreproc::ReadPelunaForcing(config, pnlayout::kThreeDimForcing, forcingStore));
  });
  ASSERT_FALSE(out.stopped) << out.out;

  const std::string path = dir.file("t.nc");
  {
    // The layout takes its sizes from the same stores that the writers use below, so the variables
    // fit the text exactly.
    nc::File file = LayoutFile(
        path, {&att, pelunaForcingPreproc::GetPelunaForcingStruct(forcingStore, pnlayout::kThreeDimForcing), nullptr});
    bool ok = false;
    out = Capture([&] {
      ok = pelunaInitPreproc::writePNInitNCFields(file.id(), initStore) &&
           pelunaForcingPreproc::WRITEPNFORCINGNCFIELDS(file.id(), forcingStore, pnlayout::kThreeDimForcing);
    });
    ASSERT_TRUE(ok) << out.out;
    EXPECT_EQ(out.out, "");
    ASSERT_EQ(file.Close(), NC_NOERR);
  }
  nc::File back;
  ASSERT_EQ(back.Open(path, false), NC_NOERR);
  const int id = back.id();
  // pelunaINIT: 3 files of up to 8 lines; the further files' rows past their
  // 3 lines keep the fill.
  std::vector<char> text(3 * 8 * 600);
  ASSERT_EQ(nc_get_var_text(id, VarId(id, "pelunaINIT"), text.data()), NC_NOERR);
  auto row = [&](std::size_t file, std::size_t line) { return std::string(&text[(file * 8 + line) * 600], 600); };
  EXPECT_EQ(row(0, 3), pelunaInitPreproc::StoredLine("'" + profile + "'"));
  EXPECT_EQ(row(0, 7), pelunaInitPreproc::StoredLine("EOF"));
  EXPECT_EQ(row(2, 1), pelunaInitPreproc::StoredLine("0 5 10"));
  // The profile's third stored line is empty and was written as 600 blanks; the next row was never
  // written and reads as NUL characters.
  EXPECT_EQ(row(2, 2), std::string(600, ' '));
  EXPECT_EQ(row(2, 3), std::string(600, '\0'));
  std::vector<char> names(3 * 64);
  ASSERT_EQ(nc_get_var_text(id, VarId(id, "pelunaINIT_NameOfFiles"), names.data()), NC_NOERR);
  // The main file has the first 64 characters, so the name at offset 64 is that of the first
  // profile file.
  EXPECT_EQ(std::string(&names[64], 64), ftext::Pad(profile, 64));

  std::vector<char> configLines(10 * 600);
  ASSERT_EQ(nc_get_var_text(id, VarId(id, "pelunaFConfig3D"), configLines.data()), NC_NOERR);
  // force.txt has 10 lines, so its last one, PO4, is row 9.
  EXPECT_EQ(std::string(&configLines[9 * 600], 600), pelunaInitPreproc::StoredLine("PO4"));
  std::vector<char> dataLines(2 * 4 * 600);
  ASSERT_EQ(nc_get_var_text(id, VarId(id, "pelunaFData3D"), dataLines.data()), NC_NOERR);
  // Rows 0 to 3 belong to data.txt and rows 4 to 7 to short.txt. Row 2 is thus the third data
  // line, row 4 is the single EOF of the short file, and row 5 was never written.
  EXPECT_EQ(std::string(&dataLines[2 * 600], 600), pelunaInitPreproc::StoredLine("2001003 3.0"));
  EXPECT_EQ(std::string(&dataLines[4 * 600], 600), pelunaInitPreproc::StoredLine("EOF"));
  EXPECT_EQ(std::string(&dataLines[5 * 600], 600), std::string(600, '\0'));
  std::vector<char> dataNames(2 * 64);
  ASSERT_EQ(nc_get_var_text(id, VarId(id, "pelunaFData3D_NameOfFiles"), dataNames.data()), NC_NOERR);
  EXPECT_EQ(std::string(dataNames.data(), 128), ftext::Pad(data, 64) + ftext::Pad(short_, 64));
}

// A character variable of the given extents (netCDF order) on dimensions of
// its own.
void DefineText(int ncid, const std::string& name, std::vector<std::size_t> extents) {
  // The dimensions are named after the variable, as in pelunaINIT_d0, pelunaINIT_d1 and so on, so
  // several variables can be defined in one file without their dimension names clashing.
  std::vector<int> dims;
  for (std::size_t k = 0; k < extents.size(); ++k) {
    int dim = -1;
    ASSERT_EQ(nc_def_dim(ncid, (name + "_d" + std::to_string(k)).c_str(), extents[k], &dim), NC_NOERR);
    dims.push_back(dim);
  }
  int var = -1;
  ASSERT_EQ(nc_def_var(ncid, name.c_str(), NC_CHAR, static_cast<int>(dims.size()), dims.data(), &var), NC_NOERR);
}

// Runs the two text writers against files whose variables are missing or too small, and checks
// that the report names the call that failed.
TEST(WQTextInputs, StoredTextWritersStopAtTheFirstFailedCall) {
  testsupport::TempDir dir;
  pelunaInitPreproc::InitStore init;
  init.pelunaInit.resize(1);
  init.pelunaInit[0].FileName = "init.txt";
  // Lines are stored at their full width of 600 characters, which is also the last extent of the
  // text variables.
  init.pelunaInit[0].TextLines.assign(2, std::string(600, 'i'));
  init.pelunaInit[0].NumOfLines = 2;
  pelunaForcingPreproc::ForcingStore forcing;
  // The store counts from 0 while the forcing types count from 1: entry 0 is the type passed to
  // the writer as 1 below.
  pnlayout::ForcingText& f = forcing.Forcing[0];
  f.Config.TextLines.assign(3, std::string(600, 'c'));
  f.Config.NumOfLines = 3;
  f.Data.resize(1);
  f.Data[0].FileName = "data.txt";
  f.Data[0].TextLines.assign(4, std::string(600, 'd'));
  f.Data[0].NumOfLines = 4;
  f.NumOfDataFiles = 1;
  forcing.ForcingIsRead[0] = true;

  struct Case {
    std::string what;
    // The variables the file gets, with extents in netCDF order: files, lines, characters. They
    // are defined by hand and not by the layout, so that a case can leave one out or make it too
    // small.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> variables;  // defined in the file
    bool forcingWriter;
    std::string reportedBy;
    // Left empty where just the report of the netCDF call is checked.
    std::string lastLine;
  };
  // From case to case the file gets a little further: what was missing is there but too small,
  // then large enough, and the failure moves on to the next call. The forcing cases go through
  // configuration, data and names. Too small means, for example, 2 rows for 3 configuration lines.
  const std::vector<Case> cases = {
      {"init lines too many",
       {{"pelunaINIT", {1, 1, 600}}},
       false,
       "NF_PUT_VARA_TEXT  pelunaInit(fileCount)%Textlines",
       " writePNInitNCFields:  Unable to write to the variable  'pelunaInit' in the netCDF simulation file."},
      {"init names missing",
       {{"pelunaINIT", {1, 2, 600}}},
       false,
       "NF_INQ_VARID pelunaINIT_NameOfFiles",
       " writePNInitNCFields:  Unable to inquire the variable ID  of 'pelunaInit_NameOfFiles' from the netCDF "
       "simulation file."},
      {"init names too short",
       {{"pelunaINIT", {1, 2, 600}}, {"pelunaINIT_NameOfFiles", {1, 10}}},
       false,
       "NF_PUT_VAR_TEXT pelunaINIT_NameOfFile",
       " writePNInitNCFields:  Unable to write to the variable  'pelunaInit_NameOfFile' in the netCDF simulation "
       "file."},
      {"configuration too short",
       {{"pelunaFConfig3D", {2, 600}}},
       true,
       "NF_PUT_VAR_TEXT forcing(typeOfForcing)%Config%TextLines",
       ""},
      {"data missing", {{"pelunaFConfig3D", {3, 600}}}, true, "NF_INQ_VARID", ""},
      {"data too short",
       {{"pelunaFConfig3D", {3, 600}}, {"pelunaFData3D", {1, 3, 600}}},
       true,
       "NF_PUT_VARA_TEXT forcing(typeOfForcing)%Data%TextLines",
       ""},
      {"names missing", {{"pelunaFConfig3D", {3, 600}}, {"pelunaFData3D", {1, 4, 600}}}, true, "NF_INQ_VARID", ""},
      {"names too short",
       {{"pelunaFConfig3D", {3, 600}}, {"pelunaFData3D", {1, 4, 600}}, {"pelunaFData3D_NameOfFiles", {1, 8}}},
       true,
       "NF_PUT_VAR_TEXT forcing(typeOfForcing)%Data%FileName",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nc::File file;
    ASSERT_EQ(file.Create(dir.file("w.nc")), NC_NOERR);
    for (const auto& [name, extents] : c.variables) DefineText(file.id(), name, extents);
    ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
    bool ok = true;
    const auto out = Capture([&] {
      ok = c.forcingWriter ? pelunaForcingPreproc::WRITEPNFORCINGNCFIELDS(file.id(), forcing, 1)
                           : pelunaInitPreproc::writePNInitNCFields(file.id(), init);
    });
    EXPECT_FALSE(ok);
    // The forcing writer reports a failed lookup without the variable's name, so two of the cases
    // expect the bare NF_INQ_VARID.
    EXPECT_TRUE(Reported(out.out, c.reportedBy)) << out.out;
    if (!c.lastLine.empty()) {
      EXPECT_EQ(Lines(out.out).back(), c.lastLine);
    }
  }
}

TEST(WQTextInputs, AGroupThatCannotBeDefinedEndsTheLayoutWithItsLine) {
  testsupport::TempDir dir;
  // The messages are spelled out here and not taken from the groups, so that a changed text in a
  // table is noticed.
  const std::vector<std::pair<const pnlayout::ConstGroup*, std::string>> groups = {
      {&pnlayout::kBacGroup, "defPNConstBacVarID: Error defining PELUNA Bacteria constant fields in the netCDF file"},
      {&pnlayout::kSSGroup,
       "defPNConstSSVarID: Error defining PELUNA Suspended Solids constant fields in the netCDF file"},
      {&pnlayout::kNitroGroup,
       "defPNConstNitroVarID: Error defining PELUNA Nitrogen constant fields in the netCDF file"},
      {&pnlayout::kPhosGroup,
       "defPNConstPhosVarID: Error defining PELUNA Phosphorus constant fields in the netCDF file"},
      {&pnlayout::kSedimentGroup,
       "defPNConstSedimentVarID: Error defining PELUNA Sediment constant fields in the netCDF file"},
      {&pnlayout::kDiagenesisGroup,
       "defPNConstDiagenesisVarID: Error defining PELUNA Diagenesis constant fields in the netCDF file"},
      {&pnlayout::kASSGroup, "defPNConstASSVarID: Error defining PELUNA ASS constant fields in the netCDF file"},
      {&pnlayout::kColourGroup,
       "defPNConstColourVarID: Error defining PELUNA Colour constant fields in the netCDF file"},
      {&pnlayout::kFeGroup, "defPNConstFeVarID: Error defining PELUNA Iron constant fields in the netCDF file"},
      {&pnlayout::kMnGroup, "defPNConstMnVarID: Error defining PELUNA Manganese constant fields in the netCDF file"},
      {&pnlayout::kAsGroup, "defPNConstAsVarID: Error defining PELUNA Arsenic constant fields in the netCDF file"},
      {&pnlayout::kSuGroup, "defPNConstSuVarID: Error defining PELUNA Sulfur constant fields in the netCDF file"},
      {&pnlayout::kAlGroup, "defPNConstAlVarID: Error defining PELUNA Aluminium constant fields in the netCDF file"},
      {&pnlayout::kZnGroup, "defPNConstZnVarID: Error defining PELUNA Zinc constant fields in the netCDF file"},
      {&pnlayout::kDOGroup,
       "defPNConstDOVarID: Error defining PELUNA Dissolved oxygen constant fields in the netCDF file"},
      {&pnlayout::kCNPGroup, "defPNConstCNPVarID: Error defining PELUNA CNP constant fields in the netCDF file"},
  };
  for (const auto& [group, line] : groups) {
    // The group's last variable is taken already: the layout ends there.
    const pnlayout::ConstVariable& last = group->variables.back();
    SCOPED_TRACE(std::string(last.name));
    nc::File file;
    ASSERT_EQ(file.Create(dir.file("d.nc")), NC_NOERR);
    // netCDF allows a variable name once per file, so the layout's own definition of this variable
    // must fail. The shape of the variable that takes the name does not matter.
    DefineText(file.id(), std::string(last.name), {1});
    bool ok = true;
    const auto out = Capture([&] {
      ok = pelunaCreateNetCDF::initPN_ncFields(file.id(), {&kOneInitFile, nullptr, nullptr});
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Reported(out.out, "NF_DEF_VAR " + std::string(last.name))) << out.out;
    // The group's text is printed with one blank in front.
    EXPECT_EQ(Lines(out.out).back(), " " + line);
  }
}

// Empty stores are enough here: the writers look up their first variable before they need any
// text, so the missing variable is reported even with nothing to write.
TEST(WQTextInputs, TextWritersReportAFileWithoutTheirVariables) {
  testsupport::TempDir dir;
  nc::File file;
  ASSERT_EQ(file.Create(dir.file("e.nc")), NC_NOERR);
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
  bool ok = true;
  auto out = Capture([&] { ok = pelunaInitPreproc::writePNInitNCFields(file.id(), {}); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_INQ_VARID pelunaINIT"));
  EXPECT_EQ(Lines(out.out).back(),
            " writePNInitNCFields:  Unable to inquire the variable ID  of 'pelunaInit' from the netCDF simulation "
            "file.");
  out = Capture([&] { ok = pelunaForcingPreproc::WRITEPNFORCINGNCFIELDS(file.id(), {}, pnlayout::kBoundaryForcing); });
  EXPECT_FALSE(ok);
  // Looks for two lines together, because the variable's name is in the entity line and not in the
  // line that names the call.
  EXPECT_NE(out.out.find("    netCDF entity:  pelunaFConfigBNDRY\n    Reported by:  NF_INQ_VARID\n"), std::string::npos)
      << out.out;
  // The type 0 has no names, so the writer gives up before it calls netCDF and the output is this
  // one line.
  out = Capture([&] { ok = pelunaForcingPreproc::WRITEPNFORCINGNCFIELDS(file.id(), {}, 0); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out.out, " GetPNForcingFieldName: Error getting the Forcing configuration and data field names.\n");
}

}  // namespace
