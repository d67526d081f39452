// Sums down the columns of a row-major table, as the mass budget and the
// mass series take them: each column's sum adds its rows in order, from 0,
// exactly as a loop down the one column does, while the rows are read once
// for all the columns (see peluna_columnsums.hpp).
#include "wq/core/peluna_columnsums.hpp"

#include <type_traits>
#include <utility>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/widevectors.hpp"

namespace peluna_sums {

namespace {

// The sums run down the columns of a row-major table a block of
// neighbouring columns at a time, the block's sums held in registers while
// the rows pass; each column's sum adds its rows in order, as a column by
// column loop does. A block is a multiple of 4 columns wide, read from
// every row but the last even where it reaches past the columns wanted
// (into the next row, whose values it drops), so that four values are taken
// at a time.
#define SUMS_INLINE inline __attribute__((always_inline))
#define SUMS_INLINE_LAMBDA __attribute__((always_inline))

// sums[k] = the sum over r < rows of first[r * stride + k], k < width;
// width <= W, W <= stride + 3 where W > width.
template <std::size_t W>
SUMS_INLINE void SumRowsBlock(const double* first, std::size_t stride, std::size_t rows, std::size_t width,
                              double* sums) {
  if (rows == 0) {
    for (std::size_t k = 0; k < width; ++k) sums[k] = 0.0;
    return;
  }
  double acc[W] = {};
  for (std::size_t r = 0; r + 1 < rows; ++r) {
    const double* row = first + r * stride;
#pragma GCC unroll 32
    for (std::size_t k = 0; k < W; ++k) acc[k] += row[k];
  }
  const double* last = first + (rows - 1) * stride;
  for (std::size_t k = 0; k < width; ++k) sums[k] = acc[k] + last[k];
}

// sums[k] = the sum over i < n of first[start[i] + k] * weight[i], k < width,
// the starts ascending; width <= W, W <= stride + 3 where W > width.
template <std::size_t W>
SUMS_INLINE void WeightedSumBlock(const float* first, const std::size_t* start, const double* weight, std::size_t n,
                                  std::size_t width, double* sums) {
  if (n == 0) {
    for (std::size_t k = 0; k < width; ++k) sums[k] = 0.0;
    return;
  }
  double acc[W] = {};
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const float* row = first + start[i];
    const double w = weight[i];
#pragma GCC unroll 32
    for (std::size_t k = 0; k < W; ++k) acc[k] += static_cast<double>(row[k]) * w;
  }
  const float* last = first + start[n - 1];
  for (std::size_t k = 0; k < width; ++k) sums[k] = acc[k] + static_cast<double>(last[k]) * weight[n - 1];
}

// The widest block: its sums fill 8 vector registers.
constexpr std::size_t kWidestBlock = 32;

// block(W, j, width) for W = width rounded up to a multiple of 4.
template <class Block, std::size_t... Q>
SUMS_INLINE void BlockOf(std::size_t width, std::size_t j, Block& block, std::index_sequence<Q...>) {
  const std::size_t quads = (width + 3) / 4;
  (void)((quads == Q + 1 ? (block(std::integral_constant<std::size_t, 4 * (Q + 1)>{}, j, width), true) : false) ||
         ...);
}

// Splits width columns of rows `stride` values apart into blocks of
// kWidestBlock and one of what is left; one column at a time where the rows
// are too short to read past the columns wanted.
template <class Block>
SUMS_INLINE void InBlocks(std::size_t width, std::size_t stride, Block&& block) {
  std::size_t j = 0;
  for (; j + kWidestBlock <= width; j += kWidestBlock) {
    block(std::integral_constant<std::size_t, kWidestBlock>{}, j, kWidestBlock);
  }
  if (j == width) return;
  if (stride >= 3) {
    BlockOf(width - j, j, block, std::make_index_sequence<kWidestBlock / 4>{});
    return;
  }
  for (; j < width; ++j) block(std::integral_constant<std::size_t, 1>{}, j, 1);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define SUMS_X86_VECTORS 1
// The blocks in the wide vector instructions, written out: the same sums in
// the same order (each lane a column), with four values loaded, converted
// and weighted by one instruction each, and several rows passed a turn.
#define SUMS_WIDE inline __attribute__((target("avx2"), always_inline))

// Four values of a row from `at` on, times w.
SUMS_WIDE __m256d Weighted(const float* at, __m256d w) { return _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(at)), w); }

// The last row of a block, its values times w where they are floats: the
// full quads of the columns wanted at once, the rest one at a time.
template <std::size_t Q, class T>
SUMS_WIDE void FinishWide(const __m256d (&acc)[Q], std::size_t width, double* sums, const T* row, double w) {
  constexpr bool kWeighted = std::is_same_v<T, float>;
  alignas(32) double held[4 * Q];
#pragma GCC unroll 8
  for (std::size_t q = 0; q < Q; ++q) {
    if (4 * q + 4 <= width) {
      __m256d last;
      if constexpr (kWeighted) {
        last = Weighted(row + 4 * q, _mm256_set1_pd(w));
      } else {
        last = _mm256_loadu_pd(row + 4 * q);
      }
      _mm256_storeu_pd(sums + 4 * q, _mm256_add_pd(acc[q], last));
    } else {
      _mm256_store_pd(held + 4 * q, acc[q]);
    }
  }
  for (std::size_t k = width & ~std::size_t{3}; k < width; ++k) {
    if constexpr (kWeighted) {
      sums[k] = held[k] + static_cast<double>(row[k]) * w;
    } else {
      sums[k] = held[k] + row[k];
    }
  }
}

