#include "foundation/TiledLevel.hpp"

#include <map>
#include <regex>

#include "engine/Prefab.hpp"

namespace game {

using engine::ContentError;
using engine::Json;

namespace {

std::string ObjectName(const Json& o) {
    std::string name = o.value("name", std::string());
    if (!name.empty()) return name;
    std::string cls = o.value("class", o.value("type", std::string("Object")));
    return (cls.empty() ? std::string("Object") : cls) + "_" + std::to_string(o.value("id", 0));
}

std::string ClassOf(const Json& o) {
    // Tiled versions swap "type" and "class".
    std::string cls = o.value("class", std::string());
    if (cls.empty()) cls = o.value("type", std::string());
    return cls;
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
    const std::string type = p.value("type", std::string("string"));
    auto it = p.find("value");
    if (it == p.end()) throw ContentError(file, object, field, "property has no value");
    const Json& v = *it;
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

}  // namespace

Json TiledLevel::ToNodes(engine::Engine& engine, const Json& map, const std::string& file) {
    if (!map.is_object()) throw ContentError(file, "", "", "a map must be a JSON object");
    if (!map.contains("layers") || !map["layers"].is_array())
        throw ContentError(file, "map", "layers", "is missing");
    std::string sharedTemplate;
    float ppu = 32;
    if (auto it = map.find("properties"); it != map.end()) {
        if (!it->is_array()) throw ContentError(file, "map", "properties", "expected an array");
        for (const auto& p : *it) {
            const std::string name = p.value("name", std::string());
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
        if (layer.value("type", std::string()) != "objectgroup") continue;
        if (!layer.contains("objects") || !layer["objects"].is_array())
            throw ContentError(file, layer.value("name", std::string("layer")), "objects",
                               "expected an array");
        for (const auto& o : layer["objects"]) {
            if (!o.is_object()) throw ContentError(file, "layer", "objects", "expected objects");
            const std::string name = ObjectName(o);
            const int id = o.value("id", 0);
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
                    if (!pt.is_object() || !pt.contains("x") || !pt.contains("y"))
                        throw ContentError(file, name, "polygon", "points need x and y");
                    pts.push_back(
                        Json::array({pt["x"].get<float>() / ppu, -pt["y"].get<float>() / ppu}));
                }
                shape["_polygon"] = pts;
            }
            if (o.value("ellipse", false)) shape["_isEllipse"] = true;
            comps.push_back(shape);
        }
        if (!comps.empty()) node["components"] = comps;
        nodes.push_back(node);
    }
    return nodes;
}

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
    };
}

engine::SceneSource TiledLevel::Source(engine::Engine& engine) {
    engine::Engine* e = &engine;
    static const std::regex levelName("Level_[0-9]+");
    return {[e](const std::string& name) {
                return std::regex_match(name, levelName) &&
                       e->resources.Exists("levels/" + name, ".tmj");
            },
            [e](const std::string& name) { return Prepare(*e, "levels/" + name + ".tmj"); }};
}

}  // namespace game
