// Layouts of the water-quality reports and time series, checked against the
// lines their descriptions give, and the edges of the numeric edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/fortranformat.hpp"
#include "support/testsupport.hpp"

namespace {

template <typename... Items>
std::string Apply(const char* layout, const Items&... items) {
  std::string out;
  ffmt::Format(layout).Write(out, items...);
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

constexpr float kHuge = FLT_MAX;  // the extremes of an empty range
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::string got;
  std::string want;
};

void Check(const std::vector<Case>& cases) {
  for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(cases[k].got, cases[k].want) << "case " << k;
}


// ESw.d (es) or Ew.d of a finite value, written the plain way: the digits
// of the exact value from std::to_chars, then the field rules.
std::string ScientificByCharconv(double v, int w, int d, bool es) {
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, es ? d : d - 1);
  const std::string s(buf, r.ptr);
  const std::size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exp10 = std::stoi(s.substr(e + 1));
  std::string number;
  if (es) {
    number = digits.substr(0, 1) + "." + digits.substr(1);
  } else {
    number = "0." + digits;
    if (v != 0.0) ++exp10;
  }
  const int m = std::abs(exp10);
  std::string exponent = m <= 99 ? "E" : "";
  exponent += exp10 < 0 ? '-' : '+';
  exponent += m <= 99 ? std::string(1, static_cast<char>('0' + m / 10)) + static_cast<char>('0' + m % 10)
                      : std::to_string(m);
  std::string text = (std::signbit(v) ? "-" : "") + number + exponent;
  const auto width = static_cast<std::size_t>(w);
  if (!es && w > 0 && text.size() > width) text.erase(text.find("0."), 1);
  if (w > 0 && text.size() > width) return std::string(width, '*');
  return std::string(w > 0 ? width - text.size() : 0, ' ') + text;
}

// Values where digit generation goes wrong if it goes wrong anywhere: zeros,
// powers of ten and their neighbours, the halves between two roundings at
// each number of digits and their neighbours, the ends of float and double,
// subnormals, and random values of every magnitude.
std::vector<double> HardValues() {
  std::vector<double> v = {0.0, -0.0, 9.9999995, 0.99999995, 9.9999994, 9.5, 0.5, 0.95, 99999.995,
                           1.0 / 3.0, 2.0 / 3.0, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, DBL_MAX, DBL_MIN,
                           DBL_TRUE_MIN, 4.9e-320, 1.0e-310};
  auto withNeighbours = [&v](double x) {
    for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 2.0 * x + 1.0)}) {
      v.push_back(y);
      v.push_back(-y);
      const auto f = static_cast<float>(y);
      if (std::isfinite(f)) v.push_back(f);
    }
  };
  for (int p = -30; p <= 30; ++p) withNeighbours(std::pow(10.0, p));
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<int> power(-40, 40);
  for (int k = 0; k < 1500; ++k) {
    // A tie between two roundings at 1 to 10 significant digits.
    const int digits = k % 10;
    const double scale = std::pow(10.0, digits);
    const double tie = (std::floor(unit(random) * scale) + 0.5) / scale * std::pow(10.0, power(random));
    withNeighbours(tie);
  }
  for (int k = 0; k < 3000; ++k) {
    v.push_back(unit(random) * std::pow(10.0, power(random)));
    const auto floatBits = static_cast<std::uint32_t>(random());
    float f = 0.0F;
    std::memcpy(&f, &floatBits, sizeof f);
    if (std::isfinite(f)) v.push_back(f);
    const std::uint64_t doubleBits = random();
    double d = 0.0;
    std::memcpy(&d, &doubleBits, sizeof d);
    if (std::isfinite(d)) v.push_back(d);
  }
  return v;
}

}  // namespace

