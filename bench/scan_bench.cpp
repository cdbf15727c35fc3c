// quartalo-bench-scan FOLDER [RUNS]: times the folder scan and its JSON text,
// as the command bridge runs them, and prints the figures.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcpaie/scan.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this process so far, user and system: on a busy
// machine it shows the work done where wall time also shows the waiting.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto const seconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t const mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: quartalo-bench-scan FOLDER [RUNS]\n", stderr);
        return 2;
    }
    int const runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (runs < 1) {
        std::fputs("RUNS must be at least 1\n", stderr);
        return 2;
    }

    std::vector<double> totals;
    std::vector<double> scans;
    std::vector<double> encodes;
    std::vector<double> cpus;
    std::uint64_t records = 0;
    std::size_t json_bytes = 0;
    std::size_t employees = 0;
    for (int run = 0; run < runs; ++run) {
        double const cpu_start = cpu_seconds();
        auto const start = Clock::now();
        quartalo::Result<quartalo::pcpaie::ScanResult> result = quartalo::pcpaie::scan_folder(argv[1]);
        double const scanned = seconds_since(start);
        if (!result) {
            std::fprintf(stderr, "scan failed: %s\n", result.error().c_str());
            return 1;
        }
        auto const encode_start = Clock::now();
        std::string const json = quartalo::pcpaie::encode_scan_json(*result);
        double const encoded = seconds_since(encode_start);
        cpus.push_back(cpu_seconds() - cpu_start);
        totals.push_back(scanned + encoded);
        scans.push_back(scanned);
        encodes.push_back(encoded);
        records = result->stats.paiesRecords;
        employees = result->employees.size();
        json_bytes = json.size();
        std::printf("run %d: %.3f s (scan %.3f s, JSON %.3f s), processor %.3f s\n", run + 1,
                    scanned + encoded, scanned, encoded, cpus.back());
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double const med = median(totals);
    std::printf("folder:          %s\n", argv[1]);
    std::printf("pay records:     %llu\n", static_cast<unsigned long long>(records));
    std::printf("employees:       %zu\n", employees);
    std::printf("JSON text:       %.1f MB\n", static_cast<double>(json_bytes) / 1e6);
    std::printf("runs:            %d\n", runs);
    std::printf("median per run:  %.3f s (scan %.3f s, JSON %.3f s)\n", med, median(scans), median(encodes));
    std::printf("min per run:     %.3f s\n", *std::min_element(totals.begin(), totals.end()));
    std::printf("processor/run:   %.3f s median (user + system)\n", median(cpus));
    std::printf("records/second:  %.0f (median run)\n", static_cast<double>(records) / med);
    std::printf("peak memory:     %.1f MB (ru_maxrss)\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
