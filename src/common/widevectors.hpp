// The wide vector instructions (AVX2), where the processor has them: a loop
// marked ZLT_WIDE_VECTORS is built twice, for them and for plain x86-64, and
// the program takes one when it is loaded; HasWideVectors() chooses between
// hand-written copies. Each copy does the same operations in the same order
// (no fused multiply-add), so results do not depend on the processor.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__AVX2__)
#define ZLT_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define ZLT_WIDE_VECTORS
#endif

namespace zlt {

// Whether the processor has the wide vector instructions, asked once. It may
// be asked from a static initializer, before the library's own has run: the
// processor's features are read first.
inline bool HasWideVectors() {
#if defined(__GNUC__) && defined(__x86_64__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

}  // namespace zlt
