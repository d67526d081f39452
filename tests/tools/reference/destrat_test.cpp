// Reader of the destratification text file and its device lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reftestutil.hpp"
#include "support/testsupport.hpp"
#include "tools/reference/readers.hpp"

namespace {

using createTRref::destratSTRUCT;
using testsupport::Capture;
using testsupport::Lines;

// Reads a file of one diffuser and one impeller and checks what the reader derives from it: the
// split of the devices by type, the column numbers, the parameters per type and the extremes per
// column. A good read prints nothing, so the captured output has to be empty.
TEST(ReadDestrat, OneDiffuserOneImpeller) {
  destratSTRUCT d;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralDestrat(reftest::DataFile("destrat.txt"), d)); });
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(d.numOfDestratDevices, 2);
  EXPECT_EQ(d.numOfCols, 2);
  EXPECT_EQ(d.numOfRows, 3);
  EXPECT_EQ(d.numOfDiffusers, 1);
  // Column numbers count from 1 in the order of the device lines. The diffuser stands first and
  // gets 1, the impeller second and gets 2.
  EXPECT_EQ(d.diffuserColNums, std::vector<int>{1});
  EXPECT_EQ(d.heightsOfDiffusers, std::vector<float>{2.5F});
  EXPECT_EQ(d.numOfDiffuserPorts, std::vector<int>{10});
  EXPECT_EQ(d.numOfImpellers, 1);
  EXPECT_EQ(d.impellerColNums, std::vector<int>{2});
  EXPECT_EQ(d.lengthsOfImpellers, std::vector<float>{1.5F});
  EXPECT_EQ(d.diametersOfImpellers, std::vector<float>{0.8F});
  // The header names are those of the flow rate columns, so the word above the dates is left out.
  // They are compared in the padded form that Pad64 gives.
  EXPECT_EQ(d.dataHEADER, (std::vector<std::string>{reftest::Pad64("D1"), reftest::Pad64("P2")}));
  const double j = reftest::JD2005(5);
  EXPECT_EQ(d.DESTRATdate, (std::vector<double>{j, j + 1, j + 2}));
  EXPECT_EQ(d.minDESTRATdate, j);
  EXPECT_EQ(d.maxDESTRATdate, j + 2);
  EXPECT_EQ(d.minDESTRATdata, (std::vector<float>{0.0F, 0.0F}));
  EXPECT_EQ(d.maxDESTRATdata, (std::vector<float>{0.7F, 1.5F}));
  // Indices of data() count from 0, unlike the column numbers above. The value shows it: 1.25 lies
  // above the 0.7 maximum of the first device, so index 1 must be the second one.
  EXPECT_FLOAT_EQ(d.data(1, 1), 1.25F);
}

TEST(ReadDestrat, DeviceOrderGivesTheColumnNumbers) {
  testsupport::TempDir dir;
  // Layout of the file: version, comment, device count, one line per device, header, then rows of
  // an ordinal date and one rate per device. The words after the third device's two numbers are
  // ignored and must not make the read fail.
  const std::string path = dir.Write(
      "d.txt", "<#2>\nc\n3\nIMPELLER 1 2\nDIFFUSER 3.0 4\nIMPELLER 5 6  further words\nDate A B C\n2005001 1 2 3\n");
  destratSTRUCT d;
  Capture([&] { EXPECT_TRUE(createTRref::readTovralDestrat(path, d)); });
  EXPECT_EQ(d.impellerColNums, (std::vector<int>{1, 3}));
  EXPECT_EQ(d.diffuserColNums, std::vector<int>{2});
  // Entry k of this vector belongs to entry k of impellerColNums: column 1 has diameter 2.0,
  // column 3 has 6.0.
  EXPECT_EQ(d.diametersOfImpellers, (std::vector<float>{2.0F, 6.0F}));
  // A single row: its values are the extremes.
  EXPECT_EQ(d.minDESTRATdata, d.maxDESTRATdata);
}

TEST(ReadDestrat, ImpellersOnlyLeaveTheDiffuserArraysAbsent) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("d.txt", "<#2>\nc\n1\nIMPELLER 1 2\nDate A\n2005001 1\n2005002 1\n");
  destratSTRUCT d;
  Capture([&] { EXPECT_TRUE(createTRref::readTovralDestrat(path, d)); });
  // A type without devices has count 0 and empty vectors, not vectors with a filler entry.
  EXPECT_EQ(d.numOfDiffusers, 0);
  EXPECT_TRUE(d.diffuserColNums.empty());
  EXPECT_TRUE(d.heightsOfDiffusers.empty());
}

