// The end of main for benchmarks whose code under test writes on standard output or standard error: runs the
// benchmarks named on the command line with the console's table going to `figures`, in colour when standard
// error is a terminal.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ostream>

inline int RunBenchmarksReportingTo(std::ostream& figures) {
    benchmark::ConsoleReporter reporter(isatty(2) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&figures);
    reporter.SetErrorStream(&figures);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
