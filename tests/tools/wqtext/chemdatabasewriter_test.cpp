// The chemical database written into a simulation file: a whole database as
// ncdump shows it, a file without a database section, a database without
// phases in a file that already has its unlimited dimension, and the stop
// when a second dimension would be unlimited.
#include "tools/wqtext/chemdatabasewriter.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "tools/wqtext/geochemsections.hpp"

namespace {

using geochemsections::DatabaseStores;
using testsupport::Capture;

const std::string kData = WQTEXT_TEST_DATA;

// The database section of a geochemistry text (keyword line and the line
// after it first).
void ReadDatabase(const std::string& path, DatabaseStores& stores) {
  listdirected::Input file;
  ASSERT_EQ(file.Open(path), 0);
  file.Skip(2);
  const auto out = Capture([&] { geochemsections::ReadChemicalDatabase(file, stores); });
  ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
}

// A new simulation file in data mode; `unlimited` gives it an unlimited
// dimension first (a lake without inflow streams).
nc::File DataModeFile(const std::string& path, bool unlimited) {
  nc::File file;
  EXPECT_EQ(file.Create(path), NC_NOERR);
  int dim = -1;
  if (unlimited) {
    EXPECT_EQ(nc_def_dim(file.id(), "NumOfStreams", 0, &dim), NC_NOERR);
  }
  EXPECT_EQ(nc_enddef(file.id()), NC_NOERR);
  return file;
}

std::string Dump(const std::string& path, const std::string& options = "") {
  std::string dump = testsupport::Shell("ncdump " + options + " '" + path + "'");
  return dump.replace(0, dump.find('\n'), "netcdf db {");
}

TEST(ChemDatabaseWriter, DatabaseInParallelArrays) {
  DatabaseStores stores;
  ReadDatabase(kData + "/geochem_database.txt", stores);
  testsupport::TempDir dir;
  const std::string path = dir.file("db.nc");
  nc::File file = DataModeFile(path, false);
  pelunaConfigPreproc::GeochemSectionsFound found;
  found.database = true;
  bool ok = false;
  const auto out = Capture([&] { ok = pelunaGeochemPreproc::writePNGeochemNCFields(file.id(), found, stores); });
  ASSERT_TRUE(ok) << out.out << out.stopMessage;
  EXPECT_EQ(out.out, "");
  // Left in data mode: a value can be written.
  const double weight = 40.08;
  const std::size_t first = 0;
  int varId = -1;
  ASSERT_EQ(nc_inq_varid(file.id(), "COMP_MolWeight", &varId), NC_NOERR);
  EXPECT_EQ(nc_put_var1_double(file.id(), varId, &first, &weight), NC_NOERR);
  ASSERT_EQ(file.Close(), NC_NOERR);
  EXPECT_EQ(Dump(path), testsupport::ReadFile(kData + "/geochem_database.cdl"));
}

TEST(ChemDatabaseWriter, NoDatabaseSectionAddsNothing) {
  testsupport::TempDir dir;
  const std::string path = dir.file("none.nc");
  nc::File file = DataModeFile(path, false);
  const DatabaseStores stores;
  bool ok = false;
  const auto out = Capture([&] { ok = pelunaGeochemPreproc::writePNGeochemNCFields(file.id(), {}, stores); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out.out, " No Geochemistry Database Info to Write to NC File\n");
  ASSERT_EQ(file.Close(), NC_NOERR);
  EXPECT_EQ(Dump(path), "netcdf db {\n}\n");
}

TEST(ChemDatabaseWriter, WithoutPhasesNoPhaseDimensionOrVariables) {
  testsupport::TempDir dir;
  DatabaseStores stores;
  ReadDatabase(dir.Write("g.txt", "K\nskip\nCOMPONENTS\nCa Ca+2 2 40.08\nSPECIES\nCa+2 [ Ca+2 = Ca+2 ] 0 0\n"
                                  "PHASES\nENDFILE\n"),
               stores);
  pelunaConfigPreproc::GeochemSectionsFound found;
  found.database = true;
  const std::string path = dir.file("nophase.nc");
  nc::File file = DataModeFile(path, true);
  bool ok = false;
  const auto out = Capture([&] { ok = pelunaGeochemPreproc::writePNGeochemNCFields(file.id(), found, stores); });
  ASSERT_TRUE(ok) << out.out << out.stopMessage;
  ASSERT_EQ(file.Close(), NC_NOERR);
  const std::string header = Dump(path, "-h");
  EXPECT_EQ(header.find("Num_Phases"), std::string::npos) << header;
  EXPECT_EQ(header.find("PP_"), std::string::npos) << header;
  EXPECT_NE(header.find("\tNum_Stoich_Coeffs_Phases = 1 ;\n"), std::string::npos) << header;
  EXPECT_NE(header.find("\tNumOfStreams = UNLIMITED ; // (0 currently)\n"), std::string::npos) << header;
  EXPECT_NE(header.find("\tfloat SPEC_StoichCoeffs(Num_Species, Num_Stoich_Coeffs_Species) ;\n"), std::string::npos);

  // Without components and species two dimensions would have length 0 (the
  // reader refuses such a database; the writer keeps its own check).
  DatabaseStores empty;
  pelunaGeochemData::CreateCompStore(empty);
  pelunaGeochemData::CreateSpeciesStore(empty);
  nc::File second = DataModeFile(dir.file("empty.nc"), false);
  const auto stop = Capture([&] { pelunaGeochemPreproc::writePNGeochemNCFields(second.id(), found, empty); });
  EXPECT_TRUE(stop.stopped);
  EXPECT_EQ(stop.stopMessage, "CheckNCStatus: fatal error");
  EXPECT_NE(stop.out.find("entity Num_Species."), std::string::npos) << stop.out;
}

}  // namespace
