// Every reader on the simulation files that createPNsim and createTRsim's
// water-quality form build from the two water-quality examples: the values
// of the example's text files read back through the file, a table of
// characteristic fields per group, and the groups the example does not hold
// at the values the writer leaves for them.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "pnsimio_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/simfile/pelunaio.hpp"
#include "wq/simfile/pnsimio.hpp"
#include "wq/simfile/pnsimio_geochem.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;
using Getter = bool (*)(const pnsimio::PnSimIO&, pnlayout::Constants&);

// Root of the example folders: each example is the subfolder named by Example::name, and "feeagh"
// supplies the hydrodynamic inputs for the createTRsim case.
const std::string kExamples = ZLT_EXAMPLES_DIR;

// Token `column` of the one line of the text whose tokens after the values
// hold `label` (trailing ',' and ':' aside); comment lines are passed over.
std::string TextValue(const Strings& lines, const std::string& label, int column) {
  // Columns count from zero over the whole line, not relative to the label. A line such as "0.3
  // 0.45 : NIR, PAR" gives 0.3 for NIR with column 0 and 0.45 for PAR with column 1.
  std::string found;
  int matches = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("--") || line.starts_with("!")) continue;
    std::istringstream in(line);
    Strings tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    // Works on a copy of the token, so the trimming serves the comparison only and the returned
    // value is the token as it stands in the text.
    for (std::string t : tokens) {
      while (!t.empty() && (t.back() == ',' || t.back() == ':')) t.pop_back();
      // A line that has the label but too few tokens does not count as a match, so a wrong column
      // shows up as a failed match count instead of a read past the vector.
      if (t == label && static_cast<std::size_t>(column) < tokens.size()) {
        found = tokens[static_cast<std::size_t>(column)];
        ++matches;
        // A label repeated on one line counts once; only repeats on different lines raise the
        // count.
        break;
      }
    }
  }
  // The label must be unique in the file, otherwise the value could come from the wrong line. This
  // check does not end the function: with no match the empty string is returned, and a caller
  // passing it to std::stof or std::stod then gets an exception.
  EXPECT_EQ(matches, 1) << label;
  return found;
}

// A characteristic constant: slot `slot` of variable `variable` holds the
// value in column `column` of the line labelled `label` of text file `file`.
struct ConstRow {
  const char* file;
  const char* label;
  // Zero-based token position, as TextValue takes it.
  int column;
  const char* variable;
  // Zero-based, while the labels in the texts count from one: "Pmax(2)" is slot 1.
  std::size_t slot;
};

// Zeros makes the test compare each numeric slot of the group with 0. Values asks only that the
// getter succeeds without output; the numbers are then sampled through the ConstRow entries.
enum class Held { Values, Zeros };

// Ties a reader to the table of the group it fills, so the test can call the reader and then walk
// the same fields through the table's bindings.
struct GroupCase {
  Getter get;
  const pnlayout::ConstGroup* group;
  Held held;
};

// One parameter of the test: what to build, and what the readers must give back from it.
struct Example {
  const char* name;
  bool trsim;  // built by createTRsim on the hydrodynamic example, read as the lake model does
  std::vector<GroupCase> groups;
  std::vector<ConstRow> rows;
  // The first entry is special: its text is expected back unchanged, while later ones are expected
  // with one extra blank line at the end.
  Strings initFiles;
  // When empty, the test instead requires that neither of the two forcing fields exists in the
  // file.
  Strings forcingFiles;
  Strings agch;
  // Also decides the chemistry check: when empty, InitGeochemRdr is expected to stop; otherwise
  // its database is compared with the geochemistry text.
  Strings apps;
};

// The slots of a bound variable of the group, as floats.
std::vector<float> SlotValues(const pnlayout::ConstVariable& v, pnlayout::Constants& c) {
  // Stays empty for text fields and for variables bound to no field, so the zero check passes over
  // them and a ConstRow naming one fails on its slot bound.
  std::vector<float> out;
  if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
    for (float x : (*f)(c)) out.push_back(x);
  } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
    // The integer fill value is translated to the float one, so an unwritten integer slot looks
    // the same as an unwritten float slot instead of turning into a large negative number.
    for (int x : (*i)(c)) out.push_back(x == NC_FILL_INT ? NC_FILL_FLOAT : static_cast<float>(x));
  }
  return out;
}

