// quartalo-bench-dbf TABLE [RUNS]: reads every record of a table, memo
// fields included, and prints the figures: once decoding the records only,
// once also asking field_text of every field.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dbf/dbf.h"

using namespace quartalo::bench;

int main(int argc, char** argv) {
    auto const runs_given = runs_argument(argc, argv, "usage: quartalo-bench-dbf TABLE [RUNS]\n");
    if (!runs_given) return 2;
    int const runs = *runs_given;

    std::vector<double> read_times;
    std::vector<double> text_times;
    std::vector<double> read_processor;
    std::vector<double> text_processor;
    std::size_t records = 0;
    std::size_t text_bytes = 0;
    // Both kinds of pass alternate, even runs decoding only and odd runs also asking for text, so
    // a drift in the machine's load falls on both. With RUNS = 5 there are ten passes, five of
    // each.
    for (int run = 0; run < 2 * runs; ++run) {
        bool const with_text = run % 2 == 1;
        auto const start = Clock::now();
        double const processor_start = processor_seconds();
        // Opening the table is part of the measured time; closing it is not, because the table is
        // destroyed after the times are stored.
        auto table = quartalo::dbf::open_table(argv[1]);
        if (!table) {
            std::fprintf(stderr, "%s\n", table.error().c_str());
            return 1;
        }
        // The record count starts again on each pass, while text_bytes keeps growing over all the
        // text passes and is divided by their number when printed.
        records = 0;
        for (;;) {
            auto next = quartalo::dbf::next_record(*table);
            if (!next) {
                std::fprintf(stderr, "%s\n", next.error().c_str());
                return 1;
            }
            // An error was handled above; a result without a record is the normal end of the
            // table.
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

    std::printf("table        %s\n", argv[1]);
    std::printf("records      %zu\n", records);
    std::printf("text bytes   %zu\n", text_bytes / static_cast<std::size_t>(runs));
    std::printf("runs         %d of each\n", runs);
    std::printf("read only    median %.3f s, best %.3f s, processor %.3f s median\n", median(read_times),
                smallest(read_times), median(read_processor));
    std::printf("read + text  median %.3f s, best %.3f s, processor %.3f s median\n", median(text_times),
                smallest(text_times), median(text_processor));
    // The peak belongs to the whole process, so it covers both kinds of pass together.
    std::printf("peak memory  %.1f MB\n", peak_memory_mb());
    return 0;
}
