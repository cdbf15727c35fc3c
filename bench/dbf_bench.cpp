// quartalo-bench-dbf TABLE [RUNS]: reads every record of a table, memo
// fields included, and prints the figures: once decoding the records only,
// once also asking field_text of every field.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbf/dbf.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of this process, user and system: on a busy machine it
// says more than the wall clock.
double processor_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t const mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: quartalo-bench-dbf TABLE [RUNS]\n", stderr);
        return 2;
    }
    int const runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (runs < 1) {
        std::fputs("RUNS must be at least 1\n", stderr);
        return 2;
    }

    std::vector<double> read_times;
    std::vector<double> text_times;
    std::vector<double> read_processor;
    std::vector<double> text_processor;
    std::size_t records = 0;
    std::size_t text_bytes = 0;
    for (int run = 0; run < 2 * runs; ++run) {
        bool const with_text = run % 2 == 1;
        auto const start = Clock::now();
        double const processor_start = processor_seconds();
        auto table = quartalo::dbf::open_table(argv[1]);
        if (!table) {
            std::fprintf(stderr, "%s\n", table.error().c_str());
            return 1;
        }
        records = 0;
        for (;;) {
            auto next = quartalo::dbf::next_record(*table);
            if (!next) {
                std::fprintf(stderr, "%s\n", next.error().c_str());
                return 1;
            }
            if (!next->has_value()) break;
            ++records;
            if (!with_text) continue;
            for (auto const& field : table->fields())
                text_bytes += quartalo::dbf::field_text(**next, field.name).size();
        }
        (with_text ? text_times : read_times)
            .push_back(std::chrono::duration<double>(Clock::now() - start).count());
        (with_text ? text_processor : read_processor).push_back(processor_seconds() - processor_start);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("table        %s\n", argv[1]);
    std::printf("records      %zu\n", records);
    std::printf("text bytes   %zu\n", text_bytes / static_cast<std::size_t>(runs));
    std::printf("runs         %d of each\n", runs);
    std::printf("read only    median %.3f s, best %.3f s, processor %.3f s median\n", median(read_times),
                *std::min_element(read_times.begin(), read_times.end()), median(read_processor));
    std::printf("read + text  median %.3f s, best %.3f s, processor %.3f s median\n", median(text_times),
                *std::min_element(text_times.begin(), text_times.end()), median(text_processor));
    std::printf("peak memory  %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
