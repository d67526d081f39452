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

void StopReport::WriteToRunLog() {
  RunLog() << text_.str();
  logged_ = true;
}

void StopReport::Stop(std::string_view message) {
  if (!logged_) WriteToRunLog();
  zlt::Stop(message, text_.str());
}

RunLogScope::RunLogScope(std::ostream& log) : previous_(gRunLog) { gRunLog = &log; }

RunLogScope::~RunLogScope() { gRunLog = previous_; }

std::ostream& Out() { return gOut != nullptr ? *gOut : std::cout; }

CaptureOut::CaptureOut() : previous_(gOut) { gOut = &buffer_; }

CaptureOut::~CaptureOut() { gOut = previous_; }

}  // namespace zlt
