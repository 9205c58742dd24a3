/*
 * Shapes the object's trigger collider from its map outline and flags the enemies that enter it.
 */
#include "battle/MovementTrigger.hpp"

#include "battle/Enemie.hpp"
#include "foundation/TiledShape.hpp"

namespace game {

void MovementTrigger::Awake() {
    auto* collider = GetComponent<engine::Collider2D>();
    if (!collider) collider = gameObject().AddComponent<engine::Collider2D>();
    collider->isTrigger = true;
    // A box or polygon already set is kept; a circle is replaced when a map outline exists.
    if (collider->shape != engine::Collider2D::Shape::Circle) return;
    // The map's outline, in the object's own frame.
    if (auto* shape = GetComponent<TiledShape>()) {
        if (!shape->_polygon.empty()) {
            collider->shape = engine::Collider2D::Shape::Polygon;
            collider->points = shape->_polygon;
        } else {
            collider->shape = engine::Collider2D::Shape::Box;
            collider->size = shape->_size;
        }
    }
}

void MovementTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    // The collider may sit on a child object of the enemy, so the search goes up through the
    // parents.
    if (auto* enemie = other.gameObject().GetComponentInParent<Enemie>())
        enemie->SetIsTriggerCastle(true);
}

}  // namespace game
