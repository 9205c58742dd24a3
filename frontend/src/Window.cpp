/*
 * Runs the game in an SDL window, or on an offscreen surface when no display is wanted. Run
 * repeats Frame until the game ends; Frame reads the events, advances the engine, updates the
 * sound and presents the picture, in that order. Mouse and finger events both become one pointer
 * in the game's own screen coordinates, and minimising or hiding the window pauses the
 * application. Draw renders without presenting, so that Screenshot can read the pixels back before
 * they are shown. The SDL objects and the state between frames live in Impl, whose destructor
 * shuts SDL down.
 */
#include "frontend/Window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <fmt/format.h>
#include <algorithm>
#include <cstring>

#include "engine/Picture.hpp"
#include "engine/ui/EventSystem.hpp"
#include "frontend/SceneRenderer.hpp"
#include "frontend/SoundOutput.hpp"

namespace frontend {

namespace {

// Tried in this order; Open keeps the first that loads.
const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

// The battlefield's colour where nothing is drawn.
constexpr engine::Color kBackground{24 / 255.0f, 30 / 255.0f, 38 / 255.0f, 1};
// The game lays its interface out for a screen this many pixels wide.
constexpr float kScreenWidth = 1080;

// Only `s` is lowered, so `tail` must be given in lower case: "SHOT.BMP" ends with ".bmp".
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

}  // namespace

struct Window::Impl {
    // Either `window` or `surface` is set, never both; `sdl` draws to whichever there is.
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // the offscreen target
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<SoundOutput> sound;
    // Set before the one attempt to open the sound, so a machine without sound is not asked again
    // each frame.
    bool soundTried = false;
    // `minimised` and `hidden` follow the window's events; `paused` is what the engine was last
    // told.
    bool minimised = false, hidden = false, paused = false;
    bool closed = false;
    // Means something only while `fingerDown` is set.
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    // The counter's value at the previous frame, in ticks; `frequency` is the ticks in a second.
    Uint64 last = 0;
    double frequency = 1;
    // Shown in the corner: frames a second and the drawing's milliseconds, smoothed.
    double fps = 0, drawMs = 0;

    ~Impl() {
        // Users go before what they use: the scene draws through the renderer, the renderer
        // through `sdl`, and a software `sdl` into `surface`. Left to the members' own
        // destructors, these would be released after SDL_Quit.
        sound.reset();
        scene.reset();
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
    }

    int Width() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        return w;
    }

    // A point of the window (or a finger's fraction of it) in game screen pixels, origin bottom
    // left.
    static engine::Vec2 ToScreen(engine::Engine& e, float fx, float fy) {
        // On a 1080 by 1920 screen the fractions (0.25, 0.25) from the top left become (270, 1440)
        // from the bottom left.
        return {fx * e.application.screenWidth, (1 - fy) * e.application.screenHeight};
    }
    // Mouse positions come in window units, which on a high-density display are not the renderer's
    // pixels, so they are divided by the window's size. The minimum of 1 avoids a division by
    // zero.
    engine::Vec2 MouseToScreen(engine::Engine& e, int x, int y) const {
        int w = 1, h = 1;
        if (window)
            SDL_GetWindowSize(window, &w, &h);
        else
            SDL_GetRendererOutputSize(sdl, &w, &h);
        return ToScreen(e, float(x) / float(std::max(w, 1)), float(y) / float(std::max(h, 1)));
    }

    // The game's screen keeps the interface's width and takes the window's shape.
    void FitScreen(engine::Engine& e) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        if (w <= 0 || h <= 0) return;
        // A window of 540 by 960 pixels gives a screen of 1080 by 1920. The same window size
        // always yields the same floats, so the exact comparison below is enough to detect a
        // change.
        const engine::Vec2 size{kScreenWidth, kScreenWidth * float(h) / float(w)};
        auto& ui = e.Module<engine::EventSystem>();
        if (ui.screenSize().x != size.x || ui.screenSize().y != size.y) ui.SetScreenSize(size);
    }

    // The application is paused while the window cannot be seen.
    void UpdatePause(engine::Engine& e) {
        const bool want = minimised || hidden;
        if (want == paused) return;
        paused = want;
        e.SetPause(paused);
    }
};