std::string DestratWith(const std::string& devices, const std::string& rows, const std::string& count = "2") {
  return "<#2>\nc\n" + count + "\n" + devices + "Date D1 P2\n" + rows;
}

TEST(ReadDestrat, RejectsBadInputWithItsReport) {
  testsupport::TempDir dir;
  const std::string name = dir.file("d.txt");
  const std::string devices = "DIFFUSER 2.5 10\nIMPELLER 1.5 0.8\n";
  const std::string rows = "2005001 1 2\n2005002 1 2\n";
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
    std::string stop;  // empty: the reader returns false
  };
  std::vector<Case> cases{
      {"further word after the version", "<#2> x\n",
       {"    ***  Wrong destratification (text) file version. Expected version string:  <#2>"},
       "readTovraldestrat:  wrong destrat file version"},
      {"newer version", "<#3>\n", {}, "readTovraldestrat:  wrong destrat file version"},
      {"empty file", "", {" VerifyReadStatus:   readStatus = -1"}, "readTovraldestrat:  wrong destrat file version"},
      {"no devices", DestratWith(devices, rows, "0"),
       {" File Name: " + name, " Line:            3",
        " createTRref:  INPUT ERROR -- The number of destratifier devices must be a +ve integer",
        "    destratSTRUCT%numOfDestratDevices =            0"},
       ""},
      {"negative device count", DestratWith(devices, rows, "-2"),
       {"    destratSTRUCT%numOfDestratDevices =           -2"}, ""},
      {"type word in lower case", DestratWith("diffuser 2.5 10\nIMPELLER 1.5 0.8\n", rows),
       {" createTRref.numOfEachDestratType:  the count for the number of destrat devices is wrong",
        "    numOfDiffusers =            0   numOfImpellers =            1",
        "    numOfDestratDevices =            2"},
       "*** createTRref.numOfEachDestratType:  Numbers of destrat devices wrong"},
      {"blank device line", DestratWith("DIFFUSER 2.5 10\n\n", rows),
       {"    deviceType:"}, "*** createTRref.numOfEachDestratType:  Error on reading into deviceType"},
      {"file ends in the device lines", "<#2>\nc\n2\nDIFFUSER 2.5 10\n",
       {" createTRref:  number of destratifier devices = 2, but the file holds 1 lines after it for the device "
        "lines and the header line.",
        " File Name: " + name, " Line:            3"},
       ""},
      {"a count near the largest integer", DestratWith(devices, rows, "2147483647"),
       {" createTRref:  number of destratifier devices = 2147483647, but the file holds 5 lines after it for the "
        "device lines and the header line."},
       ""},
      {"diffuser height not a number", DestratWith("DIFFUSER nan 10\nIMPELLER 1.5 0.8\n", rows),
       {" createTRref:  diffuser height = NaN cannot be used: it must be a finite number, 0 or more.",
        " File Name: " + name, " Line:            4"},
       "createTRref:  invalid value in the destrat file"},
      {"diffuser without any port", DestratWith("DIFFUSER 2.5 0\nIMPELLER 1.5 0.8\n", rows),
       {" createTRref:  number of diffuser ports = 0.000000E+00 cannot be used: a diffuser has at least one port."},
       "createTRref:  invalid value in the destrat file"},
      {"impeller of no diameter", DestratWith("DIFFUSER 2.5 10\nIMPELLER 1.5 0\n", rows),
       {" createTRref:  impeller diameter = 0.000000E+00 cannot be used: it must be a finite number above 0.",
        " Line:            5"},
       "createTRref:  invalid value in the destrat file"},
      {"an infinite flow rate", DestratWith(devices, "2005001 1 2\n2005002 inf 2\n"),
       {" createTRref:  flow rate of destratifier 1 = Infinity cannot be used: it must be a finite number.",
        " Line:            8"},
       ""},
      {"diffuser without ports", DestratWith("DIFFUSER 2.5\nIMPELLER 1.5 0.8\n", rows),
       {" createTRref.destratDeviceInfo:  Error on reading diffuser parameters for",
        "    destratifier device number            1"},
       "createTRref.destratDeviceInfo:  error during read of diffuser parameters"},
      {"ports not a whole number", DestratWith("DIFFUSER 2.5 3.5\nIMPELLER 1.5 0.8\n", rows), {},
       "createTRref.destratDeviceInfo:  error during read of diffuser parameters"},
      {"impeller without diameter", DestratWith("DIFFUSER 2.5 10\nIMPELLER 1.5\n", rows),
       {" createTRref.destratDeviceInf:  Error on reading impeller parameters for",
        "    destratifier device number            2"},
       "createTRref.destratDeviceInf:  error during read of impeller parameters"},
      {"diameter beyond column 80", DestratWith("DIFFUSER 2.5 10\nIMPELLER 1.5" + std::string(70, ' ') + "0.8\n", rows),
       {}, "createTRref.destratDeviceInf:  error during read of impeller parameters"},
      {"a negative flow rate", DestratWith(devices, "2005001 1 2\n2005002 -0.5 2\n"),
       {" VERIFY_DATA:  destrat file has invalid forcing data value(s). All data values must",
        "    Value = -0.5000000E+00     row =            2   column =            1"},
       ""},
      {"a blank line after the last row", DestratWith(devices, rows + "\n"),
       {" createTRref: readStatus =           -1",
        "    Problem occurred whilst trying to read line number           9",
        " createTRref: Error in reading the destrat text file " + name},
       ""},
      {"header with fewer names", "<#2>\nc\n2\nDIFFUSER 2.5 10\nIMPELLER 1.5 0.8\nDate D1\n" + rows,
       {"    Problem occurred whilst trying to read line number           8",
        " createTRref: Error in reading the destrat text file " + name},
       ""},
      {"file ends after the device lines", "<#2>\nc\n2\n" + devices,
       {" createTRref:  number of destratifier devices = 2, but the file holds 2 lines after it for the device "
        "lines and the header line."},
       ""},
      {"no data rows", DestratWith(devices, ""),
       {" createTRref.readTovralDestrat:  The destrat file " + name + " holds no data rows."}, ""},
      {"a rate that is no number", DestratWith(devices, "2005001 1 lots\n"),
       {" createTRref: readStatus =         5010", " createTRref: Error in reading the destrat text file " + name}, ""},
      {"row 3 of 5 in 2401", DestratWith(devices, "2005001 1 2\n2005002 1 2\n2401001 1 2\n2005004 1 2\n2005005 1 2\n"),
       {"      for destratSTRUCT%DESTRATdate(           3)", "    Jul_Date(           3) =   -9999.000"}, ""},
      {"rows two days apart", DestratWith(devices, "2005001 1 2\n2005003 1 2\n"),
       {" DatesCorrect:  Time increment wrong."}, ""},
  };
  for (const auto& c : cases) {
    dir.Write("d.txt", c.content);
    destratSTRUCT d;
    // Starts as true so that a false can come from the reader alone. If the reader stops instead
    // of returning, the assignment is not reached and the value says nothing.
    bool result = true;
    auto outcome = Capture([&] { result = createTRref::readTovralDestrat(name, d); });
    reftest::ExpectRefused(outcome, result, c.stop, c.lines, c.what);
  }
}

