#include "engine/Archive.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/GameObject.hpp"

namespace engine {

namespace {
std::string Describe(const std::string& file, const std::string& object, const std::string& field,
                     const std::string& problem) {
    std::string s = file.empty() ? "content" : file;
    if (!object.empty()) s += ": object \"" + object + "\"";
    if (!field.empty()) s += ": field \"" + field + "\"";
    return s + ": " + problem;
}
}  // namespace

double ShortestDouble(float v) {
    if (!std::isfinite(v)) return double(v);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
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

std::string Archive::PathForSave(const GameObject* target) const {
    if (!target) return {};
    if (saveRoot_ && target->IsChildOf(saveRoot_)) {
        // Relative to the saved subtree, starting with its root's name.
        std::string path = target->name();
        for (const GameObject* p = target->parent(); p && p != saveRoot_->parent(); p = p->parent())
            path = p->name() + "/" + path;
        return path;
    }
    return target->Path();
}

}  // namespace engine
