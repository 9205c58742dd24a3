/*
 * Wraps a JSON object in getters that check presence, type and range before handing out a value.
 * Getters without a fallback go through Get, which fails on a missing key, while those with a
 * fallback ask Has first. Child and Named create readers for nested objects, carrying the file
 * name along so that a failure deep inside still reports its full location. Readers refer to the
 * JSON and don't copy it, so the document must outlive them.
 */
#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "engine/Archive.hpp"

namespace engine::anim_detail {

// Strict reading of one JSON object of animation data: every failure is a ContentError naming the
// file, the object (controller, state, clip or skeleton name) and the field path.
class DataReader {
  public:
    DataReader(const Json& node, std::string file, std::string object, std::string prefix = {})
        : node_(node),
          file_(std::move(file)),
          object_(std::move(object)),
          prefix_(std::move(prefix)) {
        // Fail can be used here because the members it reads are initialised before the
        // constructor body runs.
        if (!node_.is_object())
            Fail("", std::string("expected an object, found ") + node_.type_name());
    }

    const Json& node() const { return node_; }
    const std::string& file() const { return file_; }
    const std::string& object() const { return object_; }
    std::string FieldPath(const std::string& field) const {
        // An empty field means the object itself, so the trailing dot is cut: prefix
        // "transitions[0]." gives "transitions[0]".
        if (field.empty()) return prefix_.empty() ? "" : prefix_.substr(0, prefix_.size() - 1);
        return prefix_ + field;
    }

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw ContentError(file_, object_, FieldPath(field), problem);
    }

    // A misspelt key would otherwise be ignored silently.
    void Only(std::initializer_list<const char*> allowed) const {
        for (auto it = node_.begin(); it != node_.end(); ++it) {
            bool known = false;
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) Fail(it.key(), "is not a known field here");
        }
    }

    // An explicit null counts as absent, so "speed": null takes the fallback. Only still checks
    // such a key's name.
    bool Has(const char* key) const {
        auto it = node_.find(key);
        return it != node_.end() && !it->is_null();
    }
    const Json& Get(const char* key) const {
        auto it = node_.find(key);
        if (it == node_.end() || it->is_null()) Fail(key, "is missing");
        return *it;
    }

    std::string String(const char* key) const {
        const Json& j = Get(key);
        if (!j.is_string()) Fail(key, std::string("expected text, found ") + j.type_name());
        return j.get<std::string>();
    }
    // The fallback covers absence only; a value of the wrong type still fails. The other getters
    // with a fallback follow the same rule.
    std::string String(const char* key, const std::string& fallback) const {
        return Has(key) ? String(key) : fallback;
    }
    std::string NonEmptyString(const char* key) const {
        std::string s = String(key);
        if (s.empty()) Fail(key, "must not be empty");
        return s;
    }

    float Number(const char* key) const {
        const Json& j = Get(key);
        if (!j.is_number()) Fail(key, std::string("expected a number, found ") + j.type_name());
        return Finite(j, key);
    }
    // A float of any JSON number, failing on what no float holds (1e39, or 1e400 read as
    // infinity) rather than converting it.
    float Finite(const Json& j, const std::string& key) const {
        const double d = j.get<double>();
        // The range is tested as a double, before narrowing, because converting a double beyond
        // float's range is undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
            Fail(key, "must be a finite number");
        return float(d);
    }
    float Number(const char* key, float fallback) const {
        return Has(key) ? Number(key) : fallback;
    }
    float NonNegative(const char* key, float fallback) const {
        const float v = Number(key, fallback);
        if (v < 0) Fail(key, "must not be negative");
        return v;
    }

    int Integer(const char* key) const {
        const Json& j = Get(key);
        // Judged by how the number is written: 3.0 is stored as floating point and is refused just
        // like 3.5.
        if (!j.is_number_integer()) Fail(key, "expected a whole number");
        const auto v = j.get<int64_t>();
        // Reading 64 bits first lets 3000000000 arrive intact and be reported, where a direct read
        // as int would have changed it.
        if (v < INT32_MIN || v > INT32_MAX) Fail(key, "is out of range");
        return int(v);
    }
    int Integer(const char* key, int fallback) const { return Has(key) ? Integer(key) : fallback; }

    bool Bool(const char* key) const {
        const Json& j = Get(key);
        if (!j.is_boolean())
            Fail(key, std::string("expected true or false, found ") + j.type_name());
        return j.get<bool>();
    }
    bool Bool(const char* key, bool fallback) const { return Has(key) ? Bool(key) : fallback; }

    const Json& Array(const char* key) const {
        const Json& j = Get(key);
        if (!j.is_array()) Fail(key, std::string("expected an array, found ") + j.type_name());
        return j;
    }
    const Json& Object(const char* key) const {
        const Json& j = Get(key);
        if (!j.is_object()) Fail(key, std::string("expected an object, found ") + j.type_name());
        return j;
    }

    // A nested object reported under the same object name, its fields under "field.".
    DataReader Child(const Json& node, const std::string& field) const {
        if (!node.is_object())
            Fail(field, std::string("expected an object, found ") + node.type_name());
        return DataReader(node, file_, object_, prefix_ + field + ".");
    }
    // A nested object that names an object of its own (a state, a clip).
    DataReader Named(const Json& node, const std::string& field, std::string object) const {
        if (!node.is_object())
            Fail(field, std::string("expected an object, found ") + node.type_name());
        return DataReader(node, file_, std::move(object));
    }

  private:
    // A reference, so a reader must never be built on a temporary that dies before it.
    const Json& node_;
    std::string file_, object_, prefix_;
};

// Builds the path part for an array element, counting from zero: Indexed("states", 2) gives
// "states[2]".
inline std::string Indexed(const std::string& field, size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

}  // namespace engine::anim_detail