// The count must equal the size of the index vector, and its entries must be set. A null pointer
// stands for a type without devices, so it fits a count of 0 and not a count of 1.
TEST(DeviceCountIsOk, CountAgainstTheIndexVector) {
  const std::vector<int> two{1, 3};
  // -9999 marks an entry that no device has filled. The size agrees with a count of 2, so the
  // refusal below comes from the mark alone.
  const std::vector<int> unset{1, -9999};
  EXPECT_TRUE(createTRref::DEVICECOUNTISOK(0, nullptr));
  EXPECT_FALSE(createTRref::DEVICECOUNTISOK(1, nullptr));
  EXPECT_TRUE(createTRref::DEVICECOUNTISOK(2, &two));
  EXPECT_FALSE(createTRref::DEVICECOUNTISOK(1, &two));
  EXPECT_FALSE(createTRref::DEVICECOUNTISOK(0, &two));
  EXPECT_FALSE(createTRref::DEVICECOUNTISOK(2, &unset));
}

TEST(DestratDeviceInfo, GuardsAgainstArraysOfAnotherCount) {
  // Arrays sized for no diffuser while a line says DIFFUSER: the counts are
  // reported and nothing is written past an array.
  destratSTRUCT d;
  // Sized for one impeller; the diffuser vectors stay empty as constructed. Calling the function
  // directly lets the test choose sizes that contradict the device lines.
  d.impellerColNums.assign(1, -9999);
  d.lengthsOfImpellers.assign(1, 0.0F);
  d.diametersOfImpellers.assign(1, 0.0F);
  auto outcome = Capture([&] { createTRref::destratDeviceInfo({"DIFFUSER 1 2", "IMPELLER 1 2"}, d); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.stopMessage, "destratDeviceInfo:  error in count of diffuser destrat devices");
  // The count in the report already includes the diffuser at hand, hence 1 against a size of 0.
  EXPECT_NE(outcome.out.find("    diffuserCount =            1   SIZE(diffuserColNumsV) =            0"),
            std::string::npos);
}

}  // namespace
