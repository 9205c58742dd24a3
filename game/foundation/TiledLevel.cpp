#include "foundation/TiledLevel.hpp"

#include <algorithm>
#include <map>
#include <string_view>

#include "engine/Prefab.hpp"
#include "foundation/LevelContext.hpp"

namespace game {

using engine::ContentError;
using engine::Json;

namespace {

// A text member, or the fallback when it is absent or not text.
std::string Text(const Json& o, const char* key, const std::string& fallback = {}) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int Id(const Json& o) {
    auto it = o.find("id");
    return it != o.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::string ClassOf(const Json& o) {
    // Tiled versions swap "type" and "class".
    std::string cls = Text(o, "class");
    if (cls.empty()) cls = Text(o, "type");
    return cls;
}

std::string ObjectName(const Json& o) {
    std::string name = Text(o, "name");
    if (!name.empty()) return name;
    const std::string cls = ClassOf(o);
    return (cls.empty() ? std::string("Object") : cls) + "_" + std::to_string(Id(o));
}

float Number(const Json& o, const char* key, const std::string& file, const std::string& object,
             bool required, float fallback = 0) {
    auto it = o.find(key);
    if (it == o.end()) {
        if (required) throw ContentError(file, object, key, "is missing");
        return fallback;
    }
    if (!it->is_number()) throw ContentError(file, object, key, "expected a number");
    return it->get<float>();
}

// Tiled writes colours as #AARRGGBB; our data reads #RRGGBBAA.
std::string TiledColor(const std::string& c) {
    if (c.size() == 9 && c[0] == '#') return "#" + c.substr(3) + c.substr(1, 2);
    return c;
}

Json PropertyValue(const Json& p, const std::map<int, std::string>& names, const std::string& file,
                   const std::string& object, const std::string& field) {
    const std::string type = Text(p, "type", "string");
    auto it = p.find("value");
    if (it == p.end()) throw ContentError(file, object, field, "property has no value");
    const Json& v = *it;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) throw ContentError(file, object, field, std::string("expected ") + what);
    };
    if (type == "color" || type == "file") expect(v.is_string(), "text");
    if (type == "int") expect(v.is_number_integer(), "a whole number");
    if (type == "float") expect(v.is_number(), "a number");
    if (type == "bool") expect(v.is_boolean(), "true or false");
    if (type == "object") {
        if (!v.is_number_integer())
            throw ContentError(file, object, field, "expected an object id");
        if (v.get<int>() == 0) return nullptr;
        auto n = names.find(v.get<int>());
        if (n == names.end())
            throw ContentError(file, object, field,
                               "refers to object id " + std::to_string(v.get<int>()) +
                                   ", which is not on the map");
        return n->second;
    }
    if (type == "color") return TiledColor(v.get<std::string>());
    if (type == "class") {
        Json out = Json::object();
        if (v.is_object())
            for (auto& [k, member] : v.items()) out[k] = member;
        return out;
    }
    if (type == "string" && v.is_string()) {
        const std::string s = v.get<std::string>();
        if (!s.empty() && (s[0] == '[' || s[0] == '{')) {
            try {
                return Json::parse(s);
            } catch (const Json::parse_error& e) {
                throw ContentError(file, object, field, std::string("not valid JSON: ") + e.what());
            }
        }
    }
    return v;
}

// Even-odd rule; a point on an edge may fall either way.
bool Inside(const std::vector<engine::Vec2>& poly, engine::Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const engine::Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// A rectangle's or polygon's outline in world units (y up); every value is checked, so a damaged
// object fails with its own name and field rather than a raw JSON error.
std::vector<engine::Vec2> Outline(const Json& o, float ppu, float mapHeight,
                                  const std::string& file, const std::string& name) {
    const float x = Number(o, "x", file, name, true), y = Number(o, "y", file, name, true);
    std::vector<engine::Vec2> outline;
    if (auto it = o.find("polygon"); it != o.end()) {
        if (!it->is_array() || it->size() < 3)
            throw ContentError(file, name, "polygon", "needs at least three points");
        for (const auto& pt : *it) {
            if (!pt.is_object() || !pt.contains("x") || !pt.contains("y") || !pt["x"].is_number() ||
                !pt["y"].is_number())
                throw ContentError(file, name, "polygon", "points need x and y");
            outline.push_back(
                {(x + pt["x"].get<float>()) / ppu, (mapHeight - (y + pt["y"].get<float>())) / ppu});
        }
        return outline;
    }
    const float w = Number(o, "width", file, name, false),
                h = Number(o, "height", file, name, false);
    return {{x / ppu, (mapHeight - y - h) / ppu},
            {(x + w) / ppu, (mapHeight - y - h) / ppu},
            {(x + w) / ppu, (mapHeight - y) / ppu},
            {x / ppu, (mapHeight - y) / ppu}};
}

// Map objects by class: the walkable area is every "Walkable" outline minus every "Obstacle"
// outline, and each guard post ("CellEnemy") must stand on it, or its enemy could never walk.
void CheckPostsOnWalkableArea(const std::vector<const Json*>& objects, float ppu, float mapHeight,
                              const std::string& file) {
    std::vector<std::vector<engine::Vec2>> walkable, obstacles;
    for (const Json* op : objects) {
        if (!op->is_object()) continue;
        const std::string cls = ClassOf(*op);
        if (cls != "Walkable" && cls != "Obstacle") continue;
        auto outline = Outline(*op, ppu, mapHeight, file, ObjectName(*op));
        (cls == "Walkable" ? walkable : obstacles).push_back(std::move(outline));
    }
    if (walkable.empty()) return;  // a map without an area has nothing to check against
    for (const Json* op : objects) {
        if (!op->is_object() || ClassOf(*op) != "CellEnemy") continue;
        const std::string name = ObjectName(*op);
        // A post is a point; a rectangle stands for its centre.
        const bool polygon = op->contains("polygon");
        const float x = Number(*op, "x", file, name, true), y = Number(*op, "y", file, name, true);
        const float w = polygon ? 0 : Number(*op, "width", file, name, false),
                    h = polygon ? 0 : Number(*op, "height", file, name, false);
        const engine::Vec2 p{(x + w / 2) / ppu, (mapHeight - (y + h / 2)) / ppu};
        bool on = false;
        for (const auto& area : walkable) on = on || Inside(area, p);
        for (const auto& b : obstacles) on = on && !Inside(b, p);
        if (!on)
            throw ContentError(file, name, "position",
                               "the guard post lies outside the walkable area");
    }
}

}  // namespace

namespace {
Json ToNodesChecked(engine::Engine& engine, const Json& map, const std::string& file);
}  // namespace

// Every field is checked where it is read; this only keeps a check that was missed from escaping
// as a raw JSON error.
Json TiledLevel::ToNodes(engine::Engine& engine, const Json& map, const std::string& file) {
    try {
        return ToNodesChecked(engine, map, file);
    } catch (const Json::exception& e) {
        throw ContentError(file, "map", "", std::string("malformed data: ") + e.what());
    }
}

namespace {
Json ToNodesChecked(engine::Engine& engine, const Json& map, const std::string& file) {
    if (!map.is_object()) throw ContentError(file, "", "", "a map must be a JSON object");
    if (!map.contains("layers") || !map["layers"].is_array())
        throw ContentError(file, "map", "layers", "is missing");
    std::string sharedTemplate;
    float ppu = 32;
    if (auto it = map.find("properties"); it != map.end()) {
        if (!it->is_array()) throw ContentError(file, "map", "properties", "expected an array");
        for (const auto& p : *it) {
            if (!p.is_object()) throw ContentError(file, "map", "properties", "expected objects");
            const std::string name = Text(p, "name");
            if (name == "template" && p.contains("value") && p["value"].is_string())
                sharedTemplate = p["value"].get<std::string>();
            if (name == "pixelsPerUnit") {
                if (!p.contains("value") || !p["value"].is_number() || p["value"].get<float>() <= 0)
                    throw ContentError(file, "map", "pixelsPerUnit", "expected a positive number");
                ppu = p["value"].get<float>();
            }
        }
    }
    if (sharedTemplate.empty()) throw ContentError(file, "map", "template", "is missing");
    const float mapHeight =
        Number(map, "height", file, "map", true) * Number(map, "tileheight", file, "map", true);

    // Names first, so object properties can point forwards.
    std::map<int, std::string> names;
    std::vector<const Json*> objects;
    for (const auto& layer : map["layers"]) {
        if (!layer.is_object()) throw ContentError(file, "map", "layers", "expected objects");
        if (Text(layer, "type") != "objectgroup") continue;
        if (!layer.contains("objects") || !layer["objects"].is_array())
            throw ContentError(file, Text(layer, "name", "layer"), "objects", "expected an array");
        for (const auto& o : layer["objects"]) {
            if (!o.is_object())
                throw ContentError(file, Text(layer, "name", "layer"), "objects",
                                   "expected objects");
            const std::string name = ObjectName(o);
            const int id = Id(o);
            if (names.count(id)) throw ContentError(file, name, "id", "is used twice");
            for (auto& [otherId, other] : names)
                if (other == name) throw ContentError(file, name, "name", "is used twice");
            names[id] = name;
            objects.push_back(&o);
        }
    }

    Json nodes = Json::array();
    Json shared = Json::object();
    shared["template"] = sharedTemplate;
    nodes.push_back(shared);
    for (const Json* op : objects) {
        const Json& o = *op;
        const std::string name = ObjectName(o);
        const std::string cls = ClassOf(o);
        if (cls.empty()) throw ContentError(file, name, "class", "is missing");
        const std::string templ = "templates/" + cls;
        if (!engine.resources.Exists(templ))
            throw ContentError(file, name, "class", "no template \"" + templ + ".json\"");
        const float x = Number(o, "x", file, name, true), y = Number(o, "y", file, name, true);
        const float w = Number(o, "width", file, name, false),
                    h = Number(o, "height", file, name, false);
        const bool hasPolygon = o.contains("polygon");
        // Rectangles are placed by their centre; points and polygons by their origin.
        const float cx = hasPolygon ? x : x + w / 2, cy = hasPolygon ? y : y + h / 2;
        Json node = Json::object();
        node["template"] = templ;
        node["name"] = name;
        node["position"] = Json::array({cx / ppu, (mapHeight - cy) / ppu, 0});
        if (o.contains("rotation")) node["rotation"] = -Number(o, "rotation", file, name, false);
        if (o.contains("visible") && o["visible"].is_boolean()) node["active"] = o["visible"];
        if (o.contains("ellipse") && !o["ellipse"].is_boolean())
            throw ContentError(file, name, "ellipse", "expected true or false");

        // Overrides per component type; "" stands for the template's first component.
        std::map<std::string, Json> overrides;
        if (auto it = o.find("properties"); it != o.end()) {
            if (!it->is_array()) throw ContentError(file, name, "properties", "expected an array");
            for (const auto& p : *it) {
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                    throw ContentError(file, name, "properties", "each property needs a name");
                const std::string full = p["name"].get<std::string>();
                const auto dot = full.find('.');
                const std::string type = dot == std::string::npos ? "" : full.substr(0, dot);
                const std::string field = dot == std::string::npos ? full : full.substr(dot + 1);
                overrides[type][field] = PropertyValue(p, names, file, name, full);
            }
        }
        Json comps = Json::array();
        if (overrides.count("")) {
            const Json base = engine::Prefab::Expand(engine, Json{{"template", templ}}, file);
            if (!base.contains("components") || base["components"].empty())
                throw ContentError(file, name, overrides[""].begin().key(),
                                   "the template has no component to set it on");
            overrides[base["components"][0]["type"].get<std::string>()].update(overrides[""]);
            overrides.erase("");
        }
        for (auto& [type, fields] : overrides) {
            Json c = fields;
            c["type"] = type;
            comps.push_back(c);
        }
        if (w > 0 || h > 0 || hasPolygon) {
            Json shape = {{"type", "TiledShape"}, {"_size", Json::array({w / ppu, h / ppu})}};
            if (hasPolygon) {
                if (!o["polygon"].is_array() || o["polygon"].size() < 3)
                    throw ContentError(file, name, "polygon", "needs at least three points");
                Json pts = Json::array();
                for (const auto& pt : o["polygon"]) {
                    if (!pt.is_object() || !pt.contains("x") || !pt.contains("y") ||
                        !pt["x"].is_number() || !pt["y"].is_number())
                        throw ContentError(file, name, "polygon", "points need x and y");
                    pts.push_back(
                        Json::array({pt["x"].get<float>() / ppu, -pt["y"].get<float>() / ppu}));
                }
                shape["_polygon"] = pts;
            }
            if (o.contains("ellipse") && o["ellipse"].get<bool>()) shape["_isEllipse"] = true;
            comps.push_back(shape);
        }
        if (!comps.empty()) node["components"] = comps;
        nodes.push_back(node);
    }
    CheckPostsOnWalkableArea(objects, ppu, mapHeight, file);
    return nodes;
}

}  // namespace

std::function<void(engine::Scene&)> TiledLevel::Prepare(engine::Engine& engine,
                                                        const std::string& file) {
    const Json& map = engine.resources.LoadJson(file);
    Json nodes = ToNodes(engine, map, file);
    auto expanded = std::make_shared<std::vector<Json>>();
    for (const auto& n : nodes) expanded->push_back(engine::Prefab::Expand(engine, n, file));
    engine::Engine* e = &engine;
    // Fields and references are checked while building; the scene loader builds the new scene
    // before it lets go of the old one, so a bad map leaves the running scene alone.
    return [e, expanded, file](engine::Scene& scene) {
        engine::Prefab::BuildRoots(*e, scene, *expanded, file);
        LevelContext::Resolve(scene, file);
    };
}

namespace {

// "Level_" followed by digits only.
bool IsLevelName(const std::string& name) {
    constexpr std::string_view prefix = "Level_";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + long(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

engine::SceneSource TiledLevel::Source(engine::Engine& engine) {
    engine::Engine* e = &engine;
    return {[e](const std::string& name) {
                return IsLevelName(name) && e->resources.Exists("levels/" + name, ".tmj");
            },
            [e](const std::string& name) { return Prepare(*e, "levels/" + name + ".tmj"); }};
}

}  // namespace game
