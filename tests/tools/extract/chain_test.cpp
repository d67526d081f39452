// From text files to a simulation file: createTRsim, createTRref and
// extractTRinfo run one after another on the example inputs, and the result
// checked group by group against the text files.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hydro/simfile/trsimio.hpp"
#include "reffixture.hpp"
#include "support/testsupport.hpp"

namespace {

// The build passes ZLT_TEST_DATA_DIR as a string literal; the examples are found from its parent
// folder, so moving either folder breaks the tests that read them.
const std::string kExamples = std::string(ZLT_TEST_DATA_DIR) + "/../examples/simple";
// Midnight, 1 January 2010 (ordinal date 2010001).
constexpr double kJan1st2010 = 2455197.5;

// The data rows of an example file: ordinal day -> the numbers after the
// date (and, in the inflow file, after the stream number).
std::map<int, std::vector<double>> DataRows(const std::string& file, int headerLines, int skipColumns) {
  // A file that cannot be opened is not reported here: the loops read nothing and the map comes
  // back empty. The failure then shows in Column, whose at() throws for the first day asked for.
  std::ifstream in(kExamples + "/" + file);
  std::string line;
  for (int i = 0; i < headerLines && std::getline(in, line); ++i) {
  }
  std::map<int, std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double date = 0;
    // Lines that do not start with a number, blank ones among them, are passed over, so only the
    // header needs an exact count.
    if (!(words >> date)) continue;
    double skipped = 0;
    for (int i = 0; i < skipColumns; ++i) words >> skipped;
    std::vector<double> values;
    // Reading ends at the first word that is not a number or at the end of the line, so rows may
    // differ in length.
    for (double v = 0; words >> v;) values.push_back(v);
    // The key keeps only the day of the year: 2010032 % 1000 = 32. Rows of two years, or of two
    // streams on one day, would share a key and the last one read would win; the one-year,
    // one-stream examples do not meet this.
    rows[static_cast<int>(date) % 1000] = values;
  }
  return rows;
}

// Column `column` of the rows for days first .. first + days - 1, as floats.
std::vector<float> Column(const std::map<int, std::vector<double>>& rows, int first, int days, std::size_t column) {
  std::vector<float> v;
  // Both look-ups use at(), so a missing day or a short row throws instead of comparing against a
  // made-up zero. The cast to float matters too: the tests compare with exact equality against
  // values stored as floats, and the unrounded doubles from the text would differ.
  for (int d = first; d < first + days; ++d) v.push_back(static_cast<float>(rows.at(d).at(column)));
  return v;
}

class ChainTest : public ::testing::Test {
 protected:
  // The program is given the temporary folder to run in, which is why the tests pass bare names
  // such as "ref.nc" and later read the same file through dir.file("ref.nc").
  testsupport::RunResult Run(const std::string& program, const std::vector<std::string>& args) {
    return testsupport::RunProgram(program, args, dir.path());
  }
  std::string Example(const std::string& name) const { return kExamples + "/" + name; }

  // createTRsim and createTRref on the example inputs (with or without the
  // destratification file); the configuration text written as config.txt.
  void Prepare(bool withDestrat, const std::string& config) {
    // The blank in "my sim.nc" is deliberate test data: the name has to pass whole through each
    // program that is given it.
    auto r = Run("createTRsim", {Example("profile.txt"), Example("params.txt"), "my sim.nc"});
    // A failed ASSERT leaves only this helper, not the test that called it, and it compiles only
    // because Prepare returns void.
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    std::vector<std::string> refArgs = {Example("morphometry.txt"), Example("met_daily.txt"), Example("inflow.txt"),
                                        Example("withdrawal.txt")};
    // The optional destratification file has to stand after the four required inputs and before
    // the output name, so the output name is pushed last in both cases.
    if (withDestrat) refArgs.push_back(Example("destrat.txt"));
    refArgs.push_back("ref.nc");
    r = Run("createTRref", refArgs);
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    dir.Write("config.txt", config);
  }

