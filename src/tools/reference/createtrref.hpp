// The program createTRref: turns the forcing text files of a lake into one
// reference file.
//
//   createTRref morph met inflow withdrawal [destrat] RefFile
#pragma once

namespace createTRref {

// Length accepted for each file name on the command line.
inline constexpr int kMaxArgumentLength = 512;

// The whole run, from the banner to the success line, taking its arguments
// from the command-line splitter. Failures stop through zlt::Stop; a
// command line that did not fit is refused after the banner.
void createTRref(bool commandLineFits = true);

}  // namespace createTRref
