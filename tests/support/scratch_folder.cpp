/*
 * Draws random names under the system's temporary folder until one is newly created, so two
 * callers do not end up sharing a folder; after 100 failed attempts it throws.
 */
#include <random>
#include <stdexcept>
#include <system_error>

#include "test_system.h"

namespace quartalo::test_support {

std::filesystem::path make_scratch_folder(std::string_view prefix) {
    std::filesystem::path const parent = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        name += '-';
        // sizeof counts the closing NUL, so 37 - 1 = 36 characters can be drawn.
        for (int i = 0; i < 10; ++i) name += letters[random() % (sizeof letters - 1)];
        std::error_code error;
        // create_directory is false for a folder that was already there.
        if (std::filesystem::create_directory(parent / name, error)) return parent / name;
    }
    throw std::runtime_error("cannot make a scratch folder under " + parent.string());
}

}  // namespace quartalo::test_support
