#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

// Runs the registered benchmarks inside a widget application, offscreen unless a platform is set;
// prepare runs first, once the application exists (figures printed beside the benchmarks').
inline int RunGuiBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
