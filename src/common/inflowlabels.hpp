// Long names and units of the stream inflow columns, and the names of the
// netCDF variables that carry the stored water-quality forcing texts.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zltmethods {

// Width of the long-name, unit and forcing-variable-name fields.
inline constexpr std::size_t kLabelFieldWidth = 64;

// One column symbol with the long name and unit of its netCDF attributes.
struct InflowLabel {
  std::string_view symbol;
  std::string_view longName;
  std::string_view unit;
};

// Every column symbol that may head a stream inflow file (314 symbols, no
// symbol twice).
std::span<const InflowLabel> TovralInflowLabels();

// Fills longName and unit (each 64 characters, blank-filled) for a column
// symbol. Symbols match exactly: case matters, trailing blanks are ignored,
// leading blanks are not. An unknown symbol is reported on zlt::Out() and gets
// "Unrecognized" and "Unknown". Always true: an unknown column never stops the
// caller.
bool getTovralInflowLabels(std::string_view symbol, std::string& longName, std::string& unit);

// The configuration and data variable names (64 characters, blank-filled) of
// forcing type 1 (three-dimensional) or 2 (boundary). False for any other
// type, leaving both names as they were.
bool GetPNForcingFieldName(int forcingType, std::string& configVarName, std::string& dataVarName);

}  // namespace zltmethods
