#pragma once

// Numbers texts by the order they are first met: the pay step looks up the
// employee number of every pay record, and the numbers it gives index plain
// vectors of what it keeps per employee.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quartalo::pcpaie {

/// A set of texts, each known by its place in the order they were added
/// (0, 1, 2, ...). Texts are compared byte for byte.
class TextIndex {
public:
    /// What `add` did: the text's number, and whether the text is new.
    struct Added {
        std::size_t index;
        bool inserted;
    };

    /// The number of `text`, adding it as the next one when it is new.
    Added add(std::string_view text);
    /// add, trying first the texts numbered `near` and `near + 1`: the pay
    /// records of one employee mostly follow one another, or the employees
    /// come in the same order month after month, and a look at the text
    /// expected spares hashing it.
    Added add_near(std::string_view text, std::size_t near);
    /// The number of `text`, nothing when it was never added.
    std::optional<std::size_t> find(std::string_view text) const;
    /// The text of a number.
    std::string const& text(std::size_t index) const { return m_texts[index]; }
    std::size_t size() const { return m_texts.size(); }

private:
    // Open addressing over a power-of-two table kept at most half full: a
    // lookup reads one or two slots of a small array, where a node-based map
    // would follow a pointer per lookup into memory spread wide.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t number = 0;  // the text's index + 1; 0 marks an empty slot
    };

    std::size_t slot_of(std::string_view text, std::uint32_t hash) const;
    void grow();

    std::vector<Slot> m_slots;
    std::vector<std::string> m_texts;
};

}  // namespace quartalo::pcpaie
