/*
 * Builds small widget trees in a real engine, feeds scripted pointer and key input to the event
 * system, and checks rectangles, hit order, event order and control values. The fixture sets a
 * 1080 x 1920 screen, on which one canvas unit is one pixel, and its helpers centre boxes by
 * default, so most expected numbers are offsets from (540, 960). Screen y grows upwards, and a
 * Rect's x and y are its lower left corner. Pointer calls reach handlers at once, without a frame;
 * layout groups and fitters are applied by an explicit RebuildLayout. The last test builds such a
 * tree from JSON.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"
#include "engine/ui/Ui.hpp"

using namespace engine;

namespace {

// Logs the pointer calls it gets as "<object>.<call>".
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
  public:
    RR_COMPONENT(PointerProbe)
    std::vector<std::string>* log = nullptr;
    // Tells apart two probes on one object: with "#2" the second logs "Button#2.Down".
    std::string tag;
    void Say(const char* what) {
        if (log) log->push_back(gameObject().name() + tag + "." + what);
    }
    void OnPointerDown(const PointerEvent&) override { Say("Down"); }
    void OnPointerUp(const PointerEvent&) override { Say("Up"); }
    void OnPointerClick(const PointerEvent&) override { Say("Click"); }
    void OnPointerEnter(const PointerEvent&) override { Say("Enter"); }
    void OnPointerExit(const PointerEvent&) override { Say("Exit"); }
};

// Reads the polled finger state in every Update, as a camera does.
class FingerProbe : public Component {
  public:
    RR_COMPONENT(FingerProbe)
    std::vector<std::string> seen;

  protected:
    // Adds one entry per frame, an empty one when no finger is involved, so the position in the
    // list shows the frame. The blanks after "down" and after the height are part of the expected
    // strings, and the height is cut to a whole number.
    void Update() override {
        auto& es = engine().Module<EventSystem>();
        std::string s;
        if (es.GetPointerDown()) s += "down ";
        if (es.GetPointer()) s += "held@" + std::to_string(int(es.pointerPosition().y)) + " ";
        if (es.GetPointerUp()) s += "up";
        seen.push_back(s);
    }
};

class UiTest : public ::testing::Test {
  protected:
    // The component types are registered with the engine's registry before any test builds a tree
    // from data by type name.
    void SetUp() override {
        RegisterUiComponents(engine.registry);
        engine.scenes.CreateScene("Test");
        es.SetScreenSize({1080, 1920});
    }

    // A canvas with a higher order is drawn, and hit, above one with a lower order.
    GameObject& MakeCanvas(const std::string& name, int order = 0) {
        auto& g = engine.CreateObject(name);
        g.AddComponent<RectTransform>();
        g.AddComponent<Canvas>()->sortingOrder = order;
        return g;
    }
    // A rectangle under `parent`, anchored (by default) at the parent's centre.
    GameObject& Box(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size,
                    Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}) {
        auto& g = engine.CreateObject(name, &parent);
        auto* rt = g.AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        return g;
    }
    // The Image is what makes the box catch taps. A plain Box has a rectangle but lets the tap
    // through.
    GameObject& ImageBox(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
        auto& g = Box(parent, name, pos, size);
        g.AddComponent<Image>();
        return g;
    }
    // All probes write to one shared log, so a test can check the order of calls across several
    // objects.
    PointerProbe* Probe(GameObject& g, const std::string& tag = "") {
        auto* p = g.AddComponent<PointerProbe>();
        p->log = &log;
        p->tag = tag;
        return p;
    }
    // Holds only while the screen is 1080 x 1920. A test that sets another size has to work out
    // its own centre.
    static Vec2 Centre() { return {540, 960}; }
    // Asks which object would catch a tap at p without sending any event, and turns a null result
    // into a name that can be compared.
    std::string HitName(Vec2 p) {
        GameObject* g = es.Raycast(p);
        return g ? g->name() : "none";
    }

    Engine engine;
    Engine::Scope scope{engine};
    // Refers to a module inside the engine, so it has to stay declared after it.
    EventSystem& es = engine.Module<EventSystem>();
    std::vector<std::string> log;
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

// ---- layout ----------------------------------------------------------------------------------

struct ScreenCase {
    Vec2 screen;
    // 0 scales by the screen's width, 1 by its height, and values between blend the two.
    float match;
    float scale;  // expected screen pixels per canvas unit
};

class CanvasLayoutTest : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasLayoutTest, AnchoredRectsFollowTheScreen) {
    const ScreenCase c = GetParam();
    es.SetScreenSize(c.screen);
    auto& canvas = MakeCanvas("Canvas");
    canvas.GetComponent<Canvas>()->matchWidthOrHeight = c.match;
    auto& centre = Box(canvas, "Centre", {10, -20}, {200, 100});
    auto& corner = Box(canvas, "Corner", {-10, -20}, {100, 50}, {1, 1}, {1, 1});
    // Moves the rectangle but keeps the anchored position, which now places the upper right corner
    // 10 left of and 20 below the canvas corner. The left edge is then at W − (10 + 100) × s.
    corner.GetComponent<RectTransform>()->pivot = {1, 1};
    // With anchors on opposite corners the size is added to the parent's: −40 and −60 leave a
    // margin of 20 at the sides and 30 at top and bottom.
    auto& inset = Box(canvas, "Inset", {}, {-40, -60}, {0, 0}, {1, 1});
    // Anchored to the lower left corner of the inset, so offsets add up through the tree: 20 + 5 =
    // 25 across and 30 + 5 = 35 up, both times the scale.
    auto& leaf = Box(inset, "Leaf", {5, 5}, {30, 30}, {0, 0}, {0, 0});
    leaf.GetComponent<RectTransform>()->pivot = {0, 0};

    const float s = c.scale, W = c.screen.x, H = c.screen.y;
    EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), s, 1e-4f);
    ExpectRect(centre.GetComponent<RectTransform>()->WorldRect(), W / 2 + (10 - 100) * s,
               H / 2 + (-20 - 50) * s, 200 * s, 100 * s);
    ExpectRect(corner.GetComponent<RectTransform>()->WorldRect(), W - 110 * s, H - 70 * s, 100 * s,
               50 * s);
    ExpectRect(inset.GetComponent<RectTransform>()->WorldRect(), 20 * s, 30 * s, W - 40 * s,
               H - 60 * s);
    ExpectRect(leaf.GetComponent<RectTransform>()->WorldRect(), 25 * s, 35 * s, 30 * s, 30 * s);
    // World positions are screen pixels: what a panel placed at a screen point relies on.
    const Vec3 p = leaf.transform.Position();
    EXPECT_NEAR(p.x, 25 * s, 0.01f);
    EXPECT_NEAR(p.y, 35 * s, 0.01f);
}

// The canvas scale is 1 at 1080 x 1920. The last three cases share one taller screen: by width the
// ratio is 1, by height 2340/1920 = 1.21875, and half way is the geometric mean √1.21875 ≈
// 1.10397, not the average of about 1.109.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasLayoutTest,
                         ::testing::Values(ScreenCase{{1080, 1920}, 0, 1},
                                           ScreenCase{{540, 960}, 0, 0.5f},
                                           ScreenCase{{1080, 2340}, 0, 1},
                                           ScreenCase{{1080, 2340}, 1, 1.21875f},
                                           ScreenCase{{1080, 2340}, 0.5f, 1.103970f}));

TEST_F(UiTest, PositionWritesAndAnchoredPositionStayOneValue) {
    auto& canvas = MakeCanvas("Canvas");
    auto& box = Box(canvas, "Box", {100, 50}, {10, 10}, {0, 0}, {0, 0});
    auto* rt = box.GetComponent<RectTransform>();
    // A tween or a panel placement writes the world position...
    box.transform.SetPosition({300, 400, 0});
    // With the anchor in the canvas's lower left corner and a scale of 1, the anchored and the
    // world position are the same numbers.
    EXPECT_NEAR(rt->anchoredPosition().x, 300, 0.01f);
    EXPECT_NEAR(rt->anchoredPosition().y, 400, 0.01f);
    // ...and a new screen keeps the anchored position, moving the world one.
    es.SetScreenSize({540, 960});
    // Half the screen width halves the canvas scale, so the unchanged anchored 300 and 400 now lie
    // at 150 and 200 pixels.
    EXPECT_NEAR(rt->anchoredPosition().x, 300, 0.01f);
    EXPECT_NEAR(box.transform.Position().x, 150, 0.01f);
    EXPECT_NEAR(box.transform.Position().y, 200, 0.01f);
}

TEST_F(UiTest, DrawListBoundsMatchEachWidgetsOwnBounds) {
    // The draw list walks down the tree; WorldRect climbs up it. They must agree.
    es.SetScreenSize({720, 1600});
    auto& canvas = MakeCanvas("Canvas");
    auto& panel = Box(canvas, "Panel", {100, -50}, {300, 200}, {0.2f, 0.3f}, {0.6f, 0.5f});
    // Uneven scale, rotation on two levels, stretched anchors and an off-centre pivot are
    // combined, because with simple values a wrong order of these steps would not show.
    panel.transform.localScale = {1.5f, 0.5f, 1};
    panel.transform.localRotationZ = 90;
    auto& icon = ImageBox(panel, "Icon", {10, 20}, {40, 60});
    icon.GetComponent<RectTransform>()->pivot = {0.2f, 0.9f};
    icon.transform.localRotationZ = 30;
    // Added after the icon exists, so the order checked at the end has to come from the tree and
    // not from the order of creation.
    panel.AddComponent<Image>();
    const auto items = es.DrawList();
    // The checks index the first item, so a wrong count has to stop the test.
    ASSERT_EQ(items.size(), 2u);
    for (const DrawItem& item : items) {
        SCOPED_TRACE(item.graphic->gameObject().name());
        const Rect own = item.graphic->GetComponent<RectTransform>()->WorldRect();
        ExpectRect(item.rect, own.x, own.y, own.width, own.height);
    }
    EXPECT_EQ(&items[0].graphic->gameObject(), &panel) << "a parent is drawn before its child";
}

// ---- which widget catches the tap -----------------------------------------------------------

TEST_F(UiTest, TopmostCatcherFollowsSiblingAndCanvasOrder) {
    auto& low = MakeCanvas("Low", 0);
    auto& high = MakeCanvas("High", 5);
    auto& a = ImageBox(low, "A", {}, {200, 200});
    ImageBox(low, "B", {}, {200, 200});
    ImageBox(a, "AChild", {}, {50, 50});
    EXPECT_EQ(HitName(Centre()), "B") << "a later sibling is on top";
    // Moves A behind B in the sibling list, and its child moves up with it.
    a.SetSiblingIndex(1);
    EXPECT_EQ(HitName(Centre()), "AChild") << "a child is drawn over its parent and after it";
    // 60 to the right is outside the child, which reaches 25 from the centre, but inside A, which
    // reaches 100.
    EXPECT_EQ(HitName({540 + 60, 960}), "A");

    auto& h = ImageBox(high, "H", {}, {200, 200});
    EXPECT_EQ(HitName(Centre()), "H") << "canvas created first but sorted higher";
    // Now below the other canvas at order 0, so H loses the tap although nothing else about it
    // changed.
    high.GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(HitName(Centre()), "AChild");

    // A nested canvas that overrides sorting lifts its subtree above the other canvases.
    auto& lifted = Box(h, "Lifted", {}, {100, 100});
    // The parent canvas stays at −1. The override makes order 10 count against all canvases and
    // not just inside the parent.
    lifted.AddComponent<Canvas>()->overrideSorting = true;
    lifted.GetComponent<Canvas>()->sortingOrder = 10;
    ImageBox(lifted, "LiftedImage", {}, {20, 20});
    EXPECT_EQ(HitName(Centre()), "LiftedImage");
}

// Each case changes one thing on a cover or its holder, with a larger image underneath. "Cover"
// means that the change does not matter for taps, "Below" that the tap falls through, and "none"
// that the whole canvas is out. Visibility and catching are separate: alpha 0 on the group or on
// the colour still blocks.
TEST_F(UiTest, OnlyVisibleCatchingChainsTakeTheTap) {
    struct Case {
        const char* what;
        // Applied after the tree is built and just before the hit test, so changes on live widgets
        // have to take effect without a frame.
        std::function<void(GameObject& cover, GameObject& holder)> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](GameObject&, GameObject&) {}, "Cover"},
        {"no raycast target",
         [](GameObject& c, GameObject&) { c.GetComponent<Image>()->raycastTarget = false; },
         "Below"},
        {"inactive", [](GameObject& c, GameObject&) { c.SetActive(false); }, "Below"},
        {"inactive parent", [](GameObject&, GameObject& h) { h.SetActive(false); }, "Below"},
        {"disabled image",
         [](GameObject& c, GameObject&) { c.GetComponent<Image>()->SetEnabled(false); }, "Below"},
        {"group not blocking",
         [](GameObject&, GameObject& h) { h.AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         "Below"},
        {"invisible group still blocks",
         [](GameObject&, GameObject& h) { h.AddComponent<CanvasGroup>()->alpha = 0; }, "Cover"},
        {"transparent colour still blocks",
         [](GameObject& c, GameObject&) { c.GetComponent<Image>()->color.a = 0; }, "Cover"},
        {"scaled to nothing",
         [](GameObject& c, GameObject&) {
             c.transform.localScale = {0, 0, 1};
         },
         "Below"},
        {"disabled canvas",
         [](GameObject&, GameObject& h) { h.parent()->GetComponent<Canvas>()->SetEnabled(false); },
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& canvas = MakeCanvas("Canvas");
        ImageBox(canvas, "Below", {}, {300, 300});
        auto& holder = Box(canvas, "Holder", {}, {300, 300});
        auto& cover = ImageBox(holder, "Cover", {0, 0}, {200, 200});
        c.change(cover, holder);
        EXPECT_EQ(HitName(Centre()), c.expected);
        // Removed at once, since no frame runs in this test and a leftover canvas would catch the
        // next case's tap.
        engine.DestroyImmediate(&canvas);
    }
}

TEST_F(UiTest, RectMaskClipsTapsToItsRectangle) {
    auto& canvas = MakeCanvas("Canvas");
    auto& view = Box(canvas, "View", {}, {300, 300});
    // The view covers y 810 to 1110 and has no image, so a tap clipped from the item finds
    // nothing: 1100 hits and 1120 does not.
    view.AddComponent<RectMask>();
    ImageBox(view, "Item", {0, 100}, {200, 200});  // spans y 960..1160; the mask ends at 1110
    EXPECT_EQ(HitName({540, 960 + 140}), "Item");
    EXPECT_EQ(HitName({540, 960 + 160}), "none") << "outside the mask's 300 x 300";
    view.GetComponent<RectMask>()->SetEnabled(false);
    EXPECT_EQ(HitName({540, 960 + 160}), "Item");
}

// ---- routing ---------------------------------------------------------------------------------

TEST_F(UiTest, TapRunsEnterDownUpClickExitOnTheFirstHandlerUpTheChain) {
    auto& canvas = MakeCanvas("Canvas");
    Probe(canvas);  // above the first handler: gets enter and exit only
    auto& button = Box(canvas, "Button", {}, {200, 200});
    Probe(button);
    Probe(button, "#2");                        // a second handler on the same object is called too
    ImageBox(button, "Label", {}, {100, 100});  // the catcher, without handlers of its own
    es.Tap(Centre());
    EXPECT_EQ(log, (std::vector<std::string>{"Button.Enter", "Button#2.Enter", "Canvas.Enter",
                                             "Button.Down", "Button#2.Down", "Button.Up",
                                             "Button#2.Up", "Button.Click", "Button#2.Click",
                                             "Button.Exit", "Button#2.Exit", "Canvas.Exit"}));
}

TEST_F(UiTest, ClickOnlyWhenReleasedOverThePressedObject) {
    auto& canvas = MakeCanvas("Canvas");
    auto& a = ImageBox(canvas, "A", {-200, 0}, {200, 200});
    auto& b = ImageBox(canvas, "B", {200, 0}, {200, 200});
    Probe(a);
    Probe(b);
    // A covers x 240 to 440 and B 640 to 840, so the two points hit one each.
    const Vec2 overA{340, 960}, overB{740, 960};

    es.PointerDown(overA);
    es.PointerMove(overB);
    // The release goes to A, where the press began, although the finger is over B. No click
    // follows, and B gets only its enter and exit.
    es.PointerUp(overB);
    EXPECT_EQ(log, (std::vector<std::string>{"A.Enter", "A.Down", "A.Exit", "B.Enter", "A.Up",
                                             "B.Exit"}));
    log.clear();
    es.PointerDown(overA);
    es.PointerMove(overB);
    es.PointerMove(overA);
    // The click depends on where the finger is at the release and not on its path, so leaving A
    // and coming back still counts.
    es.PointerUp(overA);
    EXPECT_EQ(log.back(), "A.Exit");
    EXPECT_EQ(log[log.size() - 2], "A.Click") << "back over the pressed object before release";
}

TEST_F(UiTest, ButtonClickNeedsInteractableButReleasesAlwaysArrive) {
    auto& canvas = MakeCanvas("Canvas");
    auto& g = ImageBox(canvas, "Buy", {}, {200, 200});
    auto* button = g.AddComponent<Button>();
    std::vector<std::string> seen;
    auto s1 = button->onClick.Subscribe([&] { seen.push_back("click"); });
    auto s2 = button->onPointerDown.Subscribe([&](const PointerEvent&) { seen.push_back("down"); });
    auto s3 = button->onPointerUp.Subscribe([&](const PointerEvent&) { seen.push_back("up"); });

    es.Tap(Centre());
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    seen.clear();
    // Down and click are held back while the button is locked, but up still arrives. Listeners
    // therefore have to cope with an up that had no down before it.
    button->interactable = false;
    es.Tap(Centre());
    EXPECT_EQ(seen, (std::vector<std::string>{"up"}));
    seen.clear();
    button->interactable = true;
    // The button's own flag is true again here, so the lock comes from the group on the canvas
    // alone.
    canvas.AddComponent<CanvasGroup>()->interactable = false;
    es.Tap(Centre());
    EXPECT_EQ(seen, (std::vector<std::string>{"up"})) << "a group above locks the button too";
}

TEST_F(UiTest, DragOnAScrollViewCancelsTheClickOfTheButtonUnderTheFinger) {
    auto& canvas = MakeCanvas("Canvas");
    auto& view = ImageBox(canvas, "View", {}, {400, 400});
    view.AddComponent<RectMask>();
    // Hangs from the top edge of the view with its pivot there, so the anchored y is the distance
    // scrolled. 1000 of content in a view of 400 leaves 600 to scroll.
    auto& content = Box(view, "Content", {}, {400, 1000}, {0, 1}, {1, 1});
    content.GetComponent<RectTransform>()->pivot = {0.5f, 1};
    auto* scroll = view.AddComponent<ScrollRect>();
    scroll->content = Handle<RectTransform>(content.GetComponent<RectTransform>());
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Without inertia the content stops where the finger leaves it, so the positions below can be
    // compared directly.
    scroll->inertia = false;
    auto& item = Box(content, "Item", {0, -100}, {300, 100}, {0.5f, 1}, {0.5f, 1});
    item.AddComponent<Image>();
    auto* button = item.AddComponent<Button>();
    int clicks = 0, ups = 0;
    auto s1 = button->onClick.Subscribe([&] { ++clicks; });
    auto s2 = button->onPointerUp.Subscribe([&](const PointerEvent&) { ++ups; });

    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "starts at the top";
    // The view's top is at 960 + 200, and the item's centre lies 100 below it, at 1060.
    es.Tap({540, 960 + 200 - 100});
    EXPECT_EQ(clicks, 1);

    // The drag begins past the threshold and follows the finger from there.
    // The finger ends over the item again, inside the view.
    es.PointerDown({540, 1060});
    // Moving 20 passes the drag threshold. The scroll view takes the finger, and the button gets
    // its up now and not at the release.
    es.PointerMove({540, 1080});
    EXPECT_EQ(ups, 2) << "the button was released when the drag began";
    // The content follows from 1080, where the drag began, and not from the press: 1150 − 1080 =
    // 70. The item then covers y 1080 to 1180, so the finger is over it at the release, and still
    // no click may come.
    es.PointerMove({540, 1150});
    es.PointerUp({540, 1150});
    EXPECT_EQ(es.Raycast({540, 1150}), &item);
    EXPECT_EQ(clicks, 1) << "the drag took over";
    EXPECT_EQ(ups, 2);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->anchoredPosition().y, 70, 0.01f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 70.0f / 600, 1e-4f);

    // The finger travels 900, more than the 600 there is to scroll, so the position stops at the
    // end.
    es.Drag({540, 1060}, {540, 1960}, 0.25f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f) << "clamped at the bottom";
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content.GetComponent<RectTransform>()->anchoredPosition().y, 0, 0.01f);
}

// The invisible catcher covers the screen below the panel. A tap on it first reports the close and
// is then passed on to the world, so a building that opens its panel in answer has the last word.
TEST_F(UiTest, TapCatcherClosesFirstAndPassesTheTapToTheWorld) {
    auto& canvas = MakeCanvas("Canvas");
    auto& catcherObject = Box(canvas, "ClickPanel", {}, {}, {0, 0}, {1, 1});
    catcherObject.AddComponent<Image>()->color.a = 0;
    auto* catcher = catcherObject.AddComponent<TapCatcher>();
    // A later sibling than the catcher, so it is hit first. It covers y 1310 to 1610.
    auto& panel = ImageBox(canvas, "Panel", {0, 500}, {400, 300});
    auto* buy = panel.AddComponent<Button>();

    std::vector<std::string> order;
    bool panelOpen = true;
    auto closeSub = catcher->onClose.Subscribe([&] {
        order.push_back("close");
        panelOpen = false;
    });
    auto buySub = buy->onClick.Subscribe([&] { order.push_back("buy"); });
    auto worldSub = es.worldTap.Subscribe([&](WorldTap& tap) {
        order.push_back("world");
        // Stands in for a building on the lower part of the screen: 400 hits it, and 900 is empty
        // ground.
        const bool building = tap.screen.y < 800;
        if (building) panelOpen = true;  // the building opens its panel
        tap.taken = building;
    });

    // The result tells whether the interface keeps the press. It is false for the catcher and true
    // for the panel further down.
    EXPECT_FALSE(es.PointerDown({540, 400})) << "the catcher does not consume the press";
    es.PointerUp({540, 400});
    EXPECT_EQ(order, (std::vector<std::string>{"close", "world"}));
    EXPECT_TRUE(panelOpen) << "the building's tap came after the close";

    order.clear();
    es.Tap({540, 900});  // empty ground
    EXPECT_EQ(order, (std::vector<std::string>{"close", "world"}));
    EXPECT_FALSE(panelOpen);

    order.clear();
    EXPECT_TRUE(es.PointerDown({540, 960 + 500}));
    es.PointerUp({540, 960 + 500});
    EXPECT_EQ(order, (std::vector<std::string>{"buy"})) << "the panel above the catcher is hit";

    order.clear();
    // Only the behaviour is switched off. The image still catches, so the tap neither closes
    // anything nor reaches the world.
    catcher->SetEnabled(false);
    es.Tap({540, 400});
    EXPECT_TRUE(order.empty()) << "a disabled catcher's image swallows the tap";

    order.clear();
    // Takes the image away too, so the tap goes to the world without a close.
    catcherObject.SetActive(false);
    es.Tap({540, 400});
    EXPECT_EQ(order, (std::vector<std::string>{"world"}))
        << "nothing caught: straight to the world";
}

TEST_F(UiTest, TapObjectGoesThroughRoutingSoACoveredWidgetIsNotTapped) {
    auto& canvas = MakeCanvas("Canvas");
    auto& target = ImageBox(canvas, "Target", {}, {200, 200});
    ImageBox(target, "Icon", {}, {50, 50});
    int clicks = 0;
    auto sub = target.AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
    // Sends a real tap at the object and reports whether the object got it. The icon in the middle
    // catches it first, but belongs to the target.
    EXPECT_TRUE(es.TapObject(target));
    EXPECT_EQ(clicks, 1) << "a hit on its child counts";

    auto& cover = ImageBox(canvas, "Cover", {}, {400, 400});
    Probe(cover);
    // False does not mean that nothing happened: the cover received the complete tap, as the log
    // shows.
    EXPECT_FALSE(es.TapObject(target));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Cover.Enter", "Cover.Down", "Cover.Up", "Cover.Click",
                                             "Cover.Exit"}));
    // The cover is removed first, so the refusal below can only come from the target being
    // inactive.
    cover.SetActive(false);
    target.SetActive(false);
    EXPECT_FALSE(es.TapObject(target));
}

TEST_F(UiTest, HeldPressAndPolledFingerStateAcrossFrames) {
    auto& canvas = MakeCanvas("Canvas");
    auto& g = ImageBox(canvas, "Buy", {}, {200, 200});
    auto* button = g.AddComponent<Button>();
    auto* finger = engine.CreateObject("Camera").AddComponent<FingerProbe>();
    int clicks = 0;
    auto sub = button->onClick.Subscribe([&] { ++clicks; });

    // Starts a press that stays down across frames until Release. The button hears of it at once,
    // the polling component in its next Update.
    EXPECT_TRUE(es.Press(g));
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(button->isPointerDown());
    engine.Frame(1.0f / 60);
    // The up and the click reach the button inside this call. The polled state shows the release
    // for one frame only, the third entry, and nothing in the fourth.
    es.Release();
    EXPECT_FALSE(button->isPointerDown());
    EXPECT_EQ(clicks, 1);
    engine.Frame(1.0f / 60);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(finger->seen, (std::vector<std::string>{"down held@960 ", "held@960 ", "up", ""}));

    finger->seen.clear();
    // Runs four frames itself and moves the finger in equal steps: 100, 110, 120 and 130. The
    // release comes after the last of them, so it takes one more frame to be seen.
    es.Drag({540, 100}, {540, 130}, 4.0f / 60);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(finger->seen, (std::vector<std::string>{"down held@100 ", "held@110 ", "held@120 ",
                                                      "held@130 ", "up"}));
}

// ---- controls --------------------------------------------------------------------------------

TEST_F(UiTest, SliderClampsRoundsAndReportsChanges) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    };
    const Case cases[] = {{0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1},
                          {0, 1, false, -3, 0},        {2, 10, true, 4.6f, 5},
                          {2, 10, true, 11, 10},       {-1, 1, false, -0.5f, -0.5f}};
    auto& canvas = MakeCanvas("Canvas");
    for (const Case& c : cases) {
        auto& g = Box(canvas, "Slider", {}, {400, 40});
        auto* s = g.AddComponent<Slider>();
        // The range and rounding are set before the value, so that the value is judged by the
        // final limits: in [2, 10] with whole numbers, 4.6 becomes 5 and 11 becomes 10.
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        s->SetWholeNumbers(c.whole);
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected)
            << c.set << " in [" << c.min << ", " << c.max << "]";
        engine.DestroyImmediate(&g);
    }

    auto& g = Box(canvas, "Volume", {}, {400, 40});
    auto& fill = Box(g, "Fill", {}, {}, {0, 0}, {1, 1});
    auto* s = g.AddComponent<Slider>();
    // Gives the slider something that catches the tap below.
    g.AddComponent<Image>();
    s->fillRect = Handle<RectTransform>(fill.GetComponent<RectTransform>());
    std::vector<float> changes;
    auto sub = s->onValueChanged.Subscribe([&](float v) { changes.push_back(v); });
    s->SetValue(0.5f);
    // Setting the same value again reports nothing, and 7 is reported as the clamped 1, so two
    // changes are expected from three calls.
    s->SetValue(0.5f);
    s->SetValue(7);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1}));
    EXPECT_FLOAT_EQ(fill.GetComponent<RectTransform>()->anchorMax.x, 1);
    // Pressing a quarter of the way along sets a quarter (the fill area is the slider itself).
    es.Tap({540 - 200 + 100, 960});
    EXPECT_NEAR(s->value(), 0.25f, 1e-5f);
    EXPECT_NEAR(fill.GetComponent<RectTransform>()->WorldRect().width, 100, 0.01f);
}

TEST_F(UiTest, ToggleGroupKeepsExactlyOneOn) {
    auto& canvas = MakeCanvas("Canvas");
    auto* group = canvas.AddComponent<ToggleGroup>();
    std::vector<Toggle*> tabs;
    std::vector<std::string> changes;
    // Keeps the subscriptions past the loop body that creates them.
    std::vector<Subscription> subs;
    for (int i = 0; i < 3; ++i) {
        // The tabs are centred at x 240, 540 and 840, so the later taps at 840 and 540 hit the
        // third and the second.
        auto& g = ImageBox(canvas, "Tab" + std::to_string(i), {float(i - 1) * 300, 0}, {200, 200});
        auto* t = g.AddComponent<Toggle>();
        t->SetGroup(group);
        // The index is captured by value, as the loop variable is gone when the callback runs.
        subs.push_back(t->onValueChanged.Subscribe(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); }));
        tabs.push_back(t);
    }
    engine.Frame(1.0f / 60);  // the group's start turns the first one on
    EXPECT_EQ(changes, (std::vector<std::string>{"0+"}));

    changes.clear();
    es.Tap({540 + 300, 960});
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"})) << "the old one is told first";
    changes.clear();
    es.Tap({540 + 300, 960});
    EXPECT_TRUE(tabs[2]->isOn()) << "the only one on cannot be switched off";
    EXPECT_TRUE(changes.empty());
    // Switching on from code obeys the group as well: the third tab goes off.
    tabs[1]->SetIsOn(true);
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{tabs[1]}));

    group->allowSwitchOff = true;
    // The second tab lies at the centre and is the one that is on, so with switching off allowed
    // the tap leaves none on.
    es.Tap(Centre());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, InputFieldFiltersTypingAndEndsTheEditWhenThePressGoesElsewhere) {
    auto& canvas = MakeCanvas("Canvas");
    auto& g = ImageBox(canvas, "Level", {}, {400, 80});
    auto* field = g.AddComponent<InputField>();
    auto& label = Box(g, "Text", {}, {}, {0, 0}, {1, 1});
    field->textComponent = Handle<Text>(label.AddComponent<Text>());
    field->contentType = InputField::ContentType::IntegerNumber;
    // The minus sign counts towards the limit.
    field->characterLimit = 3;
    std::vector<std::string> ended;
    auto sub = field->onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });

    es.TypeText("5");
    EXPECT_EQ(field->text(), "") << "not focused yet";
    es.TapObject(g);
    EXPECT_TRUE(field->isFocused());
    // The minus passes as first character, "a" and "." are dropped, and after "-12" the limit of
    // three refuses 3 and 4.
    es.TypeText("-1a2.34");
    EXPECT_EQ(field->text(), "-12") << "digits only, a leading minus, three characters";
    es.Backspace();
    EXPECT_EQ(label.GetComponent<Text>()->text, "-1");
    // Outside the field, which covers x 340 to 740 and y 920 to 1000. The press ends the edit and
    // reports the text once, as left by the backspace.
    es.Tap({50, 50});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"-1"}));
}

// ---- layout groups ---------------------------------------------------------------------------

TEST_F(UiTest, VerticalLayoutPlacesActiveChildrenBySiblingOrder) {
    auto& canvas = MakeCanvas("Canvas");
    auto& list = Box(canvas, "List", {}, {400, 100}, {0.5f, 1}, {0.5f, 1});
    // With the pivot on the top edge the list grows downwards when the fitter changes its height,
    // so its top stays at the top of the screen.
    list.GetComponent<RectTransform>()->pivot = {0.5f, 1};
    auto* layout = list.AddComponent<LayoutGroup>();
    // The third value is the space above the first child, the fourth the space below the last.
    layout->padding = {10, 10, 20, 5};
    layout->spacing = 8;
    list.AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto& a = Box(list, "A", {}, {100, 50});
    auto& hidden = Box(list, "Hidden", {}, {100, 500});
    auto& b = Box(list, "B", {}, {200, 30});
    auto& c = Box(list, "C", {}, {100, 40});
    // An inactive child takes neither its height of 500 nor a gap, so B follows A directly.
    hidden.SetActive(false);
    es.RebuildLayout();

    // Turns the upward y into a distance from the top of the screen, the direction in which the
    // list is filled.
    auto top = [](GameObject& g) {
        const Rect r = g.GetComponent<RectTransform>()->WorldRect();
        return 1920 - (r.y + r.height);
    };
    auto left = [](GameObject& g) { return g.GetComponent<RectTransform>()->WorldRect().x; };
    EXPECT_NEAR(top(a), 20, 0.01f);
    EXPECT_NEAR(top(b), 20 + 50 + 8, 0.01f);
    EXPECT_NEAR(top(c), 20 + 50 + 8 + 30 + 8, 0.01f);
    EXPECT_NEAR(left(b), 540 - 200 + 10, 0.01f) << "aligned to the padded left edge";
    EXPECT_NEAR(list.GetComponent<RectTransform>()->size().y, 20 + 50 + 8 + 30 + 8 + 40 + 5, 0.01f)
        << "the fitter grows the list to hold its children";

    // The order of placement comes from the sibling index, so C is now first and A starts at 20 +
    // 40 + 8 = 68. Centred, C's width of 100 begins at 540 − 50.
    c.SetSiblingIndex(0);
    layout->childAlignment = Text::Alignment::UpperCenter;
    es.RebuildLayout();
    EXPECT_NEAR(top(c), 20, 0.01f);
    EXPECT_NEAR(top(a), 20 + 40 + 8, 0.01f);
    EXPECT_NEAR(left(c), 540 - 50, 0.01f);
}

TEST_F(UiTest, GridFillsRowsFromTheTopLeft) {
    auto& canvas = MakeCanvas("Canvas");
    auto& grid = Box(canvas, "Grid", {}, {340, 400});
    auto* layout = grid.AddComponent<LayoutGroup>();
    layout->kind = LayoutGroup::Kind::Grid;
    layout->cellSize = {100, 100};
    layout->gridSpacing = {20, 10};
    std::vector<GameObject*> cells;
    // The cells are created at 1 x 1, so the width of 100 checked below shows that the grid sets
    // their size.
    for (int i = 0; i < 4; ++i) cells.push_back(&Box(grid, "Cell", {}, {1, 1}));
    es.RebuildLayout();
    // Three columns fit in 340: 100 + 20 + 100 + 20 + 100.
    const float gridLeft = 540 - 170, gridTop = 960 + 200;
    // Offsets from the grid's upper left corner, with y counted downwards. The fourth cell wraps
    // to the next row, 100 + 10 lower.
    const Vec2 expected[] = {{0, 0}, {120, 0}, {240, 0}, {0, 110}};
    for (int i = 0; i < 4; ++i) {
        const Rect r = cells[size_t(i)]->GetComponent<RectTransform>()->WorldRect();
        EXPECT_NEAR(r.x, gridLeft + expected[i].x, 0.01f) << i;
        EXPECT_NEAR(r.y + r.height, gridTop - expected[i].y, 0.01f) << i;
        EXPECT_NEAR(r.width, 100, 0.01f);
    }
}

// For a square on a 1080 x 1920 canvas, fitting takes the shorter side, 1080, and leaves (1920 −
// 1080)/2 = 420 above and below. Covering takes the longer side, 1920, and sticks out by 420 on
// the left and right.
TEST_F(UiTest, AspectFitterFitsOrCoversTheParent) {
    auto& canvas = MakeCanvas("Canvas");
    auto& picture = Box(canvas, "Picture", {}, {10, 10});
    auto* fitter = picture.AddComponent<AspectRatioFitter>();
    fitter->aspectRatio = 1;
    fitter->aspectMode = AspectRatioFitter::AspectMode::FitInParent;
    es.RebuildLayout();
    ExpectRect(picture.GetComponent<RectTransform>()->WorldRect(), 0, 420, 1080, 1080);
    fitter->aspectMode = AspectRatioFitter::AspectMode::EnvelopeParent;
    es.RebuildLayout();
    ExpectRect(picture.GetComponent<RectTransform>()->WorldRect(), -420, 0, 1920, 1920);
}

// ---- data ------------------------------------------------------------------------------------

TEST_F(UiTest, InterfaceTreesLoadFromDataWithNamedEnumsAndReferences) {
    // References are written as paths from the root's children, or as the root's own name. The
    // slider names a child that comes after it in the data. The fill amount of 1.7 and the slider
    // value of 42 lie outside their ranges, to show that loading clamps like the setters do.
    const Json node = Json::parse(R"({
      "name": "Canvas",
      "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3},
                     {"type": "ToggleGroup"}],
      "children": [
        {"name": "Bar", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
           "sizeDelta": [0, 180], "pivot": [0.5, 0]},
          {"type": "Image", "sprite": "ui/bar", "fillMethod": "Radial360", "fillAmount": 1.7},
          {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 42, "fillRect": "Bar/Fill"}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]},
        {"name": "Tab", "components": [
          {"type": "RectTransform"}, {"type": "Image"},
          {"type": "Toggle", "group": "Canvas", "isOn": true}]}
      ]})");
    GameObject& root = Prefab::Build(engine, *engine.scenes.activeScene(), nullptr, node, "test");
    GameObject* bar = root.FindChild("Bar");
    // The pointer is used in the lines that follow, so a missing object has to stop the test here.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetComponent<Image>()->fillMethod, Image::FillMethod::Radial360);
    EXPECT_FLOAT_EQ(bar->GetComponent<Image>()->fillAmount(), 1);
    EXPECT_FLOAT_EQ(bar->GetComponent<Slider>()->value(), 10) << "clamped on load";
    // Anchored along the bottom edge with no extra width, so the bar spans the canvas and is 180
    // high.
    ExpectRect(bar->GetComponent<RectTransform>()->WorldRect(), 0, 0, 1080, 180);
    EXPECT_EQ(root.FindChild("Tab")->GetComponent<Toggle>()->group(),
              root.GetComponent<ToggleGroup>());

    // Saving writes the enumeration by its name again, so saved data does not depend on the
    // numbers behind the names.
    const Json saved = Prefab::SaveComponent(*bar->GetComponent<Image>(), &root);
    EXPECT_EQ(saved["fillMethod"], "Radial360");

    Json bad = node;
    // Component 1 of the first child is the bar's image. The change is made on a copy of the data.
    bad["children"][0]["components"][1]["fillMethod"] = "Spiral";
    try {
        Prefab::Build(engine, *engine.scenes.activeScene(), nullptr, bad, "bad.json");
        ADD_FAILURE() << "a bad enumeration name must be refused";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, "bad.json");
        EXPECT_EQ(e.field, "fillMethod");
        // The faulty data no longer contains this name, so finding it in the message shows that
        // the error lists the accepted names.
        EXPECT_NE(e.problem.find("Radial360"), std::string::npos) << e.problem;
    }
}

}  // namespace
