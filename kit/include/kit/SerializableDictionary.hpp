#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Archive.hpp"
#include "engine/Debug.hpp"

namespace morvask {

template <class TKey = void, class TValue = void>
class SerializableDictionary;

// The untyped face, for tools that mark repeated keys.
template <>
class SerializableDictionary<void, void> {
  public:
    virtual ~SerializableDictionary() = default;

    bool IsSingleLineView = true;  // display hint for editing tools

    // Each position to the position of the first pair with an equal key.
    virtual std::map<int, int> GetKeysFirstIndexes() const = 0;
};

template <class TKey, class TValue>
struct SerializableKeyValuePair {
    TKey Key{};
    TValue Value{};

    SerializableKeyValuePair() = default;
    SerializableKeyValuePair(TKey key, TValue value)
        : Key(std::move(key)), Value(std::move(value)) {}
    void SetValue(TValue value) { Value = std::move(value); }

    void Serialize(engine::Archive& a) {
        a("Key", Key);
        a("Value", Value);
    }
};

// A dictionary kept as an ordered list of pairs (what data stores) with a key index rebuilt from
// it. Enumeration follows the list, so authored order stays; the analytics service picks
// providers by it.
//
// A list loaded from data may repeat a key; the index then points at the last of them. Outside of
// loading, keys are distinct. Keys need std::hash and ==.
template <class TKey, class TValue>
class SerializableDictionary : public SerializableDictionary<> {
  public:
    using Pair = SerializableKeyValuePair<TKey, TValue>;

    SerializableDictionary() { keyPositions = MakeKeyPositions(); }
    SerializableDictionary(std::initializer_list<std::pair<TKey, TValue>> pairs) {
        for (auto& [k, v] : pairs) Add(k, v);
    }

    std::map<int, int> GetKeysFirstIndexes() const override {
        // Linear search per pair: quadratic, but only editing tools ask.
        std::vector<std::pair<const TKey*, int>> seen;
        std::map<int, int> out;
        for (int i = 0; i < int(list.size()); ++i) {
            auto it = std::find_if(seen.begin(), seen.end(),
                                   [&](const auto& s) { return *s.first == list[size_t(i)].Key; });
            if (it != seen.end()) {
                out[i] = it->second;
            } else {
                seen.emplace_back(&list[size_t(i)].Key, i);
                out[i] = i;
            }
        }
        return out;
    }

    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { keyPositions = MakeKeyPositions(); }

    // The value under `key`; throws std::out_of_range when absent.
    const TValue& operator[](const TKey& key) const { return list[keyPositions.at(key)].Value; }
    TValue& operator[](const TKey& key) { return list[keyPositions.at(key)].Value; }
    // Replaces in place, or appends a new key at the end.
    void Set(const TKey& key, TValue value) {
        if (auto it = keyPositions.find(key); it != keyPositions.end()) {
            list[it->second].SetValue(std::move(value));
            return;
        }
        keyPositions[key] = std::uint32_t(list.size());
        list.emplace_back(key, std::move(value));
    }

    std::vector<TKey> Keys() const {
        std::vector<TKey> out;
        out.reserve(list.size());
        for (const Pair& p : list) out.push_back(p.Key);
        return out;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> out;
        out.reserve(list.size());
        for (const Pair& p : list) out.push_back(p.Value);
        return out;
    }

    bool ContainsKey(const TKey& key) const { return keyPositions.count(key) != 0; }

    // A present key is an error line and changes nothing.
    void Add(const TKey& key, TValue value) {
        if (ContainsKey(key)) {
            engine::Debug::LogError(
                "ArgumentException: An element with the same key already exists in the "
                "dictionary.");
            return;
        }
        Set(key, std::move(value));
    }
    void Add(const Pair& pair) { Add(pair.Key, pair.Value); }

    bool Remove(const TKey& key) {
        auto it = keyPositions.find(key);
        if (it == keyPositions.end()) return false;
        list.erase(list.begin() + std::ptrdiff_t(it->second));
        keyPositions = MakeKeyPositions();
        return true;
    }
    // The value is not compared.
    bool Remove(const Pair& pair) { return Remove(pair.Key); }

    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = keyPositions.find(key);
        if (it == keyPositions.end()) {
            value = TValue{};
            return false;
        }
        value = list[it->second].Value;
        return true;
    }

    int Count() const { return int(list.size()); }
    bool IsReadOnly() const { return false; }
    // The value is not compared.
    bool Contains(const Pair& pair) const { return ContainsKey(pair.Key); }
    void Clear() {
        list.clear();
        keyPositions.clear();
    }

    // Too little room from `arrayIndex` on is an error line and copies nothing.
    void CopyTo(std::span<std::pair<TKey, TValue>> array, int arrayIndex) const {
        if (arrayIndex < 0 || int(array.size()) - arrayIndex < Count()) {
            engine::Debug::LogError("ArgumentException: arrayIndex");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i)
            array[size_t(arrayIndex) + i] = {list[i].Key, list[i].Value};
    }

    // Pairs in list order, as (key, value) references.
    template <class ListIt, class Ref>
    class Iterator {
      public:
        using difference_type = std::ptrdiff_t;
        using value_type = Ref;
        Iterator() = default;
        explicit Iterator(ListIt it) : it_(it) {}
        Ref operator*() const { return Ref(it_->Key, it_->Value); }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++it_;
            return old;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

      private:
        ListIt it_{};
    };
    using iterator =
        Iterator<typename std::vector<Pair>::iterator, std::pair<const TKey&, TValue&>>;
    using const_iterator =
        Iterator<typename std::vector<Pair>::const_iterator, std::pair<const TKey&, const TValue&>>;
    iterator begin() { return iterator(list.begin()); }
    iterator end() { return iterator(list.end()); }
    const_iterator begin() const { return const_iterator(list.begin()); }
    const_iterator end() const { return const_iterator(list.end()); }

    const std::unordered_map<TKey, std::uint32_t>& KeyPositions() const { return keyPositions; }

    // A new index over the list; a repeated key ends at its last position.
    std::unordered_map<TKey, std::uint32_t> MakeKeyPositions() const {
        std::unordered_map<TKey, std::uint32_t> positions(list.size());
        for (size_t i = 0; i < list.size(); ++i) positions[list[i].Key] = std::uint32_t(i);
        return positions;
    }

    // What data stores: [{"Key": ..., "Value": ...}, ...].
    std::vector<Pair> list;

  private:
    std::unordered_map<TKey, std::uint32_t> keyPositions;
};

}  // namespace morvask

namespace engine {

// Scene and asset data hold the pair list; the index is rebuilt after loading.
template <class TKey, class TValue>
struct FieldCodec<morvask::SerializableDictionary<TKey, TValue>> {
    using Dictionary = morvask::SerializableDictionary<TKey, TValue>;
    static void Load(const Json& j, Dictionary& v, const Archive& a, const std::string& f) {
        // Loaded in place: references among the values are filled in later, into this list.
        FieldCodec<std::vector<typename Dictionary::Pair>>::Load(j, v.list, a, f);
        v.OnAfterDeserialize();
    }
    static Json Save(const Dictionary& v, const Archive& a) {
        const_cast<Dictionary&>(v).OnBeforeSerialize();
        return FieldCodec<std::vector<typename Dictionary::Pair>>::Save(v.list, a);
    }
};

}  // namespace engine
