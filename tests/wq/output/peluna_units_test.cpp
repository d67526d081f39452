/*
 * Exercises the table of output files: ids handed out by path, opening in four modes, writing
 * through a stream, flushing and closing. Each test roots a table in a temporary folder of its
 * own, apart from the failing write, which needs a device. Contents are read back from disk once
 * the file is closed or the table is gone, so the tests judge what reached the file. Where a call
 * is expected to stop the program, Capture turns the stop into an outcome whose status and message
 * can be checked.
 */
#include "wq/output/peluna_units.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

#include "common/stop.hpp"
#include "support/testsupport.hpp"

namespace {

using peluna_units::Mode;
using peluna_units::Units;

bool Exists(const testsupport::TempDir& dir, const std::string& name) {
  return std::filesystem::exists(dir.path() / name);
}

}  // namespace

TEST(OutputUnits, ModesOnExistingAndMissingFiles) {
  struct Case {
    Mode mode;
    bool existing;
    bool write;
    int error;
    std::string after;  // the file once closed; "-" when it does not exist
  } cases[] = {
      {Mode::Replace, true, false, 0, ""},
      {Mode::Replace, true, true, 0, "row\n"},
      {Mode::Replace, false, false, 0, ""},
      {Mode::Append, true, true, 0, "old 1\nold 2\nrow\n"},
      {Mode::Append, false, true, 0, "row\n"},
      // Keep and Old: old contents stay until the first row, which then ends the file.
      {Mode::Keep, true, false, 0, "old 1\nold 2\n"},
      {Mode::Keep, true, true, 0, "row\n"},
      {Mode::Keep, false, false, 0, ""},
      {Mode::Old, true, false, 0, "old 1\nold 2\n"},
      {Mode::Old, true, true, 0, "row\n"},
      {Mode::Old, false, true, ENOENT, "-"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    if (c.existing) dir.Write("peluna_param.out", "old 1\nold 2\n");
    Units units(dir.path());
    const auto id = units.Id("peluna_param.out");
    EXPECT_EQ(units.Open(id, c.mode), c.error);
    // A failed open must leave the id closed. Of these cases that is Old on a missing file, which
    // reports ENOENT instead of creating one.
    EXPECT_EQ(units.IsOpen(id), c.error == 0);
    // The stream is used even after a failed open; that row must vanish without creating the file,
    // hence "-" in the last case.
    if (c.write) units.Stream(id) << "row\n";
    units.Close(id);
    // Asking for existence first keeps a missing file ("-") apart from an empty one ("").
    const std::string after = Exists(dir, "peluna_param.out") ? testsupport::ReadFile(dir.file("peluna_param.out")) : "-";
    EXPECT_EQ(after, c.after) << "mode " << static_cast<int>(c.mode) << (c.existing ? ", existing" : ", missing")
                              << (c.write ? ", written" : "");
  }
}

TEST(OutputUnits, FilesAreKnownByTheirPath) {
  testsupport::TempDir dir;
  Units units(dir.path());
  ASSERT_EQ(units.CreateOutputFolders(), 0);
  const auto id = units.Id("Files/Oxygen.WC");
  // Doubled slashes and "." parts are folded before the lookup, so two spellings cannot become two
  // units on one file.
  EXPECT_EQ(units.Id("Files//./Oxygen.WC"), id);
  EXPECT_NE(units.Id("Files/Oxygen.SED"), id);
  EXPECT_EQ(units.Name(id), "Files/Oxygen.WC");
  EXPECT_EQ(units.Name(peluna_units::UnitId{}), "");

  // Opening an open file again closes it first: what was written stays.
  ASSERT_EQ(units.Open(id, Mode::Replace), 0);
  units.Write(id, "1\n");
  ASSERT_EQ(units.Open(units.Id("Files/./Oxygen.WC"), Mode::Append), 0);
  units.Write(id, "2\n");
  units.CloseAll();
  EXPECT_EQ(testsupport::ReadFile(dir.file("Files/Oxygen.WC")), "1\n2\n");
}

TEST(OutputUnits, ClosedFilesDropRowsAndCloseQuietly) {
  testsupport::TempDir dir;
  Units units(dir.path());
  const auto never = units.Id("Files/DINOF.WC");
  units.Close(never);  // not open: nothing happens
  units.Close(peluna_units::UnitId{});
  EXPECT_FALSE(units.IsOpen(never));
  units.Write(never, "dropped\n");
  units.Stream(never) << "dropped too " << 1.5 << '\n';
  units.Stream(peluna_units::UnitId{}) << "nowhere\n";
  units.CloseAll();
  // Neither asking for an id nor writing to a closed one touches the disk, so even the folder in
  // the path is not made.
  EXPECT_FALSE(Exists(dir, "Files"));
}

TEST(OutputUnits, SeriesFoldersAreMadeWhenMissing) {
  testsupport::TempDir dir;
  {
    Units units(dir.path());
    const auto ts = units.Id("Files/AllVariables.WC");
    EXPECT_EQ(units.Open(ts, Mode::Replace), ENOENT);  // no folder yet
    ASSERT_EQ(units.CreateOutputFolders(), 0);
    ASSERT_EQ(units.CreateOutputFolders(), 0);  // and again, when they exist
    EXPECT_EQ(units.Open(ts, Mode::Replace), 0);
    // The nested Sediment folder comes from CreateOutputFolders too; opening a file does not make
    // folders.
    EXPECT_EQ(units.Open(units.Id("Files/Sediment/DO.SED"), Mode::Replace), 0);
  }
  EXPECT_TRUE(Exists(dir, "Files/Sediment/DO.SED"));

  // A file in the way of the folder: the folder cannot be made and the
  // first open in it fails.
  testsupport::TempDir blocked;
  blocked.Write("Files", "not a folder\n");
  Units units(blocked.path());
  EXPECT_NE(units.CreateOutputFolders(), 0);
  EXPECT_NE(units.Open(units.Id("Files/AllVariables.WC"), Mode::Replace), 0);
}

TEST(OutputUnits, RecordLengthLimitsLines) {
  testsupport::TempDir dir;
  Units units(dir.path());
  const auto jelly = units.Id("Jellyfish.WC");
  ASSERT_EQ(units.Open(jelly, Mode::Keep, 150), 0);
  // The limit counts the characters before the newline and starts afresh after it, so two rows of
  // exactly 150 pass.
  units.Stream(jelly) << std::string(150, 'x') << '\n' << std::string(150, 'y') << '\n';
  // 100 + 51 = 151 characters arrive in two inserts, each within the limit, so the length has to
  // be summed over the whole line.
  auto outcome = testsupport::Capture([&] { units.Stream(jelly) << std::string(100, 'z') << std::string(51, 'z') << '\n'; });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.exitStatus, zlt::kExitUntested);
  EXPECT_NE(outcome.stopMessage.find("Jellyfish.WC"), std::string::npos) << outcome.stopMessage;
  EXPECT_NE(outcome.stopMessage.find("150"), std::string::npos) << outcome.stopMessage;
  units.Close(jelly);
  const auto lines = testsupport::Lines(testsupport::ReadFile(dir.file("Jellyfish.WC")));
  // At least two, because it is left open what the stopped third line leaves behind in the file.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(150, 'x'));
  EXPECT_EQ(lines[1], std::string(150, 'y'));
}

