// Whether a captured output holds a line, exactly.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace wqtexttest {

inline bool HasLine(const std::string& out, const std::string& line) {
  const std::vector<std::string> lines = testsupport::Lines(out);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace wqtexttest
