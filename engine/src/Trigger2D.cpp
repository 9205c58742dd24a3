/*
 * Finds overlapping 2D colliders on each fixed step and reports to both sides when an overlap
 * begins or ends. Colliders join the module's list when enabled and leave it when disabled. A step
 * takes a snapshot of their world shapes, tests the triggers against the rest, and compares the
 * touching pairs with those kept from the step before. Pairs are matched by the serials that Add
 * hands out, so a collider enabled again counts as a new one. The kept pairs are replaced before
 * handlers run, because handlers may add or remove colliders.
 */
#include "engine/Trigger2D.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool PointInPolygon(Vec2 p, const std::vector<Vec2>& poly) {
    return Mathf::InsidePolygon(poly, p);
}

// Clamping t keeps the nearest point on the segment, and a zero-length segment falls back to a.
// With p (3, 4), a (0, 0) and b (2, 0), t is 6 / 4 clamped to 1, the nearest point is (2, 0) and
// the result is 1 + 16 = 17.
float SegmentDistanceSq(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = p - a;
    const float len = ab.x * ab.x + ab.y * ab.y;
    const float t = len > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len, 0.0f, 1.0f) : 0.0f;
    const Vec2 d = p - (a + ab * t);
    return d.x * d.x + d.y * d.y;
}

// Twice the signed area of the triangle a, b, c: positive when c lies to the left of the line from
// a to b, zero when all three are in line.
float Cross(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Each segment must have its ends on different sides of the other's line. Zero counts as the
// negative side, so segments lying along one line do not cross.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool CirclePolygon(Vec2 c, float r, const std::vector<Vec2>& poly) {
    if (poly.size() < 3) return false;
    // Catches a circle wholly inside the polygon, too far from the edges for the distance test
    // below, which in turn covers a polygon inside the circle.
    if (PointInPolygon(c, poly)) return true;
    // j trails i and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if (SegmentDistanceSq(c, poly[j], poly[i]) <= r * r) return true;
    return false;
}

bool PolygonPolygon(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    if (a.size() < 3 || b.size() < 3) return false;
    // Covers one polygon lying wholly inside the other, where no edges cross. One corner of each
    // is enough, since without a crossing the other corners lie on the same side.
    if (PointInPolygon(a[0], b) || PointInPolygon(b[0], a)) return true;
    for (size_t i = 0, j = a.size() - 1; i < a.size(); j = i++)
        for (size_t k = 0, l = b.size() - 1; k < b.size(); l = k++)
            if (SegmentsCross(a[j], a[i], b[l], b[k])) return true;
    return false;
}

using Bounds = Physics2DModule::Bounds;

