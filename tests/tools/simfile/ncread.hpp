// Reading a netCDF file back in the tests: names, types, shapes and values.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "common/ncfile.hpp"

namespace ncread {

// A file opened for reading for the life of the object.
class Reader {
 public:
  // A failed open is only recorded. A test must check ok() before it uses the other methods, since
  // they work on the file's id without asking again.
  explicit Reader(const std::string& path) { status_ = file_.Open(path, false); }
  bool ok() const { return status_ == NC_NOERR; }
  int id() const { return file_.id(); }

  nc_type AttType(const std::string& name, int varId = NC_GLOBAL) const {
    // The call's result is not checked; NC_NAT is no valid attribute type, so a query that sets
    // nothing fails a comparison with a real type.
    nc_type t = NC_NAT;
    nc_inq_atttype(id(), varId, name.c_str(), &t);
    return t;
  }
  std::size_t AttLen(const std::string& name, int varId = NC_GLOBAL) const {
    std::size_t n = 0;
    nc_inq_attlen(id(), varId, name.c_str(), &n);
    return n;
  }
  bool HasAtt(const std::string& name) const {
    int num = 0;
    return nc_inq_attid(id(), NC_GLOBAL, name.c_str(), &num) == NC_NOERR;
  }
  int Int(const std::string& name) const {
    // The start value differs from the defaults the tests expect, such as 0 and -9999, so a failed
    // read cannot pass for a match. The library converts between number types, so the stored type
    // needs its own check with AttType.
    int v = -12345;
    EXPECT_EQ(nc_get_att_int(id(), NC_GLOBAL, name.c_str(), &v), NC_NOERR) << name;
    return v;
  }
  float Float(const std::string& name) const {
    float v = -12345.0F;
    EXPECT_EQ(nc_get_att_float(id(), NC_GLOBAL, name.c_str(), &v), NC_NOERR) << name;
    return v;
  }
  double Double(const std::string& name) const {
    double v = -12345.0;
    EXPECT_EQ(nc_get_att_double(id(), NC_GLOBAL, name.c_str(), &v), NC_NOERR) << name;
    return v;
  }
  std::string Text(const std::string& name) const {
    // Text attributes carry a length and need no closing null character, so the string is sized
    // from AttLen first. An empty one is returned without a read.
    std::string v(AttLen(name), '\0');
    if (!v.empty()) {
      EXPECT_EQ(nc_get_att_text(id(), NC_GLOBAL, name.c_str(), v.data()), NC_NOERR) << name;
    }
    return v;
  }
  // Global attribute names in file order.
  std::vector<std::string> GlobalNames() const {
    int n = 0;
    nc_inq_natts(id(), &n);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      // One place more than the longest name leaves room for the closing null character.
      char name[NC_MAX_NAME + 1] = {};
      nc_inq_attname(id(), NC_GLOBAL, i, name);
      names.emplace_back(name);
    }
    return names;
  }
  std::size_t DimLen(const std::string& name) const {
    int dimId = -1;
    std::size_t n = 0;
    // An unknown name is reported as a test failure, and the length then stays 0.
    EXPECT_EQ(nc_inq_dimid(id(), name.c_str(), &dimId), NC_NOERR) << name;
    nc_inq_dimlen(id(), dimId, &n);
    return n;
  }
  int VarId(const std::string& name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id(), name.c_str(), &v), NC_NOERR) << name;
    return v;
  }
  nc_type VarType(const std::string& name) const {
    nc_type t = NC_NAT;
    nc_inq_vartype(id(), VarId(name), &t);
    return t;
  }
  int VarNatts(const std::string& name) const {
    int n = -1;
    nc_inq_varnatts(id(), VarId(name), &n);
    return n;
  }
  // Names of the variable's dimensions, outermost first.
  std::vector<std::string> VarDims(const std::string& name) const {
    int v = VarId(name);
    int nd = 0;
    nc_inq_varndims(id(), v, &nd);
    // The number of dimensions is asked first so that the list has room for the ids the next call
    // writes.
    std::vector<int> dims(static_cast<std::size_t>(nd));
    nc_inq_vardimid(id(), v, dims.data());
    std::vector<std::string> names;
    for (int d : dims) {
      char dn[NC_MAX_NAME + 1] = {};
      nc_inq_dimname(id(), d, dn);
      names.emplace_back(dn);
    }
    return names;
  }
  std::vector<float> Floats(const std::string& name) const {
    // The buffer is sized by the first dimension alone, so this suits one-dimensional variables;
    // for one without dimensions at(0) throws.
    std::vector<float> v(DimLen(VarDims(name).at(0)));
    EXPECT_EQ(nc_get_var_float(id(), VarId(name), v.data()), NC_NOERR);
    return v;
  }
  std::vector<int> Ints(const std::string& name) const {
    std::vector<int> v(DimLen(VarDims(name).at(0)));
    EXPECT_EQ(nc_get_var_int(id(), VarId(name), v.data()), NC_NOERR);
    return v;
  }

 private:
  nc::File file_;
  // Differs from NC_NOERR, which is 0, so the object does not count as open until the constructor
  // has stored a result.
  int status_ = -1;
};

}  // namespace ncread
