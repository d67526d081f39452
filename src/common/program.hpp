// The frame of every program's main(): runs the body, turns a StopError into
// its printed line and exit status, and reports anything unexpected without
// crashing.
#pragma once

#include <functional>

namespace zlt {

int RunProgram(const std::function<void()>& body);

}  // namespace zlt
