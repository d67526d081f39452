// Fixed-width, blank-padded text: the form of every name and label stored in
// the netCDF files and of the report fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ftext {

// Without trailing blanks.
std::string_view TrimRight(std::string_view s);
// Without leading blanks.
std::string_view TrimLeft(std::string_view s);
// Leading blanks moved to the end, then trailing blanks removed.
std::string_view AdjustLTrim(std::string_view s);
// Cut or blank-filled to exactly `width` characters.
std::string Pad(std::string_view s, std::size_t width);
// Characters read from a netCDF char variable or attribute: the library's
// NUL fill reads as blanks.
std::string FromNetCDF(const char* chars, std::size_t count);
// Equal when compared as blank-padded texts (trailing blanks never matter).
bool EqualPadded(std::string_view a, std::string_view b);

}  // namespace ftext
