// The vocabulary of everything the suite can simulate and report.
//
// The parameter table holds 461 word symbols; a symbol's position (1 to 461)
// is its enumeration value. The netCDF files store enumeration values, not
// symbols, so the order of the table is part of the file formats and must
// never change. The totals list names the 142 derived totals; each of them is
// also a parameter.
//
// Symbol comparison in every search: leading blanks are ignored, trailing
// blanks never matter, case always does ("pH" is not "PH").
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simulateableclass {

inline constexpr int kNumSimulateable = 461;
inline constexpr int kNumTotals = 142;
// Width of a stored table entry and of an entry of the used-totals list.
inline constexpr std::size_t kWordSymbWidth = 32;

// The parameter table in enumeration order (index 0 is enumeration value 1)
// and the totals list in stored order; symbols without padding.
std::span<const std::string_view> ParameterTable();
std::span<const std::string_view> TotalsList();

// For 1 <= param <= 461: wordSymb becomes the symbol of that enumeration value
// (no blanks around it) and the result is true. Otherwise false, and wordSymb
// is left untouched.
bool ParamToName(int param, std::string& wordSymb);

// The enumeration value of the first table entry equal to wordSymb, and true;
// false with param = 0 when the symbol is not in the table.
bool NameToParam(std::string_view wordSymb, int& param);

// As NameToParam; the enumeration value (0 when not found) goes to *param
// when a pointer is given.
bool IsInSimulateableClass(std::string_view wordSymb, int* param = nullptr);

// True when wordSymb names a derived total.
bool IsInTotalsParamList_WordSymb(std::string_view wordSymb);

// The selected symbols that name derived totals, in selection order (a total
// selected twice is kept twice), each cut or blank-filled to 32 characters.
// Reports each kept symbol and then the kept list with its bounds on
// zlt::Out().
std::vector<std::string> ExtractTotalsWordSymbsUsed(std::span<const std::string> selected);

}  // namespace simulateableclass
