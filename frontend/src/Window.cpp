#include "frontend/Window.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/Camera.hpp"
#include "engine/Input.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "frontend/SoundOutput.hpp"

namespace frontend {

namespace {

const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

Uint8 Channel(float v) {
    return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A stable colour for a named picture we have no art for yet.
engine::Color TintFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    return {0.35f + float(h & 0xff) / 512.0f, 0.35f + float((h >> 8) & 0xff) / 512.0f,
            0.35f + float((h >> 16) & 0xff) / 512.0f, 1};
}

}  // namespace

struct Window::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::map<int, TTF_Font*> fonts;
    std::string fontPath;

    ~Impl() {
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
    }

    TTF_Font* Font(int size) {
        size = std::clamp(size, 6, 200);
        auto it = fonts.find(size);
        if (it != fonts.end()) return it->second;
        TTF_Font* f = fontPath.empty() ? nullptr : TTF_OpenFont(fontPath.c_str(), size);
        fonts[size] = f;
        return f;
    }

    // Screen pixels of the game (origin bottom left) to window pixels (origin top left).
    SDL_FRect ToWindow(const engine::Rect& r, const engine::Application& app) const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const float sx = float(w) / app.screenWidth, sy = float(h) / app.screenHeight;
        return {r.x * sx, float(h) - (r.y + r.height) * sy, r.width * sx, r.height * sy};
    }

    void FillRect(const SDL_FRect& r, engine::Color c, float alpha) {
        SDL_SetRenderDrawColor(renderer, Channel(c.r), Channel(c.g), Channel(c.b), Channel(alpha));
        SDL_RenderFillRectF(renderer, &r);
    }

    void DrawText(const engine::Text& text, const SDL_FRect& box, float alpha, float scale) {
        if (text.text.empty()) return;
        TTF_Font* font = Font(int(text.fontSize * scale));
        if (!font) return;
        const SDL_Color color{Channel(text.color.r), Channel(text.color.g), Channel(text.color.b),
                              Channel(text.color.a * alpha)};
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.text.c_str(), color);
        if (!surface) return;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        if (texture) {
            SDL_SetTextureAlphaMod(texture, color.a);
            const float tw = float(surface->w), th = float(surface->h);
            SDL_FRect dst{box.x + (box.w - tw) / 2, box.y + (box.h - th) / 2, tw, th};
            SDL_RenderCopyF(renderer, texture, nullptr, &dst);
            SDL_DestroyTexture(texture);
        }
        SDL_FreeSurface(surface);
    }

    void DrawWorld(engine::Engine& e) {
        engine::Camera* cam = engine::Camera::main();
        if (!cam) return;
        std::vector<engine::SpriteRenderer*> sprites;
        for (engine::Scene* s : e.scenes.loadedScenes())
            for (auto& root : s->roots())
                for (auto* sr : root->GetComponentsInChildren<engine::SpriteRenderer>())
                    if (sr->enabled()) sprites.push_back(sr);
        std::stable_sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) {
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return a->transform().Position().y > b->transform().Position().y;
        });
        const float unitsPerPixel = 2 * cam->orthographicSize / e.application.screenHeight;
        for (auto* sr : sprites) {
            const auto p = cam->WorldToScreenPoint(sr->transform().Position());
            const auto s = sr->transform().LossyScale();
            const float w = sr->size.x * std::abs(s.x) / unitsPerPixel;
            const float h = sr->size.y * std::abs(s.y) / unitsPerPixel;
            const engine::Color c = sr->sprite.empty() ? sr->color : TintFor(sr->sprite);
            FillRect(ToWindow({p.x - w / 2, p.y - h / 2, w, h}, e.application), c, sr->color.a);
        }
    }

    void DrawInterface(engine::Engine& e) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        const float scale = float(h) / e.application.screenHeight;
        for (const auto& item : e.Module<engine::EventSystem>().DrawList()) {
            const SDL_FRect box = ToWindow(item.rect, e.application);
            if (item.clipped) {
                const SDL_FRect c = ToWindow(item.clip, e.application);
                const SDL_Rect clip{int(c.x), int(c.y), int(c.w + 0.5f), int(c.h + 0.5f)};
                SDL_RenderSetClipRect(renderer, &clip);
            }
            if (auto* text = dynamic_cast<engine::Text*>(item.graphic)) {
                DrawText(*text, box, item.alpha, scale);
            } else if (auto* image = dynamic_cast<engine::Image*>(item.graphic)) {
                SDL_FRect r = box;
                if (image->fillMethod == engine::Image::FillMethod::Horizontal)
                    r.w *= image->fillAmount();
                else if (image->fillMethod == engine::Image::FillMethod::Vertical) {
                    r.y += r.h * (1 - image->fillAmount());
                    r.h *= image->fillAmount();
                }
                const engine::Color c =
                    image->sprite.empty() ? image->color : TintFor(image->sprite);
                FillRect(r, c, item.alpha);
            } else if (item.graphic) {
                FillRect(box, item.graphic->color, item.alpha);
            }
            if (item.clipped) SDL_RenderSetClipRect(renderer, nullptr);
        }
    }

    bool Screenshot(const std::string& file) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return false;
        bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                       s->pitch) == 0 &&
                  SDL_SaveBMP(s, file.c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no window: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_RESIZABLE);
    if (!impl->window) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (!impl->renderer) {
        error = std::string("no renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    if (TTF_Init() == 0)
        for (const char* path : kFontPaths)
            if (SDL_RWops* f = SDL_RWFromFile(path, "rb")) {
                SDL_RWclose(f);
                impl->fontPath = path;
                break;
            }
    if (impl->fontPath.empty()) engine::Debug::LogWarning("No font found: texts are not drawn.");
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

int Window::Run(engine::Engine& e) {
    engine::Engine::Scope scope(e);
    auto sound = SoundOutput::Open(e);
    auto& ui = e.Module<engine::EventSystem>();
    int w = 0, h = 0;
    // Mouse in window pixels to game screen pixels (origin bottom left).
    auto toScreen = [&](int x, int y) {
        SDL_GetWindowSize(impl_->window, &w, &h);
        return engine::Vec2{float(x) / float(w) * e.application.screenWidth,
                            (1 - float(y) / float(h)) * e.application.screenHeight};
    };
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = double(SDL_GetPerformanceFrequency());
    double elapsed = 0;
    bool running = true;
    while (running && !e.quitRequested()) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT) {
                        const auto p = toScreen(ev.button.x, ev.button.y);
                        ui.DeviceDown(p);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT) {
                        const auto p = toScreen(ev.button.x, ev.button.y);
                        ui.DeviceUp(p);
                    }
                    break;
                case SDL_MOUSEMOTION: {
                    const auto p = toScreen(ev.motion.x, ev.motion.y);
                    ui.DeviceMove(p, (ev.motion.state & SDL_BUTTON_LMASK) != 0);
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) e.SetFocus(false);
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) e.SetFocus(true);
                    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) e.SetPause(true);
                    if (ev.window.event == SDL_WINDOWEVENT_RESTORED) e.SetPause(false);
                    break;
                default:
                    break;
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // Long stalls (a dragged window) count as one slow frame, not a burst of game time.
        const double dt = std::min(double(now - last) / frequency, 0.1);
        last = now;
        elapsed += dt;
        e.DisplayFrame(float(dt));
        if (sound) sound->Update();
        SDL_SetRenderDrawColor(impl_->renderer, 24, 30, 38, 255);
        SDL_RenderClear(impl_->renderer);
        impl_->DrawWorld(e);
        impl_->DrawInterface(e);
        const bool ending =
            impl_->options.exitAfterSeconds > 0 && elapsed >= impl_->options.exitAfterSeconds;
        if (ending && !impl_->options.screenshot.empty() &&
            !impl_->Screenshot(impl_->options.screenshot))
            engine::Debug::LogError("Could not write the screenshot " + impl_->options.screenshot +
                                    ": " + SDL_GetError());
        SDL_RenderPresent(impl_->renderer);
        if (ending) running = false;
        // Without vsync, do not spin faster than the target frame rate.
        const int target = e.time.targetFrameRate > 0 ? e.time.targetFrameRate : 60;
        const double spent = double(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < 1.0 / target) SDL_Delay(Uint32((1.0 / target - spent) * 1000));
    }
    sound.reset();
    e.Quit();
    return 0;
}

}  // namespace frontend