  // Must stay declared before sim, whose initialiser calls dir.file; members are initialised in
  // the order of declaration.
  testsupport::TempDir dir;
  std::string sim = dir.file("my sim.nc");
};

// Starts from the example configuration and replaces only the start day, the length and the
// destratification line, so the other settings the tests expect, such as the three output
// selections, come from the example file.
std::string Config(const std::string& startDay, int days, const std::string& destratLine) {
  std::ifstream in(kExamples + "/config.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Lines: version, comment, start day, length, ..., destratification line, flag.
  lines.at(2) = startDay;
  lines.at(3) = std::to_string(days);
  // Counted from the end, because this line is the last but one. A blank line added at the end of
  // the example file would shift the count and overwrite the wrong line.
  lines.at(lines.size() - 2) = destratLine;
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

TEST_F(ChainTest, ExampleInputsBecomeARunnableSimulationFile) {
  // February 2010: days 32 to 59.
  Prepare(false, Config("2010032", 28, "F"));
  auto r = Run("extractTRinfo", {"ref.nc", "my sim.nc", "config.txt"});
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  // Searched for rather than compared whole, since the program prints other lines around it.
  EXPECT_NE(r.out.find("    ----- Successfully configured the simulation file my sim.nc -----\n"), std::string::npos);

  // Configuration.
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "configStartDate"), std::vector<double>{kJan1st2010 + 31});
  // With braces this is a vector holding the single value 28; parentheses would make 28 zeros.
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "configNumModelDays"), std::vector<double>{28});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "tovralDisplayParam"), std::vector<double>{8});
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "configNumOutputSelections"), std::vector<double>{3});

  // Morphometry: copied whole.
  EXPECT_EQ(reffixture::DimLength(sim, "morphNumStream"), 1);
  EXPECT_EQ(reffixture::DimLength(sim, "morphNumStg"), 16);
  EXPECT_EQ(reffixture::ReadFloats(sim, "morph_AREA"), reffixture::ReadFloats(dir.file("ref.nc"), "morph_AREA"));
  EXPECT_EQ(reffixture::ReadNames(sim, "morphStreamName"), std::vector<std::string>{"Glenamong"});
  // The attribute comes back as a double and 53.95 has no exact binary form, so both sides are
  // brought to float and compared with a small tolerance.
  EXPECT_FLOAT_EQ(static_cast<float>(reffixture::ReadNumAtt(sim, "", "tovralLakeLatitude").at(0)), 53.95F);

  // Meteorology: the February rows of the text file, fluxes in W m^-2.
  auto met = DataRows("met_daily.txt", 6, 0);
  EXPECT_EQ(reffixture::DimLength(sim, "metRows"), 28);
  // The last argument counts the numbers after the date from 0, so 0, 1 and 5 here are the first,
  // second and sixth.
  EXPECT_EQ(reffixture::ReadFloats(sim, "met_SW"), Column(met, 32, 28, 0));
  EXPECT_EQ(reffixture::ReadFloats(sim, "met_LW_related"), Column(met, 32, 28, 1));
  EXPECT_EQ(reffixture::ReadFloats(sim, "met_RAIN"), Column(met, 32, 28, 5));
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "met_SW", "unit"), "W m^-2 (mean over input interval)");
  std::vector<double> dates = reffixture::ReadDoubles(sim, "met_DATE");
  // An ASSERT, because front() and back() on an empty vector are undefined. Day 32 lies 31 days
  // after 1 January and day 59 lies 58 days after it, which gives the two offsets checked next.
  ASSERT_EQ(dates.size(), 28U);
  EXPECT_EQ(dates.front(), kJan1st2010 + 31);
  EXPECT_EQ(dates.back(), kJan1st2010 + 58);

  // Inflow: volume, temperature and salinity of the one stream.
  auto inflow = DataRows("inflow.txt", 4, 1);
  EXPECT_EQ(reffixture::ReadFloats(sim, "stream_1_VOL"), Column(inflow, 32, 28, 0));
  EXPECT_EQ(reffixture::ReadFloats(sim, "stream_1_TEMP"), Column(inflow, 32, 28, 1));
  // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
  // inside the braces.
  EXPECT_EQ(reffixture::ReadNames(sim, "streamParameter"), (std::vector<std::string>{"VOL", "TEMP", "SAL"}));
  EXPECT_TRUE(reffixture::ReadNumAtt(sim, "", "WQ_enumerated").empty());

  // Withdrawal.
  auto wdr = DataRows("withdrawal.txt", 3, 0);
  EXPECT_EQ(reffixture::ReadFloats(sim, "withdrawal_MillRace"), Column(wdr, 32, 28, 0));
  EXPECT_EQ(reffixture::ReadNames(sim, "withdrawalOutletName"), std::vector<std::string>{"MillRace"});

  // No destratification group without the switch.
  EXPECT_FALSE(reffixture::HasVar(sim, "destrat_DATE"));
}

