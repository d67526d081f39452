// A run of equally spaced elements of a larger array (a row or a column of a
// table, a contiguous stretch of a field), read and written in place: the
// view holds a pointer, a length and a stride, never a copy. Elements are
// counted from 0; the index is checked in the test and debug builds.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

#include "common/stop.hpp"

namespace peluna_input {

#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
inline constexpr bool kCheckStridedIndexes = true;
#else
inline constexpr bool kCheckStridedIndexes = false;
#endif

template <class T>
class StridedView {
 public:
  StridedView() = default;
  StridedView(T* first, int size, std::ptrdiff_t stride) : first_(first), size_(size), stride_(stride) {}
  // A contiguous run: a span, an array or a vector of the element type.
  StridedView(std::span<T> run) : first_(run.data()), size_(static_cast<int>(run.size())) {}  // NOLINT
  template <class Range>
    requires(!std::is_same_v<std::remove_cvref_t<Range>, StridedView> &&
             !std::is_same_v<std::remove_cvref_t<Range>, std::span<T>> &&
             std::is_constructible_v<std::span<T>, Range&>)
  StridedView(Range& run) : StridedView(std::span<T>(run)) {}  // NOLINT

  int size() const { return size_; }
  std::ptrdiff_t stride() const { return stride_; }

  T& operator[](int k) const {
    if constexpr (kCheckStridedIndexes) {
      if (k < 0 || k >= size_) {
        zlt::Stop("StridedView:  element " + std::to_string(k) + " outside 0 .. " + std::to_string(size_ - 1));
      }
    }
    return first_[static_cast<std::ptrdiff_t>(k) * stride_];
  }

 private:
  T* first_ = nullptr;
  int size_ = 0;
  std::ptrdiff_t stride_ = 1;
};

}  // namespace peluna_input
