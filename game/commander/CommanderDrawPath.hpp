#pragma once

#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/nav/NavMeshAgent.hpp"

namespace game {

class CommanderMovement;

// Draws the commander's planned route as dots at its corners joined by dashes.
class CommanderDrawPath : public engine::Component {
  public:
    RR_COMPONENT(CommanderDrawPath)

    void UpdatePath();
    void ClearArray();
    // True when `distancePoint` lies more than `distance` from the corner examined before it.
    bool IsDistance(engine::Vec3 distancePoint);
    // The z rotation, in degrees, that lays a dash's local x axis along b → a; 0 when the two
    // are too close to give a direction.
    static float DashAngle(engine::Vec3 a, engine::Vec3 b);

    const std::vector<engine::Handle<engine::GameObject>>& GetPoints() const { return points; }
    const std::vector<engine::Handle<engine::GameObject>>& GetLines() const { return lines; }
    void Serialize(engine::Archive& a) override;

  protected:
    void Awake() override;
    void Update() override;

  private:
    engine::GameObject* Create(const std::string& templatePath, engine::Vec3 at);

    engine::Handle<CommanderMovement> _commanderMovement;
    engine::Handle<engine::NavMeshAgent> agent;
    std::string point;
    std::string line;
    float distance = 1;
    float height = 0.01f;
    std::vector<engine::Handle<engine::GameObject>> points;
    engine::Vec3 agentPoint{};
    engine::Vec3 lastPoint{};
    std::vector<engine::Handle<engine::GameObject>> lines;
};

}  // namespace game
