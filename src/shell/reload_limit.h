#pragma once

#include <cstdint>

namespace quartalo::shell {

/// Counts the page's reloads after its process died, so that a page dying
/// again and again is not loaded forever: the third reload within a minute is
/// the last, and a minute of good running since the last one starts the count
/// afresh.
class ReloadLimit {
public:
    static constexpr int reloads_per_minute = 3;
    static constexpr std::int64_t minute = std::int64_t{60} * 1'000'000;

    /// The page died at `now` (microseconds): whether it may be loaded again.
    bool may_reload(std::int64_t now) {
        if (m_count > 0 && now - m_last > minute) m_count = 0;
        if (m_count >= reloads_per_minute) return false;
        ++m_count;
        m_last = now;
        return true;
    }

private:
    int m_count = 0;
    std::int64_t m_last = 0;
};

}  // namespace quartalo::shell
