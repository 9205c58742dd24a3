#include "foundation/TiledLevel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/Prefab.hpp"
#include "engine/audio/AudioModule.hpp"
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

// A number of the map in [lo, hi]; read as a double first, so values no float holds fail here
// instead of converting.
float Number(const Json& o, const char* key, const std::string& file, const std::string& object,
             bool required, double lo, double hi, float fallback = 0) {
    auto it = o.find(key);
    if (it == o.end()) {
        if (required) throw ContentError(file, object, key, "is missing");
        return fallback;
    }
    if (!it->is_number()) throw ContentError(file, object, key, "expected a number");
    const double v = it->get<double>();
    if (!(v >= lo && v <= hi))
        throw ContentError(file, object, key, fmt::format("must lie between {} and {}", lo, hi));
    return float(v);
}

// How far from the origin, in world units, anything of a map may lie. Farther positions are
// authoring mistakes, and every search over the field (paths, targets, routes) stays bounded.
constexpr double kWorldLimit = 10000;
// Pixels per world unit; smaller values blow a map up past the world, larger ones shrink it to
// nothing.
constexpr double kMinPixelsPerUnit = 1, kMaxPixelsPerUnit = 4096;

// A coordinate or size in the map's pixels, within the world once divided by `ppu`.
float Coordinate(const Json& o, const char* key, const std::string& file, const std::string& object,
                 bool required, float ppu, bool size = false) {
    const double limit = kWorldLimit * ppu;
    return Number(o, key, file, object, required, size ? 0 : -limit, limit);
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
        const int64_t ref = v.get<int64_t>();
        if (ref == 0) return nullptr;
        auto n = ref > 0 && ref <= INT32_MAX ? names.find(int(ref)) : names.end();
        if (n == names.end())
            throw ContentError(file, object, field,
                               "refers to object id " + v.dump() + ", which is not on the map");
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
            } catch (const Json::exception& e) {  // overflowing numbers are no parse errors
                throw ContentError(file, object, field, std::string("not valid JSON: ") + e.what());
            }
        }
    }
    return v;
}

bool Inside(const std::vector<engine::Vec2>& poly, engine::Vec2 p) {
    return engine::Mathf::InsidePolygon(poly, p);
}

// One map object, read and checked once: its place and size in the map's pixels (y down) and,
// for a polygon, its points relative to (x, y).
struct MapObject {
    const Json* json = nullptr;
    std::string name, cls;
    float x = 0, y = 0, w = 0, h = 0;
    bool polygon = false;
    std::vector<engine::Vec2> points;
};

MapObject ReadObject(const Json& o, float ppu, const std::string& file) {
    MapObject m;
    m.json = &o;
    m.name = ObjectName(o);
    m.cls = ClassOf(o);
    m.x = Coordinate(o, "x", file, m.name, true, ppu);
    m.y = Coordinate(o, "y", file, m.name, true, ppu);
    m.w = Coordinate(o, "width", file, m.name, false, ppu, true);
    m.h = Coordinate(o, "height", file, m.name, false, ppu, true);
    auto it = o.find("polygon");
    m.polygon = it != o.end();
    if (!m.polygon) return m;
    if (!it->is_array() || it->size() < 3)
        throw ContentError(file, m.name, "polygon", "needs at least three points");
    const double limit = kWorldLimit * ppu;
    m.points.reserve(it->size());
    for (const auto& pt : *it) {
        auto px = pt.is_object() ? pt.find("x") : pt.end();
        auto py = pt.is_object() ? pt.find("y") : pt.end();
        if (!pt.is_object() || px == pt.end() || py == pt.end() || !px->is_number() ||
            !py->is_number())
            throw ContentError(file, m.name, "polygon", "points need x and y");
        const double dx = px->get<double>(), dy = py->get<double>();
        if (!(std::fabs(dx) <= limit && std::fabs(dy) <= limit))
            throw ContentError(file, m.name, "polygon",
                               fmt::format("points must lie within {} units", kWorldLimit));
        m.points.push_back({float(dx), float(dy)});
    }
    return m;
}

// A rectangle's or polygon's outline in world units (y up).
std::vector<engine::Vec2> Outline(const MapObject& m, float ppu, float mapHeight) {
    const float x = m.x, y = m.y;
    std::vector<engine::Vec2> outline;
    if (m.polygon) {
        outline.reserve(m.points.size());
        for (const auto& pt : m.points)
            outline.push_back({(x + pt.x) / ppu, (mapHeight - (y + pt.y)) / ppu});
        return outline;
    }
    const float w = m.w, h = m.h;
    return {{x / ppu, (mapHeight - y - h) / ppu},
            {(x + w) / ppu, (mapHeight - y - h) / ppu},
            {(x + w) / ppu, (mapHeight - y) / ppu},
            {x / ppu, (mapHeight - y) / ppu}};
}

