// Small value types of the lake model: the meteorological record and the
// column view through which whole columns of the data stores are read.
#pragma once

#include <string_view>

#include <cstddef>

namespace trtypes {

// Index checks on the data stores are compiled into the test and debug
// builds; the release build of the step loop carries none.
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
inline constexpr bool kCheckStoreIndexes = true;
#else
inline constexpr bool kCheckStoreIndexes = false;
#endif

// Lines of the run log: a report line (one leading blank) and a detail line
// (four leading blanks).
void LogLine(std::string_view text);
void LogDetail(std::string_view text);

// Reports an index outside a store's bounds to the run log and stops.
[[noreturn]] void StoreIndexError(const char* store, long long index, long long first, long long last);

// One meteorological record of the lake model: SW short-wave; LW the
// long-wave item of the input (incident or nett long-wave, or cloud cover, by
// the input type); Tair air temperature [deg C]; Pvap vapour pressure [hPa];
// Uwind wind speed [m s-1]; Rain rainfall. As read from the simulation file
// SW and LW are mean fluxes [W m-2] over the input interval; the lake's day
// record holds them as energies per day [J m-2] and its step record as
// energies per step [J m-2].
struct MetVals {
  float SW = 0.0f;
  float LW = 0.0f;
  float Tair = 0.0f;
  float Pvap = 0.0f;
  float Uwind = 0.0f;
  float Rain = 0.0f;
};

// Writes the six values to the run log.
void OutputMetVals(const MetVals& vals);

// One whole column of a data store, rows counted from 1, read through at the
// moment of use and never copied. The stores keep their rows contiguous, so a
// column is strided.
class ColumnView {
 public:
  ColumnView() = default;
  ColumnView(float* first, int count, std::ptrdiff_t stride) : first_(first), count_(count), stride_(stride) {}

  int size() const { return count_; }
  std::ptrdiff_t stride() const { return stride_; }
  float* data() const { return first_; }
  bool empty() const { return count_ == 0; }

  float& operator()(int row) const {
    if constexpr (kCheckStoreIndexes) {
      if (row < 1 || row > count_) StoreIndexError("ColumnView", row, 1, count_);
    }
    return first_[static_cast<std::ptrdiff_t>(row - 1) * stride_];
  }

 private:
  float* first_ = nullptr;
  int count_ = 0;
  std::ptrdiff_t stride_ = 1;
};

}  // namespace trtypes
