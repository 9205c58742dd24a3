/*
 * Keeps the scene tree and the components on it. Each object owns its children and components, and
 * transforms work out world values by climbing the parent chain. Changes to the tree update the
 * stored parent, scene and activity flags first and then call Lifecycle, so that hooks run on a
 * consistent tree. Components hold little logic of their own: enabling goes to Lifecycle, while
 * coroutines and delayed calls go to the Scheduler, keyed by the component.
 */
#include "engine/GameObject.hpp"

#include <cmath>
#include <numbers>

#include "Lifecycle.hpp"
#include "Scheduler.hpp"
#include "engine/Engine.hpp"

namespace engine {

namespace {
// Turns v about the z axis and leaves z alone: (1, 0, 5) by 90 degrees gives about (0, 1, 5). The
// early return keeps unrotated points exact.
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

// ---- Transform -----------------------------------------------------------------------------

Vec3 Transform::TransformPoint(Vec3 p) const {
    // The order is scale, rotate, move, then the same in the parent. Point (1, 0, 0) with scale 2,
    // rotation 90 and position (5, 0, 0) goes through (2, 0, 0) and (0, 2, 0) to (5, 2, 0).
    Vec3 scaled{p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
    Vec3 local = Rotate(scaled, localRotationZ) + localPosition;
    if (owner_ && owner_->parent_) return owner_->parent_->transform.TransformPoint(local);
    return local;
}

// Undoes TransformPoint in reverse: the ancestors first, from the root down, then this object's
// position, rotation and scale.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = world;
    if (owner_ && owner_->parent_) p = owner_->parent_->transform.InverseTransformPoint(world);
    p = Rotate(p - localPosition, -localRotationZ);
    // A zero scale flattens its axis, so the original coordinate is lost; 0 stands in for it
    // instead of an infinity or NaN.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(p.x, localScale.x), div(p.y, localScale.y), div(p.z, localScale.z)};
}

void Transform::SetPosition(Vec3 world) {
    if (owner_ && owner_->parent_)
        localPosition = owner_->parent_->transform.InverseTransformPoint(world);
    else
        localPosition = world;
}

// The sum is not wrapped: a parent at 270 and a child at 180 give 450.
float Transform::RotationZ() const {
    float r = localRotationZ;
    for (GameObject* p = owner_ ? owner_->parent_ : nullptr; p; p = p->parent_)
        r += p->transform.localRotationZ;
    return r;
}

void Transform::SetRotationZ(float worldDegrees) {
    // The bracket is the ancestors' share of the angle. If they add up to 30, asking for 90 stores
    // 60.
    localRotationZ = worldDegrees - (RotationZ() - localRotationZ);
}

// Multiplies axis by axis and ignores rotations between the levels, so a rotated child under an
// unevenly scaled parent gets an approximation.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale;
    for (GameObject* p = owner_ ? owner_->parent_ : nullptr; p; p = p->parent_)
        s = {s.x * p->transform.localScale.x, s.y * p->transform.localScale.y,
             s.z * p->transform.localScale.z};
    return s;
}

// ---- Component -----------------------------------------------------------------------------

Component::~Component() = default;

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is stored even when no hook can run now; Lifecycle::Wake reads it when the object
    // becomes active. awoken_ is tested first because gameObject_ is set in Attach, before any
    // waking.
    if (!awoken_ || !gameObject_->activeInHierarchy() || destroyPending_) return;
    engine().lifecycle().SetEnabled(*this, value);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy() && !destroyPending_;
}

// A refused start returns an empty handle. enabled_ is not tested, so a disabled component on an
// active object can still start routines, just as disabling leaves running ones alone.
RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject().activeInHierarchy() || destroyPending_) {
        Debug::LogWarning("Coroutine couldn't be started because the game object '" +
                          gameObject().name() + "' is inactive!");
        return {};
    }
    return engine().scheduler().Start(this, routineCount_, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) {
    engine().scheduler().Stop(handle);
}
void Component::StopAllCoroutines() {
    engine().scheduler().StopAllOf(this, routineCount_);
}
bool Component::IsRunning(RoutineHandle handle) const {
    return engine().scheduler().Running(handle);
}

void Component::Invoke(const std::string& name, float seconds, std::function<void()> call) {
    // The delayed call holds a handle, not a bare this, so it does nothing if the component has
    // been freed by then.
    Handle<Component> self(this);
    engine().scheduler().Invoke(this, name, seconds, [self, call = std::move(call)] {
        if (self) call();
    });
}

