// Free-form reads whose number of values is known only at run time (one
// name per outlet, one value per device, ...).
//
// The syntax is that of freeform.hpp: values separated by blanks, tabs or a
// comma; quoted words; a slash ends the read; an empty value between two
// commas and "r*" leave their targets unchanged; "r*v" repeats a value.
// Unlike freeform::ParseValues, running out of values and a malformed value
// are told apart, because the readers of createTRref report them differently.
//
// Status: freeform::kReadOK, freeform::kReadEnd (the values ran out: end of
// the line or of the file) or freeform::kReadError (a malformed value).
#pragma once

#include <span>
#include <string_view>

#include "common/freeform.hpp"

namespace createTRref {

// Parses the targets from one line already taken as text.
int ParseItems(std::string_view text, std::span<const freeform::Target> targets);

// Reads the targets value by value from the file, starting on its next line
// and taking further lines while values are missing (blank lines give none);
// the rest of the last line used is ignored. With no targets one line is
// taken and ignored.
int ReadItems(freeform::TextFile& file, std::span<const freeform::Target> targets);

}  // namespace createTRref
