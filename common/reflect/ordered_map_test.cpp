#include "common/reflect/ordered_map.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Taleweave::Common {
namespace {

template <class K, class V>
std::vector<std::pair<K, V>> Entries(const OrderedMap<K, V>& map) {
    return {map.begin(), map.end()};
}

using Pairs = std::vector<std::pair<std::string, int>>;

TEST(OrderedMapTest, KeepsInsertionOrderThroughEraseAndReinsert) {
    OrderedMap<std::string, int> map;
    map["zeta"] = 1;
    map["alpha"] = 2;
    map["mid"] = 3;
    EXPECT_EQ(Entries(map), (Pairs{{"zeta", 1}, {"alpha", 2}, {"mid", 3}}));

    EXPECT_EQ(map.erase("alpha"), 1u);
    EXPECT_EQ(map.erase("alpha"), 0u);
    EXPECT_EQ(Entries(map), (Pairs{{"zeta", 1}, {"mid", 3}}));

    map["alpha"] = 4;  // a key that comes back goes to the end
    map["zeta"] = 5;   // assigning keeps the place
    EXPECT_EQ(Entries(map), (Pairs{{"zeta", 5}, {"mid", 3}, {"alpha", 4}}));

    auto next = map.erase(map.find("zeta"));
    EXPECT_EQ(next->first, "mid");
    EXPECT_EQ(Entries(map), (Pairs{{"mid", 3}, {"alpha", 4}}));
}

TEST(OrderedMapTest, InsertionReportsWhetherTheKeyWasNew) {
    OrderedMap<std::string, int> map;
    auto [first, added] = map.try_emplace("k", 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(first->second, 1);
    auto [again, addedAgain] = map.try_emplace("k", 2);
    EXPECT_FALSE(addedAgain);
    EXPECT_EQ(again->second, 1);
    EXPECT_FALSE(map.emplace("k", 3).second);
    EXPECT_FALSE(map.insert({"k", 4}).second);
    EXPECT_EQ(map.at("k"), 1);
    EXPECT_FALSE(map.insert_or_assign("k", 5).second);
    EXPECT_EQ(map.at("k"), 5);
    EXPECT_TRUE(map.insert_or_assign("j", 6).second);
    EXPECT_THROW(map.at("missing"), std::out_of_range);

    // A repeated key in a list keeps its first value, as std::map does.
    OrderedMap<std::string, int> listed{{"b", 1}, {"a", 2}, {"b", 3}};
    EXPECT_EQ(Entries(listed), (Pairs{{"b", 1}, {"a", 2}}));
}

TEST(OrderedMapTest, StringKeysAreFoundByViewWithoutAString) {
    OrderedMap<std::string, int> map{{"drama_id", 7}};
    std::string_view key = "drama_id";
    ASSERT_NE(map.find(key), map.end());
    EXPECT_EQ(map.find(key)->second, 7);
    EXPECT_TRUE(map.contains("drama_id"));
    EXPECT_FALSE(map.contains(std::string_view("drama")));
    EXPECT_EQ(map.count("drama_id"), 1u);
}

TEST(OrderedMapTest, EqualityComparesEntriesInOrder) {
    OrderedMap<int, int> a{{1, 10}, {2, 20}};
    OrderedMap<int, int> b{{1, 10}, {2, 20}};
    OrderedMap<int, int> reversed{{2, 20}, {1, 10}};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, reversed);
    b[2] = 21;
    EXPECT_NE(a, b);
}

// Random operations on maps that cross the size at which the hash index is built, checked
// against a plain list of pairs.
TEST(OrderedMapTest, MatchesAReferenceModelUnderRandomOperations) {
    std::mt19937 random(1234);
    for (int keyRange : {6, 40, 600}) {
        OrderedMap<std::string, int> map;
        std::vector<std::pair<std::string, int>> model;
        auto modelFind = [&](const std::string& key) {
            for (std::size_t i = 0; i < model.size(); ++i) {
                if (model[i].first == key) return static_cast<std::ptrdiff_t>(i);
            }
            return std::ptrdiff_t{-1};
        };
        for (int step = 0; step < 4000; ++step) {
            std::string key = "k" + std::to_string(random() % static_cast<unsigned>(keyRange));
            int value = static_cast<int>(random() % 1000);
            std::ptrdiff_t at = modelFind(key);
            switch (random() % 4) {
                case 0:
                case 1: {
                    bool added = map.try_emplace(key, value).second;
                    EXPECT_EQ(added, at < 0);
                    if (at < 0) model.emplace_back(key, value);
                    break;
                }
                case 2:
                    EXPECT_EQ(map.erase(key), at < 0 ? 0u : 1u);
                    if (at >= 0) model.erase(model.begin() + at);
                    break;
                default:
                    map[key] = value;
                    if (at < 0) {
                        model.emplace_back(key, value);
                    } else {
                        model[static_cast<std::size_t>(at)].second = value;
                    }
                    break;
            }
            if (step % 97 == 0) {
                ASSERT_EQ(Entries(map), model) << "range " << keyRange << " step " << step;
                for (int probe = 0; probe < keyRange; ++probe) {
                    std::string probeKey = "k" + std::to_string(probe);
                    ASSERT_EQ(map.contains(probeKey), modelFind(probeKey) >= 0) << probeKey;
                }
            }
        }
        EXPECT_EQ(Entries(map), model);
        OrderedMap<std::string, int> copy = map;
        EXPECT_EQ(copy, map);
        if (!model.empty()) {
            EXPECT_EQ(copy.at(model.back().first), model.back().second);
        }
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_FALSE(map.contains("k0"));
    }
}

}  // namespace
}  // namespace Taleweave::Common
