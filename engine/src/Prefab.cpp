/*
 * Turns JSON object trees into live game objects and back. Expand flattens templates into plain
 * nodes; Build and BuildRoots create the objects while waking is suspended, then run the reference
 * fixups gathered on the way, and wake components last, unless an outer caller still suspends
 * waking. Instantiate feeds kept expanded templates to Build, Clone feeds it the result of Save,
 * and PrepareScene expands a scene's nodes up front for a later BuildRoots. When a build fails,
 * the partly built trees are destroyed before the error goes on.
 */
#include "engine/Prefab.hpp"

#include "Lifecycle.hpp"
#include "engine/Engine.hpp"

namespace engine {

namespace {

// Expand adds one level for each step into a child as well as into a template, so both count
// against this limit. It is also what ends a template that contains itself.
constexpr int kMaxTemplateDepth = 16;

// BuildNode names the object with this too, so a node without a string name becomes an object
// called <unnamed>.
std::string NodeName(const Json& node) {
    auto it = node.find("name");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string("<unnamed>");
}

// Lays overrides over base by type, key by key: a base of type Body with mass 2 and drag 1,
// overridden by type Body with mass 5, ends with mass 5 and drag 1. A type that base lacks is
// appended whole.
void MergeComponents(Json& base, const Json& overrides, const std::string& file,
                     const std::string& object) {
    if (!overrides.is_array()) throw ContentError(file, object, "components", "expected an array");
    // A template without components arrives here as null, an entry the caller's indexing has just
    // created.
    if (!base.is_array()) base = Json::array();
    for (const auto& c : overrides) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            throw ContentError(file, object, "components", "each component needs a \"type\"");
        bool merged = false;
        for (auto& b : base)
            if (b["type"] == c["type"]) {
                for (auto& [k, v] : c.items()) b[k] = v;
                merged = true;
                // Only the first base component of a type takes the override; several overrides of
                // one type all land on that same component.
                break;
            }
        if (!merged) base.push_back(c);
    }
}

// Looks a path up from the nearest place outwards: the new tree by path from its root, then the
// new tree by path ending, then the scene, then the whole engine. An object elsewhere is found
// only when the new tree has no match.
class TreeResolver : public ReferenceResolver {
  public:
    TreeResolver(Engine& e, Scene& s, GameObject* root) : engine_(e), scene_(s), root_(root) {}
    GameObject* FindObject(const std::string& path) const override {
        if (root_) {
            // Paths inside the new tree start with its root's name.
            if (path == root_->name()) return root_;
            const std::string prefix = root_->name() + "/";
            if (path.rfind(prefix, 0) == 0)
                if (GameObject* g = root_->FindChild(path.substr(prefix.size()))) return g;
            if (GameObject* g = FindBelow(*root_, path)) return g;
        }
        if (GameObject* g = scene_.Find(path)) return g;
        return engine_.Find(path);
    }
    Scene* scene() const override { return &scene_; }

  private:
    // Matches whole path segments: Arm/Hand fits Body/Arm/Hand but not Body/LeftArm/Hand, because
    // the character before the match must be a slash. A parent is tried before its children.
    static GameObject* FindBelow(GameObject& g, const std::string& suffix) {
        const std::string p = g.Path();
        if (p.size() >= suffix.size() &&
            p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            (p.size() == suffix.size() || p[p.size() - suffix.size() - 1] == '/'))
            return &g;
        for (auto& c : g.children())
            if (GameObject* f = FindBelow(*c, suffix)) return f;
        return nullptr;
    }
    Engine& engine_;
    Scene& scene_;
    GameObject* root_;
};

using Fixups = std::vector<std::function<void(const ReferenceResolver&)>>;

// Makes the object, then reads its fields, its components and its children, in that order. created
// is filled as soon as the object exists, so a caller can destroy a half-built tree after a throw.
// position, when given, replaces the node's own and isn't handed down to the children.
GameObject& BuildNode(Engine& engine, Scene& scene, GameObject* parent, const Json& node,
                      const std::string& file, Fixups& fixups, GameObject** created = nullptr,
                      const Vec3* position = nullptr) {
    const std::string name = NodeName(node);
    GameObject& g = parent ? engine.CreateObject(name, parent) : engine.CreateObjectIn(scene, name);
    if (created) *created = &g;
    Archive a = Archive::ForLoad(node, file, name, &fixups);
    bool active = true;
    a("active", active);
    if (position)
        g.transform.localPosition = *position;
    else
        a("position", g.transform.localPosition);
    a("scale", g.transform.localScale);
    a("rotation", g.transform.localRotationZ);
    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) throw ContentError(file, name, "components", "expected an array");
        for (const auto& c : *it) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw ContentError(file, name, "components", "each component needs a \"type\"");
            const std::string type = c["type"].get<std::string>();
            Component* comp = g.AddComponent(type);
            if (!comp)
                throw ContentError(file, name, "components",
                                   "unknown component type \"" + type + "\"");
            // Shares the tree's fixups list, since an object this component refers to may not have
            // been built yet.
            Archive ca = Archive::ForLoad(c, file, name + "." + type, &fixups);
            comp->Serialize(ca);
            bool enabled = true;
            ca("enabled", enabled);
            if (!enabled) comp->SetEnabled(false);
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) throw ContentError(file, name, "children", "expected an array");
        for (const auto& child : *it) {
            if (!child.is_object()) throw ContentError(file, name, "children", "expected objects");
            BuildNode(engine, scene, &g, child, file, fixups);
        }
    }
    if (!active) g.SetActive(false);
    return g;
}

}  // namespace

