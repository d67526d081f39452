// The lake model's results against a stored run: the first days of the
// Lough Feeagh example (examples/feeagh) go through the tool chain and
// TOVRAL, and every result variable of TRsim.nc is compared with
// data/feeagh_reference.txt. A change of the code that only moves round-off
// stays within the tolerances (1e-5 deg C on temperatures, a relative 1e-5
// elsewhere, 1e-3 on the Monin-Obukhov length, which an iteration settles);
// a change of the physics does not.
//
// To store a new reference after a deliberate change of results:
//   ZLT_WRITE_REFERENCE=tests/hydro/lake/data/feeagh_reference.txt
//     build/test/bin/tovral_tests --gtest_filter='*Reference*'
// (one command line).
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

const std::string kExample = std::string(ZLT_TEST_DATA_DIR) + "/../examples/feeagh/";
const std::string kReference = std::string(ZLT_TEST_DATA_DIR) + "/hydro/lake/data/feeagh_reference.txt";
constexpr int kDays = 4;
constexpr double kFloatFill = -9999.9;  // fill of the float results

// One result variable: the values that were written, by their index in the
// variable (the unwritten ones hold the fill value).
struct Result {
  std::map<std::size_t, double> values;
  bool isFloat = true;
};
using Results = std::map<std::string, Result>;

// Every variable of the result part: those over the profile, step and day
// dimensions.
Results ReadResults(const std::string& path) {
  Results results;
  int ncid = -1;
  if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR) return results;
  int nvars = 0;
  nc_inq_nvars(ncid, &nvars);
  for (int v = 0; v < nvars; ++v) {
    char name[NC_MAX_NAME + 1] = {};
    nc_type type = NC_NAT;
    int ndims = 0;
    int dims[NC_MAX_VAR_DIMS] = {};
    nc_inq_var(ncid, v, name, &type, &ndims, dims, nullptr);
    char dimName[NC_MAX_NAME + 1] = {};
    if (ndims < 1 || nc_inq_dimname(ncid, dims[0], dimName) != NC_NOERR) continue;
    if (std::string(dimName).rfind("tovralTot", 0) != 0) continue;
    std::size_t count = 1;
    for (int d = 0; d < ndims; ++d) {
      std::size_t len = 0;
      nc_inq_dimlen(ncid, dims[d], &len);
      count *= len;
    }
    std::vector<double> all(count);
    nc_get_var_double(ncid, v, all.data());
    Result& r = results[name];
    r.isFloat = type == NC_FLOAT;
    for (std::size_t i = 0; i < count; ++i) {
      if (r.isFloat && std::fabs(all[i] - kFloatFill) < 1e-3) continue;
      r.values[i] = all[i];
    }
  }
  nc_close(ncid);
  return results;
}

void WriteReference(const Results& results, const std::string& path) {
  std::ofstream out(path);
  out << "# TOVRAL results of the first " << kDays << " days of the Lough Feeagh example (examples/feeagh).\n"
      << "# Made by tests/hydro/lake/reference_run_test.cpp (ZLT_WRITE_REFERENCE). For each result variable\n"
      << "# a line 'var NAME COUNT', then 'INDEX VALUE' for each written value (unwritten ones hold the fill).\n";
  char buf[64];
  for (const auto& [name, r] : results) {
    out << "var " << name << ' ' << r.values.size() << '\n';
    for (const auto& [i, v] : r.values) {
      std::snprintf(buf, sizeof buf, r.isFloat ? "%zu %.9g\n" : "%zu %.17g\n", i, v);
      out << buf;
    }
  }
}

Results ReadReference(const std::string& path) {
  Results results;
  std::ifstream in(path);
  std::string line;
  Result* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    if (line.rfind("var ", 0) == 0) {
      std::string tag;
      std::string name;
      fields >> tag >> name;
      current = &results[name];
      continue;
    }
    std::size_t i = 0;
    double v = 0.0;
    if (current != nullptr && (fields >> i >> v)) current->values[i] = v;
  }
  return results;
}

// Largest allowed difference from an expected value of a variable.
double Tolerance(const std::string& name, double expected) {
  if (name.find("TEMPTURE") != std::string::npos) return 1e-5;
  if (name == "tovralL_MON_OB_Var") return 1e-3 * std::max(1.0, std::fabs(expected));
  return 1e-5 * std::max(1.0, std::fabs(expected));
}

}  // namespace

TEST(ReferenceRun, FeeaghResultsMatchTheStoredRun) {
  testsupport::TempDir dir;
  for (const char* f : {"profile.txt", "params.txt", "morphometry.txt", "met_daily.txt", "inflow.txt",
                        "withdrawal.txt"}) {
    dir.Write(f, testsupport::ReadFile(kExample + f));
  }
  // The example's configuration, its run cut to the first days.
  std::istringstream config(testsupport::ReadFile(kExample + "config.txt"));
  std::string text;
  std::string line;
  for (int n = 1; std::getline(config, line); ++n) {
    if (n == 4) line = std::to_string(kDays) + line.substr(line.find(' '));
    text += line + '\n';
  }
  dir.Write("config.txt", text);

  const std::vector<std::pair<std::string, std::vector<std::string>>> chain{
      {"createTRsim", {"profile.txt", "params.txt", "TRsim.nc"}},
      {"createTRref", {"morphometry.txt", "met_daily.txt", "inflow.txt", "withdrawal.txt", "TRref.nc"}},
      {"extractTRinfo", {"TRref.nc", "TRsim.nc", "config.txt"}},
      {"TOVRAL", {}}};
  for (const auto& [program, args] : chain) {
    const auto r = testsupport::RunProgram(program, args, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << program << "\n" << r.out << r.err;
  }
  const Results actual = ReadResults(dir.file("TRsim.nc"));
  ASSERT_GE(actual.size(), 10u);
  ASSERT_EQ(actual.at("tovralLayerCount").values.size(), static_cast<std::size_t>(kDays));

  if (const char* target = std::getenv("ZLT_WRITE_REFERENCE")) {
    WriteReference(actual, target);
    GTEST_SKIP() << "reference written to " << target;
  }

  const Results expected = ReadReference(kReference);
  ASSERT_FALSE(expected.empty()) << "no reference in " << kReference;
  for (const auto& [name, e] : expected) {
    const auto at = actual.find(name);
    ASSERT_NE(at, actual.end()) << name << " is missing from the results";
    const Result& a = at->second;
    ASSERT_EQ(a.values.size(), e.values.size()) << name << ": another number of written values";
    double worst = 0.0;
    std::size_t worstIndex = 0;
    for (const auto& [i, v] : e.values) {
      const auto got = a.values.find(i);
      ASSERT_NE(got, a.values.end()) << name << ": value " << i << " not written";
      const double excess = std::fabs(got->second - v) / Tolerance(name, v);
      if (excess > worst) {
        worst = excess;
        worstIndex = i;
      }
    }
    EXPECT_LE(worst, 1.0) << name << ": value " << worstIndex << " is " << a.values.at(worstIndex) << ", stored "
                          << e.values.at(worstIndex);
  }
  EXPECT_EQ(actual.size(), expected.size()) << "result variables added or lost";
}