// Returns a pointer into the group's own table, or null when the group has no variable of that
// full name.
const pnlayout::ConstVariable* Find(const pnlayout::ConstGroup& g, std::string_view name) {
  for (const auto& v : g.variables) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

class ExampleFiles : public ::testing::TestWithParam<Example> {};

// Builds the simulation file with the real program in a scratch folder, binds the readers to it,
// then goes through configuration, hard-wired settings, constants, stored texts and chemistry. The
// expected values are parsed from the same texts the program was given, so a change to an
// example's numbers needs no change here, but a renamed label or a moved column does.
TEST_P(ExampleFiles, EveryReaderGivesTheTextValues) {
  const Example& ex = GetParam();
  testsupport::TempDir dir;
  for (const auto& e : fs::directory_iterator(fs::path(kExamples) / ex.name)) {
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  }
  // The program runs inside the scratch folder, where only the water-quality texts are copied. The
  // hydrodynamic texts are therefore named by their path under the examples root, the others by
  // bare file name.
  const std::string feeagh = kExamples + "/feeagh/";
  const auto run =
      ex.trsim ? testsupport::RunProgram("createTRsim",
                                         {feeagh + "profile.txt", feeagh + "params.txt", "pelunaConfig.txt", "sim.nc"},
                                         dir.path())
               : testsupport::RunProgram("createPNsim", {"pelunaConfig.txt", "sim.nc"}, dir.path());
  // Everything below reads sim.nc, so a failed build ends the test here and shows the program's
  // own output.
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const auto text = [&](const std::string& file) { return Lines(testsupport::ReadFile(dir.file(file))); };

  // Bound as the model binds: the lake's handle under driver 2, "PELUNA.nc"
  // opened through pelunaio under driver 1.
  nc::File lake;
  // Both file objects are declared outside the lambda because io keeps reading through the id of
  // one of them until the end of the test.
  pelunaio::PelunaSimFile own;
  pnsimio::PnSimIO io;
  // An ASSERT inside the lambda leaves only the lambda, not the test. Starting from false, a
  // failed open leaves ok false, and the ASSERT_TRUE after the capture ends the test.
  bool ok = false;
  auto out = Capture([&] {
    if (ex.trsim) {
      ASSERT_EQ(lake.Open(dir.file("sim.nc"), false), NC_NOERR);
      // Only the handle that belongs to the driver is passed; the other position gets kVoid. The
      // branch below does the reverse.
      ok = pnsimio::InitPNSimIO_OK(io, pnsimio::kLakeDriver, lake.id(), pnsimio::kVoid);
    } else {
      ASSERT_TRUE(pelunaio::InitPELUNASimIO_OK(own, dir.file("sim.nc")));
      ok = pnsimio::InitPNSimIO_OK(io, 1, pnsimio::kVoid, pelunaio::GETSIMFILEID_OK(own));
    }
  });
  ASSERT_TRUE(ok) << out.out;
  EXPECT_TRUE(io.abstractInput);

  // Configuration attributes and lists against the configuration text.
  const Strings config = text("pelunaConfig.txt");
  // Filled in two passes: the attributes first, since they bring the counts, then the lists whose
  // lengths depend on those counts.
  pnlayout::ConfigValues cv;
  out = Capture([&] {
    for (const auto& att : pnlayout::ConfigAttributes()) EXPECT_TRUE(pnsimio::ConfigAttribute_OK(io, att, cv)) << att.name;
  });
  // Numbers and flags are turned into text and compared with the raw token, so the configuration
  // has to spell them the same way, for example "T" and not "true". The names are trimmed of
  // trailing padding first.
  struct { std::string label; int column; std::string got; } configRows[] = {
      {"biological", 0, std::string(ftext::TrimRight(cv.const_name))}, {"geochemistry", 0, std::string(ftext::TrimRight(cv.gchm_name))},
      {"sediment", 0, std::string(ftext::TrimRight(cv.sedf_name))},    {"initialisation", 0, std::string(ftext::TrimRight(cv.init_name))},
      {"boundary", 0, std::string(ftext::TrimRight(cv.bnd_name))},     {"3-D", 0, std::string(ftext::TrimRight(cv.for_name))},
      {"nphy", 0, std::to_string(cv.nphy)},               {"nzoo", 0, std::to_string(cv.nzoo)},
      {"nsol", 0, std::to_string(cv.nsol)},               {"ngch", 0, std::to_string(cv.ngch)},
      {"npps", 0, std::to_string(cv.npps)},               {"is", 0, std::to_string(cv.is)},
      {"reff", 0, cv.reff ? "T" : "F"},                   {"metf", 0, cv.metf ? "T" : "F"},
      {"colf", 0, cv.colf ? "T" : "F"},
  };
  for (const auto& r : configRows) EXPECT_EQ(r.got, TextValue(config, r.label, r.column)) << r.label;
  EXPECT_EQ(cv.DTprt, std::stof(TextValue(config, "DTprt", 0)));
  EXPECT_EQ(cv.DTgch, std::stof(TextValue(config, "DTgch", 0)));
  // The value of ks is the third token of its line.
  EXPECT_EQ(cv.ks, std::stof(TextValue(config, "ks", 2)));
  EXPECT_EQ(cv.nsdiv, 0);
  out = Capture([&] { EXPECT_FALSE(pnsimio::SALLOWERBOUNDS_OK(io, 0, {})); });  // no salinity divisions stored
  // Each list vector is sized from its count before the reader is called. The max with 0 matters
  // because a negative count cast to size_t would ask for an enormous vector.
  for (const auto& list : pnlayout::ConfigLists()) {
    std::visit([&](auto field) { (cv.*field).resize(static_cast<std::size_t>(std::max(cv.*list.count, 0))); },
               list.values);
    out = Capture([&] { EXPECT_TRUE(pnsimio::ConfigList_OK(io, list, cv)) << list.variable; });
  }
  Strings aphy;
  // The aphy line carries one token per group, so column k is the entry of group k; with nphy of
  // 3, columns 0 to 2 are read.
  for (int k = 0; k < cv.nphy; ++k) aphy.push_back(TextValue(config, "aphy", k));
  Strings gotAphy;
  for (int g : cv.aphy) gotAphy.push_back(std::to_string(g));
  EXPECT_EQ(gotAphy, aphy);
  Strings agch, apps;
  for (const auto& n : cv.agch) agch.emplace_back(ftext::TrimRight(n));
  for (const auto& n : cv.apps) apps.emplace_back(ftext::TrimRight(n));
  EXPECT_EQ(agch, ex.agch);
  EXPECT_EQ(apps, ex.apps);

  // Hard-wired settings.
  pnlayout::HardwireValues hw;
  out = Capture([&] {
    ASSERT_TRUE(pnsimio::GETPNHARDWIREID(io));
    for (const auto& att : pnlayout::HardwireAttributes()) {
      // List settings are passed over because there is nothing to read; the sum of the counts
      // checked below backs this up.
      if (std::holds_alternative<pnlayout::HardwireList>(att.field)) continue;  // every count is 0 here
      EXPECT_TRUE(pnsimio::HardwireAttribute_OK(io, att, hw)) << att.name;
    }
  });
  EXPECT_EQ(hw.minbioP, std::stof(TextValue(config, "minbioP", 0)));
  EXPECT_EQ(hw.minbioO, std::stof(TextValue(config, "minbioO", 0)));
  EXPECT_EQ(hw.settf ? "T" : "F", TextValue(config, "settf", 0));
  EXPECT_EQ(hw.osedm ? "T" : "F", TextValue(config, "osedm", 0));
  EXPECT_EQ(hw.ning + hw.nipg + hw.nicg + hw.nixg + hw.nnfx, 0);

  // Constant groups: values, and zeros for sections the texts lack.
  pnlayout::Constants c;
  // All groups are read into the same record, which the ConstRow checks after this loop rely on: a
  // row may name a variable of whichever group was read.
  for (const GroupCase& g : ex.groups) {
    SCOPED_TRACE(std::string(g.group->variables.front().name));
    out = Capture([&] { EXPECT_TRUE(g.get(io, c)); });
    // A reader must find its whole group without printing a message, also when the example's texts
    // have no such section.
    EXPECT_EQ(out.out, "");
    if (g.held == Held::Values) continue;
    for (const auto& v : g.group->variables) {
      for (float x : SlotValues(v, c)) EXPECT_EQ(x, 0.0F) << v.name;
    }
  }
  for (const ConstRow& r : ex.rows) {
    // The row does not say which group it belongs to, so the example's groups are searched in
    // order and the first hit is kept.
    const pnlayout::ConstVariable* v = nullptr;
    for (const GroupCase& g : ex.groups) {
      if (v == nullptr) v = Find(*g.group, r.variable);
    }
    ASSERT_NE(v, nullptr) << r.variable;
    const std::vector<float> slots = SlotValues(*v, c);
    ASSERT_LT(r.slot, slots.size()) << r.variable;
    // The text is parsed as a double and then narrowed to float, the type of the slots, so 0.1
    // compares as 0.1F and exact equality can be asked for.
    EXPECT_EQ(slots[r.slot], static_cast<float>(std::stod(TextValue(text(r.file), r.label, r.column))))
        << r.variable << " " << r.label;
  }

  // The stored texts, line by line, then the end of each.
  for (const std::string& name : ex.initFiles) {
    SCOPED_TRACE(name);
    pnsimio::PnFileRecord rec;
    std::string line;
    int status = 0;
    out = Capture([&] {
      // Opening sets up rec, and the calls that follow pass the same record on from line to line,
      // so the lines must be read in sequence after the open.
      ASSERT_TRUE(pnsimio::OpenPNInit_OK(io, name, rec));
      Strings got;
      while (pnsimio::GetPNInitNextLine_OK(io, rec, line, status)) {
        // Keeps what stands before the first NUL and drops trailing blanks. Without a NUL, find
        // gives npos and substr keeps the whole line.
        got.emplace_back(ftext::TrimRight(line.substr(0, line.find('\0'))));
      }
      // The loop ends on any false return, so the status is what tells a regular end of the text
      // from a failed read.
      EXPECT_EQ(status, -1);
      Strings want;
      for (const std::string& l : text(name)) want.emplace_back(ftext::TrimRight(l));
      // A further file is stored as its lines followed by one blank line.
      if (name != ex.initFiles.front()) want.emplace_back();
      EXPECT_EQ(got, want);
    });
  }
  for (const std::string& name : ex.forcingFiles) {
    SCOPED_TRACE(name);
    pnsimio::PnFileRecord rec;
    std::string line;
    int status = 0;
    out = Capture([&] {
      ASSERT_TRUE(pnsimio::OpenPNForcing_OK(io, name, rec));
      Strings got;
      while (pnsimio::GetPNForcingNextLine_OK(io, rec, line, status)) {
        got.emplace_back(ftext::TrimRight(line.substr(0, line.find('\0'))));
      }
      EXPECT_EQ(status, pnsimio::kEndOfText);
      Strings want;
      for (const std::string& l : text(name)) want.emplace_back(ftext::TrimRight(l));
      // Unlike the initial texts, forcing texts after the first are expected back with no blank
      // line added.
      EXPECT_EQ(got, want);
    });
  }
  if (ex.forcingFiles.empty()) {
    EXPECT_FALSE(io.forcing[0].FieldExists || io.forcing[1].FieldExists);
  }

  // The chemical database, with a geochemistry file only.
  peluna_gcsolver::ChemDatabase db;
  // The capture records a stop requested by the reader in out.stopped, so the test can go on and
  // judge it.
  out = Capture([&] { pnsimio::InitGeochemRdr(io, db); });
  if (ex.apps.empty()) {
    // For an example without phases the stop is the right outcome. There is then no database to
    // compare, so the test ends here.
    EXPECT_TRUE(out.stopped);
    return;
  }
  ASSERT_FALSE(out.stopped) << out.out;
  const Strings geochem = text("pelunaGeochem.txt");
  // Gives the lines strictly between two headings, without "#" lines. The order of the three ifs
  // keeps both headings out: the closing one clears the flag before the line could be added, the
  // opening one sets it only afterwards. Headings must match the whole line, and a blank line
  // inside a section would count as a row.
  const auto section = [&](const std::string& from, const std::string& to) {
    Strings rows;
    bool in = false;
    for (const std::string& l : geochem) {
      if (l == to) in = false;
      if (in && !l.starts_with("#")) rows.push_back(l);
      if (l == from) in = true;
    }
    return rows;
  };
  const Strings comps = section("COMPONENTS", "SPECIES");
  // Stored entries and text rows are compared index by index, so the sizes must agree first; this
  // also pins the stored order to that of the text.
  ASSERT_EQ(db.components.size(), comps.size());
  for (std::size_t k = 0; k < comps.size(); ++k) {
    std::istringstream in(comps[k]);
    std::string elt, comp;
    int charge = 0;
    double mass = 0;
    in >> elt >> comp >> charge >> mass;
    EXPECT_EQ(std::string(ftext::TrimRight(db.components[k].EltName)), elt);
    EXPECT_EQ(std::string(ftext::TrimRight(db.components[k].CompName)), comp);
    EXPECT_EQ(db.components[k].Charge, charge) << comp;
    // Both sides are narrowed to float and may differ by a few units in the last place, so a value
    // held in single precision on the way still matches the text.
    EXPECT_FLOAT_EQ(static_cast<float>(db.components[k].MolWeight), static_cast<float>(mass)) << comp;
  }
  // Skips the reaction up to the first ']' and collects numbers until a token is not one: "X [a b]
  // 1.5 -2 z" gives 1.5 and -2. Without a ']' the npos + 1 wraps to 0 and reading starts at the
  // beginning of the line.
  const auto numbersAfterReaction = [](const std::string& l) {
    std::istringstream in(l.substr(l.find(']') + 1));
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
  };
  const Strings species = section("SPECIES", "PHASES");
  ASSERT_EQ(db.species.size(), species.size());
  for (std::size_t k = 0; k < species.size(); ++k) {
    const auto v = numbersAfterReaction(species[k]);
    // The species name is the row's text up to its first space.
    EXPECT_EQ(std::string(ftext::TrimRight(db.species[k].Name)), species[k].substr(0, species[k].find(' ')));
    EXPECT_FLOAT_EQ(static_cast<float>(db.species[k].logKat25), static_cast<float>(v[0]));
    EXPECT_FLOAT_EQ(static_cast<float>(db.species[k].deltaH), static_cast<float>(v[1]));
  }
  const Strings phases = section("PHASES", "ENDFILE");
  ASSERT_EQ(db.phases.size(), phases.size());
  // Only the first phase is compared by value; its row has a third number after the two a species
  // has, the settling velocity.
  const auto v = numbersAfterReaction(phases[0]);
  EXPECT_FLOAT_EQ(static_cast<float>(db.phases[0].logKat25), static_cast<float>(v[0]));
  EXPECT_FLOAT_EQ(static_cast<float>(db.phases[0].deltaH), static_cast<float>(v[1]));
  EXPECT_FLOAT_EQ(static_cast<float>(db.phases[0].SettlingVel), static_cast<float>(v[2]));
}

using pnsimio::GETPNCONSTGENERAL_OK;
using namespace pnlayout;  // NOLINT: the group tables

// The examples differ here only in the Zoop group, hence the single parameter. The last four
// groups are expected as zeros in both.
std::vector<GroupCase> kBiological(Held zoop) {
  return {{GETPNCONSTGENERAL_OK, &kGeneralGroup, Held::Values},
          {pnsimio::GETPNCONSTPHYTO_OK, &kPhytoGroup, Held::Values},
          {pnsimio::GETPNCONSTBIOCONST_OK, &kBioConGroup, Held::Values},
          {pnsimio::GETPNCONSTZOOP_OK, &kZoopGroup, zoop},
          {pnsimio::GETPNCONSTJF_OK, &kJFGroup, Held::Zeros},
          {pnsimio::GETPNCONSTFISH_OK, &kFishGroup, Held::Zeros},
          {pnsimio::GETPNCONSTBENTHIC_OK, &kBenthicGroup, Held::Zeros},
          {pnsimio::GETPNCONSTPATH_OK, &kPathGroup, Held::Zeros}};
}

// Both examples give the oxygen, nutrient and bacteria constants and the
// static sediment; the full one also the metals and the particle groups.
std::vector<GroupCase> WithChemistry(std::vector<GroupCase> groups, Held metals, Held particles) {
  const Held read = Held::Values;
  const std::vector<GroupCase> more{
      {pnsimio::GETPNCONSTBAC_OK, &kBacGroup, read},    {pnsimio::GETPNCONSTDO_OK, &kDOGroup, read},
      {pnsimio::GETPNCONSTCNP_OK, &kCNPGroup, read},    {pnsimio::GETPNCONSTFE_OK, &kFeGroup, metals},
      {pnsimio::GETPNCONSTMN_OK, &kMnGroup, metals},    {pnsimio::GETPNCONSTAL_OK, &kAlGroup, Held::Zeros},
      {pnsimio::GETPNCONSTCOLOUR_OK, &kColourGroup, Held::Zeros},
      {pnsimio::GETPNCONSTSS_OK, &kSSGroup, particles}, {pnsimio::GETPNCONSTSEDIMENT_OK, &kSedimentGroup, read},
      {pnsimio::GETPNCONSTASS_OK, &kASSGroup, Held::Zeros},
  };
  // The groups vector is taken by value, so the chemistry cases are appended to this function's
  // own copy.
  groups.insert(groups.end(), more.begin(), more.end());
  return groups;
}

// Rows that hold for both examples, so their labels must be present exactly once in the texts of
// each. "Topt(2)" and "Topt" are different labels in different files and lead to different groups.
const std::vector<ConstRow> kBioRows{
    {"pelunaConst.txt", "NIR", 0, "pelunaConstGeneralbase_NIRext", 0},
    {"pelunaConst.txt", "PAR", 1, "pelunaConstGeneralfrac_SWThatIsPAR", 0},
    {"pelunaConst.txt", "Pmax(2)", 0, "pelunaConstPhytoPmax", 1},
    {"pelunaConst.txt", "krp(4)", 1, "pelunaConstPhytokrp", 3},
    {"pelunaConst.txt", "dia(7)", 0, "pelunaConstPhytodia", 6},
    {"pelunaConst.txt", "alpPy(1)", 0, "pelunaConstPhytoalpPy", 0},
    {"pelunaConst.txt", "algt(2)", 0, "pelunaConstBioConalgt", 1},
    {"pelunaConst.txt", "Ycc(2)", 0, "pelunaConstBioConYcc", 1},
    {"pelunaConst.txt", "Topt(2)", 0, "pelunaConstBioConTopt", 1},
    {"pelunaGeochem.txt", "PCmax", 0, "pelunaConstDOPCmax", 0},
    {"pelunaGeochem.txt", "oxmin", 0, "pelunaConstDOoxmin", 0},
    {"pelunaGeochem.txt", "POMDensity", 0, "pelunaConstCNPPOMDensity", 0},
    {"pelunaGeochem.txt", "YNH", 0, "pelunaConstCNPYNH", 0},
    {"pelunaGeochem.txt", "KDOBs", 0, "pelunaConstBacKDOBs", 0},
    {"pelunaGeochem.txt", "Topt", 0, "pelunaConstBacTopt", 0},
    {"pelunaSediment.txt", "KDOSpo4", 0, "pelunaConstSedimentKDOSpo4", 0},
    {"pelunaSediment.txt", "resusKT", 0, "pelunaConstSedimentresusKT", 0},
};

// Adds rows only the full example can answer. The Zoop, Fe and SS rows belong to groups that the
// minimal example expects as zeros.
std::vector<ConstRow> FullRows() {
  std::vector<ConstRow> rows = kBioRows;
  const std::vector<ConstRow> more{
      {"pelunaConst.txt", "az(1)", 0, "pelunaConstZoopaz", 0},
      {"pelunaConst.txt", "PzPOC(9)", 0, "pelunaConstZoopPzPOC", 8},
      {"pelunaConst.txt", "vT(9)", 0, "pelunaConstBioConvT", 8},
      {"pelunaGeochem.txt", "kFeOb", 0, "pelunaConstFekFeOb", 0},
      {"pelunaSediment.txt", "diaSS(3)", 0, "pelunaConstSSdiaSS", 2},
      {"pelunaSediment.txt", "tcs(6)", 0, "pelunaConstSStcs", 5},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// The empty lists at the end stand for forcing files, agch and apps, in that order. They switch
// the test to its checks for absent forcing and for a stopped chemistry reader.
Example Minimal(bool trsim) {
  return {"wq-minimal", trsim, WithChemistry(kBiological(Held::Zeros), Held::Zeros, Held::Zeros), kBioRows,
          {"pelunaInit.txt"}, {}, {}, {}};
}

// pelunaInit.txt has to stay first among the initial texts, because the test expects the extra
// blank line on the others only.
Example Full(bool trsim) {
  return {"wq-full",
          trsim,
          WithChemistry(kBiological(Held::Values), Held::Values, Held::Values),
          FullRows(),
          {"pelunaInit.txt", "diatomProfile.txt"},
          {"pelunaForcing3D.txt", "oxygen3D.txt", "nitrate3D.txt", "pelunaInflow.txt", "inflowQuality.txt"},
          {"DIC", "Ca"},
          {"Calcite"}};
}

// The minimal example is built by createPNsim only, the full one by both programs, which covers
// both ways of binding the readers.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleFiles, ::testing::Values(Minimal(false), Full(false), Full(true)),
                         [](const auto& info) {
                           // GoogleTest does not accept the '-' of the folder names in a test
                           // name, so one is put together here. Character 3 is the first after
                           // "wq-": 'm' gives "MinimalByCreatePNsim", anything else "Full...".
                           // Names must be unique, so a further example needs its own case here.
                           return std::string(info.param.name[3] == 'm' ? "Minimal" : "Full") +
                                  (info.param.trsim ? "ByCreateTRsim" : "ByCreatePNsim");
                         });

}  // namespace
