// The stored initialisation and forcing texts served line by line: opening by
// name, the end of a text (also of a data file shorter than its variable),
// stepping back, and records that name no stored text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixedtext.hpp"
#include "pnsimio_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace {

using pnsimio::PnFileRecord;
using pnsimiotest::Cdl;
using pnsimiotest::Generate;
using pnsimiotest::Open;
using pnsimiotest::Replaced;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// The text of a stored line: its characters up to the fill of the fixture.
std::string Text(const std::string& line) {
  // A failed EXPECT here only records the failure and goes on. If a line is filled to its full
  // length there is no fill character, find returns npos, and substr then returns the whole line.
  EXPECT_EQ(line.size(), pnsimio::kLineLength);
  return line.substr(0, line.find('\0'));
}

// Each test gets its own instance, so a record or counter moved in one test cannot affect another.
// dir_ is declared first and therefore destroyed last, after the file object that was opened from
// it.
class StoredTexts : public ::testing::Test {
 protected:
  // Can be called again within a test to replace the bound file: file_ is reassigned and io_ is
  // initialised anew. ASSERT_TRUE only leaves Bind itself. After a failure in SetUp googletest
  // skips the test body, but a test that calls Bind directly carries on.
  void Bind(const std::string& cdl) {
    file_ = Open(Generate(dir_, cdl));
    bool ok = false;
    // Printed output is captured so that it appears only as the explanation of a failed
    // initialisation.
    const auto out = Capture([&] { ok = pnsimio::InitPNSimIO_OK(io_, 2, file_.id(), pnsimio::kVoid); });
    ASSERT_TRUE(ok) << out.out;
  }
  void SetUp() override { Bind(Cdl("texts.cdl")); }

  testsupport::TempDir dir_;
  nc::File file_;
  pnsimio::PnSimIO io_;
  std::string line_;
};

