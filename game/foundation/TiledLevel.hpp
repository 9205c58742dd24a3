#pragma once

#include <functional>
#include <string>

#include "engine/Engine.hpp"

namespace game {

// Level scenes "Level_{0}" from Tiled maps, content/levels/Level_{0}.tmj.
//
// Map properties: "template" (required) names the template with the objects every level shares
// (interface, managers); "pixelsPerUnit" (default 32); "Type._field" sets that field on every
// component of that type in the shared template (per-level values of shared objects, such as the
// win panel's next level). Each map object becomes a root object
// built from the template named by its class ("templates/<class>"), at its centre in world units
// (y up). Custom properties override component fields: "Type._field", or "_field" for the
// template's first component. Coordinates lie within 10,000 world units of the origin and
// "pixelsPerUnit" between 1 and 4096. Object properties refer to other map objects; a text starting
// with
// '[' or '{' is read as JSON (lists of references, records). Rectangles and polygons also get a
// TiledShape with their outline.
class TiledLevel {
  public:
    static engine::SceneSource Source(engine::Engine& engine);
    // Checks the whole map and returns what builds the scene; throws engine::ContentError.
    static std::function<void(engine::Scene&)> Prepare(engine::Engine& engine,
                                                       const std::string& file);
    // The scene nodes a map turns into, templates expanded (each template once per engine).
    static engine::Json ToNodes(engine::Engine& engine, const engine::Json& map,
                                const std::string& file);
};

}  // namespace game
