/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle and a local position.
 * rect() works out sizes from the parent chain up to a root canvas, whose size comes from the
 * canvas itself. Sync brings the ancestors up to date first and then writes localPosition through
 * SyncIn, which also takes over changes made to localPosition directly. Methods that read or save
 * a position sync beforehand, so they see both kinds of change.
 */
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

#include "engine/ui/Canvas.hpp"

namespace engine {

namespace {
const Canvas* RootCanvasOn(const GameObject& g) {
    const Canvas* c = g.GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}
}  // namespace

// An object with neither a RectTransform nor a root canvas gives an empty rectangle, so children
// anchored to it get their size from sizeDelta alone.
Rect LayoutRectOf(const GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return rt->rect();
    if (const Canvas* c = RootCanvasOn(object)) {
        const Vec2 s = c->CanvasSize();
        return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }
    return {};
}

Rect RectTransform::ParentRect() const {
    const GameObject* p = gameObject().parent();
    return p ? LayoutRectOf(*p) : Rect{};
}

// The result is relative to the pivot. With a parent width of 800, anchors 0.25 to 0.75 and
// sizeDelta 20, the width is 420, and a centred pivot puts the left edge at -210.
Rect RectTransform::RectIn(const Rect& pr) const {
    const Vec2 s{pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                 pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
}

Rect RectTransform::rect() const {
    if (const Canvas* c = RootCanvasOn(gameObject())) {
        const Vec2 s = c->CanvasSize();
        return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
    }
    return RectIn(ParentRect());
}

Vec2 RectTransform::size() const {
    const Rect r = rect();
    return {r.width, r.height};
}

void RectTransform::SyncIn(const Rect& pr) const {
    Vec3& lp = gameObject().transform.localPosition;
    // A local position that differs from the last one written was set from outside and becomes the
    // new anchored position. With reference 100 and offset 20 the position is 120; if it is then
    // set to 150, the offset becomes 50.
    if (synced_ && (lp.x != written_.x || lp.y != written_.y))
        anchoredPosition_ = {lp.x - writtenReference_.x, lp.y - writtenReference_.y};
    const float minX = pr.x + pr.width * anchorMin.x, maxX = pr.x + pr.width * anchorMax.x;
    const float minY = pr.y + pr.height * anchorMin.y, maxY = pr.y + pr.height * anchorMax.y;
    // The reference point lies between the anchors at the pivot's fraction.
    const Vec2 ref{minX + (maxX - minX) * pivot.x, minY + (maxY - minY) * pivot.y};
    lp.x = ref.x + anchoredPosition_.x;
    lp.y = ref.y + anchoredPosition_.y;
    written_ = {lp.x, lp.y};
    writtenReference_ = ref;
    synced_ = true;
}

void RectTransform::Sync() const {
    // The nearest RectTransform above passes the call further up, so the walk can stop there.
    for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
        if (auto* rt = p->GetComponent<RectTransform>()) {
            rt->Sync();  // covers the rest of the chain
            break;
        }
        if (const Canvas* c = RootCanvasOn(*p)) {
            c->ApplyScreen();
            break;
        }
    }
    if (const Canvas* c = RootCanvasOn(gameObject()))
        c->ApplyScreen();
    else
        SyncIn(ParentRect());
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    synced_ = false;  // the new value wins over a pending write to the local position
    Sync();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float newSize) {
    // Solves RectIn for sizeDelta: a width of 600 in a parent of 800 with anchors 0 to 1 needs
    // -200.
    const Rect pr = ParentRect();
    if (axis == Axis::Horizontal)
        sizeDelta.x = newSize - pr.width * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = newSize - pr.height * (anchorMax.y - anchorMin.y);
}

Rect RectTransform::WorldRect() const {
    Sync();
    const Rect r = rect();
    const Transform& t = gameObject().transform;
    // Rotation or negative scale can make any corner the extreme one, so the box is built from all
    // four.
    const Vec3 corners[4] = {t.TransformPoint({r.x, r.y, 0}),
                             t.TransformPoint({r.x + r.width, r.y, 0}),
                             t.TransformPoint({r.x, r.y + r.height, 0}),
                             t.TransformPoint({r.x + r.width, r.y + r.height, 0})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 RectTransform::WorldCenter() const {
    const Rect r = WorldRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void RectTransform::Serialize(Archive& a) {
    // Picks up a direct change of localPosition before the value is saved.
    if (!a.Loading()) Sync();
    a("anchorMin", anchorMin);
    a("anchorMax", anchorMax);
    a("pivot", pivot);
    a("sizeDelta", sizeDelta);
    Vec2 p = anchoredPosition_;
    a("anchoredPosition", p);
    if (a.Loading()) {
        anchoredPosition_ = p;
        // Keeps SyncIn from replacing the loaded value with one derived from the old local
        // position.
        synced_ = false;
    }
}

}  // namespace engine
