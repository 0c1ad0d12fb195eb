#pragma once
// Loops that run over every sample of a night (and the classifier's convolutions, over every heard
// window) are compiled twice, for AVX2 and for the baseline, and the loader picks the one the
// processor runs. Their partial sums keep a fixed lane layout, so both versions give the same results.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_ADDRESS__)
#define DORMIVOX_SAMPLE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define DORMIVOX_SAMPLE_LOOP
#endif

#include <cstdint>
#include <cstring>

namespace dsp {
// Eight float partial sums as one value: one vector operation per eight samples (two on targets
// with 16-byte vectors). Lane j always holds the samples at j modulo 8, summed in order, so the
// results do not depend on the target.
using Lanes8 = float __attribute__((vector_size(32)));
using LaneBits8 = std::int32_t __attribute__((vector_size(32)));

// By reference: a 32-byte vector passed by value would depend on the target's calling convention.
inline void loadLanes(Lanes8& lanes, const float* samples) { std::memcpy(&lanes, samples, sizeof lanes); }
inline void absInPlace(Lanes8& lanes) { lanes = Lanes8(LaneBits8(lanes) & 0x7fffffff); }
} // namespace dsp
