#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace quartalo {

/// The failure side of a Result: a text meant for a person, never a code.
struct Failure {
    std::string text;
};

/// A value or a failure text. Member names follow std::expected so that the
/// type can become an alias once the project moves to C++23.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool has_value() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return std::get<0>(m_state); }
    T const& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }

    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }

    std::string const& error() const& { return std::get<1>(m_state).text; }
    std::string&& error() && { return std::move(std::get<1>(m_state).text); }

    /// The failure, ready to be returned from a caller of another Result type.
    Failure failure() const& { return std::get<1>(m_state); }
    Failure failure() && { return std::get<1>(std::move(m_state)); }

private:
    std::variant<T, Failure> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)), m_failed(true) {}

    bool has_value() const noexcept { return !m_failed; }
    explicit operator bool() const noexcept { return has_value(); }

    std::string const& error() const& { return m_failure.text; }
    Failure failure() const& { return m_failure; }
    Failure failure() && { return std::move(m_failure); }

private:
    Failure m_failure;
    bool m_failed = false;
};

inline Failure fail(std::string text) {
    return Failure{std::move(text)};
}

}  // namespace quartalo
