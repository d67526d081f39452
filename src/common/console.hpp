// Standard output of the suite's messages.
//
// Every report line goes through Out() so that tests can capture exactly what
// a routine prints; in a program it is std::cout.
#pragma once

#include <ostream>
#include <sstream>
#include <string>

namespace zlt {

std::ostream& Out();

// The simulation program's run log (tr.log). Until a run opens the log,
// lines written to it are discarded.
std::ostream& RunLog();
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