// Flattens node. A template is expanded first and the node's own keys are laid over it: components
// merge by type, children are added after the template's, and other keys replace. A template with
// scale 1 and child A, used by a node with scale 2 and child B, gives scale 2 and children A, B.
Json Prefab::Expand(Engine& engine, const Json& node, const std::string& file, int depth) {
    if (!node.is_object()) throw ContentError(file, "", "", "an object node must be a JSON object");
    if (depth > kMaxTemplateDepth)
        throw ContentError(file, NodeName(node), "template", "templates nest too deeply");
    Json out;
    if (auto it = node.find("template"); it != node.end()) {
        if (!it->is_string())
            throw ContentError(file, NodeName(node), "template", "expected a template path");
        const std::string path = it->get<std::string>();
        if (!engine.resources.IsLoaded(path) && !engine.resources.Exists(path))
            throw ContentError(file, NodeName(node), "template",
                               "no template \"" + path + "\" in the content folder");
        // This has to be a copy: ExpandedTemplate returns a reference to the kept node, and the
        // merges below would otherwise change the template for its other users.
        out = ExpandedTemplate(engine, path, depth + 1);
        for (auto& [k, v] : node.items()) {
            if (k == "template") continue;
            if (k == "components")
                MergeComponents(out["components"], v, file, NodeName(node));
            else if (k == "children") {
                if (!v.is_array()) throw ContentError(file, NodeName(node), k, "expected an array");
                // push_back turns a null into an array, so this also works when the template has
                // no children.
                for (auto& c : v) out["children"].push_back(Expand(engine, c, file, depth + 1));
            } else
                out[k] = v;
        }
        return out;
    }
    out = node;
    // Children that aren't an array pass through unchanged; BuildNode rejects them with the
    // object's name.
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        Json kids = Json::array();
        for (auto& c : *it) kids.push_back(Expand(engine, c, file, depth + 1));
        out["children"] = std::move(kids);
    }
    return out;
}

// Builds and wakes one tree. The node must already be expanded, because BuildNode doesn't look at
// a template key. If wakeSuspended is still above zero at the end, nothing wakes here and that is
// left to whoever raised it.
GameObject& Prefab::Build(Engine& engine, Scene& scene, GameObject* parent, const Json& node,
                          const std::string& file, std::optional<Vec3> position) {
    Fixups fixups;
    // Wake nothing until the whole tree exists and its references are set.
    engine.lifecycle().wakeSuspended++;
    GameObject* root = nullptr;
    try {
        BuildNode(engine, scene, parent, node, file, fixups, &root,
                  position ? &*position : nullptr);
        TreeResolver resolver(engine, scene, root);
        // Run only once the whole tree stands, so a reference may name an object that comes later
        // in the node.
        for (auto& f : fixups) f(resolver);
    } catch (...) {
        engine.lifecycle().wakeSuspended--;
        // root is set even when BuildNode threw halfway, so the partial tree goes with it. It is
        // null only if the root object was never made.
        if (root) engine.lifecycle().DestroyNow(*root);
        throw;
    }
    engine.lifecycle().wakeSuspended--;
    if (engine.lifecycle().wakeSuspended == 0 && root->activeInHierarchy()) {
        // Components are gathered before the first one wakes, because a hook may add or remove
        // objects and upset a walk in progress. Parents come before their children, and inactive
        // branches are left out.
        std::vector<Component*> all;
        std::function<void(GameObject&)> walk = [&](GameObject& g) {
            if (!g.activeInHierarchy()) return;
            for (auto& c : g.components()) all.push_back(c.get());
            for (auto& ch : g.children()) walk(*ch);
        };
        walk(*root);
        Handle<GameObject> alive(root);
        for (Component* c : all) engine.lifecycle().Wake(*c);
        (void)alive;
    }
    return *root;
}

