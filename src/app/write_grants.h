#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/save.h"

namespace quartalo::app {

/// The files the page may write: those the user has just chosen in the save
/// dialog, each once. Code running in the page can thus write nowhere the
/// user did not pick.
class WriteGrants {
public:
    /// Allows one write to each of `paths` (the chosen file first, then its
    /// companions), and none to the paths allowed before.
    void allow_only(std::vector<std::string> paths) {
        m_chosen.reset();
        m_companions.clear();
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i == 0)
                m_chosen = std::move(paths[i]);
            else if (paths[i] != m_chosen)
                m_companions.insert(std::move(paths[i]));
        }
    }

    /// The role of `path`, exactly as the dialog gave it, when it may be
    /// written; uses the grant up. Nothing when it may not.
    std::optional<SaveRole> take(std::string_view path) {
        if (m_chosen && *m_chosen == path) {
            m_chosen.reset();
            return SaveRole::chosen;
        }
        auto const found = m_companions.find(path);
        if (found == m_companions.end()) return std::nullopt;
        m_companions.erase(found);
        return SaveRole::companion;
    }

    /// The files still allowed, with their roles: those the current save has yet to write.
    std::vector<std::pair<std::string, SaveRole>> pending() const {
        std::vector<std::pair<std::string, SaveRole>> out;
        if (m_chosen) out.emplace_back(*m_chosen, SaveRole::chosen);
        for (auto const& path : m_companions) out.emplace_back(path, SaveRole::companion);
        return out;
    }

private:
    std::optional<std::string> m_chosen;
    std::set<std::string, std::less<>> m_companions;
};

}  // namespace quartalo::app
