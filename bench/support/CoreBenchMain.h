#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Runs the registered benchmarks inside an application without widgets.
inline int RunCoreBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
