// Small text operations: blank-separated fields of a line, and word symbols
// made fit for netCDF variable names.
//
// A field is a maximal run of characters other than the blank; only the blank
// separates fields (a tab or a comma belongs to a field). Positions are
// 1-based.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stringops {

// Width of the text AlphaNumString returns.
inline constexpr std::size_t kAlphaNumWidth = 512;

// True for the blank (code 32) only.
bool IsHorizWhiteSpace(char c);

// Position of the last character of the field that begins at startLocn: the
// position before the next blank after startLocn, or the text's length when
// no blank follows. The character at startLocn is not examined. Stops when
// startLocn is beyond the text or not positive.
int LastLocnOfField(std::string_view text, int startLocn);

// Number of fields in the text (0 for an empty or all-blank text).
int NumberOfFields(std::string_view text);

// The symbol left-adjusted with "(", ")", "+" and "-" spelled "_X", "_Y",
// "_p" and "_m" ("Fe(OH)3" gives "Fe_XOH_Y3"), blank-filled to exactly 512
// characters. Stops when the text (trailing blanks aside) or its spelled-out
// form does not fit 512 characters.
std::string AlphaNumString(std::string_view text);

}  // namespace stringops
