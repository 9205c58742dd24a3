#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/Archive.hpp"
#include "engine/GameObject.hpp"

namespace engine {

class Engine;
class Scene;

// Object trees from data. A node is
//   {"name", "active", "position", "scale", "rotation", "template": "templates/X",
//    "components": [{"type": "Name", "enabled": true, <fields>...}], "children": [nodes]}
// A "template" node starts from that template and overrides what it names; components of the
// same type merge their fields. References are object paths, looked up in the new tree first.
class Prefab {
  public:
    // Resolves templates into one plain node; throws ContentError on bad data.
    static Json Expand(Engine& engine, const Json& node, const std::string& file, int depth = 0);
    // The template at `path` ("templates/X") expanded, kept by the engine's resources after the
    // first call; throws ContentError naming the template's file.
    static const Json& ExpandedTemplate(Engine& engine, const std::string& path, int depth = 0);
    // Checks, once per engine, that the template exists and builds: every field, reference (in
    // `scene`, when given) and nested template is read as Instantiate will read it. Throws
    // ContentError naming `file`, `object` and `field` when it is absent, its own file otherwise.
    static void CheckTemplate(Engine& engine, Scene* scene, const std::string& path,
                              const std::string& file, const std::string& object,
                              const std::string& field);

    // Builds under `parent`, or as a root of `scene`; wakes the tree unless a scene is loading.
    // A position given replaces the root node's own.
    static GameObject& Build(Engine& engine, Scene& scene, GameObject* parent, const Json& node,
                             const std::string& file, std::optional<Vec3> position = std::nullopt);
    // Several roots of one scene whose references may point at each other.
    static void BuildRoots(Engine& engine, Scene& scene, const std::vector<Json>& nodes,
                           const std::string& file);
    static GameObject& Instantiate(Engine& engine, const std::string& templatePath,
                                   GameObject* parent = nullptr,
                                   std::optional<Vec3> position = std::nullopt);
    // A copy of a live object and its children; references inside it point into the copy.
    static GameObject& Clone(GameObject& original, GameObject* parent = nullptr);

    // The node form of a live tree (also what the driver's `get` reports per component).
    static Json Save(const GameObject& object, const GameObject* root);
    static Json SaveComponent(Component& component, const GameObject* root);

    // A scene file {"name", "objects": [nodes]}: checked now, built by the returned function.
    static std::function<void(Scene&)> PrepareScene(Engine& engine, const std::string& file);
};

}  // namespace engine
