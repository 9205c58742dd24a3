/*
 * Checks a dictionary that keeps its pairs in an ordered list beside an index from key to
 * position. Data may load a repeated key into the list, while Add refuses one. The tests compare
 * enumeration order, lookups and positions after changes, and read errors from the engine log,
 * which the fixture captures. Loading and saving both go through the engine archive as a list of
 * Key and Value objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "kit/SerializableDictionary.hpp"

namespace {

using Dictionary = morvask::SerializableDictionary<std::string, int>;

// Loads the pair list as scene data would.
Dictionary FromData(const char* text) {
    const engine::Json node = engine::Json::parse(text);
    std::vector<std::function<void(const engine::ReferenceResolver&)>> fixups;
    engine::Archive a = engine::Archive::ForLoad(node, "test.json", "Test", &fixups);
    Dictionary d;
    a("map", d);
    return d;
}

std::vector<std::pair<std::string, int>> Pairs(const Dictionary& d) {
    std::vector<std::pair<std::string, int>> out;
    for (auto [k, v] : d) out.emplace_back(k, v);
    return out;
}

class SerializableDictionaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        e.log.echoToStderr = false;
        sub = e.log.logMessageReceived.Subscribe(
            [this](const std::string& m, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Error) errors.push_back(m);
            });
    }
    engine::Engine e;
    // Declared after the engine: members are destroyed in reverse order, so the scope ends while
    // its engine still exists.
    engine::Engine::Scope scope{e};
    engine::Subscription sub;
    std::vector<std::string> errors;
};

TEST_F(SerializableDictionaryTest, RepeatedKeyFromDataIndexesItsLastPosition) {
    Dictionary d = FromData(
        R"({"map": [{"Key": "a", "Value": 1}, {"Key": "b", "Value": 2}, {"Key": "a", "Value": 3}]})");
    // Lookup goes through the index, which points at position 2 and finds 3, while Count and
    // enumeration still show all three pairs.
    EXPECT_EQ(d["a"], 3);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"a", 3}}));
    // Maps every position to the first one with the same key, so position 2, the second "a", gives
    // 0.
    EXPECT_EQ(d.GetKeysFirstIndexes(), (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}}));
    const morvask::SerializableDictionary<>& untyped = d;
    EXPECT_TRUE(untyped.IsSingleLineView);
    EXPECT_EQ(untyped.GetKeysFirstIndexes().at(2), 0);
}

TEST_F(SerializableDictionaryTest, RemoveRebuildsTheIndex) {
    Dictionary d{{"x", 1}, {"y", 2}, {"z", 3}};
    EXPECT_TRUE(d.Remove("x"));
    EXPECT_FALSE(d.Remove("x"));
    // Removing position 0 moves y from 1 to 0 and z from 2 to 1. Stale positions would make the
    // lookups below read the wrong pair or run past the end.
    EXPECT_EQ(d.KeyPositions().at("y"), 0u);
    EXPECT_EQ(d.KeyPositions().at("z"), 1u);
    EXPECT_EQ(d["y"], 2);
    EXPECT_EQ(d["z"], 3);
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"y", "z"}));
}

TEST_F(SerializableDictionaryTest, PairOperationsCompareKeysOnly) {
    Dictionary d{{"x", 1}};
    EXPECT_TRUE(d.Contains({"x", 99}));
    EXPECT_TRUE(d.Remove(Dictionary::Pair{"x", 99}));
    EXPECT_EQ(d.Count(), 0);
}

TEST_F(SerializableDictionaryTest, SetAppendsNewKeysLastAndReplacesInPlace) {
    Dictionary d{{"b", 1}, {"a", 2}};
    d.Set("c", 3);
    d.Set("b", 10);
    EXPECT_EQ(Pairs(d), (std::vector<std::pair<std::string, int>>{{"b", 10}, {"a", 2}, {"c", 3}}));
    EXPECT_EQ(d.Values(), (std::vector<int>{10, 2, 3}));
    // The structured binding copies the enumerated element, yet the increment reaches the stored
    // value, so the element must refer to it.
    for (auto [k, v] : d) v += 1;
    EXPECT_EQ(d["a"], 3) << "values are reachable through enumeration";
}

TEST_F(SerializableDictionaryTest, DuplicateAddAndShortCopyAreErrorLinesNotExceptions) {
    Dictionary d{{"a", 1}, {"b", 2}};
    d.Add("a", 5);
    EXPECT_EQ(d["a"], 1);
    EXPECT_EQ(d.Count(), 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "ArgumentException: An element with the same key already exists in the dictionary.");

    std::vector<std::pair<std::string, int>> target(3, {"-", 0});
    // Two pairs from index 2 need four slots and the target has three; from index 1 they fit
    // exactly.
    d.CopyTo(target, 2);
    EXPECT_EQ(errors.back(), "ArgumentException: arrayIndex");
    EXPECT_EQ(target[2].first, "-") << "nothing is copied";
    d.CopyTo(target, 1);
    EXPECT_EQ(target, (std::vector<std::pair<std::string, int>>{{"-", 0}, {"a", 1}, {"b", 2}}));
}

TEST_F(SerializableDictionaryTest, LookupsOfAbsentKeys) {
    Dictionary d{{"a", 1}};
    int v = 7;
    EXPECT_FALSE(d.TryGetValue("zz", v));
    // A miss overwrites the caller's 7 with 0, so a default placed in the variable beforehand does
    // not survive.
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(d.TryGetValue("a", v));
    EXPECT_EQ(v, 1);
    EXPECT_THROW((void)std::as_const(d)["zz"], std::out_of_range);
    d.Clear();
    EXPECT_FALSE(d.ContainsKey("a"));
    EXPECT_EQ(d.Count(), 0);
}

TEST_F(SerializableDictionaryTest, SavesThePairListInOrder) {
    Dictionary d{{"b", 1}, {"a", 2}};
    engine::Json out = engine::Json::object();
    engine::Archive a = engine::Archive::ForSave(out);
    a("map", d);
    EXPECT_EQ(out["map"].dump(), R"([{"Key":"b","Value":1},{"Key":"a","Value":2}])");
}

}  // namespace
