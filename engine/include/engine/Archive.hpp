#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Handle.hpp"
#include "engine/Math.hpp"

namespace engine {

class GameObject;
class Component;
class Scene;
using Json = nlohmann::ordered_json;

// Bad authored data: names the file, the object and the field.
class ContentError : public std::runtime_error {
  public:
    ContentError(std::string file, std::string object, std::string field, std::string problem);
    const std::string file, object, field, problem;
};

// Resolves references by path once every object of a load exists.
class ReferenceResolver {
  public:
    virtual ~ReferenceResolver() = default;
    virtual GameObject* FindObject(const std::string& path) const = 0;
    // The scene the load builds into; null outside a scene load.
    virtual Scene* scene() const { return nullptr; }
    // Finds nothing.
    static const ReferenceResolver& None();
};

// The range an authored number must lie in: [lo, hi], or (lo, hi] with an open low end.
struct Bounds {
    double lo, hi;
    bool openLow = false;
};
constexpr Bounds Between(double lo, double hi) {
    return {lo, hi, false};
}
constexpr Bounds Above(double lo, double hi) {
    return {lo, hi, true};
}

// Reads component fields from data or writes them out, under their code names.
class Archive {
  public:
    enum class Mode { Load, Save };

    // Load: `node` holds the fields; deferred reference fix-ups are appended to `fixups`.
    static Archive ForLoad(const Json& node, std::string file, std::string object,
                           std::vector<std::function<void(const ReferenceResolver&)>>* fixups);
    // Save: fields are written into `out`; references as paths relative to `root` when inside it.
    static Archive ForSave(Json& out, const GameObject* root = nullptr);

    Mode mode() const { return mode_; }
    bool Loading() const { return mode_ == Mode::Load; }

    template <class T>
    void operator()(const char* name, T& value) {
        Field(name, value, false);
    }
    // Load fails with a ContentError when the field is absent.
    template <class T>
    void Required(const char* name, T& value) {
        Field(name, value, true);
    }
    // A number with its range; the value read (or kept as default) outside it fails the load.
    template <class T>
    void operator()(const char* name, T& value, const Bounds& range) {
        Field(name, value, false);
        if (Loading()) CheckRange(name, double(value), range);
    }
    template <class T>
    void Required(const char* name, T& value, const Bounds& range) {
        Field(name, value, true);
        if (Loading()) CheckRange(name, double(value), range);
    }
    // A template that objects of this load create later: checked now, so a damaged one fails
    // the load instead of a frame. Empty means none.
    void Template(const char* name, std::string& path, bool required = false);
    void Templates(const char* name, std::vector<std::string>& paths);

    // Run state: written when saving, so the driver's `get` shows it, and never read back, so
    // neither authored data nor a clone can set it.
    template <class T>
    void State(const char* name, const T& value);

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;
    void CheckRange(const std::string& field, double v, const Bounds& range) const;
    // Checks the template at `path` (see Template) once the load's objects exist.
    void CheckLater(const std::string& path, const std::string& field) const;
    const std::string& file() const { return file_; }
    const std::string& object() const { return object_; }
    const GameObject* saveRoot() const { return saveRoot_; }
    void Defer(std::function<void(const ReferenceResolver&)> fixup) const {
        fixups_->push_back(std::move(fixup));
    }
    std::string PathForSave(const GameObject* target) const;
    Archive Nested(const Json& in, const std::string& field) const {
        Archive inner = *this;
        inner.in_ = &in;
        inner.object_ = object_ + "." + field;
        return inner;
    }
    Archive NestedSave(Json& out) const {
        Archive inner = *this;
        inner.out_ = &out;
        return inner;
    }

    template <class T>
    void Field(const char* name, T& value, bool required);

