#include "shell/link_gate.h"

namespace quartalo::shell {

bool LinkGate::may_open(std::string_view uri) {
    bool const armed = m_armed;
    m_armed = false;
    if (!armed) return false;
    for (auto const& known : m_known) {
        // The view writes a bare host with its root path ("https://x.example/").
        if (uri == known || (uri.size() == known.size() + 1 && uri.starts_with(known) && uri.back() == '/'))
            return true;
    }
    return false;
}

}  // namespace quartalo::shell
