/*
 * Holds the out-of-line part of the state tables: sizing, clearing and the bounds failures, which
 * stop the run with a message naming the offending index.
 */
#include "wq/core/peluna_state.hpp"

#include <algorithm>
#include <string>

#include "common/stop.hpp"

namespace peluna {

void StridedOutOfRange(std::size_t i, std::size_t size) {
  zlt::Stop("StridedView:  element " + std::to_string(i) + " of " + std::to_string(size) + " is out of range");
}

template <class T>
void Table<T>::Allocate(int rows, int cols, int firstCol) {
  rows_ = std::max(rows, 0);
  cols_ = std::max(cols, 0);
  firstCol_ = firstCol;
  // Also drops any earlier contents, so a repeated call leaves only zeros.
  values_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), T{0});
}

template <class T>
void Table<T>::Clear() {
  std::fill(values_.begin(), values_.end(), T{0});
}

template <class T>
void Table<T>::ClearRows(int rows) {
  // Rows are contiguous, so the first rows form one stretch: 2 rows of 5 columns are the first 10
  // values.
  const auto n = static_cast<std::size_t>(std::clamp(rows, 0, rows_)) * static_cast<std::size_t>(cols_);
  std::fill_n(values_.begin(), n, T{0});
}

template <class T>
void Table<T>::CheckRow(int row) const {
  if (row < 0 || row >= rows_) {
    zlt::Stop("StateTable:  row " + std::to_string(row) + " is outside rows 0.." + std::to_string(rows_ - 1));
  }
}

template <class T>
void Table<T>::CheckColumn(int column) const {
  if (column < firstCol_ || column >= firstCol_ + cols_) {
    zlt::Stop("StateTable:  column " + std::to_string(column) + " is outside columns " + std::to_string(firstCol_) +
              ".." + std::to_string(firstCol_ + cols_ - 1));
  }
}

// The header declares these two instantiations extern, so another element type would need its own
// line here to link.
template class Table<float>;
template class Table<double>;

}  // namespace peluna