  private:
    Archive() = default;
    Mode mode_ = Mode::Save;
    const Json* in_ = nullptr;
    Json* out_ = nullptr;
    std::string file_, object_;
    std::vector<std::function<void(const ReferenceResolver&)>>* fixups_ = nullptr;
    const GameObject* saveRoot_ = nullptr;
};

// Field codecs; specialise FieldCodec<T> for new field types.
template <class T, class Enable = void>
struct FieldCodec;

template <class T>
concept Serializable = requires(T& t, Archive& a) {
    t.Serialize(a);
};

// A float written as the double with its shortest decimal text, so 0.3f reads back as 0.3.
double ShortestDouble(float v);

namespace detail {
// A JSON number as a float, failing on values no float holds (1e39, or 1e400 read as infinity).
float ToFloat(const Json& j, const Archive& a, const std::string& f);
// A JSON number as a whole number in [lo, hi], failing on fractions and values out of range.
int64_t ToWhole(const Json& j, const Archive& a, const std::string& f, int64_t lo, int64_t hi);
uint64_t ToUnsigned(const Json& j, const Archive& a, const std::string& f, uint64_t hi);
}  // namespace detail

template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct FieldCodec<T> {
    static void Load(const Json& j, T& v, const Archive& a, const std::string& f) {
        if (!j.is_number()) a.Fail(f, std::string("expected a number, found ") + j.type_name());
        using L = std::numeric_limits<T>;
        if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            v = T(detail::ToWhole(j, a, f, int64_t(L::min()), int64_t(L::max())));
        else if constexpr (std::is_integral_v<T>)
            v = T(detail::ToUnsigned(j, a, f, uint64_t(L::max())));
        else if constexpr (std::is_same_v<T, float>)
            v = detail::ToFloat(j, a, f);
        else {
            const double d = j.get<double>();
            if (!std::isfinite(d)) a.Fail(f, "is out of range");
            v = T(d);
        }
    }
    static Json Save(const T& v, const Archive&) {
        if constexpr (std::is_same_v<T, float>)
            return ShortestDouble(v);
        else
            return v;
    }
};

template <>
struct FieldCodec<bool> {
    static void Load(const Json& j, bool& v, const Archive& a, const std::string& f) {
        if (!j.is_boolean())
            a.Fail(f, std::string("expected true or false, found ") + j.type_name());
        v = j.get<bool>();
    }
    static Json Save(const bool& v, const Archive&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static void Load(const Json& j, std::string& v, const Archive& a, const std::string& f) {
        if (!j.is_string()) a.Fail(f, std::string("expected text, found ") + j.type_name());
        v = j.get<std::string>();
    }
    static Json Save(const std::string& v, const Archive&) { return v; }
};

template <class T>
requires std::is_enum_v<T>
struct FieldCodec<T> {
    static void Load(const Json& j, T& v, const Archive& a, const std::string& f) {
        if (!j.is_number_integer()) a.Fail(f, "expected an enumeration index");
        v = T(j.get<int>());
    }
    static Json Save(const T& v, const Archive&) { return int(v); }
};

namespace detail {
inline void LoadFloats(const Json& j, float* out, size_t n, const Archive& a, const std::string& f,
                       size_t minimum) {
    if (j.is_array()) {
        if (j.size() < minimum || j.size() > n)
            a.Fail(f,
                   "expected " + std::to_string(minimum) + " to " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) a.Fail(f, "expected numbers");
            out[i] = ToFloat(j[i], a, f);
        }
        return;
    }
    a.Fail(f, std::string("expected an array of numbers, found ") + j.type_name());
}
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static void Load(const Json& j, Vec2& v, const Archive& a, const std::string& f) {
        float t[2] = {v.x, v.y};
        detail::LoadFloats(j, t, 2, a, f, 2);
        v = {t[0], t[1]};
    }
    static Json Save(const Vec2& v, const Archive&) {
        return Json::array({ShortestDouble(v.x), ShortestDouble(v.y)});
    }
};

template <>
struct FieldCodec<Vec3> {
    static void Load(const Json& j, Vec3& v, const Archive& a, const std::string& f) {
        float t[3] = {v.x, v.y, 0};
        detail::LoadFloats(j, t, 3, a, f, 2);
        v = {t[0], t[1], t[2]};
    }
    static Json Save(const Vec3& v, const Archive&) {
        return Json::array({ShortestDouble(v.x), ShortestDouble(v.y), ShortestDouble(v.z)});
    }
};

template <>
struct FieldCodec<Color> {
    static void Load(const Json& j, Color& v, const Archive& a, const std::string& f) {
        if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa"
            const std::string s = j.get<std::string>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                try {
                    const unsigned long x = std::stoul(s.substr(1), nullptr, 16);
                    if (s.size() == 7)
                        v = {float((x >> 16) & 255) / 255, float((x >> 8) & 255) / 255,
                             float(x & 255) / 255, 1};
                    else
                        v = {float((x >> 24) & 255) / 255, float((x >> 16) & 255) / 255,
                             float((x >> 8) & 255) / 255, float(x & 255) / 255};
                    return;
                } catch (const std::exception&) {
                }
            }
            a.Fail(f, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        }
        float t[4] = {1, 1, 1, 1};
        detail::LoadFloats(j, t, 4, a, f, 3);
        v = {t[0], t[1], t[2], t[3]};
    }
    static Json Save(const Color& v, const Archive&) {
        return Json::array(
            {ShortestDouble(v.r), ShortestDouble(v.g), ShortestDouble(v.b), ShortestDouble(v.a)});
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Load(const Json& j, std::vector<T>& v, const Archive& a, const std::string& f) {
        if (!j.is_array()) a.Fail(f, std::string("expected an array, found ") + j.type_name());
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            FieldCodec<T>::Load(j[i], v[i], a, f + "[" + std::to_string(i) + "]");
    }
    static Json Save(const std::vector<T>& v, const Archive& a) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::Save(e, a));
        return out;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Load(const Json& j, std::array<T, N>& v, const Archive& a, const std::string& f) {
        if (!j.is_array() || j.size() != N) a.Fail(f, "expected an array of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i)
            FieldCodec<T>::Load(j[i], v[i], a, f + "[" + std::to_string(i) + "]");
    }
    static Json Save(const std::array<T, N>& v, const Archive& a) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::Save(e, a));
        return out;
    }
};

