// Reader of the meteorological text file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reftestutil.hpp"
#include "support/testsupport.hpp"
#include "tools/reference/readers.hpp"

namespace {

using createTRref::metSTRUCT;
using testsupport::Capture;
using testsupport::Lines;

// Header names, units and the sensor word are compared without their padding. Only blanks are cut,
// so a carriage return left at the end of a word would still make a comparison fail.
std::string Trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

TEST(ReadMet, HourlyDayWithWindowsLineEnds) {
  metSTRUCT m;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralMet(reftest::DataFile("met_hourly.txt"), m)); });
  EXPECT_EQ(outcome.out, "");
  const double j = reftest::JD2005(1);
  EXPECT_EQ(m.numOfRows, 24);
  EXPECT_EQ(m.numOfCols, 6);
  // Seconds per day over the input interval: 86400 / 3600 = 24 records per day.
  EXPECT_EQ(m.inputsPerDay, 24);
  EXPECT_EQ(m.longWaveType, 1);
  EXPECT_EQ(Trim(m.windSensorHtType), "FLOATING");
  EXPECT_FLOAT_EQ(m.windSensorHt, 2.0F);
  EXPECT_DOUBLE_EQ(m.minMETJulDate, j);
  // The last record is for 23:00, so the range ends one interval before the next midnight.
  // Fractions such as 1/24 have no exact decimal form in the text, hence the tolerance of 1e-5
  // days, about 0.9 s.
  EXPECT_NEAR(m.maxMETJulDate, j + 23.0 / 24.0, 1e-5);
  for (int i = 1; i < 24; ++i) EXPECT_NEAR(m.METJulDate[static_cast<std::size_t>(i)] - m.METJulDate[i - 1], 1.0 / 24, 1e-5);
  // Short-wave: zero at night, 600 W m^-2 at noon.
  EXPECT_FLOAT_EQ(m.minMETdata[0], 0.0F);
  EXPECT_FLOAT_EQ(m.maxMETdata[0], 600.0F);
  // Column first, then row, both from 0. Row 0 is midnight, so row 12 is noon.
  EXPECT_FLOAT_EQ(m.data(0, 12), 600.0F);
  EXPECT_FLOAT_EQ(m.data(1, 23), 313.0F);
  // The energy columns are labelled as mean fluxes over the interval.
  EXPECT_EQ(Trim(m.dataHEADER[1]), "met_SW");
  // The header and unit vectors run one ahead of data(), because index 0 is not a data column:
  // short-wave is index 1 here and column 0 there. Rainfall, the sixth data column, has index 6.
  EXPECT_EQ(Trim(m.dataGraphicUnit[1]), "W m^-2 (mean over input interval)");
  EXPECT_EQ(Trim(m.dataGraphicUnit[2]), "W m^-2 (mean over input interval)");
  EXPECT_EQ(Trim(m.dataGraphicUnit[6]), "m");
}

// The keyword decides what the second data column means: incident flux, net flux or cloud cover.
// Type and unit must change together with it. The blanks around the third keyword are there to
// show that they do not prevent a match.
TEST(ReadMet, LongWaveKeywordsGiveTheirTypeAndUnit) {
  testsupport::TempDir dir;
  struct Case {
    const char* keyword;
    int type;
    const char* unit;
  } cases[] = {{"INCIDENT_LW", 1, "W m^-2 (mean over input interval)"},
               {"NETT_LW", 2, "W m^-2 (mean over input interval)"},
               {"  CLOUD_COVER  ", 3, "dimensionless"}};
  for (const auto& c : cases) {
    // Three rows at an interval of 86400 s, so inputsPerDay below is 86400 / 86400 = 1.
    const std::string path = dir.Write("met.txt", reftest::MetText(86400, 1, 3, c.keyword));
    metSTRUCT m;
    Capture([&] { EXPECT_TRUE(createTRref::readTovralMet(path, m)) << c.keyword; });
    EXPECT_EQ(m.longWaveType, c.type);
    EXPECT_EQ(Trim(m.dataGraphicUnit[2]), c.unit);
    EXPECT_EQ(m.inputsPerDay, 1);
  }
}

