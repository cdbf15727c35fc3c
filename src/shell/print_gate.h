#pragma once

#include <cstdint>
#include <optional>

namespace quartalo::shell {

/// Decides when the page may open the print dialog: only soon after a
/// click or a key press of the user (which script in the page cannot make),
/// and once per such action, so that a page script can neither print on its
/// own nor keep the dialog coming back.
class PrintGate {
public:
    /// How long after the user's action the page may still start printing,
    /// in microseconds: the summary is laid out before it is handed over.
    static constexpr std::int64_t wait_limit = std::int64_t{30} * 1'000'000;

    /// The user pressed a mouse button or a key that may start printing, at `now` (microseconds).
    void user_acted(std::int64_t now) { m_acted_at = now; }

    /// Whether printing may start at `now`; uses the user's action up either way.
    bool may_print(std::int64_t now) {
        std::optional<std::int64_t> const acted = m_acted_at;
        m_acted_at.reset();
        return acted && now >= *acted && now - *acted <= wait_limit;
    }

private:
    std::optional<std::int64_t> m_acted_at;
};

}  // namespace quartalo::shell
