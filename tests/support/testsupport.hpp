// Helpers shared by the suite's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/stop.hpp"

namespace testsupport {

// What a call printed and how it ended.
struct Outcome {
  std::string out;          // what went to zlt::Out()
  bool stopped = false;     // ended with a StopError
  std::string stopMessage;  // its line
  std::string stopDetails;  // the lines printed after it
  int exitStatus = 0;
};

// Runs fn with zlt::Out() captured, catching a stop.
Outcome Capture(const std::function<void()>& fn);

// The lines of a text (without line ends).
std::vector<std::string> Lines(const std::string& text);

// A fresh, empty folder that is removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes a text file in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// Result of running a program of the suite as a separate process.
struct RunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Runs a built program (by name, from the build's bin folder) with the given
// arguments in the given working folder.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workdir);

// Runs a shell command and returns its standard output (for ncdump).
std::string Shell(const std::string& command);

// Reads a whole file.
std::string ReadFile(const std::string& path);

}  // namespace testsupport
