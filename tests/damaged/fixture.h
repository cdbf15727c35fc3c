#pragma once

// A scratch folder for the bridge-argument tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "dbfwrite/dbf_writer.h"

namespace quartalo::damaged {

/// A fresh folder under the temporary directory, removed with its contents.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quartalo-damaged-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::string path() const { return m_path.string(); }
    std::string path(std::string_view name) const { return (m_path / name).string(); }
    std::string write(std::string_view name, std::string_view bytes) const {
        dbfwrite::write_file(path(name), bytes);
        return path(name);
    }

private:
    std::filesystem::path m_path;
};

}  // namespace quartalo::damaged
