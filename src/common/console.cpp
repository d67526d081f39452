#include "common/console.hpp"

#include <iostream>

#include "common/stop.hpp"

namespace zlt {

namespace {
std::ostream* gOut = nullptr;
std::ostream* gRunLog = nullptr;

// A stream that swallows everything.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};
std::ostream& NullStream() {
  static NullBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}
}  // namespace

std::ostream& RunLog() { return gRunLog != nullptr ? *gRunLog : NullStream(); }

void StopWithReport(std::string_view report, std::string_view message) {
  RunLog() << report;
  if (!report.empty() && report.back() != '\n') RunLog() << '\n';
  Stop(message, report);
}

RunLogScope::RunLogScope(std::ostream& log) : previous_(gRunLog) { gRunLog = &log; }

RunLogScope::~RunLogScope() { gRunLog = previous_; }

std::ostream& Out() { return gOut != nullptr ? *gOut : std::cout; }

CaptureOut::CaptureOut() : previous_(gOut) { gOut = &buffer_; }

CaptureOut::~CaptureOut() { gOut = previous_; }

}  // namespace zlt
