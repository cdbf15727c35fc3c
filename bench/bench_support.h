#pragma once

// What every benchmark program measures the same way: wall and processor
// time, medians, and the process's peak memory.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace quartalo::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Processor time of this process so far, user and system: on a busy
/// machine it shows the work done where the wall clock also shows waiting.
inline double processor_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// The median of a non-empty list.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t const mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline double smallest(std::vector<double> const& values) {
    return *std::min_element(values.begin(), values.end());
}

/// Peak resident memory of this process, in megabytes.
inline double peak_memory_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// The optional RUNS argument (default 5), or nullopt after printing why not.
inline std::optional<int> runs_argument(int argc, char** argv, char const* usage) {
    if (argc < 2 || argc > 3) {
        std::fputs(usage, stderr);
        return std::nullopt;
    }
    int const runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (runs < 1) {
        std::fputs("RUNS must be at least 1\n", stderr);
        return std::nullopt;
    }
    return runs;
}

}  // namespace quartalo::bench
