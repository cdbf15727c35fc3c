// The back-end half of a pack save: the argument text as the window shell
// hands it over (2,000,000 byte numbers, about 5,000 employees), decoded and
// written to a file. Prints the best and median of several runs.
//
//   build/quartalo-bench-bridge [BYTES]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"

int main(int argc, char** argv)
{
    std::size_t const count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000000;
    std::string const path = (std::filesystem::temp_directory_path() / "quartalo-bench-bridge.bin").string();
    std::string args = "{\"path\":\"" + path + "\",\"data\":[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            args += ',';
        args += std::to_string((i * 7 + 3) & 255);
    }
    args += "]}";

    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        // As after the user chose the file in the save dialog.
        quartalo::app::WriteGrants grants;
        grants.allow_only({path});
        auto const start = std::chrono::steady_clock::now();
        auto reply = quartalo::app::handle_command("write_file_bytes", args, grants);
        auto const stop = std::chrono::steady_clock::now();
        if (!reply || !*reply) {
            std::fprintf(stderr, "write failed: %s\n", reply ? reply->error().c_str() : "not handled");
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::filesystem::remove(path);
    std::sort(times.begin(), times.end());
    std::printf("write_file_bytes, %zu bytes (%.1f MB of JSON text): best %.1f ms, median %.1f ms\n", count,
                static_cast<double>(args.size()) / 1e6, times.front(), times[times.size() / 2]);
    return 0;
}