// The daily test file with line `line` (1-based) replaced.
std::string MetWithLine(int line, const std::string& text, int rows = 3) {
  auto lines = Lines(reftest::MetText(86400, 1, rows));
  lines[static_cast<std::size_t>(line - 1)] = text;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(ReadMet, RejectsBadInputWithItsReport) {
  testsupport::TempDir dir;
  const std::string name = dir.file("met.txt");
  const std::string inputError = "createTRref:  input error during read of meteorological file";
  const std::string intervalWrong = "createTRref:  given met data input interval is wrong";
  const std::string valueStop = "createTRref:  invalid value in the meteorological file";
  // Kept apart from valueStop: such a number is finite and can be read, but its size points to the
  // wrong unit for the radiation columns rather than to one bad value.
  const std::string energyStop =
      "createTRref:  the met file holds radiation energies per interval, not mean fluxes in W m^-2";
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
    std::string stop;  // empty: the reader returns false
  };
  std::vector<Case> cases{
      {"further word after the version", MetWithLine(1, "<#3> x"),
       {"    ***  Wrong meteorological (text) file version. Expected version string:  <#3>",
        "    You will need to update the meteorological text file before continuing."},
       "readTovralMet:  wrong met file version"},
      {"older version", MetWithLine(1, "<#2>"), {}, "readTovralMet:  wrong met file version"},
      {"empty file", "", {" VerifyReadStatus:   readStatus = -1"}, "readTovralMet:  wrong met file version"},
      {"interval not a factor of the day", MetWithLine(3, "7"),
       {" createTRref:  met data input interval is not a factor of the length of the day",
        "    number of secs per day =        86400   met data input interval =            7"},
       intervalWrong},
      {"interval zero", MetWithLine(3, "0"),
       {" createTRref:  met data input interval is not positive", "    met data input interval =            0"},
       intervalWrong},
      {"interval negative", MetWithLine(3, "-3600"), {"    met data input interval =        -3600"}, intervalWrong},
      {"interval with a decimal point", MetWithLine(3, "3600.0"),
       {" ******* INPUT ERROR *******", " Line:            3", " createTRref:  Data input interval (or period)."},
       inputError},
      {"long-wave keyword in lower case", MetWithLine(4, "incident_lw"),
       {" createTRref:  invalid long wave indicator string in met file.", "    string = incident_lw",
        "    Valid values are  'INCIDENT_LW', 'NETT_LW' or 'CLOUD_COVER' only."},
       "createTRref:  invalid long wave indicator string in meteorological file"},
      {"unknown wind sensor word", MetWithLine(5, "MAST 10.0"),
       {" createTRref:  invalid wind speed sensor height indicator string in met file.", "    string = MAST"},
       "createTRref:  invalid wind speed sensor height indicator string in met file"},
      {"negative sensor height", MetWithLine(5, "FIXED_HT -2"),
       {" createTRref:  value of wind speed sensor height =  -2.000000E+00",
        "    wind speed sensor height must be non-negative."},
       "createTRref:  wind speed sensor height must be non-negative"},
      {"sensor height missing, header begins with a word", MetWithLine(5, "FIXED_HT"),
       {" ******* INPUT ERROR *******", " Line:            5",
        " createTRref:  error during reading of wind speed sensor information.",
        "                <height_indicator>   <height_value>"},
       "createTRref:  input error during read of wind speed sensor info"},
      {"a value that is no number", MetWithLine(8, "2005002 100 300.0 warm 10.0 3.5 0.001"),
       {" ******* Input Error *******", " Line:            8", " createTRref:  Line            8: Meterological data."},
       inputError},
      {"a row one value short", MetWithLine(8, "2005002 100 300.0 12.5 10.0 3.5"),
       {" ******* UNEXPECTED END OF FILE  *******", " createTRref:  Line            8: Meterological data."},
       "createTRref:  unexpected end of file during read of meteorological file"},
      {"an empty line after the last row", reftest::MetText(86400, 1, 3) + "\n",
       {" ******* UNEXPECTED END OF FILE  *******", " Line:           10"},
       "createTRref:  unexpected end of file during read of meteorological file"},
      {"a date in 1899", MetWithLine(8, "1899365 100 300.0 12.5 10.0 3.5 0.001"),
       {" JDnumFROMOrdDate:  year is not in valid range.",
        " ***  createTRref.readTovralMet:  error converting ordinal start date to Julian Day number.",
        "      for metSTRUCT%METJulDate(           2)", "    Jul_Date(           1) =   -9999.000",
        "    Jul_Date(           2) =   -9999.000", " createTRref.readTovralMet:  Error detected in the " + name + " file.",
        "       of the input time step)."},
       "createTRref:  date-time error in met file"},
      {"a day missing", MetWithLine(8, "2005003 100 300.0 12.5 10.0 3.5 0.001"),
       {" DatesCorrect:  Time increment wrong."}, "createTRref:  date-time error in met file"},
      {"no data rows", MetWithLine(1, "<#3>", 0),
       {" createTRref.readTovralMet:  The met file " + name + " holds no data rows."},
       "createTRref:  no data in met file"},
      {"sensor height not a number", MetWithLine(5, "FIXED_HT nan"),
       {" createTRref:  wind speed sensor height = NaN cannot be used: it must be a finite number.",
        " Line:            5"},
       valueStop},
      {"air temperature not a number", MetWithLine(8, "2005002 100 300.0 nan 10.0 3.5 0.001"),
       {" createTRref:  air temperature = NaN cannot be used: it must be a finite number.", " File Name: " + name,
        " Line:            8"},
       valueStop},
      {"infinite rainfall", MetWithLine(8, "2005002 100 300.0 12.5 10.0 3.5 inf"),
       {" createTRref:  rainfall = Infinity cannot be used: it must be a finite number."}, valueStop},
      {"negative wind speed", MetWithLine(8, "2005002 100 300.0 12.5 10.0 -3.5 0.001"),
       {" createTRref:  wind speed = -3.500000E+00 cannot be used: it must not be negative.", " Line:            8"},
       valueStop},
      {"negative short-wave flux", MetWithLine(7, "2005001 -1 300.0 12.5 10.0 3.5 0.001"),
       {" createTRref:  short-wave radiation = -1.000000E+00 cannot be used: a flux must not be negative."},
       valueStop},
      {"negative vapour pressure", MetWithLine(9, "2005003 100 300.0 12.5 -10.0 3.5 0.001"),
       {" createTRref:  vapour pressure = -1.000000E+01 cannot be used: it must not be negative.",
        " Line:            9"},
       valueStop},
      {"short-wave energy per day", MetWithLine(8, "2005002 1.2e7 300.0 12.5 10.0 3.5 0.001"),
       {" createTRref:  short-wave radiation = 1.200000E+07 cannot be used: a mean flux above the solar constant "
        "(1361 W m^-2).",
        " Line:            8",
        "    The file seems to hold energies per input interval (J m^-2), not mean fluxes (W m^-2):"},
       energyStop},
      {"long-wave energy per day", MetWithLine(8, "2005002 100 2.6e7 12.5 10.0 3.5 0.001"),
       {" createTRref:  incident long-wave radiation = 2.600000E+07 cannot be used: a mean flux beyond 1000 W "
        "m^-2.",
        "    The file seems to hold energies per input interval (J m^-2), not mean fluxes (W m^-2):"},
       energyStop},
      {"net long-wave energy per hour", [] {
         // MetWithLine replaces one line and this case needs two, the row and the keyword, as the
         // report must name the net flux. Over an hour -3.6e5 J m^-2 is a mean of -100 W m^-2, so
         // the size and not the sign makes it an energy.
         auto t = MetWithLine(8, "2005002 100 -3.6e5 12.5 10.0 3.5 0.001");
         // 11 is the length of INCIDENT_LW. If the word were absent, find would give npos and
         // replace would throw, so a change of the default keyword in MetText shows at once.
         return t.replace(t.find("INCIDENT_LW"), 11, "NETT_LW");
       }(),
       {" createTRref:  net long-wave radiation = -3.600000E+05 cannot be used: a mean flux beyond 1000 W m^-2."},
       energyStop},
      {"cloud cover above one", [] {
         auto t = MetWithLine(8, "2005002 100 1.5 12.5 10.0 3.5 0.001");
         for (auto at = t.find(" 300.0 "); at != std::string::npos; at = t.find(" 300.0 ")) t.replace(at, 7, " 0.5 ");
         return t.replace(t.find("INCIDENT_LW"), 11, "CLOUD_COVER");
       }(),
       {" createTRref:  cloud cover = 1.500000E+00 cannot be used: a cloud cover is a fraction from 0 to 1."},
       valueStop},
      {"header line missing", "<#3>\ncomment\n86400\nNETT_LW\nFIXED_HT 2\n",
       {" ******* UNEXPECTED END OF FILE  *******", " Line:            6", " createTRref:  Missing header information."},
       "createTRref:  input error during read of meteorological  file"},
  };
  for (const auto& c : cases) {
    dir.Write("met.txt", c.content);
    metSTRUCT m;
    // Preset to true: when the reader stops, the assignment below is not reached, and a false must
    // come from the reader itself.
    bool result = true;
    auto outcome = Capture([&] { result = createTRref::readTovralMet(name, m); });
    reftest::ExpectRefused(outcome, result, c.stop, c.lines, c.what);
  }
}

