// Creating a simulation file as the file-building tools do: the file is
// written under a temporary name beside the target and renamed over it only
// once complete and closed, so a failed or stopped run leaves an existing
// simulation file as it was and no half-written one in its place.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace newsimfile {

// Command-line argument n as a file name, without trailing blanks. A name
// longer than 512 characters is refused (a stop naming the program, the
// argument and its role): cut short, it could name another, existing file.
std::string FileNameArgument(std::string_view program, int n, std::string_view role);

// Stops, before anything is read or written, when `simFile` names an
// existing file that is not a netCDF file: most likely an input text named
// last by mistake (the configuration given as the simulation file). The
// file is not touched.
void RefuseToOverwriteText(std::string_view program, const std::string& simFile);

// The lines a tool writes around the creation of its file.
struct Messages {
  std::string_view program;
  std::string_view createErrorLine;  // followed by the file name
  std::string_view createStop;
  std::string_view closeErrorLine;   // followed by the file name
  std::string_view closeCommandLine;
  bool emptyLineBeforeClose = false;
};

// Creates the file (netCDF classic, in define mode) under a temporary name,
// lets `fill` define and write it, closes it and puts it in place of
// `simFile`. A failed creation writes the library's report and the create
// line, and stops. False, after the lines that say why, when the close or the
// replacement fails; true after the success line and an empty line.
bool CreateSimFile(const std::string& simFile, const Messages& messages, const std::function<void(int ncid)>& fill);

}  // namespace newsimfile