TEST_F(StoredTexts, InitialisationTextOpensByNameAndEnds) {
  PnFileRecord record;
  bool ok = false;
  // The leading blanks do not prevent the match with the stored name extra.txt.
  auto out = Capture([&] { ok = pnsimio::OpenPNInit_OK(io_, "  extra.txt", record); });
  ASSERT_TRUE(ok) << out.out;
  // Stored texts are numbered from 1: extra.txt is the second, with 2 lines, after the 3 lines of
  // init.txt.
  EXPECT_EQ(record.file_id, 2);
  EXPECT_EQ(record.line_num, 0);
  Strings read;
  // 99 is none of the statuses expected below, so the check for 0 proves that the call wrote the
  // variable.
  int status = 99;
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(pnsimio::GetPNInitNextLine_OK(io_, record, line_, status));
    EXPECT_EQ(status, 0);
    read.push_back(Text(line_));
  }
  EXPECT_EQ(read, (Strings{"extra line 1", "extra line 2"}));

  // Past the last line: false, status -1, the counter where it was.
  out = Capture([&] { ok = pnsimio::GetPNInitNextLine_OK(io_, record, line_, status); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(record.line_num, 2);
  EXPECT_EQ(Lines(out.out), (Strings{" GetPNInitFileInNextLine_OK: The line counter exceeds the number of lines in the "
                                     "file.",
                                     "    line counter =    2    Number of lines =    2"}));

  // Back one line, and the same line comes again.
  ASSERT_TRUE(pnsimio::BackPNInitOneLine_OK(io_, record));
  ASSERT_TRUE(pnsimio::GetPNInitNextLine_OK(io_, record, line_));
  EXPECT_EQ(Text(line_), "extra line 2");

  // Case counts; a name the catalogue lacks is refused.
  PnFileRecord other;
  out = Capture([&] { ok = pnsimio::OpenPNInit_OK(io_, "Extra.txt", other); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out.out, " OpenPNInit_OK: Unable to find the file, Extra.txt\n");
}

TEST_F(StoredTexts, InitialisationRecordsKeepTheirOwnPlace) {
  PnFileRecord a;
  PnFileRecord b;
  ASSERT_TRUE(pnsimio::OpenPNInit_OK(io_, "init.txt", a));
  ASSERT_TRUE(pnsimio::OpenPNInit_OK(io_, "init.txt", b));
  ASSERT_TRUE(pnsimio::GetPNInitNextLine_OK(io_, a, line_));
  ASSERT_TRUE(pnsimio::GetPNInitNextLine_OK(io_, a, line_));
  ASSERT_TRUE(pnsimio::GetPNInitNextLine_OK(io_, b, line_));
  EXPECT_EQ(Text(line_), "init line 1");
  ASSERT_TRUE(pnsimio::GetPNInitNextLine_OK(io_, a, line_));
  EXPECT_EQ(Text(line_), "init line 3");

  // Back at line 0 stays at line 0.
  PnFileRecord c;
  ASSERT_TRUE(pnsimio::OpenPNInit_OK(io_, "init.txt", c));
  EXPECT_TRUE(pnsimio::BackPNInitOneLine_OK(io_, c));
  EXPECT_EQ(c.line_num, 0);

  // A record never opened names no stored text.
  PnFileRecord never;
  // Starts as true so that the false expected below can only come from the call.
  bool ok = true;
  auto out = Capture([&] { ok = pnsimio::GetPNInitNextLine_OK(io_, never, line_); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{" GetPNInitFileInNextLine_OK: The netCDF variable ID of the netCDF variable "
                                     "within which the file is stored is out of range.",
                                     "    var id = ****"}));
  out = Capture([&] { ok = pnsimio::BackPNInitOneLine_OK(io_, never); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out).front(), " BackPNInitOneLine_OK: The netCDF variable ID of the netCDF variable within "
                                    "which the file is stored is out of range.");

  // Nothing opens before the catalogue has been read.
  pnsimio::PnSimIO unread;
  // With ncid set to the open file, the catalogue is the only thing this object lacks, so the
  // refusal cannot be put down to a missing file.
  unread.ncid = file_.id();
  out = Capture([&] { ok = pnsimio::OpenPNInit_OK(unread, "init.txt", c); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{" OpenPNInit_OK: The netCDF variable ID of the netCDF variable within which the "
                                     "file init.txt is stored is out of range.",
                                     "    var id = ****"}));
}

TEST_F(StoredTexts, InitialisationTextWithoutLines) {
  // Only the second count changes, from 2 to 0, so extra.txt is still in the catalogue and still
  // opens; reading it and stepping back are what fail.
  Bind(Replaced(Cdl("texts.cdl"), "pelunaINIT:NumOfLines = 3, 2", "pelunaINIT:NumOfLines = 3, 0"));
  PnFileRecord record;
  ASSERT_TRUE(pnsimio::OpenPNInit_OK(io_, "extra.txt", record));
  bool ok = true;
  auto out = Capture([&] { ok = pnsimio::GetPNInitNextLine_OK(io_, record, line_); });
  EXPECT_FALSE(ok);
  out = Capture([&] { ok = pnsimio::BackPNInitOneLine_OK(io_, record); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{" BackPNInitOneLine_OK: The decremented line counter for PELUNA init. info is "
                                     "out of range",
                                     "    currentLineNum =     0   max. line number (= NumOfLines) =    0"}));
}

TEST_F(StoredTexts, ForcingTextsOpenByNameTheLastMatchWinning) {
  PnFileRecord record;
  bool ok = false;
  auto out = Capture([&] { ok = pnsimio::OpenPNForcing_OK(io_, "shared.txt", record); });
  ASSERT_TRUE(ok);
  // Both forcings' configuration names are printed, the 3D one first, so the search goes through
  // both before the record settles on forcing[1].
  EXPECT_EQ(record.var_id, io_.forcing[1].DataVarID);
  EXPECT_EQ(record.file_id, 2);
  const std::string stored3D = " fname 1: " + ftext::Pad("cfg3d.txt", 64);
  const std::string storedBnd = " fname 1: " + ftext::Pad("bnd.txt", 64);
  EXPECT_EQ(Lines(out.out), (Strings{stored3D, " fname 2: shared.txt", storedBnd, " fname 2: shared.txt"}));

  // The ASSERT_TRUE inside the lambda returns from the lambda only; the checks after it still run
  // if the opening fails.
  Capture([&] { ASSERT_TRUE(pnsimio::OpenPNForcing_OK(io_, "cfg3d.txt", record)); });
  EXPECT_EQ(record.var_id, io_.forcing[0].ConfigVarID);
  // File id 0 stands for the configuration text itself, held in ConfigVarID; data files count from
  // 1, as with id 2 above.
  EXPECT_EQ(record.file_id, 0);
  ASSERT_TRUE(pnsimio::GetPNForcingNextLine_OK(io_, record, line_));
  EXPECT_EQ(Text(line_), "3d config line");

  // The record still held a valid variable id from cfg3d.txt. The failed search must not leave
  // that id standing, or later reads would deliver the wrong text.
  out = Capture([&] { ok = pnsimio::OpenPNForcing_OK(io_, "missing.txt", record); });
  EXPECT_FALSE(ok);
  const Strings lines = Lines(out.out);
  // The search prints the names it visits before the error, so only the last two lines are
  // compared.
  EXPECT_EQ(Strings(lines.end() - 2, lines.end()),
            (Strings{" OpenPNForcing_OK: The netCDF variable ID of the netCDF variable within which the file is "
                     "stored is out of range.",
                     "    var id = ****"}));
}

TEST_F(StoredTexts, ForcingTextEndsAtItsOwnLineCount) {
  // Data file 2 of the boundary forcing has one line; its variable has room
  // for three, the rest being fill.
  PnFileRecord record;
  Capture([&] { ASSERT_TRUE(pnsimio::OpenPNForcing_OK(io_, "shared.txt", record)); });
  int status = 99;
  ASSERT_TRUE(pnsimio::GetPNForcingNextLine_OK(io_, record, line_, status));
  EXPECT_EQ(status, pnsimio::kLineDelivered);
  EXPECT_EQ(Text(line_), "shared line 1");
  bool ok = true;
  auto out = Capture([&] { ok = pnsimio::GetPNForcingNextLine_OK(io_, record, line_, status); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(status, pnsimio::kEndOfText);
  EXPECT_EQ(record.line_num, 1);
  EXPECT_EQ(out.out, "");  // the caller asked for the status and handles the end

  // The overload without a status has no other way to tell the caller why it failed, so it prints
  // the reason; the counter is still 1.
  out = Capture([&] { ok = pnsimio::GetPNForcingNextLine_OK(io_, record, line_); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Lines(out.out), (Strings{" GetPNForcingNextLine_OK: The line counter exceeds the number of lines in the "
                                     "file.",
                                     "    line counter =    1    Number of lines =    1"}));

  // Next, back, next: the same line twice; back at line 0 fails.
  EXPECT_TRUE(pnsimio::BackPNForcingOneLine_OK(record));
  ASSERT_TRUE(pnsimio::GetPNForcingNextLine_OK(io_, record, line_));
  EXPECT_EQ(Text(line_), "shared line 1");
  EXPECT_TRUE(pnsimio::BackPNForcingOneLine_OK(record));
  EXPECT_FALSE(pnsimio::BackPNForcingOneLine_OK(record));
  EXPECT_EQ(record.line_num, 0);

  // A record that names no stored forcing text.
  PnFileRecord never;
  out = Capture([&] { ok = pnsimio::GetPNForcingNextLine_OK(io_, never, line_, status); });
  EXPECT_FALSE(ok);
  // A bad record gives kLineFailed, not kEndOfText, so a loop that reads until the end can tell
  // the two apart. The message is printed here even though a status was asked for.
  EXPECT_EQ(status, pnsimio::kLineFailed);
  EXPECT_EQ(Lines(out.out), (Strings{" GetPNForcingNextLine_OK: The file record names no stored forcing text.",
                                     "    var id = ****   file id =    0"}));
}

}  // namespace