Bounds BoundsOf(const Collider2D& c, const std::vector<Vec2>& pts) {
    // Circles produce no points, so their box comes from the centre and radius.
    if (pts.empty()) {
        const Vec2 p = c.WorldCenter();
        const float r = c.WorldRadius();
        return {p.x - r, p.y - r, p.x + r, p.y + r};
    }
    Bounds b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (Vec2 p : pts) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Boxes that share only an edge pass, in line with the inclusive circle tests.
bool Touch(const Bounds& a, const Bounds& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

bool ShapesOverlap(const Collider2D& a, const std::vector<Vec2>& pa, const Collider2D& b,
                   const std::vector<Vec2>& pb) {
    const bool ca = a.shape == Collider2D::Shape::Circle, cb = b.shape == Collider2D::Shape::Circle;
    if (ca && cb) {
        // Squared lengths avoid a square root: centres (0, 0) and (3, 4) with radii 2 and 3 give
        // 25 <= 25, an overlap.
        const Vec2 d = a.WorldCenter() - b.WorldCenter();
        const float r = a.WorldRadius() + b.WorldRadius();
        return d.x * d.x + d.y * d.y <= r * r;
    }
    if (ca) return CirclePolygon(a.WorldCenter(), a.WorldRadius(), pb);
    if (cb) return CirclePolygon(b.WorldCenter(), b.WorldRadius(), pa);
    return PolygonPolygon(pa, pb);
}

}  // namespace

// ---- collider ------------------------------------------------------------------------------

void Collider2D::Serialize(Archive& a) {
    a("shape", shape);
    a("radius", radius);
    a("size", size);
    a("offset", offset);
    a("points", points);
    a("isTrigger", isTrigger);
}

void Collider2D::OnEnable() {
    engine().Module<Physics2DModule>().Add(*this);
}

void Collider2D::OnDisable() {
    engine().Module<Physics2DModule>().Remove(*this);
}

Vec2 Collider2D::WorldCenter() const {
    const Vec3 p = transform().TransformPoint({offset.x, offset.y, 0});
    return {p.x, p.y};
}

float Collider2D::WorldRadius() const {
    const Vec3 s = transform().LossyScale();
    // The larger axis keeps a circle round under uneven scale, and fabs handles mirroring: radius
    // 2 at scale (1, -3) gives 6.
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

std::vector<Vec2> Collider2D::WorldPoints() const {
    std::vector<Vec2> out;
    WorldPoints(out);
    return out;
}

// Refills the caller's buffer so its storage is reused. A circle leaves it empty, which BoundsOf
// relies on.
void Collider2D::WorldPoints(std::vector<Vec2>& out) const {
    out.clear();
    auto add = [&](Vec2 p) {
        const Vec3 w = transform().TransformPoint({p.x, p.y, 0});
        out.push_back({w.x, w.y});
    };
    if (shape == Shape::Box) {
        const float hx = size.x / 2, hy = size.y / 2;
        // Corners go round the box in order, because the overlap tests take neighbouring points as
        // edges.
        add({offset.x - hx, offset.y - hy});
        add({offset.x + hx, offset.y - hy});
        add({offset.x + hx, offset.y + hy});
        add({offset.x - hx, offset.y + hy});
    } else if (shape == Shape::Polygon) {
        for (Vec2 p : points) add(p + offset);
    }
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    if (shape == Shape::Circle) {
        const Vec2 d = point - WorldCenter();
        const float r = WorldRadius();
        return d.x * d.x + d.y * d.y <= r * r;
    }
    const auto pts = WorldPoints();
    return pts.size() >= 3 && PointInPolygon(point, pts);
}

bool Collider2D::Overlaps(const Collider2D& other) const {
    return ShapesOverlap(*this, WorldPoints(), other, other.WorldPoints());
}

// ---- service -------------------------------------------------------------------------------

void Physics2DModule::Add(Collider2D& c) {
    // A second Add changes nothing, so the collider keeps its serial and its pairs.
    if (std::find(colliders_.begin(), colliders_.end(), &c) != colliders_.end()) return;
    c.serial_ = nextSerial_++;
    colliders_.push_back(&c);
}

void Physics2DModule::Remove(Collider2D& c) {
    std::erase(colliders_, &c);
    // A collider that leaves drops its pairs without exit calls, as a destroyed one would.
    std::erase_if(pairs_, [&c](const Pair& p) { return p.a == c.serial_ || p.b == c.serial_; });
    // OnFixedStep compares this with the serial stored in a new pair before it calls the enter
    // handlers.
    c.serial_ = 0;
}

// Tells one side only; callers make a second call with the sides swapped. Receivers among the
// components hear it before the event's listeners.
void Physics2DModule::Notify(Collider2D& self, Collider2D& other, bool enter) {
    for (auto& comp : self.gameObject().components())
        if (auto* r = dynamic_cast<ITriggerReceiver2D*>(comp.get())) {
            if (enter)
                r->OnTriggerEnter2D(other);
            else
                r->OnTriggerExit2D(other);
        }
    (enter ? self.onTriggerEnter : self.onTriggerExit).Raise(other);
}

void Physics2DModule::OnFixedStep() {
    // Remaining pairs keep the step going even without triggers, so an overlap still gets its exit
    // calls after isTrigger is turned off.
    if (pairs_.empty() && std::none_of(colliders_.begin(), colliders_.end(),
                                       [](Collider2D* c) { return c->isTrigger; }))
        return;
    // Scratch kept between steps, point buffers included: this runs fifty times a second.
    std::vector<Shape>& all = shapes_;
    std::vector<size_t>& triggers = triggers_;
    std::vector<std::pair<size_t, size_t>>& now = touching_;
    // The buffer only grows, so entries past the current collider count may be stale; the loops
    // below stop at count.
    if (all.size() < colliders_.size()) all.resize(colliders_.size());
    triggers.clear();
    now.clear();
    for (size_t k = 0; k < colliders_.size(); ++k) {
        Collider2D* c = colliders_[k];
        Shape& s = all[k];
        s.c = c;
        s.serial = c->serial_;
        c->WorldPoints(s.pts);
        s.bounds = BoundsOf(*c, s.pts);
        if (c->isTrigger) triggers.push_back(k);
    }
    const size_t count = colliders_.size();
    for (size_t t : triggers)
        for (size_t i = 0; i < count; ++i) {
            if (i == t || &all[i].c->gameObject() == &all[t].c->gameObject()) continue;
            if (all[i].c->isTrigger && i < t) continue;  // that trigger already tested this pair
            if (!Touch(all[t].bounds, all[i].bounds)) continue;
            if (ShapesOverlap(*all[t].c, all[t].pts, *all[i].c, all[i].pts)) now.push_back({t, i});
        }
    // The order of a and b matters. Erasing and appending keep the colliders' relative order, so
    // two triggers come up the same way round on later steps.
    auto known = [this](uint64_t a, uint64_t b) {
        for (const Pair& p : pairs_)
            if (p.a == a && p.b == b) return true;
        return false;
    };
    std::vector<Pair> entered;
    std::vector<Pair>& still = still_;
    still.clear();
    for (auto [t, i] : now) {
        // Handles and serials are stored, not shape indexes, because the shapes are refilled on
        // the next step.
        Pair p{Handle<Collider2D>(all[t].c), Handle<Collider2D>(all[i].c), all[t].serial,
               all[i].serial};
        if (!known(p.a, p.b)) entered.push_back(p);
        still.push_back(std::move(p));
    }
    std::vector<Pair> left;
    for (const Pair& p : pairs_) {
        bool found = false;
        for (const Pair& q : still)
            if (q.a == p.a && q.b == p.b) found = true;
        if (!found) left.push_back(p);
    }
    // Done before the handlers run, so a Remove called from one edits the current pairs. The old
    // list becomes scratch.
    pairs_.swap(still);
    // Handlers may deactivate or destroy either side: every call checks both are still there.
    for (Pair& p : left) {
        if (!p.trigger || !p.other) continue;
        Notify(*p.trigger, *p.other, false);
        if (p.trigger && p.other) Notify(*p.other, *p.trigger, false);
    }
    for (Pair& p : entered) {
        // The serials also reject a collider that an earlier handler disabled and enabled again,
        // since Add gave it a new one.
        if (!p.trigger || !p.other || p.trigger->serial_ != p.a || p.other->serial_ != p.b)
            continue;
        Notify(*p.trigger, *p.other, true);
        if (p.trigger && p.other && p.other->serial_ == p.b) Notify(*p.other, *p.trigger, true);
    }
}

void RegisterPhysics2DComponents(ComponentRegistry& registry) {
    registry.Register<Collider2D>("Collider2D");
}

}  // namespace engine
