/*
 * Checks the text layer: number layouts of fixed width, padded strings, free-form reading of
 * values from a line or a file, and the frame that turns stops into printed lines and exit
 * statuses. The readers take pointers to their targets and return 0 on success, a positive status
 * for bad or too few values on a line, and a negative one at the end of a file. Code that prints
 * or stops runs inside testsupport::Capture, so the test goes on and can compare the outcome.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/freeform.hpp"
#include "common/program.hpp"
#include "common/stop.hpp"
#include "support/testsupport.hpp"

TEST(FortranFormat, Layouts) {
  // The width comes first, then the digits: I(7, 4, 3) is 4 wide with at least 3 digits. A number
  // too long for its field becomes asterisks, but F first gives up a leading zero, so 0.5 fits 3
  // places as ".50". ES puts one digit before the point, E none. A value that rounds to zero keeps
  // its minus sign.
  struct Case {
    std::string got;
    std::string want;
  } cases[] = {
      {ffmt::I0(-42), "-42"},
      {ffmt::I(7, 5), "    7"},
      {ffmt::I(7, 4, 3), " 007"},
      {ffmt::I(123456, 5), "*****"},
      {ffmt::I(-9999, 5), "-9999"},
      {ffmt::F(3.14159, 8, 3), "   3.142"},
      {ffmt::F(-0.5, 6, 2), " -0.50"},
      {ffmt::F(0.5, 3, 2), ".50"},
      {ffmt::F(1234.5, 6, 2), "******"},
      {ffmt::F(-0.001, 6, 2), " -0.00"},
      {ffmt::ES(35.0, 14, 6), "  3.500000E+01"},
      {ffmt::ES(-0.00123, 12, 3), "  -1.230E-03"},
      {ffmt::ES(0.0, 10, 2), "  0.00E+00"},
      {ffmt::ES(9.9999, 9, 2), " 1.00E+01"},
      {ffmt::ES(1.0e120, 12, 3), "   1.000+120"},
      {ffmt::E(35.0, 12, 4), "  0.3500E+02"},
      {ffmt::L(true, 3), "  T"},
      {ffmt::L(false, 1), "F"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FixedText, Operations) {
  EXPECT_EQ(ftext::TrimRight("ab  "), "ab");
  EXPECT_EQ(ftext::AdjustLTrim("  ab  "), "ab");
  EXPECT_EQ(ftext::Pad("abc", 5), "abc  ");
  EXPECT_EQ(ftext::Pad("abcdef", 3), "abc");
  const char raw[4] = {'a', 'b', '\0', '\0'};
  // NUL bytes come back as blanks, so the result keeps the given length of 4.
  EXPECT_EQ(ftext::FromNetCDF(raw, 4), "ab  ");
  // Trailing blanks do not count in the comparison, leading ones do.
  EXPECT_TRUE(ftext::EqualPadded("VOL", "VOL   "));
  EXPECT_FALSE(ftext::EqualPadded(" VOL", "VOL"));
}

TEST(FreeForm, ParseLineValues) {
  int i = 0;
  double d = 0;
  bool b = false;
  std::string w;
  // Commas and blanks both separate values, a "d" exponent is accepted, and quotes keep a blank
  // inside one value. Text after the last target is no error.
  EXPECT_EQ(freeform::ParseValues("12, 3.5d2  T 'two words' rest ignored", {&i, &d, &b, &w}), 0);
  EXPECT_EQ(i, 12);
  EXPECT_DOUBLE_EQ(d, 350.0);
  EXPECT_TRUE(b);
  EXPECT_EQ(w, "two words");

  // Null values and a slash leave their targets unchanged.
  i = 7;
  d = 1.5;
  EXPECT_EQ(freeform::ParseValues(",  2.5", {&i, &d}), 0);
  EXPECT_EQ(i, 7);
  EXPECT_DOUBLE_EQ(d, 2.5);
  // d still holds the 2.5 from the call before, which is why the same value is expected again.
  EXPECT_EQ(freeform::ParseValues("3 /", {&i, &d}), 0);
  EXPECT_EQ(i, 3);
  EXPECT_DOUBLE_EQ(d, 2.5);

  float a = 0, c = 0;
  EXPECT_EQ(freeform::ParseValues("2*4.0", {&a, &c}), 0);
  EXPECT_EQ(a, 4.0F);
  EXPECT_EQ(c, 4.0F);

  // Errors: too few values on the line, malformed numbers, unclosed quotes.
  EXPECT_GT(freeform::ParseValues("1", {&i, &d}), 0);
  EXPECT_GT(freeform::ParseValues("1.5", {&i}), 0);
  EXPECT_GT(freeform::ParseValues("abc", {&d}), 0);
  EXPECT_GT(freeform::ParseValues("X", {&b}), 0);
  EXPECT_GT(freeform::ParseValues("'open", {&w}), 0);
  // The number exceeds a 32-bit int and must be refused, not wrapped.
  EXPECT_GT(freeform::ParseValues("99999999999", {&i}), 0);
  EXPECT_EQ(freeform::ParseValues(".false.", {&b}), 0);
  EXPECT_FALSE(b);
}

TEST(FreeForm, ReadValuesContinuesOverLines) {
  testsupport::TempDir dir;
  // CR-LF line ends and no newline at the end read like clean lines.
  auto path = dir.Write("in.txt", "<#5>\r\n1 2\r\n\r\n3 extra\r\n4,5 6\r\nlast");
  freeform::TextFile f(path);
  ASSERT_TRUE(f.isOpen());
  std::string version;
  ASSERT_EQ(f.ReadLine(version), 0);
  EXPECT_EQ(version, "<#5>");
  int a = 0, b = 0, c = 0;
  ASSERT_EQ(freeform::ReadValues(f, {&a, &b, &c}), 0);  // runs over the blank line
  EXPECT_EQ(a + b + c, 6);
  EXPECT_EQ(f.lineNumber(), 4);
  int d = 0;
  ASSERT_EQ(freeform::ReadValues(f, {&d}), 0);  // rest of "4,5 6" ignored
  EXPECT_EQ(d, 4);
  ASSERT_EQ(freeform::ReadValues(f, {}), 0);  // a read of nothing takes one line
  int e = 0;
  // The read of nothing used up "last", the sixth and final line, so no line is left.
  EXPECT_LT(freeform::ReadValues(f, {&e}), 0);  // end of file
}

TEST(ProgramFrame, StopsBecomeLinesAndStatuses) {
  // A stop without a message prints the same default line for a failure and a normal stop; only
  // the status, 1 or 0, tells them apart. StopUntested gives 2 and leaves the captured output
  // empty.
  struct Case {
    std::function<void()> body;
    std::string out;
    int status;
  } cases[] = {
      {[] {}, "", 0},
      {[] { zlt::Stop("Main:  bad input"); }, "Main:  bad input\n", 1},
      {[] { zlt::Stop(); }, "Stop - Program terminated.\n", 1},
      {[] { zlt::Stop("Main:  bad input", " value = -1"); }, "Main:  bad input\n value = -1\n", 1},
      {[] { zlt::StopNormally(); }, "Stop - Program terminated.\n", 0},
      {[] { zlt::StopUntested("read error in f.txt"); }, "", 2},
  };
  for (const auto& c : cases) {
    // The preset -1 matches no expected status, so RunProgram must return a status even when the
    // body stops.
    int status = -1;
    auto o = testsupport::Capture([&] { status = zlt::RunProgram(c.body); });
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(status, c.status);
  }
}

// A failure report goes to the run log once, before a dump written after
// it, and follows the stop message on the screen.
TEST(ProgramFrame, AStopReportReachesTheRunLogAndTheScreen) {
  std::ostringstream log;
  // The log is declared first so that it outlives the scope built on it.
  zlt::RunLogScope scope(log);
  auto o = testsupport::Capture([] {
    zlt::StopReport report;
    report << " ***! Routine:  value = " << 3 << '\n';
    report.WriteToRunLog();
    zlt::RunLog() << " dump\n";
    // The collected text travels with the stop as its details and is not added to the log again.
    report.Stop("Routine:  bad value");
  });
  EXPECT_EQ(log.str(), " ***! Routine:  value = 3\n dump\n");
  EXPECT_EQ(o.stopMessage, "Routine:  bad value");
  EXPECT_EQ(o.stopDetails, " ***! Routine:  value = 3\n");
  EXPECT_EQ(o.exitStatus, zlt::kExitFailure);
}

TEST(FortranFormat, ScientificRoundingMatchesPrintf) {
  // The fast path of the scientific layout must round exactly as printf
  // does, ties and near-ties included.
  const double values[] = {0.5,       1.5,        2.5,     0.125,   1.0625,  12345.5, 9.9999995e6,
                           1.2345e-5, -0.000615, 7.0e22,  1.0e-40, 3.25,    123456789.0, 0.9999999};
  // At 0 decimals 2.5 is an exact tie, and at 3 decimals 0.9999999 carries into the next power of
  // ten, giving 1.000E+00.
  for (double v : values) {
    for (int d : {0, 1, 3, 6}) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*E", d, v);
      std::string want(buf);
      // printf writes E+NNN for three-digit exponents; the layout drops the E.
      auto epos = want.find('E');
      // From the E on, a two-digit exponent takes 4 characters, as in E+01; more than 4 means
      // three digits.
      if (want.size() - epos > 4) want.erase(epos, 1);
      // Width 0 adds no padding, so the text compares directly with that of printf.
      std::string got = ffmt::ES(v, 0, d);
      EXPECT_EQ(got, want) << v << " with " << d << " decimals";
    }
  }
}
