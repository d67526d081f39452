// Numeric layouts of the suite's report lines, named after their edit codes:
//   I0      integer in as few characters as it needs
//   Iw[.m]  integer right-aligned in w characters (at least m digits)
//   Fw.d    fixed point, d decimals, right-aligned in w characters
//   ESw.d   scientific, one non-zero digit before the point (3.500000E+01)
//   Ew.d    scientific with a zero before the point (0.350000E+02)
//   Lw      "T" or "F" right-aligned in w characters
// A value that does not fit its field is written as w asterisks.
// The List* functions give the default layouts of a list-directed line.
#pragma once

#include <string>
#include <string_view>

namespace ffmt {

std::string I0(long long value);
std::string I(long long value, int width, int minDigits = 0);
std::string F(double value, int width, int decimals);
std::string ES(double value, int width, int decimals);
// The ES layout appended to out: for report lines built in a reused buffer.
void AppendES(std::string& out, double value, int width, int decimals);
std::string E(double value, int width, int decimals);
std::string L(bool value, int width);

// Right- or left-aligned text in a field (cut when longer).
std::string RightIn(std::string_view text, int width);
std::string LeftIn(std::string_view text, int width);

// List-directed items; each carries its own leading separator blank(s).
std::string ListInt(long long value);
std::string ListReal(float value);
std::string ListDouble(double value);
std::string ListLogical(bool value);

}  // namespace ffmt
