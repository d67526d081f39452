// RAII ownership of an open netCDF file: the handle is closed on every path,
// a stop included, so no handle leaks and written data reach the disk.
#pragma once

#include <cstddef>
#include <string>

namespace nc {

// The library's buffer of an open file: at least this many bytes.
inline constexpr std::size_t kDefaultBufferBytes = std::size_t{1} << 20;

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Each returns the library's status (0 on success).
  int Create(const std::string& path);           // classic format, replaces a file
  // bufferBytes sizes the library's buffer: a file no larger than it is read
  // once and written back once, when it is closed.
  int Open(const std::string& path, bool writable, std::size_t bufferBytes = kDefaultBufferBytes);
  int Close();
  // Closes the file, discarding definitions made since the last switch to
  // define mode (a new file in its first define mode is removed).
  int Abort();

  int id() const { return id_; }
  bool isOpen() const { return id_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int id_ = -1;
  std::string path_;
};

// nc_inq_varid's answer, from a table of the open file's variable names that
// is built at the first look-up in that file: the library brings every name
// it is asked for to its normal form first, which costs thousands of
// instructions a look-up, and readers look up hundreds. A name the table
// holds is confirmed against the file (so a file opened later under the same
// id is never given another file's id); a name it lacks, or that the file
// no longer names so, is asked of the library, whose status is returned.
int InqVarId(int ncid, const char* name, int* varId);

// The library's error text for a status.
std::string ErrorText(int status);
// The library's version text.
std::string LibraryVersion();

}  // namespace nc
