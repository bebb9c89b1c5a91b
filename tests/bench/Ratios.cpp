/*
 * Sets benchmark times beside their targets. Comparisons, limits and figures wait in three static
 * lists while the benchmarks run once through a reporter that keeps times by name; the table is
 * then printed from both. Entries must therefore be registered before RunBenchmarksWithRatios,
 * under the benchmark's full name with its suffixes, as in BM_Keystroke/999.
 */
#include "Ratios.h"

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Comparison
{
    std::string subject, baseline;
    double target;
};

struct Figure
{
    std::string subject;
    double value, baseline, target;
    const char *unit;
};

std::vector<Comparison> &Comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

struct Limit
{
    std::string subject;
    double microseconds;
};

std::vector<Limit> &Limits()
{
    static std::vector<Limit> list;
    return list;
}

std::vector<Figure> &Figures()
{
    static std::vector<Figure> list;
    return list;
}

// Keeps each benchmark's mean real time per iteration, in seconds.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    // Keyed by the full benchmark name; with repetitions the last run replaces the earlier ones.
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregates such as mean or median are skipped. The accumulated time covers the whole
            // run: 0.002 s over 1000 iterations is kept as 0.000002 s.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
    }
};

void PrintRow(const std::string &subject, double ratio, double target)
{
    std::printf("%-46s %8.2fx   target %5.2fx   %s\n", subject.c_str(), ratio, target,
                ratio <= target ? "met" : "MISSED");
}

} // namespace

void CompareWith(const std::string &subject, const std::string &baseline, double target)
{
    Comparisons().push_back({subject, baseline, target});
}

void LimitTo(const std::string &subject, double microseconds)
{
    Limits().push_back({subject, microseconds});
}

void ReportFigure(const std::string &subject, double value, double baseline, double target,
                  const char *unit)
{
    Figures().push_back({subject, value, baseline, target, unit});
}

int RunBenchmarksWithRatios(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-46s %9s\n", "figure (against its baseline)", "ratio");
    for (const Comparison &c : Comparisons()) {
        const auto subject = reporter.seconds.find(c.subject);
        const auto baseline = reporter.seconds.find(c.baseline);
        // A benchmark left out by a filter has no time, so its row is dropped.
        if (subject != reporter.seconds.end() && baseline != reporter.seconds.end())
            PrintRow(c.subject + " / " + c.baseline, subject->second / baseline->second, c.target);
    }
    for (const Limit &l : Limits()) {
        const auto subject = reporter.seconds.find(l.subject);
        if (subject == reporter.seconds.end())
            continue;
        // Times are kept in seconds, limits in microseconds: 0.000002 s is shown as 2.000 us.
        const double us = subject->second * 1e6;
        std::printf("%-46s %8.3f us   limit %5.2f us   %s\n", l.subject.c_str(), us, l.microseconds,
                    us <= l.microseconds ? "met" : "MISSED");
    }
    // Here the target bounds the difference, not a ratio: 70 against 10 is +60, which meets a
    // target of 64.
    for (const Figure &f : Figures()) {
        std::printf("%-46s %8.2f %s against %.2f %s: %+.2f %s (target %+.2f %s)   %s\n",
                    f.subject.c_str(), f.value, f.unit, f.baseline, f.unit, f.value - f.baseline,
                    f.unit, f.target, f.unit, f.value - f.baseline <= f.target ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    // A missed target shows only in the table and leaves the exit status at 0.
    return 0;
}
