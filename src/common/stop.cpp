/*
 * Each function here fixes the exit status and output channel of a StopError and throws it, so
 * none of them returns to its caller.
 */
#include "common/stop.hpp"

namespace zlt {

namespace {
std::string LineOf(std::string_view message) {
  return message.empty() ? std::string(kPlainStopText) : std::string(message);
}
}  // namespace

void Stop(std::string_view message) {
  throw StopError(LineOf(message), kExitFailure, StopError::Channel::StandardOutput);
}

void Stop(std::string_view message, std::string_view detailLines) {
  StopError stop(LineOf(message), kExitFailure, StopError::Channel::StandardOutput);
  stop.AddDetail(detailLines);
  throw stop;
}

void StopNormally(std::string_view message) {
  throw StopError(LineOf(message), kExitNormal, StopError::Channel::StandardOutput);
}

// The diagnostic goes out as given; an empty one is not replaced by the plain stop text.
void StopUntested(std::string_view diagnostic) {
  throw StopError(std::string(diagnostic), kExitUntested, StopError::Channel::StandardError);
}

}  // namespace zlt
