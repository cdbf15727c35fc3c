// quartalo-bench-scan FOLDER [RUNS]: times the folder scan and its JSON text,
// as the command bridge runs them, and prints the figures.

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pcpaie/scan.h"
#include "pcpaie/scan_json.h"

using namespace quartalo::bench;

int main(int argc, char** argv) {
    auto const runs_given = runs_argument(argc, argv, "usage: quartalo-bench-scan FOLDER [RUNS]\n");
    if (!runs_given) return 2;
    int const runs = *runs_given;

    std::vector<double> totals;
    std::vector<double> scans;
    std::vector<double> encodes;
    std::vector<double> cpus;
    std::uint64_t records = 0;
    std::size_t json_bytes = 0;
    std::size_t employees = 0;
    for (int run = 0; run < runs; ++run) {
        // Processor time is taken once around both steps, so it has no split between scan and JSON
        // as the wall time has.
        double const cpu_start = processor_seconds();
        auto const start = Clock::now();
        quartalo::Result<quartalo::pcpaie::ScanResult> result = quartalo::pcpaie::scan_folder(argv[1]);
        double const scanned = seconds_since(start);
        // This test falls between the two wall timers and is in neither figure.
        if (!result) {
            std::fprintf(stderr, "scan failed: %s\n", result.error().c_str());
            return 1;
        }
        auto const encode_start = Clock::now();
        std::string const json = quartalo::pcpaie::encode_scan_json(*result);
        double const encoded = seconds_since(encode_start);
        cpus.push_back(processor_seconds() - cpu_start);
        totals.push_back(scanned + encoded);
        scans.push_back(scanned);
        encodes.push_back(encoded);
        // Overwritten on each run, not added up: the counts printed at the end are those of the
        // last run.
        records = result->stats.paies_records;
        employees = result->employees.size();
        json_bytes = json.size();
        std::printf("run %d: %.3f s (scan %.3f s, JSON %.3f s), processor %.3f s\n", run + 1,
                    scanned + encoded, scanned, encoded, cpus.back());
    }

    // Each median is taken on its own list, so the two parts need not add up to the total. Runs of
    // 1+1, 2+5 and 3+2 seconds have totals 2, 7 and 5, median 5, but both parts have median 2. At
    // least one run is certain here, which median and smallest need.
    double const med = median(totals);
    std::printf("folder:          %s\n", argv[1]);
    std::printf("pay records:     %llu\n", static_cast<unsigned long long>(records));
    std::printf("employees:       %zu\n", employees);
    std::printf("JSON text:       %.1f MB\n", static_cast<double>(json_bytes) / 1e6);
    std::printf("runs:            %d\n", runs);
    std::printf("median per run:  %.3f s (scan %.3f s, JSON %.3f s)\n", med, median(scans), median(encodes));
    std::printf("min per run:     %.3f s\n", smallest(totals));
    std::printf("processor/run:   %.3f s median (user + system)\n", median(cpus));
    // 120,000 records with a median of 1.5 s print as 80,000; the time includes the JSON step.
    std::printf("records/second:  %.0f (median run)\n", static_cast<double>(records) / med);
    std::printf("peak memory:     %.1f MB (ru_maxrss)\n", peak_memory_mb());
    return 0;
}
