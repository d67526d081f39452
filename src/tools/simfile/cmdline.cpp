// The tools' command line: the process's own arguments, or a line given as
// one string and split by the tools' own rules.
//
// The rules for a one-string line are those of a line typed for a shell that
// passes the line on unsplit: words are separated by blanks only, a word
// that begins with a double quote runs to the next double quote, and the
// line is read into a fixed buffer of kBufferLength positions, so a longer
// line is cut. The process's arguments are never joined into such a line:
// joined and split again, an argument that begins with a quote or one that
// is empty would change the count.

#include "tools/simfile/cmdline.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "common/fortranformat.hpp"
#include "common/stop.hpp"

namespace cmdline {

namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';

// The process's arguments after the program token, when they were handed
// over one by one; otherwise the command line as one string.
std::optional<std::vector<std::string>> gArguments;
std::string gCommandLine;
std::string gExecutable;
// Number of arguments, -1 until a walk has found a word.
int gCachedCount = -1;

// A blank-padded copy of the command line: at most kBufferLength - 1
// characters of it, blanks from the first NUL (if any) to the end.
std::string PrepareBuffer() {
  std::string buffer = gCommandLine.substr(0, kBufferLength - 1);
  std::size_t nul = buffer.find('\0');
  if (nul != std::string::npos) buffer.resize(nul);
  buffer.resize(kBufferLength, kBlank);
  return buffer;
}

// One argument found by the walk: 1-based, inclusive positions.
struct Span {
  int start = 0;
  int end = 0;
};

// Walks the buffer word by word. The program token takes the count from -1
// to 0. Returns the count reached; when `wanted` > 0 the walk stops as soon
// as argument `wanted` has been counted and `found` holds its positions.
int Walk(const std::string& buffer, int wanted, Span& found) {
  const int last = kBufferLength;  // last position of the buffer
  auto at = [&](int pos) { return buffer[static_cast<std::size_t>(pos - 1)]; };
  int pos = 1;
  int k = -1;
  while (pos <= last) {
    int s = 0;
    int e = 0;
    nextToken(buffer.substr(static_cast<std::size_t>(pos - 1)), last - pos + 1, s, e);
    if (s == 0) break;
    s += pos - 1;
    e += pos - 1;
    pos = e + 2;
    Span arg;
    if (at(s) != kQuote) {
      arg = {s, e};
    } else {
      if (s >= last) continue;
      const int q = s + 1;
      bool onlyBlanks = true;
      for (int i = q; i <= last && onlyBlanks; ++i) onlyBlanks = at(i) == kBlank;
      if (onlyBlanks) continue;
      int close = 0;
      for (int i = q; i <= last; ++i) {
        if (at(i) == kQuote) {
          close = i;
          break;
        }
      }
      // Two quotes side by side hold no argument.
      if (close == q) continue;
      arg = {q, close == 0 ? last : close - 1};
      // The character after the closing quote is passed over unexamined.
      pos = arg.end + 3;
    }
    ++k;
    if (wanted > 0 && k == wanted) {
      found = arg;
      return k;
    }
  }
  return k;
}

// The full path of the running program.
std::string ExecutableFromSystem(const char* fallback) {
  std::array<char, 4096> path{};
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n > 0) return std::string(path.data(), static_cast<std::size_t>(n));
  return fallback != nullptr ? std::string(fallback) : std::string();
}

}  // namespace

void SetProcessCommandLine(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  gArguments = std::move(arguments);
  gCommandLine.clear();
  gExecutable = ExecutableFromSystem(argc > 0 ? argv[0] : nullptr);
  gCachedCount = -1;
}

void SetCommandLineText(const std::string& line, const std::string& executable) {
  gArguments.reset();
  gCommandLine = line;
  gExecutable = executable;
  gCachedCount = -1;
}

void nextToken(const std::string& text, int length, int& start, int& end) {
  start = 0;
  end = 0;
  const int n = std::min(length, static_cast<int>(text.size()));
  if (n <= 0) return;
  int s = 0;
  for (int i = 1; i <= n; ++i) {
    if (text[static_cast<std::size_t>(i - 1)] != kBlank) {
      s = i;
      break;
    }
  }
  if (s == 0) return;
  int e = n;
  for (int i = s + 1; i <= n; ++i) {
    if (text[static_cast<std::size_t>(i - 1)] == kBlank) {
      e = i - 1;
      break;
    }
  }
  start = s;
  end = e;
}

int argumentCount() {
  if (gArguments) return static_cast<int>(gArguments->size());
  if (gCachedCount != -1) return gCachedCount;
  Span unused;
  gCachedCount = Walk(PrepareBuffer(), 0, unused);
  return gCachedCount;
}

Argument getArgument(int n) {
  Argument result;
  if (n < 0) {
    result.status = 1;
    return result;
  }
  if (n == 0) {
    std::string path = gExecutable.substr(0, kBufferLength);
    std::size_t nul = path.find('\0');
    if (nul != std::string::npos) path.resize(nul);
    result.value = path;
    result.length = static_cast<int>(path.size());
    return result;
  }
  if (gArguments) {
    if (static_cast<std::size_t>(n) > gArguments->size()) {
      result.status = 2;
      return result;
    }
    result.value = (*gArguments)[static_cast<std::size_t>(n - 1)];
    result.length = static_cast<int>(result.value.size());
    return result;
  }
  const std::string buffer = PrepareBuffer();
  Span found;
  if (Walk(buffer, n, found) != n || found.start == 0) {
    result.status = 2;
    return result;
  }
  result.value =
      buffer.substr(static_cast<std::size_t>(found.start - 1), static_cast<std::size_t>(found.end - found.start + 1));
  result.length = static_cast<int>(result.value.size());
  return result;
}

int firstEmptyArgument() {
  const int count = argumentCount();
  for (int n = 1; n <= count; ++n) {
    if (getArgument(n).value.find_first_not_of(kBlank) == std::string::npos) return n;
  }
  return 0;
}

void RefuseEmptyArgument(std::string_view program) {
  const int n = firstEmptyArgument();
  if (n == 0) return;
  zlt::Stop(std::string(program) + ": command-line argument " + ffmt::I0(n) +
            " is empty; every argument must name a file.");
}

}  // namespace cmdline
