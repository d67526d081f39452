#include "common/console.hpp"

#include <iostream>

namespace zlt {

namespace {
std::ostream* gOut = nullptr;
}

std::ostream& Out() { return gOut != nullptr ? *gOut : std::cout; }

CaptureOut::CaptureOut() : previous_(gOut) { gOut = &buffer_; }

CaptureOut::~CaptureOut() { gOut = previous_; }

}  // namespace zlt