TEST_F(ChainTest, SimulationFileAccessLayerReadsTheExtractedFile) {
  Prepare(false, Config("2010032", 28, "F"));
  ASSERT_EQ(Run("extractTRinfo", {"ref.nc", "my sim.nc", "config.txt"}).exitStatus, 0);
  auto met = DataRows("met_daily.txt", 6, 0);
  auto wdr = DataRows("withdrawal.txt", 3, 0);
  // An ASSERT inside the lambda leaves only the lambda. A stop raised by the library is recorded
  // in the outcome instead, and the last line of the test reports it with the captured output.
  auto outcome = testsupport::Capture([&] {
    trsimio::SimFile file;
    ASSERT_TRUE(trsimio::InitTrSimIO_OK(file, sim));
    int startDay = 0;
    int numDays = 0;
    int displayParam = 0;
    int metStep = 0;
    int streams = 0;
    EXPECT_TRUE(trsimio::StartDate_OK(file, startDay));
    EXPECT_TRUE(trsimio::NumOfModelDays_OK(file, numDays));
    EXPECT_TRUE(trsimio::DisplayParam_OK(file, displayParam));
    EXPECT_TRUE(trsimio::MetDataTimeStep_OK(file, metStep));
    EXPECT_TRUE(trsimio::NumOfStreams_OK(file, streams));
    EXPECT_EQ(startDay, 2010032);
    EXPECT_EQ(numDays, 28);
    // 86400 seconds are 24 x 3600, one day, as the daily rows of the example require.
    EXPECT_EQ(metStep, 86400);
    EXPECT_EQ(streams, 1);
    // No day is handed to the two read calls; date is a result. The loop therefore checks that the
    // records come out one after another, from 2010032 to 2010059, and an extra read call before
    // or inside it would upset the sequence.
    for (int day = 32; day < 60; ++day) {
      int date = 0;
      // Declared inside the loop and zeroed, so a call that filled in nothing could not pass on
      // the values of the day before.
      std::array<float, trsimio::kNumMetParams> values{};
      ASSERT_TRUE(trsimio::CurrentMetData_OK(file, date, values)) << day;
      EXPECT_EQ(date, 2010000 + day);
      EXPECT_EQ(values[0], static_cast<float>(met.at(day).at(0)));
      // One element, for the single outlet of the example.
      std::array<float, 1> volume{};
      ASSERT_TRUE(trsimio::CurrentOutletWithdrawalData_OK(file, date, volume)) << day;
      EXPECT_EQ(date, 2010000 + day);
      EXPECT_EQ(volume[0], static_cast<float>(wdr.at(day).at(0)));
    }
    EXPECT_TRUE(trsimio::EXITTRSIMIO_OK(file));
  });
  EXPECT_FALSE(outcome.stopped) << outcome.stopMessage << "\n" << outcome.out;
}

