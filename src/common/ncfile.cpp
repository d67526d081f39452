#include "common/ncfile.hpp"

#include <netcdf.h>

#include <algorithm>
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

std::string ErrorText(int status) { return nc_strerror(status); }

std::string LibraryVersion() { return nc_inq_libvers(); }

}  // namespace nc
