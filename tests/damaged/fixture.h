#pragma once

// A scratch folder for the bridge-argument tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "dbf/dbf.h"
#include "base/path_text.h"
#include "dbfwrite/dbf_writer.h"
#include "test_system.h"

namespace quartalo::damaged {

/// A fresh folder under the temporary directory, removed with its contents.
class Scratch {
public:
    Scratch() : m_path(test_support::make_scratch_folder("quartalo-damaged")) {}
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::string path() const { return base::path_text(m_path); }
    std::string path(std::string_view name) const { return base::path_text(m_path / base::path_from_text(name)); }
    std::string write(std::string_view name, std::string_view bytes) const {
        dbfwrite::write_file(path(name), bytes);
        return path(name);
    }

private:
    std::filesystem::path m_path;
};

}  // namespace quartalo::damaged
