#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Archive.hpp"
#include "engine/Component.hpp"
#include "engine/Handle.hpp"
#include "engine/Math.hpp"

namespace engine {

class Engine;
class Scene;
class GameObject;

// Position in 3D (z is drawing depth), local scale and a rotation about z in degrees.
class Transform {
    // First: a position read starts here, so it stays in one cache line with the owner's parent.
    GameObject* owner_ = nullptr;

  public:
    Vec3 localPosition{};
    Vec3 localScale = Vec3::One();
    float localRotationZ = 0;

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float RotationZ() const;
    void SetRotationZ(float worldDegrees);
    Vec3 LossyScale() const;
    // Maps a point from this transform's local space to the world and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

  private:
    friend class GameObject;
    friend class Engine;
};

class GameObject : public Object {
    // First, with the transform after them: what every frame reads of an object (is it active,
    // where is it) shares the object's first cache line.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    GameObject* parent_ = nullptr;

  public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform transform;

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Moves the object under `newParent` (null: a root of its scene) at sibling index `index`
    // (-1: last).
    void SetParent(GameObject* newParent, bool worldPositionStays = false, int index = -1);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);

    Scene* scene() const { return scene_; }
    Engine& engine() const { return *engine_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // By registered name; null when unknown.
    Component* AddComponent(const std::string& typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = CastComponent<T>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = CastComponent<T>(c.get()); t && !c->destroyPending_) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    Component* GetComponentByName(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // "Root/Child/Leaf" within its scene.
    std::string Path() const;
    // A descendant by a path relative to this object ("Child/Leaf").
    GameObject* FindChild(const std::string& relativePath) const;
    bool IsChildOf(const GameObject* ancestor) const;
    bool destroyPending() const { return destroyPending_; }

  private:
    friend class Engine;
    friend class Lifecycle;
    friend class Scene;
    friend class Component;
    friend class Transform;
    GameObject() = default;
    // dynamic_cast<T*> of a component (never null), remembered: for one dynamic type the answer is
    // always null or one fixed offset, and a cast to an interface walks the whole class tree each
    // time. Per thread, as engines may run side by side; a slot taken by another type only costs a
    // cast.
    template <class T>
    static T* CastComponent(Component* c) {
        struct Slot {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;  // kNotT: the type is not a T
        };
        constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
        thread_local Slot slots[32];
        const std::type_info* type = &typeid(*c);
        Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 31];
        if (slot.type != type) {
            T* t = dynamic_cast<T*>(c);
            slot = {type, t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c)
                            : kNotT};
            return t;
        }
        if (slot.offset == kNotT) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
    }
    void Attach(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);

    std::string name_;
    Scene* scene_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

// Inline: searches ask for positions of every fighter many times a frame, mostly of roots.
inline Vec3 Transform::Position() const {
    if (owner_ && owner_->parent_) return owner_->parent_->transform.TransformPoint(localPosition);
    return localPosition;
}

inline Transform& Component::transform() const {
    return gameObject_->transform;
}
inline Engine& Component::engine() const {
    return gameObject_->engine();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& c : children_)
        if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        if (!includeInactive && !g.activeInHierarchy()) return;
        for (auto* t : g.GetComponents<T>()) out.push_back(t);
        for (auto& c : g.children()) walk(*c);
    };
    walk(*this);
    return out;
}

template <class T>
void FieldCodec<Handle<T>>::Load(const Json& j, Handle<T>& v, const Archive& a,
                                 const std::string& f) {
    if (!j.is_string()) a.Fail(f, std::string("expected an object path, found ") + j.type_name());
    std::string path = j.get<std::string>();
    Handle<T>* target = &v;
    std::string file = a.file(), object = a.object();
    a.Defer([target, path, file, object, f](const ReferenceResolver& r) {
        GameObject* g = r.FindObject(path);
        if (!g)
            throw ContentError(file, object, f, "refers to \"" + path + "\", which does not exist");
        if constexpr (std::is_same_v<T, GameObject>) {
            *target = Handle<GameObject>(g);
        } else {
            T* c = g->GetComponent<T>();
            if (!c)
                throw ContentError(file, object, f,
                                   "refers to \"" + path + "\", which has no such component");
            *target = Handle<T>(c);
        }
    });
}

template <class T>
Json FieldCodec<Handle<T>>::Save(const Handle<T>& v, const Archive& a) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
        return a.PathForSave(v.Get());
    else
        return a.PathForSave(&v->gameObject());
}

}  // namespace engine