TEST_F(ChainTest, DestratificationGroupIsCopiedWhenSwitchedOn) {
  // All of 2010, which is not a leap year: days 1 to 365, so each row of the group is compared.
  Prepare(true, Config("2010001", 365, "T CONTINUOUS_OP"));
  auto r = Run("extractTRinfo", {"ref.nc", "my sim.nc", "config.txt"});
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  auto destrat = DataRows("destrat.txt", 5, 0);
  EXPECT_EQ(reffixture::ReadNames(sim, "destratDeviceName"), std::vector<std::string>{"Bubbler1"});
  EXPECT_EQ(reffixture::ReadFloats(sim, "destrat_Bubbler1"), Column(destrat, 1, 365, 0));
  EXPECT_EQ(reffixture::ReadNumAtt(sim, "", "destratDiffuserColNums"), std::vector<double>{1});
  EXPECT_EQ(reffixture::ReadTextAtt(sim, "", "destratOpPeriod"), "CONTINUOUS_OP");
  EXPECT_EQ(reffixture::DimLength(sim, "destratRows"), 365);
}

TEST_F(ChainTest, InflowRowsWithAGapReachOnlyPeriodsWithoutIt) {
  // The example inflow file without the rows of days 100 to 104.
  std::ifstream in(Example("inflow.txt"));
  std::string text;
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 can match only at the start of the line, so it tests the date at the
    // front and not the same digits further along.
    const bool gap = line.rfind("2010100", 0) == 0 || line.rfind("2010101", 0) == 0 || line.rfind("2010102", 0) == 0 ||
                     line.rfind("2010103", 0) == 0 || line.rfind("2010104", 0) == 0;
    if (!gap) text += line + "\n";
  }
  dir.Write("inflow gap.txt", text);
  auto r = Run("createTRsim", {Example("profile.txt"), Example("params.txt"), "my sim.nc"});
  ASSERT_EQ(r.exitStatus, 0) << r.out;
  r = Run("createTRref", {Example("morphometry.txt"), Example("met_daily.txt"), "inflow gap.txt",
                          Example("withdrawal.txt"), "ref.nc"});
  ASSERT_EQ(r.exitStatus, 0) << r.out;
  // 365 daily rows less the five left out.
  EXPECT_EQ(reffixture::DimLength(dir.file("ref.nc"), "streamRows"), 360);

  // A period across the gap is refused, naming its first missing day.
  dir.Write("config.txt", Config("2010090", 20, "F"));
  // Taken before the refused run, so that the comparison after it shows the file unchanged byte
  // for byte.
  const std::string before = testsupport::ReadFile(sim);
  r = Run("extractTRinfo", {"ref.nc", "my sim.nc", "config.txt"});
  EXPECT_NE(r.exitStatus, 0);
  // The period runs from day 90 to day 109, and day 100 is the first one missing. Its Julian date
  // is 2455197.5 + 99 = 2455296.5.
  EXPECT_NE(r.out.find(" extractTovralInflow: The reference file holds no inflow record for the simulated day 2010100 "
                       "(Julian day 2455296.500),\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(testsupport::ReadFile(sim), before);

  // A period after it is copied from the right rows.
  dir.Write("config.txt", Config("2010105", 10, "F"));
  // The same simulation file can be used again because the refused run left it as it was. Day 105
  // now sits five rows earlier than in the full file, so a row worked out from the date alone
  // would give day 110; the expected values come from the file without the gap.
  r = Run("extractTRinfo", {"ref.nc", "my sim.nc", "config.txt"});
  ASSERT_EQ(r.exitStatus, 0) << r.out;
  auto inflow = DataRows("inflow.txt", 4, 1);
  EXPECT_EQ(reffixture::ReadFloats(sim, "stream_1_VOL"), Column(inflow, 105, 10, 0));
}

}  // namespace
