// The chemical database read back from simulation files that the
// geochemistry writer made from database texts, and from files that lack
// parts of it.
#include "wq/simfile/pnsimio_geochem.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "pnsimio_fixture.hpp"
#include "support/testsupport.hpp"
#include "tools/wqtext/chemdatabase.hpp"
#include "tools/wqtext/chemdatabasewriter.hpp"
#include "tools/wqtext/geochemsections.hpp"

namespace {

using geochemsections::DatabaseStores;
using pnsimiotest::BoundTo;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// The round trip reads this text whole, while LongNamesAndNoPhases cuts it at its PHASES heading
// and adds species of its own.
const std::string kDatabaseText = std::string(WQTEXT_TEST_DATA) + "/geochem_database.txt";

// The database text `text` written into a new simulation file at `path`.
DatabaseStores WriteDatabase(const testsupport::TempDir& dir, const std::string& text, const std::string& path) {
  // Filled by the text reader and then handed both to the writer and back to the caller, so a test
  // compares what the file gives with what was parsed, not with numbers copied by hand.
  DatabaseStores stores;
  listdirected::Input input;
  EXPECT_EQ(input.Open(dir.Write("db.txt", text)), 0);
  input.Skip(2);
  auto out = Capture([&] { geochemsections::ReadChemicalDatabase(input, stores); });
  EXPECT_FALSE(out.stopped) << out.out << out.stopMessage;

  // Nothing is defined here before nc_enddef, so the dimensions and variables that the reader
  // looks up later have to come from the writer itself.
  nc::File file;
  EXPECT_EQ(file.Create(path), NC_NOERR);
  EXPECT_EQ(nc_enddef(file.id()), NC_NOERR);
  // The flag tells the writer that the database section was present in the text; the other flags
  // keep their defaults.
  pelunaConfigPreproc::GeochemSectionsFound found;
  found.database = true;
  out = Capture([&] { pelunaGeochemPreproc::writePNGeochemNCFields(file.id(), found, stores); });
  EXPECT_FALSE(out.stopped) << out.out << out.stopMessage;
  // Closing flushes netCDF's buffers, and ReadBack opens the same path anew, so the close has to
  // come first.
  EXPECT_EQ(file.Close(), NC_NOERR);
  return stores;
}

// What one run of the reader left behind. The database is kept even when the run was stopped,
// which lets a test check how far the reader got.
struct Read {
  peluna_gcsolver::ChemDatabase db;
  testsupport::Outcome outcome;
};

// A stop is not a failure at this point: it is recorded in the outcome, and the calling test
// decides whether it was expected.
Read ReadBack(const std::string& path) {
  Read r;
  nc::File file = pnsimiotest::Open(path);
  r.outcome = Capture([&] { pnsimio::InitGeochemRdr(BoundTo(file), r.db); });
  return r;
}

// Trims before padding, so a name gives the same 32 characters whether or not it already carries
// blanks: "Ca" becomes "Ca" and 30 blanks.
std::string Padded(const std::string& name) { return ftext::Pad(ftext::TrimRight(name), 32); }

// Compares exactly, doubles included, since the values should pass through the file unchanged. The
// sizes are asserted before each loop because the loops index both lists with one counter.
TEST(GeochemDatabaseReader, RoundTripOfTheDatabaseText) {
  testsupport::TempDir dir;
  const std::string path = dir.file("db.nc");
  const DatabaseStores stores = WriteDatabase(dir, testsupport::ReadFile(kDatabaseText), path);
  const Read r = ReadBack(path);
  ASSERT_FALSE(r.outcome.stopped) << r.outcome.out << r.outcome.stopMessage;

  const auto& comps = stores.compList.Data_V;
  ASSERT_EQ(r.db.components.size(), comps.size());
  for (std::size_t i = 0; i < comps.size(); ++i) {
    SCOPED_TRACE(comps[i].EltName);
    EXPECT_EQ(r.db.components[i].EltName, Padded(comps[i].EltName));
    EXPECT_EQ(r.db.components[i].CompName, Padded(comps[i].CompName));
    EXPECT_EQ(r.db.components[i].MolWeight, comps[i].MolWeight);
    EXPECT_EQ(r.db.components[i].Charge, comps[i].Charge);
  }
  const auto& species = stores.speciesList.Data_V;
  ASSERT_EQ(r.db.species.size(), species.size());
  for (std::size_t i = 0; i < species.size(); ++i) {
    SCOPED_TRACE(species[i].Name);
    EXPECT_EQ(r.db.species[i].Name, Padded(species[i].Name));
    EXPECT_EQ(r.db.species[i].Charge, species[i].Charge);
    EXPECT_EQ(r.db.species[i].logKat25, species[i].logKat25);
    EXPECT_EQ(r.db.species[i].deltaH, species[i].deltaH);
    EXPECT_EQ(r.db.species[i].Stoich, species[i].Stoich);
  }
  const auto& phases = stores.phaseList.Data_V;
  ASSERT_EQ(r.db.phases.size(), phases.size());
  // The last check of the listing expects the index 2 on its final line, which holds only for a
  // database text with two phases.
  ASSERT_EQ(phases.size(), 2U);
  for (std::size_t i = 0; i < phases.size(); ++i) {
    SCOPED_TRACE(phases[i].EltName);
    EXPECT_EQ(r.db.phases[i].EltName, Padded(phases[i].EltName));
    EXPECT_EQ(r.db.phases[i].CompName, Padded(phases[i].CompName));
    EXPECT_EQ(r.db.phases[i].Charge, phases[i].Charge);
    // The stores keep these values behind PPData, whereas the database read back has them directly
    // in the phase entry.
    EXPECT_EQ(r.db.phases[i].logKat25, phases[i].PPData->logKat25);
    EXPECT_EQ(r.db.phases[i].deltaH, phases[i].PPData->deltaH);
    EXPECT_EQ(r.db.phases[i].SettlingVel, phases[i].PPData->SettlingVel);
    EXPECT_EQ(r.db.phases[i].Stoich, phases[i].PPData->Stoich);
  }
  // The set-up finds entries under their names, trailing blanks aside.
  EXPECT_EQ(peluna_gcsolver::FindPhaseByEltName(r.db, "Dolomite"), 1U);

  // The listing: element names of the components, names of the species,
  // component names of the phases.
  const Strings lines = Lines(r.outcome.out);
  ASSERT_EQ(lines.size(), 3U + comps.size() + species.size() + phases.size());
  EXPECT_EQ(lines[0], " InitGeochemRdr:  Output from netCDF variable COMP_EltName .");
  EXPECT_EQ(lines[1], "    comp_EltNames_V(  1) = '" + Padded("Ca") + "'");
  EXPECT_EQ(lines[1 + comps.size()], " InitGeochemRdr:  Output from netCDF variable SPEC_Name .");
  EXPECT_EQ(lines[2 + comps.size()], "    spec_Names_V( 1) = '" + Padded("Ca+2") + "'");
  EXPECT_EQ(lines[2 + comps.size() + species.size()], " InitGeochemRdr:  Output from netCDF variable PP_CompName .");
  EXPECT_EQ(lines.back(), "    PP_CompNames_V( 2) = '" + Padded("CaMg(CO3)2") + "'");
}

// Names are read whole: two species alike in their first 16 characters stay
// apart. Without phases the phase header is listed alone and no failure is
// reported.
TEST(GeochemDatabaseReader, LongNamesAndNoPhases) {
  std::string text = testsupport::ReadFile(kDatabaseText);
  // The cut drops the line break before PHASES as well, so the added text starts with its own.
  // Both names share "CaCO3CaCO3CaCO3M", 16 characters, and differ only in the 18th.
  text = text.substr(0, text.find("\nPHASES")) +
         "\nCaCO3CaCO3CaCO3Mg1 [ CaCO3CaCO3CaCO3Mg1 = Ca+2 + CO3-2 ]  3.22  3.5"
         "\nCaCO3CaCO3CaCO3Mg2 [ CaCO3CaCO3CaCO3Mg2 = Ca+2 + CO3-2 ]  3.30  3.6\nENDFILE\n";
  testsupport::TempDir dir;
  const std::string path = dir.file("db.nc");
  const DatabaseStores stores = WriteDatabase(dir, text, path);
  const Read r = ReadBack(path);
  ASSERT_FALSE(r.outcome.stopped) << r.outcome.out;
  EXPECT_TRUE(r.db.phases.empty());
  ASSERT_EQ(r.db.species.size(), stores.speciesList.Data_V.size());
  // The added species stand last in the text, and the reader keeps the order, so they are the last
  // two entries.
  EXPECT_EQ(ftext::TrimRight(r.db.species[r.db.species.size() - 2].Name), "CaCO3CaCO3CaCO3Mg1");
  EXPECT_EQ(ftext::TrimRight(r.db.species.back().Name), "CaCO3CaCO3CaCO3Mg2");
  // The first number after the bracket is the one expected here, 3.30 and not the 3.6 that follows
  // it.
  EXPECT_EQ(r.db.species.back().logKat25, 3.30);
  const Strings lines = Lines(r.outcome.out);
  EXPECT_EQ(lines.back(), " InitGeochemRdr:  Output from netCDF variable PP_CompName .");
  EXPECT_EQ(r.outcome.out.find("CheckNCStatus"), std::string::npos);
}

// Two ways to stop: a count that cannot be read ends the run at an assertion, and a variable that
// cannot be found ends it later, at its first read.
TEST(GeochemDatabaseReader, MissingPartsStopTheRun) {
  testsupport::TempDir dir;
  // No database at all: the counts cannot be read.
  const std::string empty = dir.file("empty.nc");
  {
    nc::File file;
    ASSERT_EQ(file.Create(empty), NC_NOERR);
    ASSERT_EQ(file.Close(), NC_NOERR);
  }
  Read r = ReadBack(empty);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.stopMessage, "ASSERT:  Fatal assertion failure - program terminated");
  EXPECT_NE(r.outcome.out.find("    NumOfCompsNumber of components must be >= 0\n"), std::string::npos)
      << r.outcome.out;
  // The stop comes before any component entry is made.
  EXPECT_TRUE(r.db.components.empty());

  // A variable missing while its count is above 0: reported at its lookup,
  // fatal at its first read.
  r = ReadBack(pnsimiotest::Generate(dir, pnsimiotest::Cdl("database_missing.cdl")));
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_EQ(r.outcome.stopMessage, "CheckNCStatus: fatal error");
  // The failed lookup alone does not end the run, so the same output holds both this report and,
  // further on, the one of the read that was fatal.
  EXPECT_NE(r.outcome.out.find(" Invalid netCDF ID value obtained for COMP_MolWeight ."), std::string::npos)
      << r.outcome.out;
  EXPECT_NE(r.outcome.out.find("ReadNC_var_0Dfrom1D_DP invoked by InitGeochemRdr"), std::string::npos) << r.outcome.out;
}

}  // namespace
