// Helpers of the createTRref tests: reading a written reference file back
// through the netCDF library, and building forcing text files.
#pragma once

#include <netcdf.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"

namespace reftest {

// Checks a refused read: it stopped with `stop` and a non-zero exit status
// or, when `stop` is empty, returned false without stopping; and what it
// printed holds `lines` in this order.
inline void ExpectRefused(const testsupport::Outcome& outcome, bool result, const std::string& stop,
                          const std::vector<std::string>& lines, const std::string& what) {
  if (stop.empty()) {
    EXPECT_FALSE(outcome.stopped) << what << "\n" << outcome.out;
    EXPECT_FALSE(result) << what << "\n" << outcome.out;
  } else {
    EXPECT_TRUE(outcome.stopped) << what << "\n" << outcome.out;
    EXPECT_EQ(outcome.stopMessage, stop) << what << "\n" << outcome.out;
    EXPECT_NE(outcome.exitStatus, 0) << what;
  }
  auto printed = testsupport::Lines(outcome.out);
  auto from = printed.begin();
  for (const auto& l : lines) {
    auto it = std::find(from, printed.end(), l);
    EXPECT_NE(it, printed.end()) << what << ": missing or out of order: [" << l << "]\n" << outcome.out;
    if (it != printed.end()) from = it + 1;
  }
}

inline std::string DataFile(const std::string& name) {
  return std::string(ZLT_TEST_DATA_DIR) + "/tools/reference/data/" + name;
}

// A reference file opened for reading; every enquiry fails the test when the
// item is missing.
class RefFile {
 public:
  explicit RefFile(const std::string& path) { EXPECT_EQ(file_.Open(path, false), NC_NOERR) << path; }
  int id() const { return file_.id(); }

  int Var(const std::string& name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id(), name.c_str(), &v), NC_NOERR) << "variable " << name;
    return v;
  }
  bool HasVar(const std::string& name) const {
    int v = -1;
    return nc_inq_varid(id(), name.c_str(), &v) == NC_NOERR;
  }
  bool HasDim(const std::string& name) const {
    int d = -1;
    return nc_inq_dimid(id(), name.c_str(), &d) == NC_NOERR;
  }
  bool HasAtt(const std::string& var, const std::string& att) const {
    int n = 0;
    return nc_inq_attid(id(), VarOrGlobal(var), att.c_str(), &n) == NC_NOERR;
  }
  size_t DimLen(const std::string& name) const {
    int d = -1;
    size_t len = 0;
    EXPECT_EQ(nc_inq_dimid(id(), name.c_str(), &d), NC_NOERR) << "dimension " << name;
    nc_inq_dimlen(id(), d, &len);
    return len;
  }
  std::vector<std::string> DimNames() const {
    int n = 0;
    nc_inq_ndims(id(), &n);
    std::vector<std::string> names;
    for (int d = 0; d < n; ++d) {
      char buf[NC_MAX_NAME + 1] = {};
      nc_inq_dimname(id(), d, buf);
      names.emplace_back(buf);
    }
    return names;
  }
  // Variables in order of definition.
  std::vector<std::string> VarNames() const {
    int n = 0;
    nc_inq_nvars(id(), &n);
    std::vector<std::string> names;
    for (int v = 0; v < n; ++v) {
      char buf[NC_MAX_NAME + 1] = {};
      nc_inq_varname(id(), v, buf);
      names.emplace_back(buf);
    }
    return names;
  }
  nc_type VarType(const std::string& name) const {
    nc_type t = NC_NAT;
    nc_inq_vartype(id(), Var(name), &t);
    return t;
  }
  std::vector<std::string> VarDims(const std::string& name) const {
    int v = Var(name);
    int nd = 0;
    nc_inq_varndims(id(), v, &nd);
    std::vector<int> ids(static_cast<std::size_t>(nd));
    nc_inq_vardimid(id(), v, ids.data());
    std::vector<std::string> names;
    for (int d : ids) {
      char buf[NC_MAX_NAME + 1] = {};
      nc_inq_dimname(id(), d, buf);
      names.emplace_back(buf);
    }
    return names;
  }
  // Attribute names of a variable ("" for the global ones), in order.
  std::vector<std::string> AttNames(const std::string& var) const {
    int n = 0;
    nc_inq_varnatts(id(), VarOrGlobal(var), &n);
    std::vector<std::string> names;
    for (int a = 0; a < n; ++a) {
      char buf[NC_MAX_NAME + 1] = {};
      nc_inq_attname(id(), VarOrGlobal(var), a, buf);
      names.emplace_back(buf);
    }
    return names;
  }
  nc_type AttType(const std::string& var, const std::string& att) const {
    nc_type t = NC_NAT;
    EXPECT_EQ(nc_inq_atttype(id(), VarOrGlobal(var), att.c_str(), &t), NC_NOERR) << var << ":" << att;
    return t;
  }
  size_t AttLen(const std::string& var, const std::string& att) const {
    size_t len = 0;
    EXPECT_EQ(nc_inq_attlen(id(), VarOrGlobal(var), att.c_str(), &len), NC_NOERR) << var << ":" << att;
    return len;
  }
  std::string Text(const std::string& var, const std::string& att) const {
    std::string s(AttLen(var, att), '\0');
    if (!s.empty()) nc_get_att_text(id(), VarOrGlobal(var), att.c_str(), s.data());
    return s;
  }
  std::vector<int> Ints(const std::string& var, const std::string& att) const {
    std::vector<int> v(AttLen(var, att));
    if (!v.empty()) nc_get_att_int(id(), VarOrGlobal(var), att.c_str(), v.data());
    return v;
  }
  int Int(const std::string& var, const std::string& att) const {
    auto v = Ints(var, att);
    EXPECT_EQ(v.size(), 1U) << var << ":" << att;
    return v.empty() ? -1 : v[0];
  }
  std::vector<float> Floats(const std::string& var, const std::string& att) const {
    std::vector<float> v(AttLen(var, att));
    if (!v.empty()) nc_get_att_float(id(), VarOrGlobal(var), att.c_str(), v.data());
    return v;
  }
  double Double(const std::string& var, const std::string& att) const {
    double d = 0.0;
    EXPECT_EQ(AttType(var, att), NC_DOUBLE) << var << ":" << att;
    nc_get_att_double(id(), VarOrGlobal(var), att.c_str(), &d);
    return d;
  }
  std::vector<float> FloatData(const std::string& var) const {
    std::vector<float> v(Size(var));
    if (!v.empty()) nc_get_var_float(id(), Var(var), v.data());
    return v;
  }
  std::vector<double> DoubleData(const std::string& var) const {
    std::vector<double> v(Size(var));
    if (!v.empty()) nc_get_var_double(id(), Var(var), v.data());
    return v;
  }
  std::string TextData(const std::string& var) const {
    std::string s(Size(var), '\0');
    if (!s.empty()) nc_get_var_text(id(), Var(var), s.data());
    return s;
  }

 private:
  int VarOrGlobal(const std::string& var) const { return var.empty() ? NC_GLOBAL : Var(var); }
  size_t Size(const std::string& var) const {
    size_t n = 1;
    for (const auto& d : VarDims(var)) n *= DimLen(d);
    return n;
  }
  nc::File file_;
};

