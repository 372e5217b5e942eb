#pragma once

// Whether the processor runs AVX2, asked once. The fitting's hot loops take
// eight values at a time with it on Linux; mingw-w64's compiler does not keep
// its stack aligned for 32-byte values, so the Windows program keeps to SSE2.
#if defined(__x86_64__) && defined(__linux__)
#define VANTREL_AVX2 1

namespace fitting {

inline bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace fitting
#endif