// The limit is inclusive: 1.0 draws the warning and 0.999 does not. The warning does not fail the
// read, which still returns true.
TEST(ReadMet, RainfallOfAMetreOrMoreDrawsAWarning) {
  testsupport::TempDir dir;
  auto lines = Lines(reftest::MetText(86400, 1, 3));
  lines[6] = "2005001 100 300.0 12.5 10.0 3.5 1.0";
  lines[7] = "2005002 100 300.0 12.5 10.0 3.5 0.999";
  lines[8] = "2005003 100 300.0 12.5 10.0 3.5 150.0";
  std::string content;
  for (const auto& l : lines) content += l + "\n";
  const std::string path = dir.Write("met.txt", content);
  metSTRUCT m;
  auto outcome = Capture([&] { EXPECT_TRUE(createTRref::readTovralMet(path, m)); });
  // The value is printed four characters wide with one decimal: 1.0 fits, while 150.0 needs five
  // and comes out as asterisks. The whole output is compared, which also proves that record 2 is
  // silent.
  EXPECT_EQ(outcome.out,
            " ***  Rainfall >=  1.0 for met rainfall data record            1\n"
            "        NB: Rainfall should be in units of metre, NOT millimetres.\n"
            " ***  Rainfall >= **** for met rainfall data record            3\n"
            "        NB: Rainfall should be in units of metre, NOT millimetres.\n");
  EXPECT_FLOAT_EQ(m.maxMETdata[5], 150.0F);  // warned, not changed
}

}  // namespace
