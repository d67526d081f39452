// The completeness check and, in the text-file mode, the completion of the
// initialisation file from a console: the dialogue on a scripted stream, the
// completed file read again, and a batch run without a console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "init_fixture.hpp"
#include "support/testsupport.hpp"
#include "wq/output/peluna_fileio_init.hpp"

namespace {

using inittest::At;
using testsupport::Capture;
using testsupport::Lines;
using Strings = std::vector<std::string>;

// Two lake layers of 1 m: middles 0.5 m and 1 m (the bottom: its top).
class Dialogue : public ::testing::Test {
 protected:
  inittest::TestGrid t_ = inittest::LakeGrid({{1.0f, 1.0f}}, 2);
};

TEST_F(Dialogue, EachChoiceAppendsItsRecordAndAppliesIt) {
  struct Case {
    const char* answers;
    bool withTarget;
    Strings appended;
    std::vector<float> cells;  // the target after the call (it starts at -1)
  };
  const Case cases[] = {
      {"0\n2.5\n0.1\n", false, {"      CO_I", "     2.500", "     0.100"}, {-1.0f, -1.0f}},
      {"0\n2.5\n0.1\n", true, {"      CO_I", "     2.500", "     0.100"}, {2.5f, 2.5f}},
      {"1\n1\n3\n0\n2\n0\n", true, {"      LI_I", "     1.000     3.000     0.000     2.000", "     0.000"},
       {1.5f, 2.0f}},
      {"3\n1\n4.0\n7.0\n0.2\n", true, {"      IN_I", "1", "     4.000", "     7.000", "     0.200"}, {7.0f, 7.0f}},
      {"4\n'dom file.txt', rest\n", true, {"      FI_I", "dom file.txt" + std::string(38, ' ')}, {-1.0f, -1.0f}},
      {"5\n", true, {}, {-1.0f, -1.0f}},
      {"-1\n", true, {}, {-1.0f, -1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    std::vector<float> field(2, -1.0f);
    peluna::StridedView target(field.data(), 1, 2);
    std::istringstream console(c.answers);
    std::ostringstream file;
    const auto out = Capture([&] {
      peluna_fileio::SETINITIAL(t_.View(), {}, console, file, c.withTarget ? &target : nullptr);
    });
    ASSERT_FALSE(out.stopped) << out.stopMessage;
    EXPECT_EQ(Lines(file.str()), c.appended);
    EXPECT_EQ(field, c.cells);
  }
}

TEST_F(Dialogue, TheMenuAndPromptsGoToStandardOutput) {
  std::istringstream console("0\n2.5\n0.1\n");
  std::ostringstream file;
  const auto out = Capture([&] { peluna_fileio::SETINITIAL(t_.View(), {}, console, file, nullptr); });
  EXPECT_EQ(Lines(out.out), (Strings{"", "Select the water column initial condition distribution : ",
                                     "   (0) : Constant value", "   (1) : Linear depth distribution",
                                     "   (2) : Exponential depth distribution", "   (3) : Piecewise linear distribution",
                                     "   (4) : File input", " Enter the initial condition (0 - 4) : ",
                                     " Enter the value : ", "Enter sediment initial condition : "}));
}

TEST_F(Dialogue, AnAnswerThatIsNotANumberOrNoAnswerStops) {
  for (const char* answers : {"zero\n", "0\n"}) {
    std::istringstream console(answers);
    std::ostringstream file;
    const auto out = Capture([&] { peluna_fileio::SETINITIAL(t_.View(), {}, console, file, nullptr); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.exitStatus, zlt::kExitUntested);
  }
}

TEST(Console, ABatchRunWithoutATerminalHasNoConsole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::istringstream in("0\n");
  EXPECT_EQ(peluna_fileio::ConsoleIfTerminal(fds[0], in), nullptr);
  close(fds[0]);
  close(fds[1]);
}

// The text-file mode: the initialisation file lacks NO3 and the benthic
// MACA1; the console completes both, and the completed file reads alone.
class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    inittest::Configure(model_, {"DO", "NO3", "EXTC"}, {"MACA1"}, t_.grid);
    path_ = dir_.Write("init.txt", "3D DATA\nDO\nCO_I\n8.0\n1.0\nEOF\n");
    model_.config.init_name = path_;
  }

  testsupport::Outcome Read(std::istream* console) {
    model_.input = peluna_input::InputLayer{};  // text-file mode
    temperature_.assign(2, 0.0f);
    peluna_fileio::InitContext ctx;
    ctx.grid = t_.View();
    ctx.temperature = temperature_;
    ctx.salinity = temperature_;
    ctx.console = console;
    return Capture([&] { peluna_fileio::ReadInitialFile(model_, ctx); });
  }

  inittest::TestGrid t_ = inittest::LakeGrid({{1.0f, 1.0f}}, 2);
  testsupport::TempDir dir_;
  std::string path_;
  peluna::Model model_;
  std::vector<float> temperature_;
};

TEST_F(Completion, MissingVariablesAreAskedForAndAppendedToTheFile) {
  std::istringstream console("0\n4.5\n0.2\n3.0\n");
  auto out = Read(&console);
  ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
  EXPECT_EQ(Lines(testsupport::ReadFile(path_)),
            (Strings{"3D DATA", "DO", "CO_I", "8.0", "1.0", "NO3       ", "      CO_I", "     4.500", "     0.200",
                     "MACA1     ", "      D2_I", "     3.000", "EOF"}));
  EXPECT_EQ(model_.WQ3D.a3d(0, 2), 4.5f);
  EXPECT_EQ(model_.WQ3D.sed(1, 4), 3.0f);

  // Read again, the completed file needs no console.
  model_.WQ3D.a3d.Clear();
  out = Read(nullptr);
  ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
  EXPECT_EQ(out.out.find("ERROR"), std::string::npos);
  EXPECT_EQ(model_.WQ3D.a3d(1, 2), 4.5f);
  EXPECT_EQ(model_.WQ3D.sed(0, 4), 3.0f);
  EXPECT_EQ(model_.WQ3D.sed(0, 2), 0.2f);
}

TEST_F(Completion, WithoutAConsoleTheRunStopsNamingEveryMissingVariable) {
  const auto out = Read(nullptr);
  ASSERT_TRUE(out.stopped);
  EXPECT_EQ(out.stopMessage, "ReadInitialFile:  no console to complete the initialisation file " + path_ +
                                 "; variables not initialised: NO3, MACA1");
  EXPECT_EQ(Lines(testsupport::ReadFile(path_)).back(), "EOF");  // the file unchanged
}

// The keywords whose data come from files of their own, read in the
// text-file mode.
TEST_F(Completion, ProfilesPerXIndexComeFromDataFilesInTheTextFileMode) {
  const std::string mb = dir_.Write("mb.txt", "2\n0 2\n1 5\n0.7\n");
  const std::string m2 = dir_.Write("m2.txt", "3.5\n");
  dir_.Write("init.txt", "3D DATA\nDO\nCO_I\n8.0\n1.0\nNO3\nMB_I\n'" + mb + "'\n2D DATA\nMACA1\nM2_I\n'" + m2 +
                             "'\nEOF\n");  // quoted: a slash would end a free-form item
  const auto out = Read(nullptr);
  ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
  EXPECT_EQ(model_.WQ3D.a3d(0, 2), 2.0f);  // the profile at the first level's depth, 0.5 m
  EXPECT_EQ(model_.WQ3D.sed(1, 2), 0.7f);
  EXPECT_EQ(model_.WQ3D.sed(0, 4), 3.5f);
}

// No record is needed for the extinction column, nor, with internal carbon
// stores, for the columns derived from them.
TEST_F(Completion, ColumnsDerivedFromOthersNeedNoRecord) {
  inittest::Configure(model_, {"DO", "CN_1", "CX_1", "EXTC"}, {}, t_.grid);
  model_.config.init_name = path_;
  model_.cols.colCN = {2};
  model_.cols.colCX = {3};
  model_.phyto.IC.count = 1;
  const auto out = Read(nullptr);
  ASSERT_FALSE(out.stopped) << out.out << out.stopMessage;
}

}  // namespace
