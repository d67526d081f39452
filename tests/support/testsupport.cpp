/*
 * Runs test code and reports what came of it, either in-process with console output captured or
 * through a shell as a separate process. Process output goes through files in the working folder,
 * which are read back and then deleted. Scratch folders live exactly as long as their TempDir
 * object, so paths taken from one must not outlive it.
 */
#include "support/testsupport.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "common/console.hpp"

namespace testsupport {

Outcome Capture(const std::function<void()>& fn) {
  Outcome outcome;
  // Declared outside the try so that text printed before a stop is still there to read after the
  // catch. Exceptions other than StopError pass through to the caller.
  zlt::CaptureOut capture;
  try {
    fn();
  } catch (const zlt::StopError& stop) {
    outcome.stopped = true;
    outcome.stopMessage = stop.message();
    outcome.stopDetails = stop.details();
    outcome.exitStatus = stop.exitStatus();
  }
  outcome.out = capture.text();
  return outcome;
}

// A final line end adds no empty entry, but blank lines inside count: "a\n\nb\n" gives "a", "",
// "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zlttest.XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = name.data();
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  std::string p = file(name);
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p;
}

namespace {
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      // Closes the quoted string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}
}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workdir) {
  std::string cmd = "cd " + Quote(workdir.string()) + " && " + Quote(std::string(ZLT_BIN_DIR) + "/" + program);
  for (const auto& a : args) cmd += " " + Quote(a);
  std::string outFile = (workdir / ".run_stdout").string();
  std::string errFile = (workdir / ".run_stderr").string();
  cmd += " >" + Quote(outFile) + " 2>" + Quote(errFile) + " </dev/null";
  int raw = std::system(cmd.c_str());
  RunResult r;
  // system returns a wait status, not the exit code; -1 marks a shell that did not exit normally.
  r.exitStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  std::remove(outFile.c_str());
  std::remove(errFile.c_str());
  return r;
}

std::string Shell(const std::string& command) {
  std::string result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) result.append(buf.data(), n);
  pclose(pipe);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
