/*
 * Supplies a complete main() as a macro, so a benchmark source invokes it once at file scope and
 * defines no main of its own.
 */
#pragma once
// Like BENCHMARK_MAIN(), with the Qt application that the logger's worker and timers need.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The application is a local of main(), so it exists before Initialize and is destroyed after
// Shutdown: each benchmark runs with a QCoreApplication in place.
#define DORMIVOX_QT_BENCHMARK_MAIN()                                                              \
    int main(int argc, char** argv) {                                                              \
        QCoreApplication app(argc, argv);                                                          \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
