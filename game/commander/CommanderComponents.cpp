/*
 * Ties each commander component class to a string name in the engine's registry. The strings are
 * written out separately from the class names, so renaming a class leaves its registered name as
 * it was.
 */
#include "commander/CommanderComponents.hpp"

#include "commander/Commander.hpp"
#include "commander/CommanderAnimator.hpp"
#include "commander/CommanderAnimatorUI.hpp"
#include "commander/CommanderDrawPath.hpp"
#include "commander/CommanderMovement.hpp"
#include "commander/EmojiPanel.hpp"
#include "engine/Engine.hpp"

namespace game {

void RegisterCommanderComponents(engine::ComponentRegistry& r) {
    r.Register<Commander>("Commander");
    r.Register<CommanderMovement>("CommanderMovement");
    r.Register<CommanderAnimator>("CommanderAnimator");
    r.Register<CommanderAnimatorUI>("CommanderAnimatorUI");
    r.Register<EmojiPanel>("EmojiPanel");
    r.Register<CommanderDrawPath>("CommanderDrawPath");
}

}  // namespace game