TEST(Layout, ExamplesOfTheReports) {
  Check({
      // The notation's own examples.
      {Apply("E10.4", 12.34), "0.1234E+02\n"},
      {Apply("ES9.3", 12.34), "1.234E+01\n"},
      // Time series: time in E13.5, values in E11.3 and E12.4; day 123.46 in E10.3.
      {Apply("(E13.5,2E11.3)", 123.45, 123.0F, -0.00123F), "  0.12345E+03  0.123E+03 -0.123E-02\n"},
      {Apply("(E13.5,18(E12.4),E13.5)", 1.0, 2.5F, 1.0e-30F), "  0.10000E+01  0.2500E+01  0.1000E-29\n"},
      {Apply("4(E10.3,1X)", 123.46, 1.0, 2.0, -kHuge), " 0.123E+03  0.100E+01  0.200E+01 -0.340E+39\n"},
      // Single-precision ranges of the debug tables, and of an empty set.
      {Apply("A4,I15,A15,4F15.4", "3D: ", 1, "DINOF", 0.5F, 1.5F, -9999.9F, -9999.9F),
       "3D:               1          DINOF         0.5000         1.5000     -9999.9004     -9999.9004\n"},
      {Apply("15X,A15,2F15.4", "TEMP", kHuge, -kHuge), "                          TEMP" + Repeat("*", 30) + "\n"},
      {Apply("15X,A15,2E15.4", "SED AREA", kHuge, -kHuge),
       "                      SED AREA     0.3403E+39    -0.3403E+39\n"},
      // Configuration report lines.
      {Apply("\"Latitude of the simulation = \", F5.1, \" S\", /", 35.25F), "Latitude of the simulation =  35.2 S\n\n"},
      {Apply("\"Grid dimensions            = \", I3, \" x\", I3, \" x\", I3", 1, 1, 42),
       "Grid dimensions            =   1 x  1 x 42\n"},
      {Apply("\"Time series output coordinates = (\", 3(I3,1X), \")\"", 1, 1, 10),
       "Time series output coordinates = (  1   1  10 )\n"},
      {Apply("2A15, A24, A15", "Array location", "Identifier", "Mean Initial Condition", "Status"),
       " Array location     Identifier  Mean Initial Condition         Status\n"},
      {Apply("I15, A15, F15.5, 12X, \"Simulated variable\"", 3, "DO", 8.5F),
       "              3             DO        8.50000            Simulated variable\n"},
      {Apply("I15, A15, 27X, \"Not simulated\"", 40, "EXTC"),
       "             40           EXTC                           Not simulated\n"},
      {Apply("\"Absolute minimum numerical limit (excepting zero) = \", E12.4", 1.0e-30),
       "Absolute minimum numerical limit (excepting zero) =   0.1000E-29\n"},
      {Apply("4X, I3, \" 3D forward time stepping arrays (WQ3F%a3d) = \", F6.3, \" Mb\"", 21, 0.0084),
       "     21 3D forward time stepping arrays (WQ3F%a3d) =  0.008 Mb\n"},
      {Apply("\"Maximum depth = \", F8.2, \" (m) at (\", I3, \",\", I3, \")\"", 42.5, 1, 1),
       "Maximum depth =    42.50 (m) at (  1,  1)\n"},
      // Parameter report lines: E9.3, E8.2, 4E8.1 and prey keywords cut to 7.
      {Apply("2X, \"Resuspension rate = \", E9.3, \" mg/m^2/sec\"", 0.0001F), "  Resuspension rate = 0.100E-03 mg/m^2/sec\n"},
      {Apply("4X, \"Half sat for resus dependence on mass =\", E8.2, \" g\"", 0.5F),
       "    Half sat for resus dependence on mass =0.50E+00 g\n"},
      {Apply("4X, \"Potential Acidity                    = \", 4E8.1, \" mol/kg\"", 1.0F, 2.0F, 0.0F, -0.5F),
       "    Potential Acidity                    =  0.1E+01 0.2E+01 0.0E+00-0.5E+00 mol/kg\n"},
      // Debug and time-step lines.
      {Apply("\"Debug : iint = \", I6, \", time =\", F11.3, /", 288, 2004123.5),
       "Debug : iint =    288, time =2004123.500\n\n"},
      {Apply("2X, \"3D biology   module       = \", F8.4, \" sec (\", F5.1, \"%)\"", 0.0123F, 4.56F),
       "  3D biology   module       =   0.0123 sec (  4.6%)\n"},
      // Open failures: an empty line before, an empty line after.
      {Apply("/, \"OpenFile:  Could not find file : \", A", "init.txt"), "\nOpenFile:  Could not find file : init.txt\n"},
      {Apply("\"Terminating\", /"), "Terminating\n\n"},
      {Apply("/"), "\n\n"},
      {Apply("'it''s'"), "it's\n"},
  });
}

