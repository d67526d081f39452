#include "common/ncfile.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace nc {

File::~File() {
  if (isOpen()) nc_close(id_);
}

File::File(File&& other) noexcept : id_(std::exchange(other.id_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (isOpen()) nc_close(id_);
    id_ = std::exchange(other.id_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

int File::Create(const std::string& path) {
  if (isOpen()) Close();
  int id = -1;
  int status = nc_create(path.c_str(), NC_CLOBBER | NC_CLASSIC_MODEL, &id);
  if (status == NC_NOERR) {
    id_ = id;
    path_ = path;
  }
  return status;
}

int File::Open(const std::string& path, bool writable, std::size_t bufferBytes) {
  if (isOpen()) Close();
  int id = -1;
  // Writers that touch places far apart in a file go back to disk at every
  // change of place unless the buffer holds both.
  std::size_t bufferHint = std::max(bufferBytes, kDefaultBufferBytes);
  int status = nc__open(path.c_str(), writable ? NC_WRITE : NC_NOWRITE, &bufferHint, &id);
  if (status == NC_NOERR) {
    id_ = id;
    path_ = path;
  }
  return status;
}

int File::Close() {
  if (!isOpen()) return NC_NOERR;
  int status = nc_close(id_);
  id_ = -1;
  return status;
}

int File::Abort() {
  if (!isOpen()) return NC_NOERR;
  int status = nc_abort(id_);
  id_ = -1;
  return status;
}

namespace {

// The variable names of the file last looked in, with their ids.
struct NameTable {
  int ncid = -1;
  bool stale = true;
  std::unordered_map<std::string, int> ids;

  void Build(int id) {
    ncid = id;
    stale = false;
    ids.clear();
    int count = 0;
    if (nc_inq_nvars(id, &count) != NC_NOERR) {
      stale = true;
      return;
    }
    ids.reserve(static_cast<std::size_t>(std::max(count, 0)));
    std::array<char, NC_MAX_NAME + 1> text{};
    for (int v = 0; v < count; ++v) {
      if (nc_inq_varname(id, v, text.data()) != NC_NOERR) {
        stale = true;
        return;
      }
      ids.emplace(text.data(), v);
    }
  }
};

NameTable& Names() {
  static NameTable table;
  return table;
}

}  // namespace

int InqVarId(int ncid, const char* name, int* varId) {
  NameTable& table = Names();
  if (table.ncid != ncid || table.stale) table.Build(ncid);
  if (!table.stale) {
    if (const auto it = table.ids.find(name); it != table.ids.end()) {
      std::array<char, NC_MAX_NAME + 1> text{};
      if (nc_inq_varname(ncid, it->second, text.data()) == NC_NOERR && std::strcmp(text.data(), name) == 0) {
        *varId = it->second;
        return NC_NOERR;
      }
    }
  }
  const int status = nc_inq_varid(ncid, name, varId);
  // A name the library finds and the table lacks (or holds under another
  // id): the file is not as the table was built, which is built anew at the
  // next look-up.
  if (status == NC_NOERR) table.stale = true;
  return status;
}

std::string ErrorText(int status) { return nc_strerror(status); }

std::string LibraryVersion() { return nc_inq_libvers(); }

}  // namespace nc
