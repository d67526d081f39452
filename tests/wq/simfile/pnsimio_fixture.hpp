// Files for the reader tests: CDL fixtures built with ncgen at test time, and
// a water-quality reader state bound to an open file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace pnsimiotest {

// The text of a CDL fixture of tests/wq/simfile/data.
inline std::string Cdl(const std::string& name) {
  return testsupport::ReadFile(std::string(WQSIMFILE_FIXTURES) + "/" + name);
}

// `text` with every occurrence of `from` replaced; `from` must occur.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  while (at != std::string::npos) {
    text.replace(at, from.size(), to);
    at = text.find(from, at + to.size());
  }
  return text;
}

// The path of a netCDF file made by ncgen from CDL text in the folder.
inline std::string Generate(const testsupport::TempDir& dir, const std::string& cdl, const std::string& name = "f") {
  const std::string cdlPath = dir.Write(name + ".cdl", cdl);
  const std::string ncPath = dir.file(name + ".nc");
  const std::string log = testsupport::Shell("ncgen -o '" + ncPath + "' '" + cdlPath + "' 2>&1");
  EXPECT_EQ(log, "") << cdl;
  return ncPath;
}

// The file opened read-only.
inline nc::File Open(const std::string& path) {
  nc::File file;
  EXPECT_EQ(file.Open(path, false), 0) << path;
  return file;
}

// Reader state bound to the file, nothing read yet.
inline pnsimio::PnSimIO BoundTo(const nc::File& file) {
  pnsimio::PnSimIO io;
  io.ncid = file.id();
  return io;
}

// Whether a CheckNetCDFStatus report in the output names the call.
inline bool Reported(const std::string& out, const std::string& reportedBy) {
  for (const std::string& line : testsupport::Lines(out)) {
    if (line == "    Reported by:  " + reportedBy) return true;
  }
  return false;
}

}  // namespace pnsimiotest
