// The initial-conditions reader on stored initialisation texts: every
// keyword for a known variable and read over for an unknown one, the stops
// for what cannot be read, the completeness listing, and the two examples.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/stop.hpp"
#include "init_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/output/peluna_fileio_init.hpp"

namespace {

using inittest::At;
using inittest::StoredText;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// The first list is taken by value, so the caller's list stays as it was: kPrelude can open the
// text of one case after another.
Strings Concat(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Two columns of 2 and 3 cells, 1 m thick: cells 0, 1 and 2, 3, 4; the
// middles of cells 0..4 lie at 0.5, 1.0 (the bottom of the first column:
// its top face), 0.5, 1.5, 2.0.
class Reader : public inittest::StoredInit {
 protected:
  // GoogleTest runs this before each test, and two loops below call it again after replacing
  // model_, because Configure names the columns and sizes the state. Columns count from 1: DO 1,
  // NO3 2, EXTC 3, and the benthic MACA1 follows as 4. The -1 in the physics fields tells a cell
  // that was never filled from one that was. maps_ is not cleared here.
  void SetUp() override {
    grid_ = inittest::ColumnGrid(2, 1, 3, {2, 3}, 1.0f);
    inittest::Configure(model_, {"DO", "NO3", "EXTC"}, {"MACA1"}, grid_.grid);
    temperature_.assign(At(grid_.grid.ngrids), -1.0f);
    salinity_.assign(At(grid_.grid.ngrids), -1.0f);
  }

  // The context points into the fixture: the grid by address, and the physics fields so that the
  // tests find the results in temperature_ and salinity_. It is therefore built afresh for each
  // read, after a test may have exchanged grid_ or resized the fields.
  peluna_fileio::InitContext Context() {
    peluna_fileio::InitContext ctx;
    ctx.grid = grid_.View();
    ctx.temperature = temperature_;
    ctx.salinity = salinity_;
    ctx.depthMap = grid_.depthMap;
    // Only the path is kept, so the tests can check which maps were written and in what order
    // without a file being made; level and field are dropped.
    ctx.writeMap = [this](int, std::span<const float>, const std::string& path) { maps_.push_back(path); };
    return ctx;
  }

  // The text under test goes first, since InitCdl takes the first entry as the initialisation text
  // and counts the others as further files. Store must come before the read: it binds model_.input
  // to the new simulation file, which a freshly replaced model_ lacks. A stop inside the reader
  // comes back in the Outcome instead of ending the test.
  testsupport::Outcome Read(const Strings& text, const std::vector<StoredText>& more = {}) {
    std::vector<StoredText> texts{{"init.txt", text}};
    texts.insert(texts.end(), more.begin(), more.end());
    Store(texts);
    model_.debug.currentStep = 1;
    return Capture([&] { peluna_fileio::ReadInitialFile(model_, Context()); });
  }

  // Cells count from 0 but columns from 1, so NO3 is Column(2).
  std::vector<float> Column(int col) {
    std::vector<float> v;
    for (int c = 0; c < grid_.grid.ngrids; ++c) v.push_back(model_.WQ3D.a3d(c, col));
    return v;
  }
  // One value per sediment point, here one for each of the two water columns. Benthic variables
  // exist only in this store, after the water-column ones, which is why MACA1 is looked up as 4.
  std::vector<float> Sediment(int col) {
    std::vector<float> v;
    for (int p = 0; p < grid_.grid.bgrids; ++p) v.push_back(model_.WQ3D.sed(p, col));
    return v;
  }

  inittest::TestGrid grid_;
  std::vector<float> temperature_, salinity_;
  // Paths handed to writeMap, in call order. They pile up over several reads in one test unless
  // that test clears them.
  Strings maps_;
};

// Every variable given, so that a case's record is checked alone.
const Strings kPrelude{"3D DATA", "DO", "CO_I", "8.0", "0.0", "NO3", "CO_I", "0.0", "0.0",
                       "2D DATA", "MACA1", "D2_I", "0.0", "3D DATA"};

// One keyword with its record and what it must leave behind. The identifier is not part of the
// record, because the test puts either a known name or XYZ in front of it; column also decides the
// known name, 4 giving MACA1 and anything else NO3.
struct KeywordCase {
  const char* keyword;
  Strings record;  // the lines after the identifier
  // Further stored texts that the record names, such as bin.txt; empty where the record names none
  // or the keyword stops the run.
  std::vector<StoredText> more;
  int column;                  // whose values are checked (NO3 2, MACA1 4)
  std::vector<float> cells;    // expected water-column values (none: not checked)
  std::vector<float> sediment; // expected sediment values of the two points
  const char* stop;            // a stop's first output line, when the keyword cannot be read here
};

// The expected cells follow from the middles 0.5, 1.0, 0.5, 1.5 and 2.0 m. LI_I runs from 1 at 0 m
// to 3 at 2 m, so 0.5 m gives 1 + 2 * 0.5 / 2 = 1.5. IN_I has 1 at 0 m and 5 at 2 m, so 1.5 m
// gives 1 + 4 * 1.5 / 2 = 4. The FI_I record has no sediment line, and its expected 0.0 equals
// what the prelude gave NO3.
const std::vector<KeywordCase>& Cases() {
  static const std::vector<KeywordCase> cases{
      {"CO_I", {"CO_I", "2.5", "0.7"}, {}, 2, {2.5f, 2.5f, 2.5f, 2.5f, 2.5f}, {0.7f, 0.7f}, nullptr},
      // The column walk: every cell but the bottom of the deepest column.
      {"LI_I", {"LI_I", "1 3 0 2", "0.4"}, {}, 2, {1.5f, 2.0f, 1.5f, 2.5f, 3.0f}, {0.4f, 0.4f}, nullptr},
      // A thermocline at 5 m: 10 - exp(z/5) above it; the deepest bottom keeps 6.
      {"EX_I", {"EX_I", "10 6 5", "0.2"}, {}, 2, {8.894829f, 8.778597f, 8.894829f, 8.650141f, 6.0f}, {0.2f, 0.2f},
       nullptr},
      {"IN_I", {"IN_I", "2", "0 2", "1 5", "0.1"}, {}, 2, {2.0f, 3.0f, 2.0f, 4.0f, 5.0f}, {0.1f, 0.1f}, nullptr},
      {"FI_I", {"FI_I", "bin.txt"}, {{"bin.txt", {"BIN", "1 2 3 4 5"}}}, 2, {1, 2, 3, 4, 5}, {0.0f, 0.0f}, nullptr},
      {"D2_I", {"D2_I", "3.5"}, {}, 4, {}, {3.5f, 3.5f}, nullptr},
      // One site per bank, spread over the grid and smoothed: 4 everywhere.
      {"RI_I", {"RI_I", "2 1 1 BOTH_B", "1", "0 5", "4 4", "1", "0 5", "4 4", "0.3"}, {}, 2,
       {4.0f, 4.0f, 4.0f, 4.0f, 4.0f}, {0.3f, 0.3f}, nullptr},
      {"MB_I", {"MB_I", "mb.txt"}, {}, 2, {}, {}, " ERROR: MB_I initialization not implemented for abstract io"},
      {"M2_I", {"M2_I", "m2.txt"}, {}, 4, {}, {}, " ERROR: M2_I initialization not implemented for abstract io"},
  };
  return cases;
}

// Each case runs twice, under a known name and under XYZ. In the second run a good NO3 record
// follows: if the reader skipped one line too few or too many, that record would be misread and
// its 9.0 would not fill the column.
TEST_F(Reader, EveryKeywordFillsItsVariableAndIsReadOverForAnUnknownOne) {
  for (const KeywordCase& k : Cases()) {
    for (bool known : {true, false}) {
      SCOPED_TRACE(std::string(k.keyword) + (known ? " known" : " unknown"));
      // All runs share one fixture object, so model, grid and recorded maps are renewed here;
      // otherwise values left by one case could satisfy the next.
      model_ = peluna::Model{};
      SetUp();
      maps_.clear();
      const std::string iden = known ? (k.column == 4 ? "MACA1" : "NO3") : "XYZ";
      // After an unknown record the next record must be read as a record.
      const Strings after = known ? Strings{"EOF"} : Strings{"NO3", "CO_I", "9.0", "0.0", "EOF"};
      const auto out = Read(Concat(Concat(Concat(kPrelude, {iden}), k.record), after), k.more);
      // These keywords must stop under the unknown name too, so this check comes before the split
      // on known. The stop message itself is only the plain text; the reason stands in the
      // captured output, on the line before the last.
      if (k.stop != nullptr) {
        ASSERT_TRUE(out.stopped);
        EXPECT_EQ(out.stopMessage, zlt::kPlainStopText);
        const Strings lines = Lines(out.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], k.stop);
        EXPECT_EQ(lines.back(), " INCOMPLETE RUN");
        continue;
      }
      ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
      if (!known) {
        EXPECT_EQ(Column(2), std::vector<float>(5, 9.0f));
        EXPECT_TRUE(maps_.empty());  // no bank maps for a record read over
        continue;
      }
      // A tolerance is needed because the EX_I values are rounded decimals. With no expected
      // cells, as for D2_I, the loop does nothing and the sediment comparison alone decides.
      for (std::size_t c = 0; c < k.cells.size(); ++c) EXPECT_NEAR(Column(k.column)[c], k.cells[c], 1e-5) << c;
      EXPECT_EQ(Sediment(k.column), k.sediment);
      // RiverIndex hands over three maps, the last holding the ranks of both banks. The whole list
      // is compared, so a missing, extra or reordered map fails.
      if (std::string(k.keyword) == "RI_I") {
        EXPECT_EQ(maps_, (Strings{"index_sur", "index_sur", "Files/river_index"}));
      }
    }
  }
}

TEST_F(Reader, WhatCannotBeReadStopsNamingIt) {
  struct Case {
    Strings record;
    const char* message;
  };
  // Keywords are case-sensitive, so co_i is unknown. XYZ alone would be read over; it is the
  // keyword AB_I that stops the run. The next two pair a benthic keyword with a water-column
  // variable and the reverse, and the last two give a count of 0, just below the allowed range.
  const Case cases[] = {
      {{"NO3", "co_i", "1", "1"}, "ReadInitialFile:  unknown initialisation keyword \"co_i\" for variable NO3"},
      {{"XYZ", "AB_I", "1"}, "ReadInitialFile:  unknown initialisation keyword \"AB_I\" for variable XYZ"},
      {{"NO3", "D2_I", "1"}, "ReadInitialFile:  keyword D2_I does not fit variable NO3, which is not a benthic variable"},
      {{"MACA1", "CO_I", "1", "1"},
       "ReadInitialFile:  keyword CO_I does not fit variable MACA1, which is not a water-column variable"},
      {{"NO3", "IN_I", "0", "", "", "1"}, "ReadInitialFile:  number of IN_I depths = 0 is outside 1 to 300"},
      {{"NO3", "FI_I", "sur.txt"}, "InitialiseFromFile:  number of SUR profile points k = 0 is outside 1 to 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    model_ = peluna::Model{};
    SetUp();
    // The SUR text is stored for every case, though only the FI_I record names it; the third
    // number of its "2 1 0" line is the rejected count k.
    const auto out = Read(Concat(Concat(kPrelude, c.record), {"EOF"}), {{"sur.txt", {"SUR", "2 1 0", "", ""}}});
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.stopMessage, c.message);
    EXPECT_EQ(out.exitStatus, 1);
  }
}

// NULL is the padding name Configure puts after the real columns, so its record falls just past
// EXTC and fills the temperature. TOTAL_P, the second entry of tot_lookup, fills the salinity.
// Both records still carry the second CO_I value, 99, which must not turn up in any of the four
// sediment columns.
TEST_F(Reader, TheNameAfterTheLastColumnFillsTheTemperatureAndTheNextTheSalinity) {
  model_.derived.tot_lookup = {ftext::Pad("TOTAL_N", 32), ftext::Pad("TOTAL_P", 32)};
  const auto out = Read(Concat(kPrelude, {"NULL", "CO_I", "12.5", "99", "TOTAL_P", "CO_I", "0.5", "99", "EOF"}));
  ASSERT_FALSE(out.stopped) << out.out;
  EXPECT_EQ(temperature_, std::vector<float>(5, 12.5f));
  EXPECT_EQ(salinity_, std::vector<float>(5, 0.5f));
  for (int col = 1; col <= 4; ++col) {
    for (float v : Sediment(col)) EXPECT_NE(v, 99.0f);  // no sediment store for the physics
  }
}

TEST_F(Reader, AlongRiverInitialisationUnderTheLakeModelStops) {
  // The grid built by SetUp is exchanged, so the model and both physics fields have to be sized
  // again: two lists of two slots make four cells. The record is the one that succeeds on the
  // column grid, which leaves the grid as the cause of the stop.
  grid_ = inittest::LakeGrid({{1.0f, 1.0f}, {2.0f}}, 2);
  inittest::Configure(model_, {"DO", "NO3", "EXTC"}, {"MACA1"}, grid_.grid);
  temperature_.assign(4, 0.0f);
  salinity_.assign(4, 0.0f);
  const auto out = Read(Concat(kPrelude, {"NO3", "RI_I", "2 1 1 BOTH_B", "1", "0 5", "4 4", "1", "0 5", "4 4", "0.3",
                                          "EOF"}));
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage,
            "ReadInitialFile:  RI_I (along-river) initialisation of NO3 needs the banks of a river grid; the lake "
            "model's grid has none");
  EXPECT_TRUE(maps_.empty());
}

