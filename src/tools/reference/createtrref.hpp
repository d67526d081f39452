// The program createTRref: turns the forcing text files of a lake into one
// reference file.
//
//   createTRref morph met inflow withdrawal [destrat] RefFile
#pragma once

namespace createTRref {

// Length accepted for each file name on the command line.
inline constexpr int kMaxArgumentLength = 512;

// The whole run, from the banner to the success line, taking its arguments
// from the command-line splitter. Failures stop through zlt::Stop; an empty
// argument is refused after the banner.
void createTRref();

}  // namespace createTRref
