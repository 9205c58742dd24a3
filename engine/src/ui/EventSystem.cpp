/*
 * Lays out the interface, flattens it into a draw list and turns pointer input into handler calls.
 * LayoutWalk goes down each root canvas and settles rectangles; Walk then goes down again and
 * emits draw items with world bounds, alpha and clip. Raycast reads that list from the back, so
 * the thing drawn last is hit first. PointerDown, PointerMove and PointerUp share one pointer's
 * state, and move and up do nothing without a press before them. Handlers may destroy objects, so
 * that state refers to them through handles.
 */
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Input.hpp"
#include "engine/anim/SkeletonAnimation.hpp"
#include "engine/ui/AspectRatioFitter.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/RectMask.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/TapCatcher.hpp"

namespace engine {

namespace {

bool Usable(const GameObject& g) {
    return g.activeInHierarchy() && !g.destroyPending();
}

// Handlers of interface H on one object, collected first: a handler may change the object.
template <class H>
std::vector<Handle<Component>> HandlersOn(GameObject& g) {
    std::vector<Handle<Component>> out;
    if (!Usable(g)) return out;
    for (auto& c : g.components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) out.emplace_back(c.get());
    return out;
}

template <class H>
bool HasHandler(GameObject& g) {
    if (!Usable(g)) return false;
    for (auto& c : g.components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// The handles are resolved again one by one, so a component destroyed or disabled by an earlier
// handler is passed over. True means handlers were found, even if none was left to call.
template <class H, class F>
bool Execute(GameObject* g, F&& call) {
    if (!g) return false;
    const auto handlers = HandlersOn<H>(*g);
    for (const auto& h : handlers)
        if (Component* c = h.Get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<H*>(c));
    return !handlers.empty();
}

// Nearest object from start upwards, so a tap on a label reaches the button above it.
template <class H>
GameObject* FindHandler(GameObject* start) {
    for (GameObject* g = start; g; g = g->parent())
        if (HasHandler<H>(*g)) return g;
    return nullptr;
}

// Half open: a rect from 0 to 10 holds 0 but not 10, so neighbours do not share an edge, and an
// empty rect holds nothing.
bool Contains(const Rect& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// Rects that do not meet give zero size instead of a negative one: 0 to 10 against 20 to 30 has
// width 0, and Contains then rejects every point.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool CarriesCatcher(const GameObject* g) {
    if (!g) return false;
    const TapCatcher* t = g->GetComponent<TapCatcher>();
    return t && t->isActiveAndEnabled();
}

// The UI components of one object, found in one pass over its components.
struct Parts {
    RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
    bool rootCanvas = false;
    AspectRatioFitter* aspect = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutGroup* layout = nullptr;
    Slider* slider = nullptr;
    const RectMask* mask = nullptr;
    SkeletonAnimation* figure = nullptr;
};

enum Role : uint8_t {
    kNone,
    kRect,
    kGraphic,
    kCanvas,
    kGroup,
    kLayout,
    kSlider,
    kFitter,
    kAspect,
    kMask,
    kFigure
};

// The first match wins. Scan relies on these results for its static_casts, so a role may be
// returned solely for a component that passed the matching dynamic_cast.
uint8_t Classify(Component* c) {
    if (dynamic_cast<RectTransform*>(c)) return kRect;
    if (dynamic_cast<Graphic*>(c)) return kGraphic;
    if (dynamic_cast<Canvas*>(c)) return kCanvas;
    if (dynamic_cast<CanvasGroup*>(c)) return kGroup;
    if (dynamic_cast<LayoutGroup*>(c)) return kLayout;
    if (dynamic_cast<Slider*>(c)) return kSlider;
    if (dynamic_cast<ContentSizeFitter*>(c)) return kFitter;
    if (dynamic_cast<AspectRatioFitter*>(c)) return kAspect;
    if (dynamic_cast<RectMask*>(c)) return kMask;
    if (dynamic_cast<SkeletonAnimation*>(c)) return kFigure;
    return kNone;
}

// The passes run every frame over the whole interface: each component type is classified once
// (casts are the expensive part), then looked up by its type_info.
// Graphics and canvas groups go to the scratch lists when given (cleared first).
Parts Scan(const GameObject& g, EventSystem::RoleCache& roles,
           std::vector<Graphic*>* graphics = nullptr, std::vector<CanvasGroup*>* groups = nullptr) {
    Parts p;
    if (graphics) graphics->clear();
    if (groups) groups->clear();
    for (auto& up : g.components()) {
        Component* c = up.get();
        const std::type_info* type = &typeid(*c);
        // 0xFF marks a type not seen yet. kNone is cached as well, so types without a part in the
        // interface are not cast again each frame.
        uint8_t role = 0xFF;
        for (const auto& [t, r] : roles)
            if (t == type) {
                role = r;
                break;
            }
        if (role == 0xFF) {
            role = Classify(c);
            roles.emplace_back(type, role);
        }
        switch (role) {
            case kRect:
                p.rect = static_cast<RectTransform*>(c);
                break;
            case kGraphic:
                if (graphics) graphics->push_back(static_cast<Graphic*>(c));
                break;
            case kCanvas:
                if (!p.canvas) p.canvas = static_cast<Canvas*>(c);
                break;
            case kGroup:
                if (groups) groups->push_back(static_cast<CanvasGroup*>(c));
                break;
            case kLayout:
                if (!p.layout) p.layout = static_cast<LayoutGroup*>(c);
                break;
            case kSlider:
                if (!p.slider) p.slider = static_cast<Slider*>(c);
                break;
            case kFitter:
                if (!p.fitter) p.fitter = static_cast<ContentSizeFitter*>(c);
                break;
            case kAspect:
                if (!p.aspect) p.aspect = static_cast<AspectRatioFitter*>(c);
                break;
            case kMask:
                if (!p.mask) p.mask = static_cast<RectMask*>(c);
                break;
            case kFigure:
                if (!p.figure) p.figure = static_cast<SkeletonAnimation*>(c);
                break;
            default:
                break;
        }
    }
    p.rootCanvas = p.canvas && p.canvas->isRootCanvas();
    return p;
}

// Centred on the canvas origin, matching ApplyScreen, which puts that origin at the screen centre.
// A 1600 by 1200 screen at factor 2 gives -400, -300, 800, 600, and scaling by 2 about the centre
// covers the screen again.
Rect CanvasRect(const Canvas& c) {
    const Vec2 s = c.CanvasSize();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

// x' = a x + c y + tx, y' = b x + d y + ty: the same maths as Transform::TransformPoint, carried
// down the tree instead of recomputed up it.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    // Composes the child's scale, then its rotation, then its position, inside this transform.
    // With scale 2, 1 and a 90 degree turn, la to ld become 0, 2, -1, 0, so the child's x unit
    // points along y with length 2.
    Affine Then(const Transform& t) const {
        float cs = 1, sn = 0;
        if (t.localRotationZ != 0) {
            const float r = t.localRotationZ * 3.14159265358979f / 180.0f;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        const float sx = t.localScale.x, sy = t.localScale.y;
        const float la = cs * sx, lb = sn * sx, lc = -sn * sy, ld = cs * sy;
        const Vec2 o = Apply(t.localPosition.x, t.localPosition.y);
        return {a * la + c * lb, b * la + d * lb, a * lc + c * ld, b * lc + d * ld, o.x, o.y};
    }
    // The upright box round the four corners. A 10 by 10 square turned 45 degrees gets a box about
    // 14.1 wide, and hit tests use that box.
    Rect Bounds(const Rect& r) const {
        const Vec2 p[4] = {Apply(r.x, r.y), Apply(r.x + r.width, r.y), Apply(r.x, r.y + r.height),
                           Apply(r.x + r.width, r.y + r.height)};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// Composes from the outermost object down, since Then expects the parent on the left. Null gives
// the identity.
Affine WorldOf(const GameObject* g) {
    std::vector<const GameObject*> chain;
    for (; g; g = g->parent()) chain.push_back(g);
    Affine m;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m.Then((*it)->transform);
    return m;
}

// Passed by value down the tree, so a group or mask affects its own subtree and not its siblings.
struct WalkState {
    float alpha = 1;
    bool blocks = true;
    bool clipped = false;
    Rect clip{};
};

struct SortGroup {
    int order = 0;
    std::vector<DrawItem> items;
};

struct WalkContext {
    EventSystem::RoleCache& roles;
    std::vector<SortGroup> groups;
    // Scan overwrites both lists for each object, so Walk must finish with them before it goes
    // down to the children.
    std::vector<Graphic*> graphics;  // scratch, per object
    std::vector<CanvasGroup*> canvasGroups;
};

// Positions must be in sync (the layout pass ran): this reads local positions as they are.
void Walk(GameObject& g, const Rect& parentRect, const Affine& parentWorld, WalkState st,
          size_t group, WalkContext& cx) {
    if (!Usable(g)) return;
    const Parts p = Scan(g, cx.roles, &cx.graphics, &cx.canvasGroups);
    auto& groups = cx.groups;
    if (p.canvas) {
        if (!p.canvas->enabled()) return;
        // A nested canvas with its own order starts a new group for its subtree. Groups are passed
        // by index because this push can move the vector's elements.
        if (p.canvas->overrideSorting && !p.rootCanvas) {
            groups.push_back({p.canvas->sortingOrder, {}});
            group = groups.size() - 1;
        }
    }
    for (CanvasGroup* cg : cx.canvasGroups) {
        if (!cg->enabled()) continue;
        // Alphas multiply down the tree: two groups at 0.5 and a graphic at 0.8 give 0.2. Once a
        // group stops blocking raycasts, a deeper one cannot turn it back on.
        st.alpha *= cg->alpha;
        st.blocks = st.blocks && cg->blocksRaycasts;
    }
    const Affine world = parentWorld.Then(g.transform);
    // An object with neither a rect nor a root canvas adds no items and hands its children an
    // empty parent rect.
    Rect own{};
    if (p.rootCanvas)
        own = CanvasRect(*p.canvas);
    else if (p.rect)
        own = p.rect->RectIn(parentRect);
    if (p.rect || p.rootCanvas) {
        const Rect bounds = world.Bounds(own);
        for (Graphic* graphic : cx.graphics) {
            if (!graphic->enabled()) continue;
            DrawItem item;
            item.graphic = graphic;
            item.rect = bounds;
            item.alpha = st.alpha * graphic->color.a;
            item.clipped = st.clipped;
            item.clip = st.clip;
            item.catchesTaps = graphic->raycastTarget && st.blocks;
            item.sortingOrder = groups[group].order;
            groups[group].items.push_back(item);
        }
        // A figure draws after the object's own graphics (its backdrop), before its children.
        if (p.figure && p.figure->enabled() && p.rect) {
            DrawItem item;
            item.figure = p.figure;
            item.rect = bounds;
            item.alpha = st.alpha;
            item.clipped = st.clipped;
            item.clip = st.clip;
            item.sortingOrder = groups[group].order;
            groups[group].items.push_back(item);
        }
        // Set after the object's own items are added, so a mask clips its children and not itself.
        // Masks inside masks narrow the clip.
        if (p.mask && p.mask->enabled()) {
            st.clip = st.clipped ? Intersect(st.clip, bounds) : bounds;
            st.clipped = true;
        }
    }
    for (auto& child : g.children()) Walk(*child, own, world, st, group, cx);
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

// Pre-order over the active objects; a hidden panel is laid out by the pass after it is shown,
// and reads of its rectangles in between sync on their own.
void EventSystem::LayoutWalk(GameObject& g, const Rect& parentRect) {
    if (g.destroyPending() || !g.activeSelf()) return;
    const Parts p = Scan(g, roles_);
    // The fitters come first because they change this object's size, which own must reflect. The
    // layout group then works within own, and the children are visited last so they read what it
    // set.
    if (p.aspect && p.aspect->enabled()) p.aspect->ApplyLayout();
    if (p.fitter && p.fitter->enabled()) p.fitter->ApplyLayout();
    Rect own{};
    if (p.rootCanvas) {
        p.canvas->ApplyScreen();
        own = CanvasRect(*p.canvas);
    } else if (p.rect) {
        p.rect->SyncIn(parentRect);
        own = p.rect->RectIn(parentRect);
    }
    if (p.layout && p.layout->enabled()) p.layout->ApplyLayout(own);
    if (p.slider && p.slider->enabled()) p.slider->UpdateVisuals();
    for (auto& child : g.children()) LayoutWalk(*child, own);
}

Vec2 EventSystem::screenSize() const {
    return {engine_.application.screenWidth, engine_.application.screenHeight};
}

void EventSystem::SetScreenSize(Vec2 size) {
    engine_.application.screenWidth = size.x;
    engine_.application.screenHeight = size.y;
    RebuildLayout();
}

std::vector<GameObject*> EventSystem::RootCanvases() const {
    std::vector<GameObject*> out;
    // Reuses the last result while neither the hierarchy version nor the set of loaded scenes has
    // changed.
    if (rootCanvasVersion_ == engine_.hierarchyVersion() &&
        engine_.scenes.LoadedScenesAre(rootCanvasScenes_)) {
        // A canvas under an object marked for destruction drops out, as the walk would skip it.
        bool alive = true;
        for (const auto& h : rootCanvases_) {
            if (!h) {
                alive = false;
                break;
            }
            for (const GameObject* g = h.Get(); g && alive; g = g->parent())
                alive = !g->destroyPending();
        }
        if (alive) {
            out.reserve(rootCanvases_.size());
            for (const auto& h : rootCanvases_) out.push_back(h.Get());
            return out;
        }
    }
    std::function<void(GameObject&)> find = [&](GameObject& g) {
        if (g.destroyPending()) return;
        if (g.GetComponent<Canvas>()) {
            out.push_back(&g);  // nested canvases belong to this tree
            return;
        }
        for (auto& c : g.children()) find(*c);
    };
    const std::vector<Scene*> scenes = engine_.scenes.loadedScenes();
    for (Scene* s : scenes)
        for (auto& root : s->roots()) find(*root);
    rootCanvases_.assign(out.begin(), out.end());
    rootCanvasScenes_ = scenes;
    rootCanvasVersion_ = engine_.hierarchyVersion();
    return out;
}

void EventSystem::RebuildLayout() {
    Engine::Scope scope(engine_);
    for (GameObject* root : RootCanvases()) LayoutWalk(*root, {});
}

std::vector<DrawItem> EventSystem::DrawList() {
    Engine::Scope scope(engine_);
    RebuildLayout();
    WalkContext cx{roles_, {}, {}, {}};
    auto& groups = cx.groups;
    for (GameObject* root : RootCanvases()) {
        const Canvas* canvas = root->GetComponent<Canvas>();
        groups.push_back({canvas->sortingOrder, {}});
        Walk(*root, {}, WorldOf(root->parent()), {}, groups.size() - 1, cx);
    }
    // Stable, so equal orders keep tree order: groups with orders 0, 5, 0 come out as first,
    // third, second.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SortGroup& a, const SortGroup& b) { return a.order < b.order; });
    std::vector<DrawItem> out;
    for (auto& g : groups) out.insert(out.end(), g.items.begin(), g.items.end());
    return out;
}

// Builds a fresh draw list on every call, layout included, so a hit reflects what earlier handlers
// changed. A clipped item must hold the point within its clip as well as its bounds.
GameObject* EventSystem::Raycast(Vec2 screen) {
    const auto items = DrawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->catchesTaps || !Contains(it->rect, screen)) continue;
        if (it->clipped && !Contains(it->clip, screen)) continue;
        return &it->graphic->gameObject();
    }
    return nullptr;
}

// The event holds plain pointers taken from the handles at this moment, so a new one is needed
// after the state changes.
PointerEvent EventSystem::Snapshot() const {
    PointerEvent e;
    e.position = position_;
    e.pressPosition = pressPosition_;
    e.delta = delta_;
    e.pointerCurrentRaycast = currentRaycast_.Get();
    e.pointerPress = press_.Get();
    e.rawPointerPress = rawPress_.Get();
    e.pointerDrag = drag_.Get();
    e.pointerEnter = enter_.Get();
    e.dragging = dragging_;
    e.eligibleForClick = eligibleForClick_;
    return e;
}

// Hover state is emptied before the handlers run, so a handler that calls back in finds nothing
// hovered.
void EventSystem::ExitAll() {
    auto hovered = std::move(hovered_);
    hovered_.clear();
    enter_.Reset();
    const PointerEvent e = Snapshot();
    for (auto& h : hovered)
        Execute<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
}

void EventSystem::EnterExit(GameObject* target) {
    GameObject* old = enter_.Get();
    // If the hovered object was destroyed, its chain can no longer be walked, so what is left in
    // hovered_ gets its exit and the target is entered afresh.
    if (!target || (!old && !hovered_.empty())) ExitAll();
    if (!target) return;
    old = enter_.Get();
    if (old == target) return;
    // Objects above both old and new target see no event. Moving from button A to its sibling B in
    // panel P, A exits and B enters while P stays hovered.
    GameObject* common = nullptr;
    for (GameObject* a = old; a && !common; a = a->parent())
        if (target->IsChildOf(a)) common = a;
    PointerEvent e = Snapshot();
    for (GameObject* t = old; t && t != common; t = t->parent()) {
        std::erase_if(hovered_, [&](const Handle<GameObject>& h) { return !h || h.Get() == t; });
        Execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
    }
    // Set between the two loops: exit events still name the old object in pointerEnter, enter
    // events the new one.
    enter_ = Handle<GameObject>(target);
    e = Snapshot();
    for (GameObject* t = target; t && t != common; t = t->parent()) {
        hovered_.emplace_back(t);
        Execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
    }
}

// If frame 7 has ended, a press is stamped 8 and GetPointerDown answers true while frame 8 runs.
int64_t EventSystem::InputFrame() const {
    // Between frames the input belongs to the next one.
    return lastEndedFrame_ == engine_.time.frameCount ? engine_.time.frameCount + 1
                                                      : engine_.time.frameCount;
}

bool EventSystem::GetPointerDown() const {
    return downFrame_ == engine_.time.frameCount;
}
bool EventSystem::GetPointerUp() const {
    return upFrame_ == engine_.time.frameCount;
}

bool EventSystem::PointerDown(Vec2 screen) {
    Engine::Scope scope(engine_);
    // There is one pointer: a second press first ends the one still held, at its last position.
    if (held_) PointerUp(position_);
    held_ = true;
    downFrame_ = InputFrame();
    position_ = pressPosition_ = screen;
    delta_ = {};
    eligibleForClick_ = true;
    dragging_ = false;
    GameObject* hit = Raycast(screen);
    currentRaycast_ = Handle<GameObject>(hit);

    // A press outside the focused field deactivates it before the handlers of this press run.
    if (InputField* f = focusedInputField(); f && !(hit && hit->IsChildOf(&f->gameObject())))
        f->DeactivateInputField();

    EnterExit(hit);
    PointerEvent e = Snapshot();
    GameObject* pressed = FindHandler<IPointerDownHandler>(hit);
    Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    // Without a down handler the click handler becomes the pressed object. It gets no down call,
    // but PointerUp can still match it for the click.
    if (!pressed) pressed = FindHandler<IPointerClickHandler>(hit);
    press_ = Handle<GameObject>(pressed);
    rawPress_ = Handle<GameObject>(hit);
    // Looked up apart from the press, so a button inside a scroll area can be press_ while the
    // area is drag_.
    GameObject* drag = FindHandler<IDragHandler>(hit);
    drag_ = Handle<GameObject>(drag);
    if (drag) {
        e = Snapshot();
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    }

    // A catcher has closed its panels by now; the world's own tap comes after, in this step.
    const bool through = CarriesCatcher(hit) || CarriesCatcher(pressed);
    // Kept for the whole gesture: while held, move and up return the answer given at the press,
    // wherever the pointer has gone since.
    pressConsumed_ = hit && !through;
    // A catcher is an invisible layer: a press through it reached whatever the world says.
    lastReached_ = Handle<GameObject>(through ? nullptr : pressed ? pressed : hit);
    if (!pressConsumed_) {
        WorldTap tap{screen};
        worldTap.Raise(tap);
        if (tap.taken) lastReached_ = Handle<GameObject>(tap.reached);
    }
    return pressConsumed_;
}

bool EventSystem::PointerMove(Vec2 screen) {
    if (!held_) return false;
    Engine::Scope scope(engine_);
    delta_ = screen - position_;
    position_ = screen;
    GameObject* hit = Raycast(screen);
    currentRaycast_ = Handle<GameObject>(hit);
    EnterExit(hit);
    GameObject* drag = drag_.Get();
    // Measured from the press, not the last move, so slow motion adds up: at a threshold of 10,
    // steps of 2 in one direction start the drag at the fifth.
    if (drag && !dragging_ && (screen - pressPosition_).Length() >= pixelDragThreshold) {
        const PointerEvent e = Snapshot();
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        dragging_ = true;
    }
    drag = drag_.Get();
    if (dragging_ && drag) {
        if (GameObject* pressed = press_.Get(); pressed != drag) {
            // The drag takes over: the pressed object is released and gets no click.
            const PointerEvent e = Snapshot();
            Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            eligibleForClick_ = false;
            press_.Reset();
            rawPress_.Reset();
        }
        const PointerEvent e = Snapshot();
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
    }
    return pressConsumed_;
}

bool EventSystem::PointerUp(Vec2 screen) {
    if (!held_) return false;
    Engine::Scope scope(engine_);
    // Runs the last stretch as a move, so hover and drag handlers see the final position before
    // the release.
    if (!(screen == position_)) PointerMove(screen);
    GameObject* hit = Raycast(screen);
    currentRaycast_ = Handle<GameObject>(hit);

    GameObject* pressed = press_.Get();
    PointerEvent e = Snapshot();
    Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    pressed = press_.Get();  // the up handler may have destroyed it
    // The click goes to the pressed object if it is also the nearest click handler under the
    // release point. Pressing a child with a down handler inside a clickable parent therefore
    // clicks neither, unless the child handles clicks itself.
    if (pressed && eligibleForClick_ && pressed == FindHandler<IPointerClickHandler>(hit)) {
        e = Snapshot();
        Execute<IPointerClickHandler>(pressed,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    eligibleForClick_ = false;
    press_.Reset();
    rawPress_.Reset();
    // dragging_ is still set and press_ already cleared when OnEndDrag runs. A drag target that
    // never passed the threshold gets no end call.
    if (GameObject* drag = drag_.Get(); drag && dragging_) {
        e = Snapshot();
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    }
    drag_.Reset();
    dragging_ = false;
    ExitAll();  // a lifted finger leaves everything it was over
    held_ = false;
    upFrame_ = InputFrame();
    return pressConsumed_;
}

void EventSystem::Tap(Vec2 screen) {
    PointerDown(screen);
    PointerUp(screen);
}

// Presses the centre even when something else covers it; the result tells whether the object or a
// child of it was hit. The test comes before PointerDown, whose handlers may change what lies
// there.
bool EventSystem::Press(GameObject& object) {
    Engine::Scope scope(engine_);
    const RectTransform* rt = object.GetComponent<RectTransform>();
    if (!rt || !Usable(object)) return false;
    RebuildLayout();
    const Vec2 centre = rt->WorldCenter();
    GameObject* hit = Raycast(centre);
    const bool reached = hit && hit->IsChildOf(&object);
    PointerDown(centre);
    return reached;
}

void EventSystem::Release() {
    PointerUp(position_);
}

bool EventSystem::TapObject(GameObject& object) {
    // Checked here too: when Press refuses, Release would otherwise lift a press that was already
    // held.
    if (!object.GetComponent<RectTransform>() || !Usable(object)) return false;
    const bool reached = Press(object);
    Release();
    return reached;
}

void EventSystem::DeviceDown(Vec2 screen) {
    engine_.Module<Input>().PointerDown(screen);
    PointerDown(screen);
}

void EventSystem::DeviceMove(Vec2 screen, bool held) {
    engine_.Module<Input>().PointerMove(screen);
    if (held) PointerMove(screen);
}

void EventSystem::DeviceUp(Vec2 screen) {
    engine_.Module<Input>().PointerUp(screen);
    PointerUp(screen);
}

void EventSystem::Drag(Vec2 from, Vec2 to, float seconds, float frame) {
    // At least two steps, so the division by frames - 1 is defined and both ends are visited. Half
    // a second at 0.1 per frame makes 5 steps, at 0, 0.25, 0.5, 0.75 and 1.
    const int frames = std::max(2, int(std::lround(seconds / frame)));
    for (int k = 0; k < frames; ++k) {
        const float t = float(k) / float(frames - 1);
        const Vec2 p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        if (k == 0)
            DeviceDown(p);
        else
            DeviceMove(p, true);
        engine_.Frame(frame);
    }
    DeviceUp(to);
}

// Null when the field was destroyed, lost its focus or is inactive, and typing is then dropped.
InputField* EventSystem::focusedInputField() const {
    auto* f = dynamic_cast<InputField*>(focused_.Get());
    return f && f->isFocused() && f->isActiveAndEnabled() ? f : nullptr;
}

void EventSystem::TypeText(const std::string& utf8) {
    Engine::Scope scope(engine_);
    if (InputField* f = focusedInputField()) f->Insert(utf8);
}

void EventSystem::Backspace() {
    Engine::Scope scope(engine_);
    if (InputField* f = focusedInputField()) f->Backspace();
}

void EventSystem::Submit() {
    Engine::Scope scope(engine_);
    if (InputField* f = focusedInputField()) f->Submit();
}

void EventSystem::OnLayout() {
    RebuildLayout();
}

// InputFrame compares against this to tell whether the current frame is already over.
void EventSystem::OnEndOfFrame() {
    lastEndedFrame_ = engine_.time.frameCount;
}

}  // namespace engine