template <std::size_t Q>
SUMS_WIDE void SumRowsWideBlock(const double* first, std::size_t stride, std::size_t rows, std::size_t width,
                                double* sums) {
  __m256d acc[Q];
#pragma GCC unroll 8
  for (std::size_t q = 0; q < Q; ++q) acc[q] = _mm256_setzero_pd();
  // Four rows a turn: two pointers two rows apart, each row and the next.
  auto add = [&](const double* row) __attribute__((target("avx2"), always_inline)) {
#pragma GCC unroll 8
    for (std::size_t q = 0; q < Q; ++q) acc[q] = _mm256_add_pd(acc[q], _mm256_loadu_pd(row + 4 * q));
  };
  const double* row = first;
  const double* further = first + 2 * stride;
  for (std::size_t turns = (rows - 1) / 4; turns > 0; --turns) {
    add(row);
    add(row + stride);
    add(further);
    add(further + stride);
    row += 4 * stride;
    further += 4 * stride;
  }
  for (std::size_t r = (rows - 1) % 4; r > 0; --r, row += stride) add(row);
  FinishWide(acc, width, sums, row, 1.0);
}

template <std::size_t Q>
SUMS_WIDE void WeightedSumWideBlock(const float* first, const std::size_t* start, const double* weight,
                                    std::size_t n, std::size_t width, double* sums) {
  __m256d acc[Q];
#pragma GCC unroll 8
  for (std::size_t q = 0; q < Q; ++q) acc[q] = _mm256_setzero_pd();
  std::size_t i = 0;
  for (; i + 2 < n; i += 2) {
    const float* row = first + start[i];
    const __m256d w = _mm256_broadcast_sd(weight + i);
#pragma GCC unroll 8
    for (std::size_t q = 0; q < Q; ++q) acc[q] = _mm256_add_pd(acc[q], Weighted(row + 4 * q, w));
    const float* next = first + start[i + 1];
    const __m256d v = _mm256_broadcast_sd(weight + i + 1);
#pragma GCC unroll 8
    for (std::size_t q = 0; q < Q; ++q) acc[q] = _mm256_add_pd(acc[q], Weighted(next + 4 * q, v));
  }
  for (; i + 1 < n; ++i) {
    const float* row = first + start[i];
    const __m256d w = _mm256_broadcast_sd(weight + i);
#pragma GCC unroll 8
    for (std::size_t q = 0; q < Q; ++q) acc[q] = _mm256_add_pd(acc[q], Weighted(row + 4 * q, w));
  }
  FinishWide(acc, width, sums, first + start[n - 1], weight[n - 1]);
}

// block(Q, j, width) for Q quads: width rounded up to a multiple of 4.
template <class Block, std::size_t... Q>
SUMS_WIDE void QuadsOf(std::size_t width, std::size_t j, Block& block, std::index_sequence<Q...>) {
  const std::size_t quads = (width + 3) / 4;
  (void)((quads == Q + 1 ? (block(std::integral_constant<std::size_t, Q + 1>{}, j, width), true) : false) || ...);
}

// InBlocks for the wide blocks; false where the rows are too short to read
// past the columns wanted (the plain blocks then take them).
template <class Block>
SUMS_WIDE bool InWideBlocks(std::size_t width, std::size_t stride, Block&& block) {
  if (stride < 3) return false;
  std::size_t j = 0;
  for (; j + kWidestBlock <= width; j += kWidestBlock) {
    block(std::integral_constant<std::size_t, kWidestBlock / 4>{}, j, kWidestBlock);
  }
  if (j < width) QuadsOf(width - j, j, block, std::make_index_sequence<kWidestBlock / 4>{});
  return true;
}

__attribute__((target("avx2"))) bool SumRowsWide(const double* first, std::size_t stride, std::size_t rows,
                                                 std::size_t width, double* sums) {
  if (rows == 0) return false;
  return InWideBlocks(width, stride, [&](auto q, std::size_t j, std::size_t n)
                                         __attribute__((target("avx2"), always_inline)) {
                                           SumRowsWideBlock<q()>(first + j, stride, rows, n, sums + j);
                                         });
}

__attribute__((target("avx2"))) bool WeightedSumWide(const float* first, std::size_t stride,
                                                     const std::size_t* start, const double* weight, std::size_t n,
                                                     std::size_t width, double* sums) {
  if (n == 0) return false;
  return InWideBlocks(width, stride, [&](auto q, std::size_t j, std::size_t columns)
                                         __attribute__((target("avx2"), always_inline)) {
                                           WeightedSumWideBlock<q()>(first + j, start, weight, n, columns, sums + j);
                                         });
}

const bool kWideSums = zlt::HasWideVectors();
#endif

}  // namespace

void SumRows(const double* first, std::size_t stride, std::size_t rows, std::size_t width, double* sums) {
#ifdef SUMS_X86_VECTORS
  if (kWideSums && SumRowsWide(first, stride, rows, width, sums)) return;
#endif
  InBlocks(width, stride, [&](auto w, std::size_t j, std::size_t n) SUMS_INLINE_LAMBDA {
    SumRowsBlock<w()>(first + j, stride, rows, n, sums + j);
  });
}

void WeightedSum(const float* first, std::size_t stride, const std::size_t* start, const double* weight,
                 std::size_t n, std::size_t width, double* sums) {
#ifdef SUMS_X86_VECTORS
  if (kWideSums && WeightedSumWide(first, stride, start, weight, n, width, sums)) return;
#endif
  InBlocks(width, stride, [&](auto w, std::size_t j, std::size_t columns) SUMS_INLINE_LAMBDA {
    WeightedSumBlock<w()>(first + j, start, weight, n, columns, sums + j);
  });
}

}  // namespace peluna_sums
