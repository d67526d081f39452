// Sums down the columns of a row-major table: each column's sum adds its
// rows in order, starting from 0, bit for bit as a loop down the one column
// does (sum = 0.0; sum += value, row after row), while each row is read
// once for all the columns wanted.
#pragma once

#include <cstddef>

namespace peluna_sums {

// sums[k] = the sum over r < rows of first[r * stride + k], k < width; the
// columns wanted lie within the rows (width <= stride).
void SumRows(const double* first, std::size_t stride, std::size_t rows, std::size_t width, double* sums);

// sums[k] = the sum over i < n of first[start[i] + k] * weight[i], k < width
// (each value taken to double first), the starts ascending, rows of
// `stride` values; the columns wanted lie within the rows (width <= stride).
void WeightedSum(const float* first, std::size_t stride, const std::size_t* start, const double* weight,
                 std::size_t n, std::size_t width, double* sums);

}  // namespace peluna_sums