// The minimal example without its oxygen record: the listing stops at DO.
TEST_F(Reader, AMissingVariableIsListedAndStopsTheRun) {
  inittest::Configure(model_, {"CYANO", "PO4", "NH4", "DO", "NO3", "EXTC"}, {}, grid_.grid);
  Strings text = Lines(testsupport::ReadFile(std::string(ZLT_EXAMPLES_DIR) + "/wq-minimal/pelunaInit.txt"));
  // Guards the erase below, which removes four lines by position: the name DO, its keyword and two
  // values. If the example were reordered, another record would be lost instead.
  ASSERT_EQ(text[1], "DO");
  text.erase(text.begin() + 1, text.begin() + 5);
  const auto out = Read(text);
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, zlt::kPlainStopText);
  EXPECT_EQ(out.exitStatus, 1);
  const Strings lines = Lines(out.out);
  // Only the last 16 lines are compared, from the heading of the check onwards. CYANO, PO4 and NH4
  // pass and are listed, DO is the fourth and fails, and NO3 after it is never reached.
  const Strings tail(lines.end() - 16, lines.end());
  EXPECT_EQ(tail, (Strings{
                      "     PELUNA variables check in initialization (  6 simulated):",
                      "",
                      "       3D (  6) -----",
                      "         ->   1 = CYANO     ",
                      "         ->   2 = PO4       ",
                      "         ->   3 = NH4       ",
                      "         ->   4 = DO        ",
                      "",
                      "  ERROR : Variable DO        not initialized",
                      "  ReadInitialFile:  PELUNA stopped in 3D DATA loop due to",
                      "     unitialised variable. Ensure that all variables",
                      "     are initialized prior to establishing SimFile.",
                      "     icheck3d(  4) = T",
                      "     File: init.txt (stored in the simulation file) holds no record of DO.",
                      "",
                      "  ReadInitialFile:  uninitialized variable",
                  }));
}