TEST(Layout, SalinityClassRows) {
  // Empty class: 26 fields in the means row, 25 in the variance row.
  const std::string nan = "   nan    ";
  std::string means;
  {
    const ffmt::Format layout1("E10.4,25(1X,A10)");
    ffmt::FormatWriter w(layout1, means);
    w << 123.46;
    for (int i = 0; i < 25; ++i) w << nan;
    w.End();
  }
  EXPECT_EQ(means, "0.1235E+03" + Repeat(" " + nan, 25) + "\n");

  // A volume row ends with its last field, not with the blank after it.
  EXPECT_EQ(Apply("3(E10.3, 1X)", 123.46, 0.0, 0.0), " 0.123E+03  0.000E+00  0.000E+00\n");

  // Cells without sediment points: fields 5 to 8 as text, 24 fields in all.
  std::string row;
  {
    const ffmt::Format layout2("E10.4, 1X, 3(E10.3, 1X), 4(A10, 1X), 17(E10.3, 1X), E10.3");
    ffmt::FormatWriter w(layout2, row);
    w << 1.5 << 1.0F << 2.0F << 3.0F;
    for (int i = 0; i < 4; ++i) w << nan;
    for (int i = 9; i <= 24; ++i) w << static_cast<float>(i);
    w.End();
  }
  std::string want = "0.1500E+01";
  for (double v : {1.0, 2.0, 3.0}) want += " " + ffmt::E(v, 10, 3);
  want += Repeat(" " + nan, 4);
  for (int i = 9; i <= 24; ++i) want += " " + ffmt::E(i, 10, 3);
  EXPECT_EQ(row, want + "\n");
}

TEST(Layout, RestartsAtTheLastTopLevelGroup) {
  // 28 values for E11.4,25(1X,F10.4): the 27th and 28th start a new line
  // with the group.
  std::vector<double> values(28, 1.0);
  std::string out;
  {
    const ffmt::Format layout("(E11.4,25(1X,F10.4))");
    ffmt::FormatWriter w(layout, out);
    w.Put(std::span<const double>(values));
    w.End();
  }
  EXPECT_EQ(out, " 0.1000E+01" + Repeat("     1.0000", 25) + "\n     1.0000     1.0000\n");

  // Without a group the layout starts again from its beginning: the 101st
  // layer value takes the time's field.
  std::vector<float> layers(101, 2.0F);
  out.clear();
  {
    const ffmt::Format layout3("(E13.5,100E13.4)");
    ffmt::FormatWriter w(layout3, out);
    w << 10.0;
    w.Put(std::span<const float>(layers));
    w.End();
  }
  const auto lines = testsupport::Lines(out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 13u + 100u * 13u);
  EXPECT_EQ(lines[1], "  0.20000E+01");

  // A group in the middle: the restart takes the group and what follows it.
  EXPECT_EQ(Apply("(I2,2(I3),I4)", 1, 2, 3, 4, 5, 6, 7), " 1  2  3   4\n  5  6   7\n");

  // A plan-view map wider than the layout's 1000 values.
  std::vector<float> row(1002, 0.0F);
  out.clear();
  {
    const ffmt::Format layout4("1000(F9.4,1X)");
    ffmt::FormatWriter w(layout4, out);
    w.Put(std::span<const float>(row));
    w.End();
  }
  EXPECT_EQ(out, Repeat("   0.0000 ", 999) + "   0.0000\n   0.0000    0.0000\n");
}

