#pragma once

#include "engine/GameObject.hpp"

namespace engine {

// A layout rectangle anchored in its parent's rectangle. Units are the canvas's (reference)
// units; under a screen-space canvas the world position of an object is its screen pixel
// position, origin at the bottom left, y up.
//
// The anchored position and the transform's local position are two views of one value: writing
// either one works (a tween on the world position, a panel placed at a screen point), and the
// next read or layout pass reconciles them. When the parent's rectangle changes (a new screen
// size), the anchored position is kept and the local position follows. At the first sync the
// anchored position wins over whatever the local position held.
class RectTransform : public Component {
  public:
    RR_COMPONENT(RectTransform)
    enum class Axis { Horizontal, Vertical };

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    // The rectangle in local units, relative to the pivot.
    Rect rect() const;
    // The rectangle it would have inside a parent rectangle (for passes that walk down the tree).
    Rect RectIn(const Rect& parentRect) const;
    Vec2 size() const;
    // Sets the size along an axis whatever the anchors are (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The axis-aligned bounds in world units (screen pixels under an overlay canvas), including
    // the scale and rotation of this object and its parents.
    Rect WorldRect() const;
    Vec2 WorldCenter() const;

    // Brings the local position up to date with the anchored position, parents first.
    void Sync() const;
    void Serialize(Archive& a) override;

  private:
    friend class EventSystem;
    friend class LayoutGroup;
    // Taken up by the next sync (the layout pass syncs children right after their group).
    void SetAnchoredPositionLater(Vec2 position) {
        anchoredPosition_ = position;
        synced_ = false;
    }
    void SyncIn(const Rect& parentRect) const;  // parents must be in sync already
    Rect ParentRect() const;

    mutable Vec2 anchoredPosition_{};
    mutable Vec2 written_{};  // the local position last written by Sync
    mutable Vec2 writtenReference_{};
    mutable bool synced_ = false;
};

// The rectangle an object's children are laid out in: its RectTransform's, a root canvas's, or an
// empty one at its origin.
Rect LayoutRectOf(const GameObject& object);

}  // namespace engine
