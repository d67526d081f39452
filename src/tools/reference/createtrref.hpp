// The program createTRref: turns the forcing text files of a lake into one
// reference file.
//
//   createTRref morph met inflow withdrawal [destrat] RefFile
#pragma once

namespace createTRref {

// Length accepted for each file name on the command line.
inline constexpr int kMaxArgumentLength = 512;

// True when the command line, as the splitter rebuilds it from argv, fits
// the splitter's buffer; a longer line would silently lose its last
// characters (the reference file's name among them).
bool CommandLineFits(int argc, char** argv);

// The whole run, from the banner to the success line, taking its arguments
// from the command-line splitter. Failures stop through zlt::Stop; a
// command line that did not fit is refused after the banner.
void createTRref(bool commandLineFits = true);

}  // namespace createTRref
