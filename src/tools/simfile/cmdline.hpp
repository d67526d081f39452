// The command line of the four tools, split by the tools' own rules.
//
// The tools see their whole command line as one string with the program token
// first and split it themselves: words are separated by blanks only; a word
// that begins with a double quote runs to the next double quote (blanks
// included, the quotes not part of it). The string holds at most 1999
// characters.
//
// On this platform the shell has already split the line into argv; the tool
// rebuilds the one string from it (SetProcessCommandLine), quoting every
// argument that holds a blank, so that such arguments survive the split.
#pragma once

#include <string>

namespace cmdline {

// Capacity of the command-line buffer (one position is kept for the end).
inline constexpr int kBufferLength = 2000;

// Platform layer: records the process's command line from argv (main calls
// it first). Resets the cached argument count. False when the rebuilt line
// is longer than the buffer holds, so that its end would be cut: the tools
// refuse such a command line rather than read a cut file name.
bool SetProcessCommandLine(int argc, char** argv);
// Tests: the command line as the tool would see it, and the executable path.
void SetCommandLineText(const std::string& line, const std::string& executable = "");

// The first word of text[0, length): 1-based start and end positions, or
// 0 and 0 when there is none. Only the blank separates words.
void nextToken(const std::string& text, int length, int& start, int& end);

// Number of arguments after the program token (cached once computed).
int argumentCount();

// Argument n: 0 is the executable's full path. `value` receives the whole
// argument text (not cut; callers refuse texts longer than they accept),
// `length` its number of characters, `status` 0, 1 for n < 0 (blank text,
// length 0) or 2 for n beyond the last argument (blank text, length 0).
struct Argument {
  std::string value;
  int length = 0;
  int status = 0;
};
Argument getArgument(int n);

}  // namespace cmdline
