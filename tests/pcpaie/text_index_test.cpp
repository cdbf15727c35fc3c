// The index that numbers employee numbers in the pay step, held against a
// standard map doing the same numbering.

#include "pcpaie/text_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace quartalo::pcpaie {
namespace {

// Texts that share long prefixes, differ only in their last byte or their
// length, are empty, or run past a word: the cases a hash or a comparison
// of words gets wrong.
std::string random_text(std::mt19937& random) {
    static std::string const prefixes[] = {"", "0", "000", "A1", "matricule-", std::string(40, 'x')};
    std::string text = prefixes[random() % std::size(prefixes)];
    for (int n = static_cast<int>(random() % 12); n > 0; --n)
        text += static_cast<char>("09AZ \0\xC7\xFF"[random() % 8]);
    return text;
}

TEST(TextIndex, NumbersTextsInTheOrderFirstAdded) {
    std::mt19937 random(7);
    TextIndex index;
    std::unordered_map<std::string, std::size_t> expected;
    std::vector<std::string> order;
    std::size_t near = 0;
    for (int i = 0; i < 50000; ++i) {
        std::string const text = random_text(random);
        auto const [known, inserted] = expected.try_emplace(text, order.size());
        if (inserted) order.push_back(text);
        // Every third lookup gives the number found last as the hint, as the
        // pay step does; the others a hint that is wrong or out of range.
        std::size_t const hint = i % 3 == 0 ? near : static_cast<std::size_t>(random() % (order.size() + 3));
        TextIndex::Added const added = i % 2 == 0 ? index.add(text) : index.add_near(text, hint);
        ASSERT_EQ(added.index, known->second) << text;
        ASSERT_EQ(added.inserted, inserted) << text;
        near = added.index;
    }
    ASSERT_EQ(index.size(), order.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        ASSERT_EQ(index.text(n), order[n]);
        ASSERT_EQ(index.find(order[n]), n);
    }
    EXPECT_FALSE(index.find("never added").has_value());
    EXPECT_FALSE(TextIndex{}.find("").has_value());
}

}  // namespace
}  // namespace quartalo::pcpaie
