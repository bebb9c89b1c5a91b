#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Each figure is printed beside its baseline, measured in the same run, as a ratio with its target.
void CompareWith(const std::string &subject, const std::string &baseline, double target);
// A benchmark's time per iteration against a fixed limit, in microseconds.
void LimitTo(const std::string &subject, double microseconds);
// Prints a figure measured outside Google Benchmark (memory, say) in the same table.
void ReportFigure(const std::string &subject, double value, double baseline, double target,
                  const char *unit);
// Runs the benchmarks, then prints the table of ratios.
int RunBenchmarksWithRatios(int argc, char **argv);
