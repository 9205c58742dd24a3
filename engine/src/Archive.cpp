/*
 * Backs the archive that loads objects from JSON or saves them to it. ForLoad and ForSave fix the
 * direction, and failed checks go through Fail, which throws with the file and object being read.
 * Template paths are checked by deferred fix-ups when the load supplies a list, otherwise at once.
 * The detail functions turn JSON numbers into C++ ones and refuse values that do not fit.
 */
#include "engine/Archive.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "port/FloatChars.hpp"

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Prefab.hpp"

namespace engine {

namespace {
// Empty parts are left out, and a missing file reads as "content": object "Panel" with field
// "color" gives content: object "Panel": field "color": followed by the problem.
std::string Describe(const std::string& file, const std::string& object, const std::string& field,
                     const std::string& problem) {
    std::string s = file.empty() ? "content" : file;
    if (!object.empty()) s += ": object \"" + object + "\"";
    if (!field.empty()) s += ": field \"" + field + "\"";
    return s + ": " + problem;
}
}  // namespace

// Goes by way of decimal text: 0.1f printed as "0.1" parses back to the double 0.1, where a plain
// cast gives 0.10000000149011612.
double ShortestDouble(float v) {
    if (!std::isfinite(v)) return double(v);
    char buf[32];
    // One byte is held back for the terminator that strtod needs.
    auto r = port::ToChars(buf, buf + sizeof buf - 1, v);
    *r.ptr = 0;
    return std::strtod(buf, nullptr);
}

ContentError::ContentError(std::string f, std::string o, std::string fi, std::string p)
    : std::runtime_error(Describe(f, o, fi, p)),
      file(std::move(f)),
      object(std::move(o)),
      field(std::move(fi)),
      problem(std::move(p)) {}

Archive Archive::ForLoad(const Json& node, std::string file, std::string object,
                         std::vector<std::function<void(const ReferenceResolver&)>>* fixups) {
    Archive a;
    a.mode_ = Mode::Load;
    // Only the address is kept, so the node must outlive the archive; the same goes for the fix-up
    // list.
    a.in_ = &node;
    a.file_ = std::move(file);
    a.object_ = std::move(object);
    a.fixups_ = fixups;
    return a;
}

Archive Archive::ForSave(Json& out, const GameObject* root) {
    Archive a;
    a.mode_ = Mode::Save;
    a.out_ = &out;
    a.saveRoot_ = root;
    return a;
}

void Archive::Fail(const std::string& field, const std::string& problem) const {
    throw ContentError(file_, object_, field, problem);
}

void Archive::CheckRange(const std::string& field, double v, const Bounds& r) const {
    // NaN needs its own test because comparisons with it are false and would let it through. With
    // openLow and a range of 0 to 1, 0 is refused and 1 accepted.
    if (std::isnan(v) || (r.openLow ? v <= r.lo : v < r.lo) || v > r.hi)
        Fail(field, r.openLow ? fmt::format("must be above {} and at most {}", r.lo, r.hi)
                              : fmt::format("must lie between {} and {}", r.lo, r.hi));
}

void Archive::Template(const char* name, std::string& path, bool required) {
    Field(name, path, required);
    if (Loading() && !path.empty()) CheckLater(path, name);
}

void Archive::Templates(const char* name, std::vector<std::string>& paths) {
    Field(name, paths, false);
    if (!Loading()) return;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string field = std::string(name) + "[" + std::to_string(i) + "]";
        // An empty list entry is an error, whereas a single Template field may be empty unless it
        // is required.
        if (paths[i].empty()) Fail(field, "is empty");
        CheckLater(paths[i], field);
    }
}

void Archive::CheckLater(const std::string& path, const std::string& field) const {
    // Once every object of this load exists, so the template's references resolve as they will
    // when it is created; without a load to join (no fix-ups), on the spot.
    auto check = [path, file = file_, object = object_, field](const ReferenceResolver& r) {
        // The strings are captured by copy, so a deferred check does not depend on this archive
        // still existing.
        Prefab::CheckTemplate(Engine::Current(), r.scene(), path, file, object, field);
    };
    if (fixups_)
        Defer(check);
    else
        check(ReferenceResolver::None());
}

const ReferenceResolver& ReferenceResolver::None() {
    struct Nothing : ReferenceResolver {
        GameObject* FindObject(const std::string&) const override { return nullptr; }
    };
    static const Nothing none;
    return none;
}

namespace detail {

float ToFloat(const Json& j, const Archive& a, const std::string& f) {
    const double d = j.get<double>();
    // Tested before the cast, because converting a double beyond float's range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        a.Fail(f, "is out of range for a number");
    return float(d);
}

namespace {
double WholeDouble(const Json& j, const Archive& a, const std::string& f) {
    const double d = j.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) a.Fail(f, "expected a whole number");
    // The upper bound is exclusive: 2^63 is one more than the largest int64_t, while -2^63 is
    // representable.
    if (d < -0x1p63 || d >= 0x1p63) a.Fail(f, "is out of range");
    return d;
}
}  // namespace

int64_t ToWhole(const Json& j, const Archive& a, const std::string& f, int64_t lo, int64_t hi) {
    int64_t v = 0;
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        // Compared as unsigned first, so a huge value cannot turn negative in the cast and slip
        // past the check below. This relies on hi not being negative.
        if (u > uint64_t(hi)) a.Fail(f, "is out of range");
        v = int64_t(u);
    } else if (j.is_number_integer()) {
        v = j.get<int64_t>();
    } else {
        v = int64_t(WholeDouble(j, a, f));
    }
    if (v < lo || v > hi) a.Fail(f, "is out of range");
    return v;
}

uint64_t ToUnsigned(const Json& j, const Archive& a, const std::string& f, uint64_t hi) {
    uint64_t v = 0;
    if (j.is_number_unsigned()) {
        v = j.get<uint64_t>();
    } else {
        // A number such as 3.0 is accepted too, but passes through int64_t, so it must lie below
        // 2^63 even when hi is larger.
        const int64_t i = j.is_number_integer() ? j.get<int64_t>() : int64_t(WholeDouble(j, a, f));
        if (i < 0) a.Fail(f, "must not be negative");
        v = uint64_t(i);
    }
    if (v > hi) a.Fail(f, "is out of range");
    return v;
}

}  // namespace detail

std::string Archive::PathForSave(const GameObject* target) const {
    if (!target) return {};
    if (saveRoot_ && target->IsChildOf(saveRoot_)) {
        // Relative to the saved subtree, starting with its root's name.
        std::string path = target->name();
        // Stops at the saved root's parent so that the root's own name is included: saving B from
        // A/B/C gives "B/C" for C.
        for (const GameObject* p = target->parent(); p && p != saveRoot_->parent(); p = p->parent())
            path = p->name() + "/" + path;
        return path;
    }
    return target->Path();
}

}  // namespace engine