namespace detail {
template <class T>
void LoadRecord(const Json& j, T& v, const Archive& a, const std::string& f);
template <class T>
Json SaveRecord(const T& v, const Archive& a);
}  // namespace detail

// Plain records with a Serialize(Archive&) of their own. The bodies wait for Archive to be
// complete; they sit in detail because clang refuses out-of-line members of a constrained
// specialization.
template <class T>
requires Serializable<T>
struct FieldCodec<T> {
    static void Load(const Json& j, T& v, const Archive& a, const std::string& f) {
        detail::LoadRecord(j, v, a, f);
    }
    static Json Save(const T& v, const Archive& a) { return detail::SaveRecord(v, a); }
};

// References: a path to an object (and, for a component type, that object's component).
template <class T>
struct FieldCodec<Handle<T>> {
    static void Load(const Json& j, Handle<T>& v, const Archive& a, const std::string& f);
    static Json Save(const Handle<T>& v, const Archive& a);
};

template <class T>
void Archive::Field(const char* name, T& value, bool required) {
    if (mode_ == Mode::Load) {
        auto it = in_->find(name);
        if (it == in_->end() || it->is_null()) {
            if (required) Fail(name, "is missing");
            return;  // absent or null keeps the default
        }
        FieldCodec<T>::Load(*it, value, *this, name);
    } else {
        (*out_)[name] = FieldCodec<T>::Save(value, *this);
    }
}

template <class T>
void Archive::State(const char* name, const T& value) {
    if (mode_ == Mode::Save) (*out_)[name] = FieldCodec<T>::Save(value, *this);
}

template <class T>
void detail::LoadRecord(const Json& j, T& v, const Archive& a, const std::string& f) {
    if (!j.is_object()) a.Fail(f, std::string("expected an object, found ") + j.type_name());
    Archive inner = a.Nested(j, f);
    v.Serialize(inner);
}

template <class T>
Json detail::SaveRecord(const T& v, const Archive& a) {
    Json out = Json::object();
    Archive inner = a.NestedSave(out);
    const_cast<T&>(v).Serialize(inner);
    return out;
}

}  // namespace engine
