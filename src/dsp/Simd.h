#pragma once
// Loops that run over every sample of a night are compiled twice, for AVX2 and for the baseline,
// and the loader picks the one the processor runs. Their partial sums keep a fixed lane layout,
// so both versions give the same results.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_ADDRESS__)
#define DORMIVOX_SAMPLE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define DORMIVOX_SAMPLE_LOOP
#endif
