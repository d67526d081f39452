// The state arrays of the water-quality model.
//
// WQ3D holds the state between steps: a3d (one row per cell, one column per
// three-dimensional variable, concentrations), sed (one row per sediment
// point: the settled matter of every three-dimensional variable, then the
// benthic state), buf (one row per two-dimensional point: the benthic
// exchange slots) and tot (one row per cell: the derived outputs).
//
// Units of sed: amounts per sediment point, before, during and after a step
// (a concentration's unit times m^3 for the settled matter; g C, g N, g P or
// individuals for the benthic biomass, the macroalgal stores and the clam
// numbers). Divided by the point's sediment area an amount is an areal
// density; the initial values are given as densities and multiplied by the
// area once, at set-up. WQ3F is the step record: what one
// step computes for a3d, sed and buf, sized once and cleared at the start of
// each step.
//
// Every table is row-major, the values of one row contiguous, so a driver can
// view the state of one cell through a plain pointer. Rows are 0-based (cell,
// point); columns are addressed by the model's 1-based column numbers, the
// first column of a table being the number of its first column (1 for a3d,
// sed and buf, na3d + 1 for tot). A column over all rows is a strided view.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace peluna {

[[noreturn]] void StridedOutOfRange(std::size_t i, std::size_t size);

// Equally spaced elements of a table: element i is data[i * stride].
// Bounds are checked in the test build.
template <class T>
class StridedViewOf {
 public:
  StridedViewOf() = default;
  StridedViewOf(T* data, std::size_t stride, std::size_t size) : data_(data), stride_(stride), size_(size) {}
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) const {
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
    if (i >= size_) StridedOutOfRange(i, size_);
#endif
    return data_[i * stride_];
  }

 private:
  T* data_ = nullptr;
  std::size_t stride_ = 1;
  std::size_t size_ = 0;
};

using StridedView = StridedViewOf<float>;

// A table of rows x cols values of type T, row-major.
template <class T>
class Table {
 public:
  // rows x cols values, all 0; columns numbered firstCol .. firstCol + cols - 1.
  void Allocate(int rows, int cols, int firstCol = 1);
  void Clear();
  // Sets the first `rows` rows to 0 (all rows when there are fewer).
  void ClearRows(int rows);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int firstCol() const { return firstCol_; }

  T& operator()(int row, int column) { return values_[Offset(row, column)]; }
  T operator()(int row, int column) const { return values_[Offset(row, column)]; }
  // The values of one row, in column order.
  std::span<T> Row(int row) {
    if (row < 0 || row >= rows_) CheckRow(row);
    return std::span<T>(values_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_),
                        static_cast<std::size_t>(cols_));
  }
  // All values, row after row (for a driver's column view).
  T* data() { return values_.data(); }
  const T* data() const { return values_.data(); }
  // Taken in every process's inner set-up, many times a step: in line, the
  // check's message out of line.
  StridedViewOf<T> Column(int column) {
    if (column < firstCol_ || column >= firstCol_ + cols_) CheckColumn(column);
    return StridedViewOf<T>(values_.data() + (column - firstCol_), static_cast<std::size_t>(cols_),
                            static_cast<std::size_t>(rows_));
  }

 private:
  std::size_t Offset(int row, int column) const {
#if !defined(NDEBUG) || defined(_GLIBCXX_ASSERTIONS)
    CheckRow(row);
    CheckColumn(column);
#endif
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(column - firstCol_);
  }
  void CheckRow(int row) const;
  void CheckColumn(int column) const;

  int rows_ = 0;
  int cols_ = 0;
  int firstCol_ = 1;
  std::vector<T> values_;
};

extern template class Table<float>;
extern template class Table<double>;

// The state of the water column and the derived outputs: single precision.
using StateTable = Table<float>;
// The settled store and the benthic state hold amounts per point, which
// grow large where the bed holds much (a sediment's dry mass over a wide
// ring); what one step settles or lifts is a small part of them, which
// single precision would round away. They are kept in double precision.
using SedTable = Table<double>;
using SedView = StridedViewOf<double>;

// The state between steps.
struct WQ3DType {
  StateTable a3d;  // ngrids x na3d
  SedTable sed;    // sgrids x (na3d + na2d), in the order of sedColumn
  StateTable buf;  // bgrids x nbufcols
  StateTable tot;  // ngrids x ntot, columns na3d + 1 ..
  // Per column (column c at [c - 1]; the three-dimensional columns, then
  // the benthic ones): what the minimum biomasses of phytoplankton (with
  // the bounds of their stores), zooplankton, fish, jellyfish and the
  // benthic groups, the pathogens' floors and the floors of the settling
  // step added over the run, in the column's unit times m^3 (the benthic
  // columns: in their amount per point, summed over the points; negative
  // where a floor took matter away): matter that no process moved, kept
  // apart so budgets can close. The chemistry's floor of 1e-10 g m^-3 is
  // not counted.
  std::vector<double> floorAdded;
};

// What one step computes, cleared at each step: per column either the
// step's change of the state or, for the columns the chemistry closes (the
// frame lists them), the new value; the state update adds the one and takes
// the other.
struct WQ3FType {
  StateTable a3d;
  SedTable sed;
  StateTable buf;
  // Stretches of rows [from, to) of sed that the step's last writer of the
  // settled store found to stay under the update (every record value +0,
  // every stored value above 0 or +0), so that the update need not sweep
  // them again. The step forgets them before its processes and once the
  // update has read them.
  struct SettledStretch {
    int from = 0, to = 0;
  };
  static constexpr int kSettledStaysMax = 4;
  SettledStretch settledStays[kSettledStaysMax] = {};
  int settledStaysCount = 0;
};

}  // namespace peluna