inline std::string Pad64(const std::string& s) {
  std::string out = s;
  out.resize(64, ' ');
  return out;
}

// Ordinal date text of day `day` of 2005 (days past 365 go on into 2006) plus
// a fraction of a day.
inline std::string Ord2005(int day, double fraction = 0.0) {
  int year = 2005;
  while (day > 365) {
    day -= 365;
    ++year;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%03d", year, day);
  std::string s(buf);
  if (fraction != 0.0) {
    char f[32];
    std::snprintf(f, sizeof f, "%.5f", fraction);
    s += std::string(f).substr(1);  // ".xxxxx"
  }
  return s;
}

// Julian day number of midnight starting day `day` of 2005.
inline double JD2005(int day) { return 2453371.5 + (day - 1); }

// A meteorological file of `rows` records every `interval` seconds from the
// start of day `firstDay` of 2005 (plus `startFraction` of a day).
inline std::string MetText(int interval, int firstDay, int rows, const std::string& longWave = "INCIDENT_LW",
                           double startFraction = 0.0) {
  std::string t = "<#3>\nTest met file\n" + std::to_string(interval) + "\n" + longWave + "\nFIXED_HT 10.0\n";
  t += "Date SW LW Tair Pvap Wind Rain\n";
  const int perDay = 86400 / interval;
  for (int i = 0; i < rows; ++i) {
    const int k = static_cast<int>(startFraction * perDay + 0.5) + i;
    const int day = firstDay + k / perDay;
    const double frac = static_cast<double>(k % perDay) / perDay;
    t += Ord2005(day, frac) + " " + std::to_string(100 + i) + " 300.0 12.5 10.0 3.5 0.001\n";
  }
  return t;
}

// A withdrawal file: outlets named in `names`, daily rows from `firstDay`.
inline std::string WithdrawalText(const std::vector<std::string>& names, int firstDay, int rows) {
  std::string t = "Test withdrawals\n" + std::to_string(names.size()) + "\nDate";
  for (const auto& n : names) t += " " + n;
  t += "\n";
  for (int i = 0; i < rows; ++i) {
    t += Ord2005(firstDay + i);
    for (std::size_t k = 0; k < names.size(); ++k) t += " " + std::to_string(10 * (i + 1) + static_cast<int>(k));
    t += "\n";
  }
  return t;
}

// An inflow file of `streams` streams (S1, S2, ...) with VOL, TEMP and SAL,
// every stream flowing on every day from `firstDay`.
inline std::string InflowText(int streams, int firstDay, int rows) {
  std::string t = "Test inflows\n" + std::to_string(streams) + "\n";
  for (int s = 1; s <= streams; ++s) t += "S" + std::to_string(s) + "\n";
  t += "Date Stream VOL TEMP SAL\n";
  for (int i = 0; i < rows; ++i) {
    for (int s = 1; s <= streams; ++s) {
      t += Ord2005(firstDay + i) + " " + std::to_string(s) + " " + std::to_string(1000 * s + i) + " 12.0 0.1\n";
    }
  }
  return t;
}

// A destratification file with one diffuser D1 and one impeller P2.
inline std::string DestratText(int firstDay, int rows) {
  std::string t = "<#2>\nTest destrat\n2\nDIFFUSER 2.5 10\nIMPELLER 1.5 0.8\nDate D1 P2\n";
  for (int i = 0; i < rows; ++i) t += Ord2005(firstDay + i) + " 0.5 " + std::to_string(i) + ".25\n";
  return t;
}

// A morphometry file of `streams` surface streams and `outlets` outlets.
inline std::string MorphText(int streams, int outlets) {
  std::string t = "<#3>\nTest lake\n45.0\n100.0\n" + std::to_string(streams) + "\n";
  for (int s = 1; s <= streams; ++s) t += "SURF 80.0 1.5 0.016 S" + std::to_string(s) + "\n";
  t += "50.0\n105.0\n" + std::to_string(outlets) + "\n";
  for (int o = 0; o < outlets; ++o) t += "101.0 ";
  t += "\n3\nElevation Area\n55.0 1000.0\n80.0 5.0e5\n106.0 1.0e6\n";
  return t;
}

}  // namespace reftest
