#include "pcpaie/text_index.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace quartalo::pcpaie {
namespace {

constexpr std::size_t first_table_size = 64;

// Employee numbers are short: eight bytes are mixed at a time, then the
// rest, and a final mix spreads neighbouring numbers (00001, 00002) over the
// whole table.
std::uint32_t hash_of(std::string_view text) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * multiplier;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        h = (h ^ word) * multiplier;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    for (; i < text.size(); ++i) tail = tail << 8 | static_cast<unsigned char>(text[i]);
    h = (h ^ tail) * multiplier;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

}  // namespace

std::size_t TextIndex::slot_of(std::string_view text, std::uint32_t hash) const {
    std::size_t const mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot const& slot = m_slots[at];
        if (slot.number == 0) return at;
        if (slot.hash == hash && m_texts[slot.number - 1] == text) return at;
    }
}

std::optional<std::size_t> TextIndex::find(std::string_view text) const {
    if (m_slots.empty()) return std::nullopt;
    Slot const& slot = m_slots[slot_of(text, hash_of(text))];
    if (slot.number == 0) return std::nullopt;
    return slot.number - 1;
}

TextIndex::Added TextIndex::add(std::string_view text) {
    if (m_slots.empty()) m_slots.resize(first_table_size);
    std::uint32_t const hash = hash_of(text);
    std::size_t at = slot_of(text, hash);
    if (m_slots[at].number != 0) return {m_slots[at].number - 1, false};
    // Numbers are 32 bits: the scan's result limit ends it long before a
    // pay table could name that many employees.
    if (m_texts.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("TextIndex: too many texts");
    m_texts.emplace_back(text);
    if (2 * m_texts.size() > m_slots.size()) {
        grow();
        at = slot_of(text, hash);
    }
    m_slots[at] = Slot{hash, static_cast<std::uint32_t>(m_texts.size())};
    return {m_texts.size() - 1, true};
}

TextIndex::Added TextIndex::add_near(std::string_view text, std::size_t near) {
    // Texts are unique, so one found here is the one the table would find.
    if (near < m_texts.size() && m_texts[near] == text) return {near, false};
    if (near + 1 < m_texts.size() && m_texts[near + 1] == text) return {near + 1, false};
    return add(text);
}

void TextIndex::grow() {
    std::vector<Slot> const old = std::move(m_slots);
    m_slots.assign(old.size() * 2, Slot{});
    std::size_t const mask = m_slots.size() - 1;
    for (Slot const& slot : old) {
        if (slot.number == 0) continue;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].number != 0) at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

}  // namespace quartalo::pcpaie
