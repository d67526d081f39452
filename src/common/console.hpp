// Standard output of the suite's messages.
//
// Every report line goes through Out() so that tests can capture exactly what
// a routine prints; in a program it is std::cout, through a filter that
// keeps the terminal safe from the bytes of a binary file echoed by a reader
// (see TerminalSafe).
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace zlt {

std::ostream& Out();

// The text as it may go to a terminal: line ends, tabs, printable ASCII and
// well-formed UTF-8 (shortest forms; no C1 control, surrogate or code point
// beyond U+10FFFF) pass unchanged; every other byte (control characters such
// as escape or carriage return, bytes of no such character) is written as
// \xNN. The suite's own messages are plain ASCII, so only echoed input
// is ever changed.
std::string TerminalSafe(std::string_view text);

// The simulation program's run log (tr.log). Until a run opens the log,
// lines written to it are discarded.
std::ostream& RunLog();
// A failure report and the stop it ends with: the lines written into it go
// to the run log and are repeated on standard output after the stop
// message, so the quantity and value that caused the stop reach the screen
// too. Only built on the way to a stop.
class StopReport {
 public:
  template <typename T>
  StopReport& operator<<(const T& value) {
    text_ << value;
    return *this;
  }
  // Writes the report to the run log now, before a dump that belongs after
  // it; the stop then repeats it on standard output only.
  void WriteToRunLog();
  [[noreturn]] void Stop(std::string_view message = {});

 private:
  std::ostringstream text_;
  bool logged_ = false;
};
// Makes `log` the run log for as long as the returned guard lives.
class RunLogScope {
 public:
  explicit RunLogScope(std::ostream& log);
  ~RunLogScope();
  RunLogScope(const RunLogScope&) = delete;
  RunLogScope& operator=(const RunLogScope&) = delete;

 private:
  std::ostream* previous_;
};

// Redirects Out() into a string for as long as it lives (tests).
class CaptureOut {
 public:
  CaptureOut();
  ~CaptureOut();
  CaptureOut(const CaptureOut&) = delete;
  CaptureOut& operator=(const CaptureOut&) = delete;
  std::string text() const { return buffer_.str(); }
  void clear() { buffer_.str({}); }

 private:
  std::ostringstream buffer_;
  std::ostream* previous_;
};

}  // namespace zlt
