// Binding the water-quality readers to the driver's file: the PELUNA.nc
// handle, the driver choice, the input-mode flag and the catalogues of the
// stored texts, with the counts checked against what the file holds.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "pnsimio_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/simfile/pelunaio.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace {

using pnsimiotest::Cdl;
using pnsimiotest::Generate;
using pnsimiotest::Open;
using pnsimiotest::Replaced;
using pnsimiotest::Reported;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

std::string Padded(const std::string& name) { return name + std::string(64 - name.size(), ' '); }

TEST(PelunaIO, OpensOnceClosesOnce) {
  testsupport::TempDir dir;
  const std::string path = Generate(dir, Cdl("texts.cdl"));
  pelunaio::PelunaSimFile sim;
  bool ok = true;

  // The path carries three trailing blanks, and the last message must repeat them as given. The
  // failed open has to leave the handle VOID, or the next call would be refused as a second
  // initialisation.
  auto out = Capture([&] { ok = pelunaio::InitPELUNASimIO_OK(sim, dir.file("missing.nc") + "   "); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_OPEN"));
  EXPECT_EQ(Lines(out.out).back(),
            " InitPELUNASimIO_OK: unable to open the SimFile, " + dir.file("missing.nc") + "   ");
  EXPECT_EQ(pelunaio::GETSIMFILEID_OK(sim), pelunaio::kVoid);

  out = Capture([&] { ok = pelunaio::InitPELUNASimIO_OK(sim, path); });
  ASSERT_TRUE(ok) << out.out;
  const int id = pelunaio::GETSIMFILEID_OK(sim);
  EXPECT_GT(id, 0);
  // A second open on a bound PelunaSimFile is refused even for the same path, and prints only its
  // own message: no netCDF report comes before it.
  out = Capture([&] { ok = pelunaio::InitPELUNASimIO_OK(sim, path); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out.out, " InitPELUNASimIO_OK:  ncid is not VOID. SimFile has already been initialised.\n");
  EXPECT_EQ(pelunaio::GETSIMFILEID_OK(sim), id);  // the first file stays bound

  EXPECT_TRUE(pelunaio::ExitPELUNASimIO_OK(sim));
  EXPECT_EQ(pelunaio::GETSIMFILEID_OK(sim), pelunaio::kVoid);
  // Closing is not idempotent: the first exit set the handle back to VOID, so the second one
  // reports failure.
  out = Capture([&] { ok = pelunaio::ExitPELUNASimIO_OK(sim); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out.out, " ExitPELUNASimIO_OK: ncid is VOID. SimFile has not been initialised.\n");
}

TEST(PnSimIOBinding, DriverChoosesTheFile) {
  // 0 and 6 sit on either side of the driver numbers 1 to 5 that the tests here use. An unknown
  // driver stops the run instead of returning false, so the stop message is checked and no result
  // is kept.
  for (int driver : {0, 6}) {
    pnsimio::PnSimIO io;
    const auto out = Capture([&] { pnsimio::InitPNSimIO_OK(io, driver, 1, 1); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.stopMessage, "PnSimIO.InitPNSimIO_OK: Unrecognised driver program.");
    EXPECT_EQ(Lines(out.out), (Strings{" ***! PnSimIO.InitPNSimIO_OK:  Unrecognised driver program.",
                                       "       Enumeration value = " + std::to_string(driver)}));
  }

  // The lake's file is not open: its handle is VOID.
  pnsimio::PnSimIO io;
  bool ok = true;
  // The third argument is the lake's handle and the fourth that of PELUNA.nc. The fourth is a
  // positive 7 here, yet the message shows -9999, so the lake driver does not fall back on the
  // other file.
  auto out = Capture([&] { ok = pnsimio::InitPNSimIO_OK(io, pnsimio::kLakeDriver, pnsimio::kVoid, 7); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{" InitPNSimIO_OK: SimFile ID number obtained from 'getTrSimFileID_OK' is "
                                     "non-positive.",
                                     "    ncid = -9999"}));

  // Under the other drivers the readers take PELUNA.nc.
  testsupport::TempDir dir;
  pelunaio::PelunaSimFile pn;
  ASSERT_TRUE(pelunaio::InitPELUNASimIO_OK(pn, Generate(dir, Cdl("texts.cdl"))));
  // The lake handle is now a dummy 5. Finding pn.ncid in the reader shows that these drivers take
  // the fourth argument and ignore the third.
  for (int driver : {1, 3, 4, 5}) {
    pnsimio::PnSimIO other;
    out = Capture([&] { ok = pnsimio::InitPNSimIO_OK(other, driver, 5, pelunaio::GETSIMFILEID_OK(pn)); });
    ASSERT_TRUE(ok) << out.out;
    EXPECT_EQ(other.ncid, pn.ncid);
    EXPECT_EQ(Lines(out.out).front(), "    InitPNSimIO_OK:  NetCDF file ID, ncid = " + std::to_string(pn.ncid));
  }
}

TEST(PnSimIOBinding, InputModeFlag) {
  testsupport::TempDir dir;
  const std::string cdl = Cdl("texts.cdl");
  bool ok = false;

  // Flag 0: no stored text is looked at.
  nc::File off = Open(Generate(dir, Replaced(cdl, ":pelunaAbstractInput = 1", ":pelunaAbstractInput = 0"), "off"));
  pnsimio::PnSimIO io;
  // Driver 2 takes its handle from the third argument, so the fourth can stay VOID. The stored
  // texts are still in this file; only the flag differs, and so the VOID init.varId below comes
  // from the flag alone.
  auto out = Capture([&] { ok = pnsimio::InitPNSimIO_OK(io, 2, off.id(), pnsimio::kVoid); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{"    InitPNSimIO_OK:  NetCDF file ID, ncid = " + std::to_string(off.id())}));
  EXPECT_FALSE(io.abstractInput);
  EXPECT_EQ(io.init.varId, pnsimio::kVoid);
  EXPECT_FALSE(io.forcing[1].FieldExists);

  // Missing: both messages.
  nc::File none = Open(Generate(dir, Replaced(cdl, ":pelunaAbstractInput = 1", ":otherFlag = 1"), "none"));
  // Start again from an unbound reader, so that nothing from the previous case can satisfy the
  // checks.
  io = {};
  out = Capture([&] { ok = pnsimio::InitPNSimIO_OK(io, 2, none.id(), pnsimio::kVoid); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Reported(out.out, "NF_GET_ATT_INT pelunaAbstractInput"));
  const Strings lines = Lines(out.out);
  // Guards the index size() - 2 below, which would wrap around on a shorter output. The netCDF
  // report comes first, then one line from the flag's reader and one from its caller.
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[lines.size() - 2],
            " GetPNAbstractInput_OK: Error while attempting to get 'pelunaAbstractInput' from the simulation file.");
  EXPECT_EQ(lines.back(),
            " InitPNSimIO_OK:  Error on attempt to obtain value of the abstract IO flag from SimFile via function "
            "GetPNAbstractInput_OK");

  // Neither 0 nor 1: the run stops.
  nc::File two = Open(Generate(dir, Replaced(cdl, ":pelunaAbstractInput = 1", ":pelunaAbstractInput = 2"), "two"));
  io = {};
  // The flag goes through the integer-to-logical conversion, which accepts 0 and 1 and stops the
  // run on other values. There is therefore no returned result to look at.
  out = Capture([&] { pnsimio::InitPNSimIO_OK(io, 2, two.id(), pnsimio::kVoid); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "Integer2Logical:  invalid integer value");
}

TEST(PnSimIOBinding, CataloguesOfTheStoredTexts) {
  testsupport::TempDir dir;
  nc::File file = Open(Generate(dir, Cdl("texts.cdl")));
  pnsimio::PnSimIO io;
  bool ok = false;
  const auto out = Capture([&] { ok = pnsimio::InitPNSimIO_OK(io, 2, file.id(), pnsimio::kVoid); });
  ASSERT_TRUE(ok) << out.out;
  EXPECT_TRUE(io.abstractInput);
  // NumOfFileInput leaves out the first text: a value of 1 stands for 1 + 1 = 2 stored texts,
  // which is why both vectors below have two entries.
  EXPECT_EQ(io.init.files.NumOfFileInput, 1);
  EXPECT_EQ(io.init.files.NumOfLines, (std::vector<int>{3, 2}));
  EXPECT_EQ(io.init.files.FileNames, (Strings{Padded("init.txt"), Padded("extra.txt")}));

  // Forcing types count from 1 and the vector from 0, so the boundary forcing, type 2, is entry 1.
  const pnsimio::ForcingCatalogue& bnd = io.forcing[1];
  EXPECT_TRUE(bnd.FieldExists);
  EXPECT_EQ(bnd.NumOfLines, 2);
  EXPECT_EQ(bnd.DataNumOfLines, (std::vector<int>{3, 1}));
  EXPECT_EQ(bnd.DataFileNames, (Strings{Padded("q1.txt"), Padded("shared.txt")}));
  // Right-aligns an id in five columns, as the report prints it: id 7 becomes four blanks and the
  // digit. An id of more than five digits would make the unsigned blank count wrap.
  const auto idText = [](int id) { return std::string(5 - std::to_string(id).size(), ' ') + std::to_string(id); };
  const Strings lines = Lines(out.out);
  // The boundary forcing is reported last and takes eleven lines, beginning with a blank one. The
  // slice holds the first ten of them; the eleventh, the line count of the second data file, is
  // checked on its own below.
  const Strings boundary(lines.end() - 11, lines.end() - 1);
  EXPECT_EQ(boundary, (Strings{
                          "",
                          " GetPNForcingSimFile:  Type of Forcing (3D_Forcing=1,Boundary_Forcing=2)=    2",
                          " GetPNForcingSimFile:  Forcing config ID " + idText(bnd.ConfigVarID),
                          " GetPNForcingSimFile:  Forcing data ID " + idText(bnd.DataVarID),
                          " GetPNForcingSimFile:  Forcing config file name bnd.txt",
                          " GetPNForcingSimFile:  Number of text lines in the forcing  configuration text file "
                          "bnd.txt is    2",
                          " GetPNForcingSimFile:  Number of Forcing data files     2",
                          " GetPNForcingSimFile:  Forcing data file names " + Padded("q1.txt"),
                          " GetPNForcingSimFile:  Forcing data file names " + Padded("shared.txt"),
                          " GetPNForcingSimFile:  Number of text lines in the forcing data file    3",
                      }))
      << out.out;
  EXPECT_EQ(lines.back(), " GetPNForcingSimFile:  Number of text lines in the forcing data file    1");

  // Only the boundary forcing stored: the 3-D type is passed over silently.
  nc::File bndOnly = Open(Generate(dir, Replaced(Cdl("texts.cdl"), "pelunaFConfig3D", "otherConfig3D"), "bnd"));
  pnsimio::PnSimIO io2;
  // With its configuration variable renamed, the 3-D look-up finds nothing. That counts as an
  // absent forcing and not as an error, so the binding still succeeds and the boundary type is
  // still reported.
  const auto out2 = Capture([&] { ok = pnsimio::InitPNSimIO_OK(io2, 2, bndOnly.id(), pnsimio::kVoid); });
  ASSERT_TRUE(ok) << out2.out;
  EXPECT_FALSE(io2.forcing[0].FieldExists);
  EXPECT_EQ(out2.out.find("(3D_Forcing=1,Boundary_Forcing=2)=    1"), std::string::npos);
  EXPECT_NE(out2.out.find("(3D_Forcing=1,Boundary_Forcing=2)=    2"), std::string::npos);
}

TEST(PnSimIOBinding, CountsMustMatchWhatTheFileHolds) {
  // One edit of the CDL text with the two messages it must cause. The fixture is consistent before
  // the edit, so each failure can be traced to that single change.
  struct Case {
    std::string from;
    std::string to;
    std::string reason;   // the line that names the mismatch
    std::string failure;  // the line of the step that failed
  };
  // The counts are compared with the sizes of the stored variables. An input count of 5 means 5 +
  // 1 = 6 texts where two are held; a text of 4 lines does not fit the 3 lines per text; 40000
  // data files exceed the 2 held. A negative line count is refused as well, and so is a name one
  // character over its 64.
  const std::vector<Case> cases{
      {"pelunaINIT:NumOfFileInput = 1", "pelunaINIT:NumOfFileInput = 5",
       " InitPNInit_OK:  pelunaINIT:NumOfFileInput + 1 gives 6 stored texts but pelunaINIT holds 2.",
       " InitPNInit_OK:  Unable to get the attribute  'pelunaINIT:NumOfFileInput' from the netCDF simulation file."},
      {"pelunaINIT:NumOfLines = 3, 2", "pelunaINIT:NumOfLines = 3, 2, 1",
       " pnsimio:  pelunaINIT:NumOfLines holds 3 values, where 2 are expected.",
       " InitPNInit_OK:  Unable to get the attribute  'pelunaINIT:NumOfLines' from the netCDF simulation file."},
      {"pelunaINIT:NumOfLines = 3, 2", "pelunaINIT:NumOfLines = 3, 4",
       " InitPNInit_OK:  pelunaINIT:NumOfLines gives text 2 4 lines but pelunaINIT holds 3 lines per text.",
       " InitPNInit_OK:  Unable to get the attribute  'pelunaINIT:NumOfLines' from the netCDF simulation file."},
      {"pelunaFConfigBNDRY:NumOfDataFiles = 2", "pelunaFConfigBNDRY:NumOfDataFiles = 40000",
       " GetPNForcingSimFile:  pelunaFConfigBNDRY:NumOfDataFiles gives 40000 data files but pelunaFDataBNDRY holds "
       "2.",
       " GetPNForcingSimFile: unable to obtain Boundary forcing  netCDF IDs and file names from the simulation file"},
      {"pelunaFDataBNDRY:NumOfLines = 3, 1", "pelunaFDataBNDRY:NumOfLines = 3, -1",
       " GetPNForcingSimFile:  pelunaFDataBNDRY:NumOfLines gives text 2 -1 lines but pelunaFDataBNDRY holds 3 lines "
       "per text.",
       " GetPNForcingSimFile: unable to obtain Boundary forcing  netCDF IDs and file names from the simulation file"},
      {"pelunaFConfig3D:NameOfFile = \"cfg3d.txt\"",
       "pelunaFConfig3D:NameOfFile = \"" + std::string(65, 'c') + "\"",
       " pnsimio:  pelunaFConfig3D:NameOfFile holds 65 characters, more than the 64 of a name.",
       " GetPNForcingSimFile: unable to obtain 3D forcing  netCDF IDs and file names from the simulation file"},
  };
  testsupport::TempDir dir;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    // The case number goes into the name given to Generate, c0, c1 and so on, which keeps the
    // cases apart within the one temporary directory.
    nc::File file = Open(Generate(dir, Replaced(Cdl("texts.cdl"), c.from, c.to), "c" + std::to_string(k)));
    pnsimio::PnSimIO io;
    bool ok = true;
    const auto out = Capture([&] { ok = pnsimio::InitPNSimIO_OK(io, 2, file.id(), pnsimio::kVoid); });
    EXPECT_FALSE(ok) << c.to;
    const Strings lines = Lines(out.out);
    ASSERT_GE(lines.size(), 3U);
    // The messages run from the cause outwards: the mismatch is third from the end and the failed
    // step second from the end. One more line follows, which is not compared.
    EXPECT_EQ(lines[lines.size() - 3], c.reason) << out.out;
    EXPECT_EQ(lines[lines.size() - 2], c.failure);
  }
}

}  // namespace
