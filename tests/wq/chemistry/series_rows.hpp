// Time-series rows in the tests: a column on a print step whose rows go to
// string streams, and the expected rows (the time field, then one field per
// value, each 0.0 unless a test sets it).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "chemistry_fixture.hpp"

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

// A column of two cells on a print step at model time 2.5, the time-series
// cell (and point) 1 at the surface, the domain series on and no change by
// the driver.
struct RowsColumn : Column {
  std::ostringstream wc, sed, its;
  std::vector<float> pointChange, domainChange;
  explicit RowsColumn(const Options& o) : Column(o) {
    m.config.itsf = true;
    ph.printStep = true;
    ph.tsPos = 1;
    ph.tsSurfPos = 1;
    ph.tsBotPos = 0;
    ph.tsSedPoint = 1;
    ph.modelTime = 2.5;
    pointChange.assign(static_cast<std::size_t>(m.cols.na3d), 0.0f);
    domainChange = pointChange;
  }
  void BindChanges() {
    ph.tsPointChange = pointChange;
    ph.tsDomainChange = domainChange;
  }
  float& change(std::vector<float>& v, int column) { return v[static_cast<std::size_t>(column - 1)]; }
};

}  // namespace chemtest
