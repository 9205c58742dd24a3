#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Event.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/PointerEvent.hpp"

namespace engine {

class InputField;
class SkeletonAnimation;

// One graphic to draw, in drawing order (later on top).
struct DrawItem {
    Graphic* graphic = nullptr;
    // Or a skeletal figure that stands in the interface (a portrait), in its rectangle; such an
    // item has no graphic and catches no taps.
    SkeletonAnimation* figure = nullptr;
    Rect rect{};           // world bounds, screen pixels
    float alpha = 1;       // the canvas groups' alphas multiplied, times the colour's alpha
    bool clipped = false;  // a RectMask above it clips it to `clip`
    Rect clip{};
    bool catchesTaps = false;
    int sortingOrder = 0;
};

// A press that no widget consumed, in screen pixels.
struct WorldTap {
    Vec2 screen;
    bool taken = false;
    GameObject* reached = nullptr;  // what took the tap, when a handler says
};

// The interface's input and layout, one per engine (`engine.Module<EventSystem>()`).
//
// Touch semantics with one pointer: it exists only while pressed. A press enters the objects
// under it and goes down to the first handler up from the topmost catcher; a release sends up to
// the object that took the press, a click when released over it, then exits. A move past the drag
// threshold begins a drag on the first drag handler up from the pressed catcher.
//
// The topmost catcher is the last, in drawing order, of the graphics that catch taps under the
// point: canvases by sorting order (ties: scene order), inside a canvas parents before children
// and earlier siblings before later ones. Only graphics whose chain is active and enabled, in an
// enabled canvas, not clipped away by a RectMask and under no canvas group that stops blocking
// raycasts, catch taps.
//
// Presses that no widget catches, and presses on a TapCatcher, go to `worldTap`.
//
// The pointer calls must come between frames (or from inside one, for tests); the blocking
// helpers TapObject, Drag and the like run frames of their own only where they say so.
class EventSystem : public FrameModule {
  public:
    explicit EventSystem(Engine& engine);

    // The screen in pixels; canvases scale to it. Default 1080 x 1920.
    // The application's screen, which cameras use too.
    Vec2 screenSize() const;
    void SetScreenSize(Vec2 size);
    float pixelDragThreshold = 10;

    // Raised with each press that reached the world. A handler that takes the press sets
    // `taken`; handlers after it see that and leave the press alone.
    Event<WorldTap&> worldTap;

    // Raw pointer input in screen pixels. Each answers whether the interface consumed the
    // pointer (a press that went to the world, or through a TapCatcher, is not consumed).
    bool PointerDown(Vec2 screen);
    bool PointerMove(Vec2 screen);
    bool PointerUp(Vec2 screen);
    void Tap(Vec2 screen);
    // What the last press reached: the widget that handled it, or the world object a world-tap
    // handler named; null when it reached nothing (or that object is gone). A TapCatcher does not
    // count: a press through it reached only what the world took.
    GameObject* lastPressReached() const { return lastReached_.Get(); }

    // For the driver: a press and release at the centre of the object's rectangle through the
    // same routing, so a covered widget is not tapped. True when the press landed on the object
    // or on something inside it.
    bool TapObject(GameObject& object);
    // A held press at the object's centre (hold-to-repeat) and its release where the pointer is.
    bool Press(GameObject& object);
    void Release();
    // A device's pointer, as the window gets it from the mouse or a finger and the driver's drag
    // gives it: the input state (what the camera's drag reads) first, then the interface's
    // routing. `held` says whether the button or finger is down while it moves.
    void DeviceDown(Vec2 screen);
    void DeviceMove(Vec2 screen, bool held);
    void DeviceUp(Vec2 screen);
    // A finger drag: pressed at `from`, moved evenly to `to` over whole frames of `frame`
    // seconds, released at `to`. Runs those frames on the engine; never call it inside a frame.
    void Drag(Vec2 from, Vec2 to, float seconds, float frame = 1.0f / 60.0f);

    // Typing goes to the focused input field, if any.
    InputField* focusedInputField() const;
    void TypeText(const std::string& utf8);
    void Backspace();
    void Submit();

    // Polled finger state, as the camera reads it: a press or release made between frames shows
    // in the next frame. These report the raw finger, whatever the interface did with it.
    bool GetPointerDown() const;
    bool GetPointer() const { return held_; }
    bool GetPointerUp() const;
    Vec2 pointerPosition() const { return position_; }
    // Whether the current (or last) press was consumed by the interface.
    bool pressConsumedByUI() const { return pressConsumed_; }

    // The topmost catcher under a screen point, or null.
    GameObject* Raycast(Vec2 screen);
    bool IsPointerOverUI(Vec2 screen) { return Raycast(screen) != nullptr; }
    // Every graphic of the loaded scenes' canvases, in drawing order; runs the layout pass first.
    std::vector<DrawItem> DrawList();
    // Layout groups, fitters and slider fills of the active interface, every rectangle brought in
    // sync. Runs after the scripts' late update each frame and before every routing step.
    void RebuildLayout();

    void OnLayout() override;
    void OnEndOfFrame() override;

    using RoleCache = std::vector<std::pair<const std::type_info*, uint8_t>>;

  private:
    friend class InputField;
    void LayoutWalk(GameObject& g, const Rect& parentRect);
    PointerEvent Snapshot() const;
    void EnterExit(GameObject* target);
    void ExitAll();
    std::vector<GameObject*> RootCanvases() const;
    // The last walk's answer, kept while the hierarchy and the loaded scenes stay as they were.
    mutable std::vector<Handle<GameObject>> rootCanvases_;
    mutable std::vector<Scene*> rootCanvasScenes_;
    mutable uint64_t rootCanvasVersion_ = UINT64_MAX;
    int64_t InputFrame() const;

    Engine& engine_;

    bool held_ = false;
    Vec2 position_{}, pressPosition_{}, delta_{};
    Handle<GameObject> currentRaycast_;
    Handle<GameObject> press_;
    Handle<GameObject> rawPress_;
    Handle<GameObject> lastReached_;
    Handle<GameObject> drag_;
    Handle<GameObject> enter_;
    std::vector<Handle<GameObject>> hovered_;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    bool pressConsumed_ = false;
    Handle<Component> focused_;
    RoleCache roles_;  // component type -> its part in the layout and drawing passes
    int64_t downFrame_ = -1, upFrame_ = -1, lastEndedFrame_ = 0;
};

}  // namespace engine