Window::Window(std::unique_ptr<Impl> impl, const WindowOptions& options)
    : impl_(std::move(impl)), options_(options) {}
Window::~Window() = default;

// Null with `error` set on failure. Once the Impl exists, dropping it undoes whatever was created
// so far, so the later failure paths only need to fill in the message first.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    // Fingers come as fingers; the mouse events SDL would make of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint when a renderer is created, so it has to be set before that.
    if (!options.renderer.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.renderer.c_str());
    // Offscreen needs no video driver at all, only the event queue.
    if (SDL_Init(options.offscreen ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no window: ") + SDL_GetError();
        // There is no Impl yet to do this.
        SDL_Quit();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Null when video was not started, as in an offscreen run. The dummy driver shows nothing, so
    // it is treated as offscreen as well.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = options.offscreen || (driver && std::strcmp(driver, "dummy") == 0);
    if (offscreen) {
        impl->surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
        // If either call fails `sdl` stays null, and the check shared with the window case reports
        // it.
        if (impl->surface) impl->sdl = SDL_CreateSoftwareRenderer(impl->surface);
    } else {
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!impl->window) {
            error = std::string("no window: ") + SDL_GetError();
            return nullptr;
        }
        impl->sdl =
            SDL_CreateRenderer(impl->window, -1, options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        // A second attempt without vsync; Run's own delay then paces the frames.
        if (!impl->sdl) impl->sdl = SDL_CreateRenderer(impl->window, -1, 0);
    }
    if (!impl->sdl) {
        error = std::string("no renderer: ") + SDL_GetError();
        return nullptr;
    }
    // SDL's default for fills is no blending, which ignores alpha.
    SDL_SetRenderDrawBlendMode(impl->sdl, SDL_BLENDMODE_BLEND);
    impl->renderer = std::make_unique<Renderer>(impl->sdl);
    impl->scene = std::make_unique<SceneRenderer>(*impl->renderer);
    bool font = false;
    for (const char* path : kFontPaths)
        if (impl->renderer->SetFont(path)) {
            font = true;
            break;
        }
    if (!font) engine::Debug::LogWarning("No font found: texts are not drawn.");
    impl->frequency = double(SDL_GetPerformanceFrequency());
    impl->last = SDL_GetPerformanceCounter();
    return std::unique_ptr<Window>(new Window(std::move(impl), options));
}

// The dummy video driver counts too, not only the option.
bool Window::offscreen() const {
    return impl_->surface != nullptr;
}

bool Window::UseAtlas(const engine::Atlas& atlas, std::string& error) {
    return impl_->renderer->SetAtlas(atlas, error);
}

// Empties SDL's queue and returns false once the window has been closed. The screen is fitted
// first because pointer positions are scaled by the game's screen size.
bool Window::PollEvents(engine::Engine& e) {
    engine::Engine::Scope scope(e);
    Impl& m = *impl_;
    auto& ui = e.Module<engine::EventSystem>();
    m.FitScreen(e);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                m.closed = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events made from touches are skipped here as well as through the hint in
                // Open, since the finger cases handle the same touch.
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                    ui.DeviceDown(m.MouseToScreen(e, ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                    ui.DeviceUp(m.MouseToScreen(e, ev.button.x, ev.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID)
                    ui.DeviceMove(m.MouseToScreen(e, ev.motion.x, ev.motion.y),
                                  (ev.motion.state & SDL_BUTTON_LMASK) != 0);
                break;
            // One finger is the pointer; others are ignored until it lifts.
            case SDL_FINGERDOWN:
                if (!m.fingerDown) {
                    m.fingerDown = true;
                    m.finger = ev.tfinger.fingerId;
                    // Finger positions are already fractions of the window, so they skip
                    // MouseToScreen.
                    ui.DeviceDown(Impl::ToScreen(e, ev.tfinger.x, ev.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                // A moving finger is on the glass, so the pointer is reported as held down.
                if (m.fingerDown && ev.tfinger.fingerId == m.finger)
                    ui.DeviceMove(Impl::ToScreen(e, ev.tfinger.x, ev.tfinger.y), true);
                break;
            case SDL_FINGERUP:
                if (m.fingerDown && ev.tfinger.fingerId == m.finger) {
                    m.fingerDown = false;
                    ui.DeviceUp(Impl::ToScreen(e, ev.tfinger.x, ev.tfinger.y));
                }
                break;
            // Phones and browsers say so when the game goes to the background.
            case SDL_APP_WILLENTERBACKGROUND:
                m.hidden = true;
                e.SetFocus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                m.hidden = false;
                e.SetFocus(true);
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        e.SetFocus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        e.SetFocus(true);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        m.minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    // Maximising can also bring a minimised window back, so it clears the flag
                    // like a restore.
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        m.minimised = false;
                        break;
                    case SDL_WINDOWEVENT_HIDDEN:
                        m.hidden = true;
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                        m.hidden = false;
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        m.closed = true;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    // Applied once after the whole queue: a window minimised and restored within one poll causes
    // no pause at all.
    m.UpdatePause(e);
    return !m.closed;
}

// Draws the frame but leaves showing it to the caller, so waiting for vsync in SDL_RenderPresent
// is not part of the time measured here. The corner shows figures from earlier frames, as this one
// is not finished yet.
FrameStats Window::Draw(engine::Engine& e) {
    Impl& m = *impl_;
    const Uint64 start = SDL_GetPerformanceCounter();
    m.renderer->BeginFrame(kBackground);
    m.scene->Draw(e);
    if (options_.showStats) {
        const int w = m.renderer->width();
        const std::string line = fmt::format("{:.0f} fps  {:.1f} ms", m.fps, m.drawMs);
        // 30 pixels at a width of 1080; below 432 the minimum of 12 takes over.
        const float size = std::max(12.0f, float(w) / 36);
        m.renderer->FillRect({0, 0, size * 8, size * 1.5f}, {0, 0, 0, 0.55f});
        m.renderer->Text(line, size, {size * 0.3f, 0, size * 8, size * 1.5f}, {0, 1},
                         {0.6f, 1, 0.6f, 1});
    }
    m.renderer->EndFrame();
    const double ms = double(SDL_GetPerformanceCounter() - start) / m.frequency * 1000;
    // 0 stands for no value yet, so the first frame is taken whole. Later ones count a tenth:
    // after 10 ms, a frame of 20 ms moves the figure to 11.
    m.drawMs = m.drawMs == 0 ? ms : m.drawMs * 0.9 + ms * 0.1;
    return m.renderer->stats();
}

FrameStats Window::Present(engine::Engine& e) {
    const FrameStats stats = Draw(e);
    // Offscreen the picture simply stays in the surface.
    if (impl_->window) SDL_RenderPresent(impl_->sdl);
    return stats;
}

// Draws a fresh frame and reads it before presenting, because SDL does not keep the back buffer's
// contents after a present. A name ending in .bmp is saved by SDL; any other goes through
// EncodePicture.
bool Window::Screenshot(engine::Engine& e, const std::string& file, std::string& error) {
    Impl& m = *impl_;
    Draw(e);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m.sdl, &w, &h);
    bool ok = false;
    if (EndsWith(file, ".bmp")) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        // Each step runs only if the one before it worked, so a missing surface is never touched.
        ok = s &&
             SDL_RenderReadPixels(m.sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) ==
                 0 &&
             SDL_SaveBMP(s, file.c_str()) == 0;
        if (s) SDL_FreeSurface(s);
        if (!ok) error = SDL_GetError();
    } else {
        engine::Picture picture;
        picture.width = w;
        picture.height = h;
        // Three bytes a pixel with no padding between rows, matching the row length of w * 3
        // passed below.
        picture.rgb.resize(size_t(w) * size_t(h) * 3);
        if (SDL_RenderReadPixels(m.sdl, nullptr, SDL_PIXELFORMAT_RGB24, picture.rgb.data(),
                                 w * 3) != 0) {
            error = SDL_GetError();
        } else {
            const std::string png = engine::EncodePicture(picture);
            // Nothing is opened when encoding failed, so an existing file is not emptied for it.
            SDL_RWops* out = png.empty() ? nullptr : SDL_RWFromFile(file.c_str(), "wb");
            ok = out && SDL_RWwrite(out, png.data(), 1, png.size()) == png.size();
            // Buffered data may only reach the disk on closing, so a failed close counts as a
            // failed write.
            if (out && SDL_RWclose(out) != 0) ok = false;
            if (!ok) error = png.empty() ? "the picture could not be encoded" : SDL_GetError();
        }
    }
    if (m.window) SDL_RenderPresent(m.sdl);
    return ok;
}

// One turn of the loop; false means the game is over. Sound is opened here and not in Open because
// it needs the engine, which Open is not given.
bool Window::Frame(engine::Engine& e) {
    Impl& m = *impl_;
    engine::Engine::Scope scope(e);
    if (!m.soundTried && options_.sound && !offscreen()) {
        m.soundTried = true;
        m.sound = SoundOutput::Open(e);
    }
    if (!PollEvents(e)) {
        e.Quit();
        return false;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    // Long stalls (a dragged window) count as one slow frame, not a burst of game time.
    const double dt = std::min(double(now - m.last) / m.frequency, 0.1);
    m.last = now;
    // The guard avoids dividing by zero when the counter has not moved. 0.1 / dt is a tenth of
    // this frame's rate: from 60 fps, a frame of 0.1 s gives 54 + 1 = 55.
    if (dt > 0) m.fps = m.fps == 0 ? 1 / dt : m.fps * 0.9 + 0.1 / dt;
    // A phone runs no frames while the game is in the background.
    // At twice the battle speed a display frame runs two game frames of the same length.
    if (!m.paused) e.DisplayFrame(float(dt));
    // After the game's step, so sounds started in it are heard this frame. It also runs while the
    // application is paused.
    if (m.sound) m.sound->Update();
    // The game may have asked to quit during its step; that frame is not drawn.
    if (e.quitRequested()) return false;
    if (!m.paused) Present(e);
    return true;
}

int Window::Run(engine::Engine& e) {
    const double frequency = double(SDL_GetPerformanceFrequency());
    const Uint64 started = SDL_GetPerformanceCounter();
    while (true) {
        const Uint64 begin = SDL_GetPerformanceCounter();
        if (!Frame(e)) break;
        const double elapsed = double(SDL_GetPerformanceCounter() - started) / frequency;
        // 0 or less means no time limit.
        if (options_.exitAfterSeconds > 0 && elapsed >= options_.exitAfterSeconds) {
            std::string error;
            // Frame's scope ended when it returned, so the screenshot and the log need their own.
            engine::Engine::Scope scope(e);
            if (!options_.screenshot.empty() && !Screenshot(e, options_.screenshot, error))
                engine::Debug::LogError("Could not write the screenshot " + options_.screenshot +
                                        ": " + error);
            break;
        }
        // Vsync paces a 60 Hz display; a lower rate (the battery saver) or no vsync waits here.
        const int target = options_.frameRate > 0       ? options_.frameRate
                           : e.time.targetFrameRate > 0 ? e.time.targetFrameRate
                                                        : 60;
        const double spent = double(SDL_GetPerformanceCounter() - begin) / frequency;
        // At a target of 30 a frame has 33.3 ms; if 10 were spent, this waits 23, the fraction
        // being cut off. A frame that vsync already held for its full time waits no more. While
        // paused nothing is presented, so this delay alone keeps the loop from spinning.
        if (spent < 1.0 / target) SDL_Delay(Uint32((1.0 / target - spent) * 1000));
    }
    // The sound output holds a reference to the engine, so it is closed here and not left to the
    // window, which may outlive the engine.
    impl_->sound.reset();
    if (!e.quitRequested()) e.Quit();
    return 0;
}

}  // namespace frontend