// Map objects by class: the walkable area is every "Walkable" outline minus every "Obstacle"
// outline, and each guard post ("CellEnemy") must stand on it, or its enemy could never walk.
void CheckPostsOnWalkableArea(const std::vector<MapObject>& objects, float ppu, float mapHeight,
                              const std::string& file) {
    std::vector<std::vector<engine::Vec2>> walkable, obstacles;
    for (const MapObject& m : objects) {
        if (m.cls != "Walkable" && m.cls != "Obstacle") continue;
        (m.cls == "Walkable" ? walkable : obstacles).push_back(Outline(m, ppu, mapHeight));
    }
    if (walkable.empty()) return;  // a map without an area has nothing to check against
    for (const MapObject& m : objects) {
        if (m.cls != "CellEnemy") continue;
        // A post is a point; a rectangle stands for its centre.
        const float w = m.polygon ? 0 : m.w, h = m.polygon ? 0 : m.h;
        const engine::Vec2 p{(m.x + w / 2) / ppu, (mapHeight - (m.y + h / 2)) / ppu};
        bool on = false;
        for (const auto& area : walkable) on = on || Inside(area, p);
        for (const auto& b : obstacles) on = on && !Inside(b, p);
        if (!on)
            throw ContentError(file, m.name, "position",
                               "the guard post lies outside the walkable area");
    }
}

// An `_id` keys what is saved of its object (a site's level, its open flag), so two objects
// whose components of one type share an `_id` would read and write each other's state.
void CheckIdsUnique(const Json& nodes, const std::string& file) {
    std::unordered_map<std::string, std::string> seen;  // type and id -> object
    for (const Json& node : nodes) {
        auto comps = node.find("components");
        if (comps == node.end() || !comps->is_array()) continue;
        for (const Json& c : *comps) {
            if (!c.is_object()) continue;
            auto id = c.find("_id");
            auto type = c.find("type");
            if (id == c.end() || type == c.end() || !type->is_string()) continue;
            const std::string name = Text(node, "name");
            auto [it, fresh] = seen.emplace(type->get<std::string>() + " " + id->dump(), name);
            if (!fresh)
                throw ContentError(
                    file, name + "." + type->get<std::string>(), "_id",
                    "is used twice: \"" + it->second + "\" has " + id->dump() + " too");
        }
    }
}

