#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quartalo::app {

/// The files the page may write: those the user has just chosen in the save
/// dialog, each once. Code running in the page can thus write nowhere the
/// user did not pick.
class WriteGrants {
public:
    /// Allows one write to each of `paths`, and none to the paths allowed before.
    void allow_only(std::vector<std::string> paths) { m_paths = std::move(paths); }

    /// Whether `path`, exactly as the dialog gave it, may be written; uses the grant up.
    bool take(std::string_view path) {
        for (auto it = m_paths.begin(); it != m_paths.end(); ++it) {
            if (*it == path) {
                m_paths.erase(it);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::string> m_paths;
};

}  // namespace quartalo::app
