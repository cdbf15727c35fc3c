#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quartalo::shell {

/// Decides which links leave for the system's browser: only the program's
/// own, and one per click or key press of the user, so that script in the
/// page can neither choose the address nor open several.
class LinkGate {
public:
    explicit LinkGate(std::vector<std::string> known) : m_known(std::move(known)) {}

    /// The user pressed a mouse button or an activating key in the page.
    void user_acted() { m_armed = true; }

    /// Whether `uri` may be opened now; uses the user's action up either way.
    bool may_open(std::string_view uri);

private:
    std::vector<std::string> m_known;
    bool m_armed = false;
};

}  // namespace quartalo::shell