TEST(OutputUnits, FailedWriteStopsNamingTheFile) {
  // On Linux this device accepts an open and fails each write as if the disk were full.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Units units("/dev");
  const auto full = units.Id("full");
  ASSERT_EQ(units.Open(full, Mode::Append), 0);
  units.Write(full, "row\n");
  // The short row waits in the buffer, so the error appears at the flush and not at the Write
  // before it.
  auto outcome = testsupport::Capture([&] { units.Flush(full); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.exitStatus, zlt::kExitUntested);
  EXPECT_NE(outcome.stopMessage.find("full"), std::string::npos) << outcome.stopMessage;
  // The file stays open: a later failing write stops again, and closing
  // leaves it closed, so a second close is quiet.
  units.Write(full, "more\n");
  outcome = testsupport::Capture([&] { units.Close(full); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_FALSE(units.IsOpen(full));
  units.Close(full);
}

TEST(OutputUnits, AStopLeavesCompleteFilesAndRunsStayApart) {
  testsupport::TempDir one;
  testsupport::TempDir two;
  // Both tables live inside the captured block and nothing there closes them, so the rows have to
  // reach the disk by way of the stop. A failing ASSERT leaves only the lambda; the check on
  // stopped then fails as well.
  auto outcome = testsupport::Capture([&] {
    Units a(one.path());
    Units b(two.path());
    const auto ia = a.Id("peluna_confg.out");
    const auto ib = b.Id("peluna_confg.out");
    ASSERT_EQ(a.Open(ia, Mode::Keep), 0);
    ASSERT_EQ(b.Open(ib, Mode::Keep), 0);
    a.Stream(ia) << "run one\n";
    b.Stream(ib) << "run two\n";
    zlt::Stop("WQ_do:  stopped");
  });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(testsupport::ReadFile(one.file("peluna_confg.out")), "run one\n");
  EXPECT_EQ(testsupport::ReadFile(two.file("peluna_confg.out")), "run two\n");
}
