// The one way a program of the suite stops early.
//
// Library code never exits: a stop is thrown as a StopError that carries the
// line to print and the exit status, and each program's main() catches it in
// RunProgram (program.hpp). Unwinding closes every open file through RAII.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace zlt {

class StopError : public std::exception {
 public:
  enum class Channel { StandardOutput, StandardError };

  StopError(std::string message, int exitStatus, Channel channel)
      : message_(std::move(message)), exitStatus_(exitStatus), channel_(channel) {}

  const char* what() const noexcept override { return message_.c_str(); }
  // The line as printed: the message, or the plain stop text when it is empty.
  const std::string& message() const noexcept { return message_; }
  int exitStatus() const noexcept { return exitStatus_; }
  Channel channel() const noexcept { return channel_; }
  // Lines printed on standard output after the message (each ending in a
  // line end): what caused the stop and where, added by the code that knows.
  const std::string& details() const noexcept { return details_; }
  // Adds one line or several (the last line end may be left out).
  void AddDetail(std::string_view lines) {
    details_ += lines;
    if (!lines.empty() && lines.back() != '\n') details_ += '\n';
  }

 private:
  std::string message_;
  std::string details_;
  int exitStatus_;
  Channel channel_;
};

// Exit statuses of the suite's programs.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;       // a stop that reports a failure
inline constexpr int kExitUntested = 2;      // an input/output failure nobody tested for

// The text printed for a stop that carries no message of its own.
inline constexpr std::string_view kPlainStopText = "Stop - Program terminated.";

// A stop that reports a failure: prints the message (or the plain stop text
// when empty) on standard output, exit status 1.
[[noreturn]] void Stop(std::string_view message = {});
// The same, with lines that name the quantity and value that caused it,
// printed after the message.
[[noreturn]] void Stop(std::string_view message, std::string_view detailLines);

// The normal end of a run that finishes with a stop line (exit status 0).
[[noreturn]] void StopNormally(std::string_view message = {});

// An input or output failure that no reader checks for: a diagnostic naming
// the error and the file on standard error, exit status 2.
[[noreturn]] void StopUntested(std::string_view diagnostic);

}  // namespace zlt