// A map property "Type._field" sets that field on every component of that type in the shared
// template's tree: the per-level values of objects every level shares (the win panel's next level).
void SetSharedField(Json& shared, const Json& property, const std::map<int, std::string>& names,
                    const std::string& file) {
    const std::string full = Text(property, "name");
    const auto dot = full.find('.');
    const std::string type = full.substr(0, dot), field = full.substr(dot + 1);
    if (type.empty() || field.empty())
        throw ContentError(file, "map", full, "expected \"Type._field\"");
    const Json value = PropertyValue(property, names, file, "map", full);
    int set = 0;
    std::function<void(Json&)> walk = [&](Json& node) {
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
            for (Json& c : *comps)
                if (c.is_object() && Text(c, "type") == type) {
                    c[field] = value;
                    ++set;
                }
        if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
            for (Json& k : *kids) walk(k);
    };
    walk(shared);
    if (set == 0)
        throw ContentError(file, "map", full,
                           "the shared template holds no " + type + " to set it on");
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
    std::vector<const Json*> sharedFields;  // "Type._field" properties of the map
    if (auto it = map.find("properties"); it != map.end()) {
        if (!it->is_array()) throw ContentError(file, "map", "properties", "expected an array");
        for (const auto& p : *it) {
            if (!p.is_object()) throw ContentError(file, "map", "properties", "expected objects");
            const std::string name = Text(p, "name");
            if (name == "template" && p.contains("value") && p["value"].is_string())
                sharedTemplate = p["value"].get<std::string>();
            if (name == "pixelsPerUnit") {
                if (!p.contains("value") || !p["value"].is_number())
                    throw ContentError(file, "map", "pixelsPerUnit", "expected a positive number");
                const double v = p["value"].get<double>();
                if (!(v >= kMinPixelsPerUnit && v <= kMaxPixelsPerUnit))
                    throw ContentError(file, "map", "pixelsPerUnit",
                                       fmt::format("must lie between {} and {}", kMinPixelsPerUnit,
                                                   kMaxPixelsPerUnit));
                ppu = float(v);
            }
            if (name.find('.') != std::string::npos) sharedFields.push_back(&p);
        }
    }
    if (sharedTemplate.empty()) throw ContentError(file, "map", "template", "is missing");
    const float mapHeight = Coordinate(map, "height", file, "map", true, 1, true) *
                            Coordinate(map, "tileheight", file, "map", true, 1, true);
    if (!(mapHeight / ppu <= kWorldLimit))
        throw ContentError(file, "map", "height",
                           fmt::format("the map is taller than {} units", kWorldLimit));

    // Names first, so object properties can point forwards.
    std::map<int, std::string> names;
    std::unordered_set<std::string> taken;
    std::vector<MapObject> objects;
    for (const auto& layer : map["layers"]) {
        if (!layer.is_object()) throw ContentError(file, "map", "layers", "expected objects");
        if (Text(layer, "type") != "objectgroup") continue;
        if (!layer.contains("objects") || !layer["objects"].is_array())
            throw ContentError(file, Text(layer, "name", "layer"), "objects", "expected an array");
        for (const auto& o : layer["objects"]) {
            if (!o.is_object())
                throw ContentError(file, Text(layer, "name", "layer"), "objects",
                                   "expected objects");
            if (auto id = o.find("id");
                id != o.end() && id->is_number_integer() &&
                !(id->get<int64_t>() >= 0 && id->get<int64_t>() <= INT32_MAX))
                throw ContentError(file, Text(o, "name", "object"), "id",
                                   "expected a whole number from 0");
            const std::string name = ObjectName(o);
            const int id = Id(o);
            if (names.count(id)) throw ContentError(file, name, "id", "is used twice");
            if (!taken.insert(name).second) throw ContentError(file, name, "name", "is used twice");
            names[id] = name;
            objects.push_back(ReadObject(o, ppu, file));
        }
    }

    Json nodes = Json::array();
    Json shared = Json::object();
    shared["template"] = sharedTemplate;
    nodes.push_back(engine::Prefab::Expand(engine, shared, file));
    for (const Json* p : sharedFields) SetSharedField(nodes[0], *p, names, file);
    std::unordered_map<std::string, bool> templates;  // by class: found in the content folder
    for (const MapObject& m : objects) {
        const Json& o = *m.json;
        const std::string& name = m.name;
        if (m.cls.empty()) throw ContentError(file, name, "class", "is missing");
        const std::string templ = "templates/" + m.cls;
        auto known = templates.find(m.cls);
        if (known == templates.end())
            known = templates.emplace(m.cls, engine.resources.Exists(templ)).first;
        if (!known->second)
            throw ContentError(file, name, "class", "no template \"" + templ + ".json\"");
        const float x = m.x, y = m.y, w = m.w, h = m.h;
        const bool hasPolygon = m.polygon;
        // Rectangles are placed by their centre; points and polygons by their origin.
        const float cx = hasPolygon ? x : x + w / 2, cy = hasPolygon ? y : y + h / 2;
        Json node = Json::object();
        node["template"] = templ;
        node["name"] = name;
        node["position"] = Json::array({cx / ppu, (mapHeight - cy) / ppu, 0});
        if (o.contains("rotation"))
            node["rotation"] = -Number(o, "rotation", file, name, false, -360, 360);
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
            const Json& base = engine::Prefab::ExpandedTemplate(engine, templ);
            auto list = base.find("components");
            if (list == base.end() || !list->is_array() || list->empty())
                throw ContentError(file, name, overrides[""].begin().key(),
                                   "the template has no component to set it on");
            const Json& first = list->front();
            if (!first.is_object() || !first.contains("type") || !first["type"].is_string())
                throw ContentError(templ + ".json", Text(base, "name"), "components",
                                   "each component needs a \"type\"");
            overrides[first["type"].get<std::string>()].update(overrides[""]);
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
                Json pts = Json::array();
                for (const auto& pt : m.points)
                    pts.push_back(Json::array({pt.x / ppu, -pt.y / ppu}));
                shape["_polygon"] = std::move(pts);
            }
            if (o.contains("ellipse") && o["ellipse"].get<bool>()) shape["_isEllipse"] = true;
            comps.push_back(shape);
        }
        if (!comps.empty()) node["components"] = comps;
        nodes.push_back(engine::Prefab::Expand(engine, node, file));
    }
    CheckPostsOnWalkableArea(objects, ppu, mapHeight, file);
    CheckIdsUnique(nodes, file);
    return nodes;
}

}  // namespace

std::function<void(engine::Scene&)> TiledLevel::Prepare(engine::Engine& engine,
                                                        const std::string& file) {
    const Json& map = engine.resources.LoadJson(file);
    auto nodes = std::make_shared<std::vector<Json>>();
    for (auto& n : ToNodes(engine, map, file)) nodes->push_back(std::move(n));
    // Read now rather than by the first sound of a frame.
    engine.Module<engine::AudioModule>().Preload();
    engine::Engine* e = &engine;
    // Fields, references and the templates objects create later are checked while building; the
    // scene loader builds the new scene before it lets go of the old one, so a bad map leaves
    // the running scene alone.
    return [e, nodes, file](engine::Scene& scene) {
        engine::Prefab::BuildRoots(*e, scene, *nodes, file);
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