// Builds every root before the first fixup runs, so a reference in the first tree can reach an
// object in the last. As in Build, waking is skipped while a caller holds it suspended; a build
// run by SceneManager::Activate is such a case, and the scene is woken there.
void Prefab::BuildRoots(Engine& engine, Scene& scene, const std::vector<Json>& nodes,
                        const std::string& file) {
    Fixups fixups;
    engine.lifecycle().wakeSuspended++;
    std::vector<GameObject*> roots;
    std::vector<size_t> firstFixup;  // per root: its references look in its own tree first
    try {
        for (const auto& n : nodes) {
            GameObject* root = nullptr;
            firstFixup.push_back(fixups.size());
            try {
                BuildNode(engine, scene, nullptr, n, file, fixups, &root);
            } catch (...) {
                // A root that failed halfway is recorded too, or the cleanup below would miss it.
                if (root) roots.push_back(root);
                throw;
            }
            roots.push_back(root);
        }
        // Closing entry, so that root r owns the fixups from firstFixup[r] up to, but not
        // including, firstFixup[r + 1]. Three references in the first tree and two in the second
        // give 0, 3, 5.
        firstFixup.push_back(fixups.size());
        for (size_t r = 0; r < roots.size(); ++r) {
            TreeResolver resolver(engine, scene, roots[r]);
            for (size_t i = firstFixup[r]; i < firstFixup[r + 1]; ++i) fixups[i](resolver);
        }
    } catch (...) {
        engine.lifecycle().wakeSuspended--;
        for (auto* r : roots) engine.lifecycle().DestroyNow(*r);
        throw;
    }
    engine.lifecycle().wakeSuspended--;
    if (engine.lifecycle().wakeSuspended == 0)
        for (auto* r : roots) {
            std::vector<Component*> all;
            std::function<void(GameObject&)> walk = [&](GameObject& g) {
                if (!g.activeInHierarchy()) return;
                for (auto& c : g.components()) all.push_back(c.get());
                for (auto& ch : g.children()) walk(*ch);
            };
            walk(*r);
            for (Component* c : all) engine.lifecycle().Wake(*c);
        }
}

// The result is kept only after Expand returns, so a template that contains itself doesn't find
// itself here and runs into the depth limit instead. depth is handed on to count nesting across
// files, and errors inside the template name its own file.
const Json& Prefab::ExpandedTemplate(Engine& engine, const std::string& path, int depth) {
    if (const Json* kept = engine.resources.ExpandedTemplate(path)) return *kept;
    return engine.resources.KeepExpandedTemplate(
        path, Expand(engine, engine.resources.LoadJson(path), path + ".json", depth));
}

// Expands a template ahead of use and, given a scene, builds a trial copy as well, so bad content
// shows up here rather than at the first Instantiate. file, object and field name the place that
// refers to the template. A failure takes the mark back, so the next check tries again.
void Prefab::CheckTemplate(Engine& engine, Scene* scene, const std::string& path,
                           const std::string& file, const std::string& object,
                           const std::string& field) {
    Resources& res = engine.resources;
    if (res.TemplateChecked(path)) return;
    if (!res.IsLoaded(path) && !res.Exists(path))
        throw ContentError(file, object, field,
                           "no template \"" + path + "\" in the content folder");
    // Marked first: a template that names itself is checked once.
    res.MarkTemplateChecked(path, true);
    try {
        const Json& node = ExpandedTemplate(engine, path, 1);
        if (scene) {
            // Built as Instantiate will build it and let go before anything wakes, so every
            // field and nested template is read now; no hook of the copy ever runs.
            engine.lifecycle().wakeSuspended++;
            try {
                // The count raised above keeps Build's own decrement from reaching zero, so Build
                // skips its waking step and the copy is destroyed asleep.
                engine.lifecycle().DestroyNow(Build(engine, *scene, nullptr, node, path + ".json"));
            } catch (...) {
                engine.lifecycle().wakeSuspended--;
                throw;
            }
            engine.lifecycle().wakeSuspended--;
        }
    } catch (...) {
        res.MarkTemplateChecked(path, false);
        throw;
    }
}