TEST(Layout, NumericEdges) {
  Check({
      // Asterisks when a value does not fit, the optional zero dropped first.
      {Apply("F10.4", 1.0e6), "**********\n"},
      {Apply("F9.4", -1000.0), "*********\n"},
      {Apply("F5.3", -0.5), "-.500\n"},
      {Apply("I3", 1000), "***\n"},
      {Apply("I3", -99), "-99\n"},
      {Apply("E9.3", -0.5F), "-.500E+00\n"},
      {Apply("E8.2", -5.0), "-.50E+01\n"},
      {Apply("E7.3", 1.0), "*******\n"},
      // Negative zero keeps its sign; so does a value that rounds to zero.
      {Apply("F6.2", -0.0), " -0.00\n"},
      {Apply("F6.2", -0.001), " -0.00\n"},
      {Apply("E10.3", -0.0), "-0.000E+00\n"},
      {Apply("ES10.3", -0.0), "-0.000E+00\n"},
      // Ties go to the even digit; values near a tie round by their exact value.
      {Apply("F5.2", 0.125), " 0.12\n"},
      {Apply("F5.2", 0.375), " 0.38\n"},
      {Apply("F3.0", 2.5), " 2.\n"},
      {Apply("F3.0", 3.5), " 4.\n"},
      {Apply("E8.1", 0.25), " 0.2E+00\n"},
      {Apply("E8.1", 0.35), " 0.3E+00\n"},
      {Apply("E10.3", 0.99995), " 0.100E+01\n"},
      {Apply("ES9.2", 9.995), " 9.99E+00\n"},
      {Apply("F10.4", 2.5F / 3.0F), "    0.8333\n"},
      // Very small and very large magnitudes: three-digit exponents lose the E.
      {Apply("E10.3", 1.0e-300), " 0.100-299\n"},
      {Apply("ES10.3", 1.0e300), " 1.000+300\n"},
      {Apply("E11.4", 4.9e-324), " 0.4941-323\n"},
      {Apply("ES13.6", static_cast<double>(FLT_MIN)), " 1.175494E-38\n"},
      {Apply("F8.3", 1.0e-20), "   0.000\n"},
      // NaN and infinities in the field, asterisks when even that is too narrow.
      {Apply("F10.4", kNaN), "       NaN\n"},
      {Apply("E10.3", kInf), "  Infinity\n"},
      {Apply("E6.2", -kInf), "  -Inf\n"},
      {Apply("F2.1", kNaN), "**\n"},
      // Integers: least digits, all blanks for Iw.0 of zero, I0 at its own width.
      {Apply("I4.3", 7), " 007\n"},
      {Apply("I5.0", 0), "     \n"},
      {Apply("I0,A,I0", -42, "/", 7), "-42/7\n"},
      // Texts: cut or right-aligned in Aw, whole in A, at their declared length.
      {Apply("A3,A6", "abcdef", "ab"), "abc    ab\n"},
      {Apply("L3,L1", true, false), "  TF\n"},
  });
  std::string out;
  const ffmt::Format layout5("A,\"|\",A7,\"|\",A12");
  ffmt::FormatWriter w(layout5, out);
  w.Put("DO", 10).Put("LARVAE12", 10).Put("DINOF", 10);
  w.End();
  EXPECT_EQ(out, "DO        |LARVAE1|  DINOF     \n");
}

TEST(Layout, FaultsOfTheCallingCode) {
  for (const char* bad : {"(I5", "I5)", "F10", "E10.0", "ES9.0", "Q5", "X", "I5 F5.2", "I5,,I3", "'open",
                          "2/", "E10.3E2", "I5,", "100000000(I5)", "3'abc'", "F0.2"}) {
    EXPECT_THROW(ffmt::Format{bad}, std::invalid_argument) << bad;
  }
  EXPECT_NO_THROW(ffmt::Format("(I5/I5)"));
  std::string out;
  EXPECT_THROW(ffmt::Format("F5.2").Write(out, 3), std::invalid_argument);      // an integer for F
  EXPECT_THROW(ffmt::Format("I5").Write(out, 3.0), std::invalid_argument);      // a real for I
  EXPECT_THROW(ffmt::Format("'only text'").Write(out, 1), std::invalid_argument);
  EXPECT_THROW(ffmt::Format("I5,2('x')").Write(out, 1, 2), std::invalid_argument);  // the restart takes no value
  try {
    ffmt::Format("I3,F5.2").Write(out, 1, 2);
    ADD_FAILURE() << "no throw";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Layout \"I3,F5.2\": item 2 is an integer, which its descriptor does not take");
  }
  try {
    ffmt::Format("(I3,F5.2").Write(out, 1);
    ADD_FAILURE() << "no throw";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Layout \"(I3,F5.2\": missing ')' at column 9");
  }
}

TEST(Layout, WritesWithoutAllocatingOnceTheBufferHasGrown) {
  const ffmt::Format row("(E13.5,18(E12.4),E13.5)");
  std::string line;
  line.reserve(512);
  const char* before = line.data();
  for (int step = 0; step < 1000; ++step) {
    line.clear();
    ffmt::FormatWriter w(row, line);
    w << step * 0.1;
    for (int k = 0; k < 18; ++k) w << static_cast<float>(k) * 1.5F;
    w << -1.0e-3;
    w.End();
  }
  EXPECT_EQ(line.data(), before);
  EXPECT_EQ(line.size(), 13u + 18u * 12u + 13u + 1u);
}

