/*
 * Passes the skeleton handle, the skin names and the combined parts to the archive.
 */
#include "commander/CommanderAnimatorUI.hpp"

namespace game {

void CommanderAnimatorUI::Serialize(engine::Archive& a) {
    a("_skeletonAnimation", _skeletonAnimation);
    a("_combinedSkins", _combinedSkins);
    a.State("_skin", _skin.parts());
}

}  // namespace game
