// What the numerical functions of the water-quality model share: where their
// debug lines go, the checks of their arguments and the guard of their
// quotients.
//
// Vector functions take their inputs as spans and write their result into a
// span the caller provides (the first argument), so that nothing allocates
// inside a time step. The result's length is the number of cells worked on;
// every input must hold at least that many values. A shorter input, or a group slot outside its
// table, is a fault of the calling code and stops the run naming the
// function.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <limits>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace peluna_utilities {

// Whether any of the cells first .. last - 1 has a thickness other than +0
// or -0 (a NaN counts as one), in one sweep without branches. A stretch of
// kBlock cells is swept with a count the compiler knows.
template <std::size_t kBlock>
bool AnyThickness(const float* DZ, std::size_t first, std::size_t last) {
  std::uint32_t bits = 0;
  if (last - first == kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) bits |= std::bit_cast<std::uint32_t>(DZ[first + j]);
  } else {
    for (std::size_t i = first; i < last; ++i) bits |= std::bit_cast<std::uint32_t>(DZ[i]);
  }
  return (bits & 0x7fffffffu) != 0;
}

// The model's debug report: the open "peluna_debug.out" while the debug switch
// is on (null otherwise) and the entry-operation flag (1 during configuration
// and initialisation, the step number during a step, 0 in between).
//
// With the debug switch on, the step tables time each step on a monotonic
// wall clock (WallClockSeconds): when the step's start table began, when the
// previous step's end table finished (stepEnded false before the first) and
// how long the model took in its last completed step; the biology,
// migration and settling, geochemistry and sediment steps time themselves
// the same way. The work lists and the line buffer of the tables are kept
// here so a step does not allocate them.
struct DebugReport {
  std::ostream* file = nullptr;
  int currentStep = 0;

  double stepStartClock = 0.0;  // s
  double stepEndClock = 0.0;    // s
  double stepElapsed = 0.0;     // s
  bool stepEnded = false;
  float biologyTime = 0.0f;     // s, of the last run of each module
  float settlingTime = 0.0f;
  float geochemistryTime = 0.0f;
  float sedimentTime = 0.0f;

  std::vector<int> activeCells{}, activePoints{};
  std::string row{};
};

// Seconds on a monotonic clock, to the millisecond: differences of two
// readings are elapsed wall-clock time, also across midnight or a change of
// the local time.
double WallClockSeconds();

namespace detail {

[[noreturn]] void ShortArgument(std::string_view routine, std::size_t have, std::size_t need);
[[noreturn]] void SlotOutOfRange(std::string_view routine, int slot, int count);
[[noreturn]] void MissingArgument(std::string_view routine, std::string_view argument);

inline void RequireLength(std::string_view routine, std::size_t have, std::size_t need) {
  if (have < need) ShortArgument(routine, have, need);
}

template <typename T>
void RequireLength(std::string_view routine, std::span<T> input, std::size_t need) {
  RequireLength(routine, input.size(), need);
}

inline void RequireSlot(std::string_view routine, int slot, int count) {
  if (slot < 0 || slot >= count) SlotOutOfRange(routine, slot, count);
}

// A ratio evaluated in double precision and stored in single precision. At a
// pole of a Monod or store form (a zero denominator), or wherever the value
// has no finite single-precision form, the result is 0, as for a cell that
// has no nutrient: no Inf or NaN reaches the state.
inline float FiniteOrZero(double value) {
  return std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max()) ? static_cast<float>(value)
                                                                                   : 0.0f;
}

}  // namespace detail

}  // namespace peluna_utilities