// Both example initialisation texts, with the further files they name, on a
// lake of two layer lists.
TEST_F(Reader, TheExampleTextsAreReadWithoutError) {
  struct Example {
    const char* folder;
    Strings names3D;
  };
  const Example examples[] = {
      {"wq-minimal",
       {"CYANO", "DO", "PO4", "NH4", "NO3", "DN_CYA", "DOCL", "POCL", "DONL", "PONL", "DOPL", "POPL", "PIP", "PIN",
        "EXTC"}},
      {"wq-full", {"DO",     "PO4",    "CHLOR", "NH4",  "FDIAT", "ZOOP1", "SSOL1", "SSOL2", "NO3",  "SiO2",
                   "DIC",    "Ca",     "pH",    "pe",   "CHGBAL", "Calcite", "DOCL", "POCL",  "DONL", "PONL",
                   "DOPL",   "POPL",   "DOCR",  "POCR", "DONR",  "PONR",  "DOPR",  "POPR",  "PIP",  "PIN",
                   "DN_CHL", "DN_FDI", "EXTC"}},
  };
  for (const Example& ex : examples) {
    SCOPED_TRACE(ex.folder);
    model_ = peluna::Model{};
    // Eight cells in two lists of four slots; the second list has only two wet layers, so cells 6
    // and 7 are dry slots of zero thickness.
    grid_ = inittest::LakeGrid({{2.0f, 2.0f, 2.0f, 2.0f}, {2.0f, 2.0f}}, 4);
    inittest::Configure(model_, ex.names3D, {}, grid_.grid);
    temperature_.assign(8, 0.0f);
    salinity_.assign(8, 0.0f);
    const std::filesystem::path dir = std::filesystem::path(ZLT_EXAMPLES_DIR) / ex.folder;
    std::vector<StoredText> more;
    if (std::string(ex.folder) == "wq-full") {
      // Stored under its bare name, without the folder, since stored texts are found by name and
      // not by path.
      more.push_back({"diatomProfile.txt", Lines(testsupport::ReadFile((dir / "diatomProfile.txt").string()))});
    }
    const auto out = Read(Lines(testsupport::ReadFile((dir / "pelunaInit.txt").string())), more);
    ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
    const int nh4 = 4;  // NH4 is column 4 in both
    for (int c = 0; c < 8; ++c) EXPECT_EQ(model_.WQ3D.a3d(c, nh4), 0.02f);
    EXPECT_EQ(model_.WQ3D.sed(0, nh4), std::string(ex.folder) == "wq-full" ? 0.3f : 0.2f);
    for (int col = 1; col <= model_.cols.na3d; ++col) {
      // The dry slots are included, so a profile that divided by a layer's zero thickness would
      // show up here.
      for (int c = 0; c < 8; ++c) EXPECT_TRUE(std::isfinite(model_.WQ3D.a3d(c, col)));
    }
    if (std::string(ex.folder) == "wq-full") {
      // The diatoms' surface-value file reaches every cell of both lists.
      const int fdiat = 5;
      int reached = 0;
      for (int c = 0; c < 8; ++c) reached += model_.WQ3D.a3d(c, fdiat) > 0.0f ? 1 : 0;
      EXPECT_EQ(reached, 8);
    }
  }
}

}  // namespace
