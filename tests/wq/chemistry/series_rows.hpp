// Expected time-series rows: the time field, then one field per value, each
// 0.0 unless a test sets it.
#pragma once

#include <string>
#include <vector>

namespace chemtest {

struct ExpectedRow {
  std::string time;
  std::vector<std::string> fields;
  ExpectedRow(std::string t, std::size_t n) : time(std::move(t)), fields(n, "  0.000E+00") {}
  // Value v (1-based, as the row tables count).
  ExpectedRow& set(std::size_t v, std::string field) {
    fields.at(v - 1) = std::move(field);
    return *this;
  }
  std::string str() const {
    std::string s = time;
    for (const auto& f : fields) s += f;
    return s + "\n";
  }
};

}  // namespace chemtest
