/*
 * Drives pulse, press-feedback, pop-in, camera and panel components frame by frame on bare objects
 * and checks the transforms they leave behind. The camera cases steer a rig through simulated
 * pointer input or scripted moves, and the panel cases build on the same rig because opening a
 * panel may first move the camera. Component fields are loaded before the first frame runs. Checks
 * made without a frame in between pin down what must happen inside the call itself.
 */
#include "GameFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/Input.hpp"
#include "foundation/AnimationWindow.hpp"
#include "foundation/CameraManager.hpp"
#include "foundation/CustomButton.hpp"
#include "foundation/PanelPositionToScreen.hpp"
#include "foundation/PulseUI.hpp"

using namespace game;

namespace {

using MotionTest = GameFixture;

// The second pulse arrives mid-swell and must start from a settled state. If it multiplied the
// current scale, the peak could reach 1.5 * 1.5 = 2.25 and the label might never return to 1.
TEST_F(MotionTest, TwoQuickPulsesEndAtRestScale) {
    auto& go = engine->CreateObject("Label");
    auto* pulse = go.AddComponent<PulseUI>();
    LoadFields(pulse, {{"_timePulse", 0.1}, {"_pulseScale", {1.5, 1.5, 1.5}}});
    pulse->Pulse();
    Frames(2);
    EXPECT_GT(go.transform.localScale.x, 1.0f);
    pulse->Pulse();
    EXPECT_FLOAT_EQ(go.transform.localScale.x, 1.5f) << "the first swell is finished at once";
    float peak = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        peak = std::max(peak, go.transform.localScale.x);
    }
    EXPECT_LE(peak, 1.5f);
    EXPECT_FLOAT_EQ(go.transform.localScale.x, 1.0f);
}

// Only the down half of the press is sent, so the enabled button stays at its pressed scale of
// 0.75 instead of springing back. The disabled pass comes first, while the scale is still an
// untouched 1.
TEST_F(MotionTest, DisabledPressFeedbackIgnoresPresses) {
    auto& go = engine->CreateObject("Button");
    auto* fb = go.AddComponent<DownUpFeedbakcs>();
    auto* button = go.AddComponent<CustomButton>();
    LoadFields(button, {{"_downUpFeedbakcs", "Button"}});
    Frames(1);
    button->UpdateView(false);
    fb->DownFeedbacks();
    Frames(30);
    EXPECT_FLOAT_EQ(go.transform.localScale.x, 1.0f);
    button->UpdateView(true);
    fb->DownFeedbacks();
    Frames(30);
    EXPECT_FLOAT_EQ(go.transform.localScale.x, 0.75f);
}

// No frame runs between the second call and the check, so the drop in scale has to come from the
// call itself.
TEST_F(MotionTest, PanelOpenedTwiceRestartsFromZero) {
    auto& go = engine->CreateObject("Panel");
    auto* pop = go.AddComponent<AnimationWindow>();
    pop->Scale();
    Frames(6);
    const float mid = go.transform.localScale.x;
    EXPECT_GT(mid, 0.0f);
    pop->Scale();
    // Back to 0, then the first step of the new pop-in.
    EXPECT_LT(go.transform.localScale.x, mid / 2);
    Frames(20);
    EXPECT_FLOAT_EQ(go.transform.localScale.x, 1.0f);
}

class CameraTest : public GameFixture {
  protected:
    // The camera hangs under the rig, so moving the rig carries the view along. Limits 0 to 10
    // with offsets -2 and 2 let a drag reach -2 to 12, while the rest position stays within 0 to
    // 10.
    void SetUp() override {
        GameFixture::SetUp();
        rig = &engine->CreateObject("Rig");
        auto& camObject = engine->CreateObject("Camera", rig);
        cam = camObject.AddComponent<engine::Camera>();
        auto& mgrObject = engine->CreateObject("CameraManager");
        mgr = mgrObject.AddComponent<CameraManager>();
        LoadFields(mgr, {{"_target", "Rig"},
                         {"_camera", "Rig/Camera"},
                         {"_limitPositionY", {0, 10}},
                         {"offset", {-2, 2}}});
        Frames(1);
    }
    engine::Input& input() { return engine->Module<engine::Input>(); }
    // Drags the finger up the screen by `pixels` over `frames` frames.
    void Drag(float pixels, int frames) {
        // Pointer y shrinks towards the top of the screen. The finger is still down when this
        // returns, so a case that needs a release must send PointerUp itself.
        input().PointerDown({540, 500});
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            input().PointerMove({540, 500 - pixels * float(i) / float(frames)});
            Frames(1);
        }
    }
    engine::GameObject* rig = nullptr;
    engine::Camera* cam = nullptr;
    CameraManager* mgr = nullptr;
};

// Starting at 9, the long drag would carry the rig far past the limit, but it holds at 10 + 2 = 12
// while the finger stays down. Only the release lets it settle back to 10.
TEST_F(CameraTest, DragStopsAtTheOvershootBandAndEasesBackOnRelease) {
    rig->transform.localPosition.y = 9;
    Drag(5000, 60);
    Frames(120);
    EXPECT_NEAR(rig->transform.localPosition.y, 12.0f, 0.05f) << "upper limit + offset";
    input().PointerUp({540, 0});
    Frames(120);
    EXPECT_NEAR(rig->transform.localPosition.y, 10.0f, 0.05f);
}

