// The command line of the four tools.
//
// The arguments are taken as the operating system hands them over: each
// argument of the process is one argument of the tool, whatever blanks or
// quotes it holds, and an empty argument keeps its place (the tools refuse
// it, naming its position, rather than let the others move up).
//
// A command line given as one string (SetCommandLineText, as a platform that
// hands a program its whole line would) is split by the tools' own rules:
// words are separated by blanks only; a word that begins with a double quote
// runs to the next double quote (blanks included, the quotes not part of
// it). Such a line holds at most 1999 characters.
#pragma once

#include <string>
#include <string_view>

namespace cmdline {

// Capacity of the command-line buffer of a one-string line (one position is
// kept for the end).
inline constexpr int kBufferLength = 2000;

// Platform layer: records the process's arguments (main calls it first).
// Resets the cached argument count.
void SetProcessCommandLine(int argc, char** argv);
// A command line as one string, split by the tools' rules, and the
// executable path (tests; a platform that hands over one string).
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

// Position (from 1) of the first argument that holds no text, blanks aside;
// 0 when every argument holds some.
int firstEmptyArgument();

// Stops the program when an argument holds no text: a file name left empty
// (an unset shell variable, a stray "") would otherwise let the next
// argument take its place or name no file at all. `program` opens the line.
void RefuseEmptyArgument(std::string_view program);

}  // namespace cmdline
