// Whether a CheckNetCDFStatus report in the captured output names the call.
#pragma once

#include <string>

#include "support/testsupport.hpp"

namespace wqsimfiletest {

inline bool Reported(const std::string& out, const std::string& reportedBy) {
  for (const std::string& line : testsupport::Lines(out)) {
    if (line == "    Reported by:  " + reportedBy) return true;
  }
  return false;
}

}  // namespace wqsimfiletest