// 4 lies inside 0 to 10, so nothing may pull the rig, not even slightly, over thirty idle frames.
TEST_F(CameraTest, RigBetweenLimitsStaysOnRelease) {
    rig->transform.localPosition.y = 4;
    Frames(30);
    EXPECT_FLOAT_EQ(rig->transform.localPosition.y, 4.0f);
}

// The goal of 50 is cut to the limit of 10, and the callback still comes exactly once. The second
// goal, 2, lies below the rig, so its callback fires inside the call, before another frame.
TEST_F(CameraTest, MoveToPointMaxStopsAtTheLimitThenCallsBack) {
    int calls = 0;
    mgr->MoveToPointMax({0, 50, 0}, [&] { ++calls; });
    Frames(200);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(rig->transform.localPosition.y, 10.0f, 0.11f);
    mgr->MoveToPointMax({0, 2, 0}, [&] { ++calls; });
    EXPECT_EQ(calls, 2) << "a goal below the rig calls back at once";
}

// The flag shuts out the finger only. The scripted move has to finish although the pointer from
// the drag is still down.
TEST_F(CameraTest, DraggingOffKeepsTheRigButMovesStillRun) {
    mgr->SetIsTry(false);
    Drag(800, 30);
    EXPECT_FLOAT_EQ(rig->transform.localPosition.y, 0.0f);
    int calls = 0;
    mgr->MoveToPointMax({0, 5, 0}, [&] { ++calls; });
    Frames(200);
    EXPECT_EQ(calls, 1);
}

// Three frames are too few to reach 10, so the touch interrupts the move. Whoever waits for the
// callback must still get it, once, or would wait forever.
TEST_F(CameraTest, DragCancellingAMoveStillCallsBackWhereItStopped) {
    int calls = 0;
    mgr->MoveToPointMax({0, 10, 0}, [&] { ++calls; });
    Frames(3);
    input().PointerDown({540, 500});
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(rig->transform.localPosition.y, 9.9f);
}

class PanelTest : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Midway between the limits, so the camera has room to move both down and up.
        rig->transform.localPosition.y = 5;
        auto& panelObject = engine->CreateObject("Panel");
        engine->CreateObject("Arrow", &panelObject);
        panel = panelObject.AddComponent<PanelPositionToScreen>();
        LoadFields(panel, {{"_arrow", "Panel/Arrow"}, {"_camera", "Rig/Camera"}});
        Frames(1);
    }
    // The world point at a fraction of the screen.
    engine::Vec3 At(float fx, float fy) {
        // Here y grows upwards from the bottom edge, unlike pointer input. The result depends on
        // where the rig stands at the time of the call.
        return cam->ScreenToWorldPoint({1080 * fx, 1920 * fy, 0});
    }
    PanelPositionToScreen* panel = nullptr;
};

// The panel's centre stays between 25 % and 75 % of the 1080 wide screen: 0.10 gives 108, raised
// to 270, and 0.90 gives 972, lowered to 810. The arrow keeps 108 and 972 and so still points at
// the target. Height comes from the second point, 1920 * 0.55 = 1056.
TEST_F(PanelTest, HorizontalBandClampsThePanelButNotTheArrow) {
    struct Case {
        float fx, panelX, arrowX;
    };
    for (const Case& c : {Case{0.10f, 270, 108}, Case{0.90f, 810, 972}, Case{0.5f, 540, 540}}) {
        bool done = false;
        panel->Open(At(c.fx, 0.5f), At(c.fx, 0.55f), [&] { done = true; });
        EXPECT_TRUE(done);
        EXPECT_NEAR(panel->transform().Position().x, c.panelX, 0.5f) << c.fx;
        EXPECT_NEAR(panel->gameObject().FindChild("Arrow")->transform.Position().x, c.arrowX, 0.5f);
        EXPECT_NEAR(panel->transform().Position().y, 1920 * 0.55f, 0.5f);
    }
}

TEST_F(PanelTest, LowPointMovesTheCameraDownFirstHighPointUp) {
    bool done = false;
    const auto anchor = At(0.5f, 0.12f);
    panel->Open(At(0.5f, 0.10f), anchor, [&] { done = true; });
    EXPECT_FALSE(done) << "placed only when the camera reports completion";
    const float before = rig->transform.localPosition.y;
    Frames(200);
    EXPECT_TRUE(done);
    EXPECT_LT(rig->transform.localPosition.y, before);
    // The anchor is projected again because the camera has moved since it was computed; its old
    // screen height no longer applies.
    EXPECT_NEAR(panel->transform().Position().y, cam->WorldToScreenPoint(anchor).y, 0.5f);

    // The rig goes back to the middle before the next points are computed, since they are
    // unprojected through the camera.
    rig->transform.localPosition.y = 5;
    done = false;
    panel->Open(At(0.5f, 0.60f), At(0.5f, 0.6f), [&] { done = true; });
    EXPECT_TRUE(done) << "60 % places at once";
    done = false;
    panel->Open(At(0.5f, 0.70f), At(0.5f, 0.7f), [&] { done = true; });
    EXPECT_FALSE(done) << "above 65 % the camera moves up first";
    Frames(200);
    EXPECT_TRUE(done);
    EXPECT_GT(rig->transform.localPosition.y, 5.0f);
}

}  // namespace