TEST(ListDirected, LinesOfItems) {
  Check({
      {[] {
         std::string s;
         ffmt::ListLine(s).Put("nb: overflow in ").Put(3).Put(": ").Put("DINOF").End();
         return s;
       }(),
       " nb: overflow in            3 : DINOF\n"},
      {[] {
         std::string s;
         ffmt::ListLine(s).Put("       Light               : ").Put(true).End();
         return s;
       }(),
       "        Light               :  T\n"},
      {[] {
         std::string s;
         ffmt::ListLine(s).Put("AvgTime, T5").Put(1.5F).Put(-kHuge).End();
         return s;
       }(),
       " AvgTime, T5   1.50000000      -3.40282347E+38\n"},
      {[] {
         std::string s;
         ffmt::ListLine(s).Put(" - but it is: ").Put(0.85).End();
         return s;
       }(),
       "  - but it is:   0.84999999999999998     \n"},
      {[] {
         std::string s;
         ffmt::ListLine(s).End();
         return s;
       }(),
       "\n"},
      {ffmt::ListReal(123456792.0F), "   123456792.    "},
      {ffmt::ListReal(0.0F), "   0.00000000    "},
      {ffmt::ListReal(-0.1F), " -0.100000001    "},
      {ffmt::ListDouble(0.5), "  0.50000000000000000     "},
      {ffmt::ListReal(0.01F), "   9.99999978E-03"},
      {ffmt::ListDouble(1.0e-5), "   1.0000000000000001E-005"},
      {ffmt::ListDouble(-2.0e300), "  -2.0000000000000001E+300"},
      {ffmt::ListInt(-7), "          -7"},
  });
}

TEST(Layout, ScientificDigitsEqualThoseOfTheExactConversion) {
  // The widths and decimals of the reports, and fields too narrow for them.
  const std::pair<int, int> es[] = {{14, 6}, {13, 6}, {13, 5}, {12, 6}, {17, 9}, {14, 7}, {12, 3}, {20, 13},
                                    {10, 3}, {11, 4}, {0, 6},  {0, 1},  {10, 6}, {6, 2},  {7, 8}};
  const std::pair<int, int> e[] = {{10, 3}, {13, 5}, {11, 3}, {9, 3}, {11, 4}, {12, 4}, {10, 4}, {15, 4},
                                   {8, 2},  {8, 1},  {14, 5}, {0, 6}, {9, 4},  {8, 4},  {12, 9}, {13, 12},
                                   {17, 9}, {16, 9}, {7, 3}};
  int failures = 0;
  for (double v : HardValues()) {
    for (auto [w, d] : es) {
      const std::string want = ScientificByCharconv(v, w, d, true);
      if (ffmt::ES(v, w, d) != want && ++failures <= 10) {
        ADD_FAILURE() << "ES" << w << '.' << d << " of " << ffmt::ListDouble(v) << ": " << ffmt::ES(v, w, d)
                      << " instead of " << want;
      }
    }
    for (auto [w, d] : e) {
      const std::string want = ScientificByCharconv(v, w, d, false);
      if (ffmt::E(v, w, d) != want && ++failures <= 10) {
        ADD_FAILURE() << "E" << w << '.' << d << " of " << ffmt::ListDouble(v) << ": " << ffmt::E(v, w, d)
                      << " instead of " << want;
      }
    }
    // List-directed reals outside the fixed-point range.
    const auto f = static_cast<float>(v);
    if (std::isfinite(f) && f != 0.0F && (std::fabs(f) < 0.1F || std::fabs(f) >= 1.0e9F)) {
      const std::string want = ScientificByCharconv(f, 17, 8, true);
      if (ffmt::ListReal(f) != want && ++failures <= 10) {
        ADD_FAILURE() << "list-directed " << want << ": " << ffmt::ListReal(f);
      }
    }
    // Tables write "three blanks and ES14.6" as ES17.6: no value fills 14.
    if (ffmt::ES(v, 17, 6) != "   " + ffmt::ES(v, 14, 6) && ++failures <= 10) {
      ADD_FAILURE() << "ES17.6 of " << ffmt::ES(v, 14, 6) << ": " << ffmt::ES(v, 17, 6);
    }
    // Appended fields follow what the buffer holds already.
    std::string line = "x";
    ffmt::AppendES(line, v, 14, 6);
    ffmt::AppendE(line, v, 9, 3);
    if (line != "x" + ScientificByCharconv(v, 14, 6, true) + ScientificByCharconv(v, 9, 3, false) &&
        ++failures <= 10) {
      ADD_FAILURE() << "appended to a line: " << line;
    }
  }
  EXPECT_EQ(failures, 0);
  for (double v : {kNaN, kInf, -kInf}) EXPECT_EQ(ffmt::ES(v, 17, 6), "   " + ffmt::ES(v, 14, 6));
}

