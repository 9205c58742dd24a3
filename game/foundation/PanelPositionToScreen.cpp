/*
 * Open projects a world point to the screen, clamps the panel's x, and has the camera manager move
 * first when the point is too near the bottom or top edge. Place then runs, at once or as the
 * camera's callback, sets the panel and its arrow and reports completion. SliceBackground is
 * separate: it shifts its image's texture rectangle by speed times frame time.
 */
#include "foundation/PanelPositionToScreen.hpp"

#include "engine/Engine.hpp"
#include "engine/ui/RectTransform.hpp"
#include "foundation/CameraManager.hpp"

namespace game {

void PanelPositionToScreen::Serialize(engine::Archive& a) {
    a("_arrow", _arrow);
    a("_camera", _camera);
    a("_width", _width);
    a("_height", _height);
}

void PanelPositionToScreen::Start() {
    if (!_camera) _camera = engine::Camera::main();
    _width = engine().application.screenWidth;
    _height = engine().application.screenHeight;
}

void PanelPositionToScreen::Open(engine::Vec3 position, engine::Vec3 pointWindow,
                                 Completed completed) {
    if (!_camera) _camera = engine::Camera::main();
    // The margins below need a screen size, and Open may come before Start has read it.
    if (_width <= 0 || _height <= 0) Start();
    if (!_camera) return;
    const engine::Vec3 p = _camera->WorldToScreenPoint(position);
    // On a screen 1000 wide the margin is 250, so a point at x = 900 puts the panel at 750 while
    // the arrow stays at 900.
    const float c = GetPrecent(_width, 25);
    float x = p.x;
    if (p.x > _width - c)
        x = _width - c;
    else if (p.x < c)
        x = c;
    const float arrowX = p.x;
    // The camera may call back after the panel is gone; the handle then tests false and nothing is
    // placed.
    engine::Handle<PanelPositionToScreen> self(this);
    auto place = [self, x, arrowX, pointWindow, completed] {
        if (self) self->Place(x, arrowX, pointWindow, completed);
    };
    auto* camera = CameraManager::Get();
    // On a screen 1000 high, a y below 150 takes this branch and one above 650 the next.
    if (camera && p.y < GetPrecent(_height, 15))
        camera->MoveToPointMin(position, place);
    else if (camera && p.y > _height - GetPrecent(_height, 35))
        camera->MoveToPointMax(position, place);
    else
        place();
}

void PanelPositionToScreen::Place(float x, float arrowX, engine::Vec3 pointWindow,
                                  const Completed& completed) {
    // The anchor's screen height now, after any camera move.
    const float y = _camera ? _camera->WorldToScreenPoint(pointWindow).y : 0;
    // A panel never shown has never been laid out, and its first layout would put it back at its
    // authored place: bring it in step before moving it.
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->Sync();
    transform().SetPosition({x, y, 0});
    if (_arrow) {
        const float arrowY = _arrow->transform.Position().y;
        _arrow->transform.SetPosition({arrowX, arrowY, 0});
    }
    if (completed) completed();
}

void SliceBackground::ScrollingBG() {
    if (!_rawImage) return;
    auto r = _rawImage->uvRect;
    const float dt = engine().time.deltaTime;
    _rawImage->uvRect = {r.x + _speed.x * dt, r.y + _speed.y * dt, r.width, r.height};
}

}  // namespace game
