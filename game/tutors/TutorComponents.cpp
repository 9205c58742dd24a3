/*
 * Registers the component classes of the guided phase, each under a string equal to its class
 * name. TutorStep itself is left out: its Target is pure virtual, so it cannot be created, and
 * only the steps derived from it are registered.
 */
#include "tutors/TutorComponents.hpp"

#include "tutors/BarrackTutors.hpp"
#include "tutors/EquipmentTutors.hpp"
#include "tutors/TutorStep.hpp"
#include "tutors/UpgradeTutors.hpp"

namespace game {

void RegisterTutorComponents(engine::ComponentRegistry& r) {
    r.Register<TutorManager>("TutorManager");
    r.Register<OpenBarrackTutor>("OpenBarrackTutor");
    r.Register<BuyBarrackTutor>("BuyBarrackTutor");
    r.Register<OpenBarrackUpgradeTutor>("OpenBarrackUpgradeTutor");
    r.Register<UpgradeBarrackTutor>("UpgradeBarrackTutor");
    r.Register<OpenUpgradesTutor>("OpenUpgradesTutor");
    r.Register<BuyUpgradesTutor>("BuyUpgradesTutor");
    r.Register<OpenEquipmentTutor>("OpenEquipmentTutor");
    r.Register<OpenEquipmentItemTutor>("OpenEquipmentItemTutor");
    r.Register<EquipItemTutor>("EquipItemTutor");
}

}  // namespace game
