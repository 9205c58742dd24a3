/*
 * Picks the main camera among the loaded scenes and converts points between world and screen for
 * an orthographic view centred on the camera.
 */
#include "engine/Camera.hpp"

namespace engine {

// The first enabled camera marked isMain wins at once; failing that, the first enabled one found.
// Null if there is none.
Camera* Camera::main() {
    Engine& e = Engine::Current();
    Camera* first = nullptr;
    for (Scene* s : e.scenes.loadedScenes())
        for (auto& root : s->roots())
            for (Camera* c : root->GetComponentsInChildren<Camera>()) {
                if (!c->enabled()) continue;
                if (c->isMain) return c;
                if (!first) first = c;
            }
    return first;
}

float Camera::pixelWidth() const {
    return engine().application.screenWidth;
}
float Camera::pixelHeight() const {
    return engine().application.screenHeight;
}

// orthographicSize is half the view's height: 5.4 on a 1080 pixel screen gives 0.01 units a pixel,
// so a point 1 unit right of the camera lands 100 pixels right of centre.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 c = transform().Position();
    const float h = pixelHeight(), w = pixelWidth();
    const float unitsPerPixel = 2 * orthographicSize / h;
    return {(world.x - c.x) / unitsPerPixel + w / 2, (world.y - c.y) / unitsPerPixel + h / 2,
            world.z};
}

// The exact inverse of WorldToScreenPoint; z passes through unchanged in both.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec3 c = transform().Position();
    const float h = pixelHeight(), w = pixelWidth();
    const float unitsPerPixel = 2 * orthographicSize / h;
    return {c.x + (screen.x - w / 2) * unitsPerPixel, c.y + (screen.y - h / 2) * unitsPerPixel,
            screen.z};
}

}  // namespace engine