// Puts a copy of a template under parent or, without one, among the roots of the active scene.
// position is local to the parent and replaces the template's own. A template expanded before
// skips the file checks.
GameObject& Prefab::Instantiate(Engine& engine, const std::string& templatePath, GameObject* parent,
                                std::optional<Vec3> position) {
    const Json* kept = engine.resources.ExpandedTemplate(templatePath);
    if (!kept) {
        if (!engine.resources.IsLoaded(templatePath) && !engine.resources.Exists(templatePath))
            throw ContentError(templatePath + ".json", "<unnamed>", "template",
                               "no template \"" + templatePath + "\" in the content folder");
        kept = &ExpandedTemplate(engine, templatePath, 1);
    }
    Scene* scene = parent ? parent->scene() : engine.scenes.activeScene();
    if (!scene) scene = &engine.scenes.CreateScene("Untitled");
    // Built from the kept node itself: copying it for the position costs more than the build.
    return Build(engine, *scene, parent, *kept, templatePath + ".json", position);
}

Json Prefab::SaveComponent(Component& component, const GameObject* root) {
    Json out = Json::object();
    Archive a = Archive::ForSave(out, root);
    component.Serialize(a);
    return out;
}

// Writes the keys that BuildNode reads. type and enabled share one object with the component's own
// fields, which are copied in last and would replace them on an equal name. Children awaiting
// destruction are left out.
Json Prefab::Save(const GameObject& object, const GameObject* root) {
    Json node = Json::object();
    node["name"] = object.name();
    node["active"] = object.activeSelf();
    const auto& t = object.transform;
    node["position"] = Json::array({t.localPosition.x, t.localPosition.y, t.localPosition.z});
    node["scale"] = Json::array({t.localScale.x, t.localScale.y, t.localScale.z});
    node["rotation"] = t.localRotationZ;
    Json comps = Json::array();
    for (auto& c : object.components()) {
        Json cj = Json::object();
        cj["type"] = c->TypeName();
        cj["enabled"] = c->enabled();
        const Json fields = SaveComponent(*c, root);
        for (auto& [k, v] : fields.items()) cj[k] = v;
        comps.push_back(std::move(cj));
    }
    node["components"] = std::move(comps);
    Json kids = Json::array();
    for (auto& ch : object.children())
        if (!ch->destroyPending()) kids.push_back(Save(*ch, root));
    node["children"] = std::move(kids);
    return node;
}

// Copies by way of JSON, so component state that Serialize leaves out doesn't reach the copy. Save
// writes no template keys, so the node can go to Build without Expand. Without a parent the copy
// becomes a root in the same scene.
GameObject& Prefab::Clone(GameObject& original, GameObject* parent) {
    Engine& engine = original.engine();
    Json node = Save(original, &original);
    Scene* scene = parent ? parent->scene() : original.scene();
    GameObject& copy = Build(engine, *scene, parent, node, "clone of " + original.name());
    return copy;
}

// Reads, checks and expands the file now and builds later, so a missing template is reported
// before any object exists. The returned function keeps a plain pointer to engine, which must
// outlive it.
std::function<void(Scene&)> Prefab::PrepareScene(Engine& engine, const std::string& file) {
    const Json& doc = engine.resources.LoadJson(file);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw ContentError(file, "", "objects", "a scene needs an array \"objects\"");
    // Shared, so copying the returned function doesn't copy the scene's JSON.
    auto nodes = std::make_shared<std::vector<Json>>();
    for (const auto& n : doc["objects"]) nodes->push_back(Expand(engine, n, file));
    Engine* e = &engine;
    return [e, nodes, file](Scene& scene) { BuildRoots(*e, scene, *nodes, file); };
}

}  // namespace engine