TEST(Layout, FieldsPutInPlaceReplaceWhatTheyHeld) {
  // A log line laid out once takes each step's values into its fields:
  // nothing of the value before may remain, and nothing around is touched.
  const std::string before = "-8.888888E-88##############";
  for (double v : HardValues()) {
    for (auto [w, d] : {std::pair{13, 6}, std::pair{14, 6}, std::pair{12, 3}, std::pair{17, 6}}) {
      std::string line = "[" + before.substr(0, static_cast<std::size_t>(w)) + "]";
      ffmt::PutES(line.data() + 1, v, w, d);
      ASSERT_EQ(line, "[" + ffmt::ES(v, w, d) + "]") << "ES" << w << '.' << d;
    }
  }
  for (double v : {kNaN, -kInf}) {
    std::string line = "[" + before.substr(0, 13) + "]";
    ffmt::PutES(line.data() + 1, v, 13, 6);
    EXPECT_EQ(line, "[" + ffmt::ES(v, 13, 6) + "]");
  }
}

TEST(Layout, TableRowsEqualTheirFieldsOneByOne) {
  // Rows of five floats, some holding a value the direct digits leave to the
  // exact conversion (subnormal, NaN, infinite), in fields wide and narrow.
  const std::vector<double> values = HardValues();
  std::vector<float> row(5);
  for (std::size_t k = 0; k + 5 <= values.size() && k < 20000; k += 5) {
    for (std::size_t i = 0; i < 5; ++i) row[i] = static_cast<float>(values[k + i]);
    if (k % 35 == 0) row[k % 5] = static_cast<float>(k % 2 == 0 ? kNaN : -kInf);
    for (auto [w, d] : {std::pair{17, 6}, std::pair{14, 6}, std::pair{8, 2}}) {
      std::string want = "|";
      for (float v : row) want += ffmt::ES(v, w, d);
      std::string got = "|";
      ffmt::AppendES(got, std::span<const float>(row), w, d);
      ASSERT_EQ(got, want) << "ES" << w << '.' << d << " from value " << k;
    }
  }
}

