/*
 * Reads the monotonic clock and words the messages with which failed argument checks end the run
 * through zlt::Stop.
 */
#include "wq/core/peluna_utilities_support.hpp"

#include <chrono>
#include <string>

#include "common/stop.hpp"

namespace peluna_utilities {

double WallClockSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast drops the fraction of a millisecond: 1234.9 ms gives 1.234, and two readings within
  // one millisecond differ by 0.
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
}

}  // namespace peluna_utilities

namespace peluna_utilities::detail {

void ShortArgument(std::string_view routine, std::size_t have, std::size_t need) {
  zlt::Stop(std::string(routine) + ":  argument holds " + std::to_string(have) + " values, " + std::to_string(need) +
            " needed");
}

void SlotOutOfRange(std::string_view routine, int slot, int count) {
  // Slots count from 0, so a table of 3 reports 0..2 and an empty one 0..-1.
  zlt::Stop(std::string(routine) + ":  group slot " + std::to_string(slot) + " is outside 0.." +
            std::to_string(count - 1));
}

void MissingArgument(std::string_view routine, std::string_view argument) {
  zlt::Stop(std::string(routine) + ":  argument " + std::string(argument) + " is missing");
}

}  // namespace peluna_utilities::detail
