// A console reporter that also remembers each benchmark's time per iteration, so a benchmark
// program can print the ratio of our code to its peer at the end of the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerIteration_[run.benchmark_name()] = seconds;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                // Keyed like the plain runs ("BM_X/real_time"), not by the function name alone.
                medianSeconds_[run.run_name.str()] = seconds;
        }
    }

    // The median over repetitions where there were several, else the last run's time.
    double seconds(const std::string& name) const {
        if (auto it = medianSeconds_.find(name); it != medianSeconds_.end()) return it->second;
        auto it = secondsPerIteration_.find(name);
        return it == secondsPerIteration_.end() ? 0.0 : it->second;
    }

    // Prints "ours / peer" time ratio (below 1 means ours is faster).
    void printRatio(const std::string& ours, const std::string& peer) const {
        const double a = seconds(ours), b = seconds(peer);
        if (a > 0 && b > 0)
            std::printf("ratio %s / %s = %.3f (time; below 1.0 means ours is faster)\n",
                        ours.c_str(), peer.c_str(), a / b);
        else
            std::printf("ratio %s / %s: not measured (no time recorded for %s)\n", ours.c_str(),
                        peer.c_str(), a > 0 ? peer.c_str() : ours.c_str());
    }

private:
    std::map<std::string, double> secondsPerIteration_;
    std::map<std::string, double> medianSeconds_;
};
