#include "tutors/TutorComponents.hpp"

#include "tutors/TutorStep.hpp"

namespace game {

void RegisterTutorComponents(engine::ComponentRegistry& r) {
    r.Register<TutorManager>("TutorManager");
}

}  // namespace game
