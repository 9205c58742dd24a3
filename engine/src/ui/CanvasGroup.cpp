/*
 * Saves group settings and tells whether the groups above an object let it interact.
 */
#include "engine/ui/CanvasGroup.hpp"

namespace engine {

void CanvasGroup::Serialize(Archive& a) {
    a("alpha", alpha);
    a("interactable", interactable);
    a("blocksRaycasts", blocksRaycasts);
}

// The object's own groups count too; disabled groups are ignored.
bool GroupsAllowInteraction(const GameObject& object) {
    for (const GameObject* g = &object; g; g = g->parent())
        for (CanvasGroup* group : g->GetComponents<CanvasGroup>())
            if (group->enabled() && !group->interactable) return false;
    return true;
}

}  // namespace engine