void Component::CancelInvoke(const std::string& name) {
    engine().scheduler().CancelInvoke(this, name);
}

void Component::CancelInvoke() {
    engine().scheduler().CancelInvokes(this);
}

bool Component::IsInvoking(const std::string& name) const {
    return engine().scheduler().IsInvoking(this, name);
}

// ---- GameObject ----------------------------------------------------------------------------

GameObject::~GameObject() {
    // Clearing here fixes the order: children are freed before this object's own components,
    // however the members are declared.
    children_.clear();
    components_.clear();
}

// gameObject_ and the place in components_ are set before Wake, so Awake can already use the
// object and find its neighbours. ref outlives growth of the vector, since that moves the owning
// pointers and not the components.
void GameObject::Attach(std::unique_ptr<Component> c) {
    if (c->IndexedByWalks()) engine_->HierarchyChanged();
    c->gameObject_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    Lifecycle& life = engine_->lifecycle();
    life.Register(ref);
    if (activeInHierarchy_ && life.wakeSuspended == 0) life.Wake(ref);
}

// Returns null when the registry makes nothing for the name. Otherwise Awake and OnEnable may
// already have run by the time the caller gets the pointer.
Component* GameObject::AddComponent(const std::string& typeName) {
    auto c = engine_->registry.Create(typeName);
    if (!c) return nullptr;
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

Component* GameObject::GetComponentByName(const std::string& typeName) const {
    for (auto& c : components_)
        if (!c->destroyPending_ && typeName == c->TypeName()) return c.get();
    return nullptr;
}

// Sets flags only and runs no hooks. A child switched off itself stays inactive under an active
// parent.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto& c : children_) c->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    const bool before = activeInHierarchy_;
    activeSelf_ = value;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    // Under an inactive parent activeSelf_ changes but the effective state does not, so no hooks
    // run.
    if (before != activeInHierarchy_ && !destroyPending_)
        engine_->lifecycle().SetActiveState(*this, activeInHierarchy_);
}

int GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    engine_->HierarchyChanged();
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const int current = SiblingIndex();
    if (current < 0) return;
    auto owned = std::move(list[size_t(current)]);
    list.erase(list.begin() + current);
    // The clamp follows the erase, so index counts places without this object: in A B C D, moving
    // A to 2 gives B C A D.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, std::move(owned));
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays, int index) {
    // With the same parent but an index given, the call goes on and reorders the siblings.
    if (newParent == parent_ && index < 0) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    engine_->HierarchyChanged();
    // Must be read under the old parent. Rotation and scale are not carried over; they keep their
    // local values.
    const Vec3 world = transform.Position();
    const bool wasActive = activeInHierarchy_;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    std::unique_ptr<GameObject> owned;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Between the two lists this pointer is the sole owner; erasing the entry without it
            // would free the object.
            owned = std::move(*it);
            from.erase(it);
            break;
        }
    if (!owned) return;
    parent_ = newParent;
    Scene* target = newParent ? newParent->scene_ : scene_;
    std::function<void(GameObject&)> setScene = [&](GameObject& g) {
        g.scene_ = target;
        for (auto& c : g.children_) setScene(*c);
    };
    setScene(*this);
    auto& to = newParent ? newParent->children_ : target->roots_;
    if (index < 0 || index > int(to.size())) index = int(to.size());
    to.insert(to.begin() + index, std::move(owned));
    if (worldPositionStays) transform.SetPosition(world);
    // The flags are refreshed once the object is in its new list, and hooks come last, when the
    // move is complete.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (wasActive != activeInHierarchy_)
        engine_->lifecycle().SetActiveState(*this, activeInHierarchy_);
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

// Takes one name per pass: "Arm/Hand" looks for Arm here, then Hand below it. The first match on a
// level is final, with no return to a later sibling of the same name. An empty path looks for a
// child with an empty name.
GameObject* GameObject::FindChild(const std::string& relativePath) const {
    const GameObject* node = this;
    size_t start = 0;
    while (start <= relativePath.size()) {
        const size_t slash = relativePath.find('/', start);
        const std::string part = relativePath.substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (auto& c : node->children_)
            if (c->name_ == part && !c->destroyPending_) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(node);
}

// An object counts as its own child; a null ancestor gives false.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

}  // namespace engine