TEST(Layout, FloatTableRowsAtDecadesTiesAndCarries) {
  // Rows of floats (and the fields of a double) take their decade from the
  // exponent bits and their digits from one scaling. Where that can go wrong: floats next to each
  // power of ten (the decade, and values that round up into the next one),
  // halves at the seventh digit, zeros, subnormals and values beyond the
  // exact powers of ten. Each row must read as its fields written one by one.
  std::vector<float> values = {0.0F, -0.0F, FLT_MIN, FLT_TRUE_MIN, -FLT_MAX, 1.0e-30F, 3.0e30F};
  for (int p = -45; p <= 38; ++p) {
    float f = static_cast<float>(std::pow(10.0, p));
    for (int i = 0; i < 40 && f > 0.0F; ++i) f = std::nextafter(f, 0.0F);
    for (int i = 0; i < 80 && std::isfinite(f); ++i) {
      values.push_back(f);
      values.push_back(-f);
      f = std::nextafter(f, FLT_MAX);
    }
  }
  std::mt19937 random(151220);
  std::uniform_int_distribution<int> sevenDigits(1000000, 1677720);
  for (int k = 0; k < 2000; ++k) {
    const int d = sevenDigits(random);
    values.push_back(static_cast<float>(d) + 0.5F);      // d.5, a tie at the seventh digit
    values.push_back(static_cast<float>(10 * d + 5));    // a tie one decade up
    values.push_back(static_cast<float>(d) * 1.0e-4F);  // a plain value
    // m / 2^(p+1) with m odd, times 10^p, is m 5^p / 2: a tie at the
    // seventh digit when m 5^p lies between 2 10^6 and 2 10^7, from a
    // scaling that is exact.
    const int p = 1 + k % 3;
    const int m = (2 * d / static_cast<int>(std::pow(5.0, p))) | 1;
    values.push_back(static_cast<float>(m) / static_cast<float>(2 << p));
  }
  // The log lines' fields of a double take their decade the same way.
  for (float v : values) {
    for (int w : {13, 14}) ASSERT_EQ(ffmt::ES(v, w, 6), ScientificByCharconv(v, w, 6, true)) << "ES" << w << ".6";
  }
  // Doubles that are true ties at the seventh digit after a division by
  // 10^q, and their neighbours, which are not.
  for (int q = 1; q <= 8; ++q) {
    const double tie = (1234567.0 + 98765.0 * q + 0.5) * std::pow(10.0, q);
    for (double t : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 2.0 * tie)}) {
      for (int w : {13, 14}) ASSERT_EQ(ffmt::ES(t, w, 6), ScientificByCharconv(t, w, 6, true)) << "ES" << w << ".6";
    }
  }
  for (auto [w, d] : {std::pair{17, 6}, std::pair{14, 6}}) {
    for (std::size_t k = 0; k < values.size(); k += 5) {
      const std::span<const float> row(values.data() + k, std::min<std::size_t>(5, values.size() - k));
      std::string want;
      for (float v : row) want += ScientificByCharconv(v, w, d, true);
      std::string got;
      ffmt::AppendES(got, row, w, d);
      ASSERT_EQ(got, want) << "ES" << w << '.' << d << " from value " << k;
    }
  }
  // The same values as the lines of a table, with rows the fields above
  // leave to the exact conversion (not finite, subnormal) among them.
  std::vector<std::array<float, 5>> table(values.size() / 5);
  for (std::size_t r = 0; r < table.size(); ++r) std::copy_n(values.data() + 5 * r, 5, table[r].data());
  table.push_back({1.0F, static_cast<float>(kNaN), -static_cast<float>(kInf), FLT_TRUE_MIN, -0.0F});
  for (auto [w, d] : {std::pair{17, 6}, std::pair{14, 6}, std::pair{8, 2}}) {
    std::string want = "|";
    for (const auto& row : table) want += ' ' + ffmt::ES(row[0], w, d) + ffmt::ES(row[1], w, d) +
                                          ffmt::ES(row[2], w, d) + ffmt::ES(row[3], w, d) +
                                          ffmt::ES(row[4], w, d) + '\n';
    std::string got = "|";
    ffmt::AppendESLines(got, std::span<const std::array<float, 5>>(table), w, d);
    EXPECT_EQ(got, want) << "table lines in ES" << w << '.' << d;
  }
}

TEST(Layout, FloatTableLinesOverASweepOfAllFloats) {
  // Table lines take a float's digits from an integer product of its
  // significand: every sign, binade and significand pattern is met by a
  // stride through the 2^32 bit patterns (NaNs, infinities and subnormals
  // among them), each field read against the exact conversion.
  constexpr std::uint64_t kStride = 29989;  // odd: the low bits take every pattern
  std::vector<std::array<float, 5>> table;
  std::array<float, 5> row{};
  std::size_t used = 0;
  for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += kStride) {
    row[used++] = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    if (used == row.size()) {
      table.push_back(row);
      used = 0;
    }
  }
  std::string got;
  ffmt::AppendESLines(got, std::span<const std::array<float, 5>>(table), 17, 6);
  ASSERT_EQ(got.size(), table.size() * (2 + 5 * 17));
  int failures = 0;
  for (std::size_t r = 0; r < table.size(); ++r) {
    for (std::size_t i = 0; i < 5; ++i) {
      const float v = table[r][i];
      const std::string want = std::isfinite(v) ? ScientificByCharconv(v, 17, 6, true) : ffmt::ES(v, 17, 6);
      const std::string field = got.substr(r * (2 + 5 * 17) + 1 + i * 17, 17);
      if (field != want && ++failures <= 10) {
        ADD_FAILURE() << "bits " << std::bit_cast<std::uint32_t>(v) << ": " << field << " instead of " << want;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}
