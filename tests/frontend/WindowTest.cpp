#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/ui/EventSystem.hpp"
#include "frontend/Window.hpp"

using namespace engine;

namespace {

class LifecycleProbe : public Component {
  public:
    RR_COMPONENT(LifecycleProbe)
    std::vector<std::string> log;
    void OnApplicationPause(bool paused) override { log.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focus) override { log.push_back(focus ? "focus" : "blur"); }
};

// The quit reaches objects that are destroyed right after it: it says so through a flag of the
// test's own.
class QuitProbe : public Component {
  public:
    RR_COMPONENT(QuitProbe)
    bool* heard = nullptr;
    void OnApplicationQuit() override { *heard = true; }
};

// The platform's events as the window hands them to the engine, offscreen so no display is
// needed: the same event queue a desktop or a browser fills.
class WindowEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frontend::WindowOptions o;
        o.offscreen = true;
        o.sound = false;
        std::string error;
        window = frontend::Window::Open(o, error);
        ASSERT_NE(window, nullptr) << error;
        engine.scenes.CreateScene("Test");
        probe = engine.CreateObject("Probe").AddComponent<LifecycleProbe>();
        probe->log.clear();
    }
    void Push(SDL_Event ev) { SDL_PushEvent(&ev); }
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        return ev;
    }
    static SDL_Event WindowEvent(Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        return ev;
    }
    static SDL_Event Mouse(Uint32 type, Uint32 which, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.which = which;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        return ev;
    }

    Engine engine;
    Engine::Scope scope{engine};
    std::unique_ptr<frontend::Window> window;
    LifecycleProbe* probe = nullptr;
};

// One finger is the pointer, placed in game pixels (origin bottom left); a second finger and
// the mouse events a touch screen makes up for it do not press again.
TEST_F(WindowEventsTest, TheFirstFingerIsThePointerAndTouchMadeMiceAreIgnored) {
    auto& ui = engine.Module<EventSystem>();
    Push(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 10, 10));
    Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f));
    ASSERT_TRUE(window->PollEvents(engine));
    EXPECT_TRUE(ui.GetPointer());
    EXPECT_FLOAT_EQ(ui.pointerPosition().x, 0.25f * 1080);
    EXPECT_FLOAT_EQ(ui.pointerPosition().y, 0.25f * 1920);

    Push(Finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f));  // the other finger moves nothing
    Push(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERUP, 8, 0.5f, 0.5f));
    ASSERT_TRUE(window->PollEvents(engine));
    EXPECT_TRUE(ui.GetPointer()) << "the pointer's finger is still down";
    EXPECT_FLOAT_EQ(ui.pointerPosition().y, 0.75f * 1920);
    Push(Finger(SDL_FINGERUP, 7, 0.5f, 0.25f));
    ASSERT_TRUE(window->PollEvents(engine));
    EXPECT_FALSE(ui.GetPointer());

    // A real mouse on the 540x960 picture presses too.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 135, 240));
    ASSERT_TRUE(window->PollEvents(engine));
    EXPECT_TRUE(ui.GetPointer());
    EXPECT_FLOAT_EQ(ui.pointerPosition().x, 270);
    EXPECT_FLOAT_EQ(ui.pointerPosition().y, 1440);
}

// Hidden or minimised pauses once and shows resume once; focus follows the window's; the
// background of a phone or a browser tab counts as both.
TEST_F(WindowEventsTest, MinimiseHideAndBackgroundPauseAndFocusFollows) {
    using Log = std::vector<std::string>;
    struct Step {
        std::vector<SDL_Event> events;
        Log expected;
        bool paused;
    };
    SDL_Event background{}, foreground{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    const Step steps[] = {
        {{WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, {"blur"}, false},
        {{WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_HIDDEN)},
         {"pause"},
         true},
        {{WindowEvent(SDL_WINDOWEVENT_RESTORED)}, {}, true},  // still hidden
        {{WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {"focus", "resume"},
         false},
        {{background}, {"blur", "pause"}, true},
        {{foreground}, {"focus", "resume"}, false},
    };
    for (const Step& s : steps) {
        probe->log.clear();
        for (const SDL_Event& ev : s.events) Push(ev);
        ASSERT_TRUE(window->PollEvents(engine));
        EXPECT_EQ(probe->log, s.expected);
        EXPECT_EQ(engine.paused(), s.paused);
    }
}

// Closing the window is the application quitting: every object hears it, and no frame runs.
TEST_F(WindowEventsTest, ClosingQuitsTheGame) {
    bool heard = false;
    engine.CreateObject("Quit").AddComponent<QuitProbe>()->heard = &heard;
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_FALSE(window->Frame(engine));
    EXPECT_TRUE(heard);
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
