/*
 * Turns the corners of the agent's path into dots and lays a stretched dash between neighbouring
 * dots. Update watches the end of the path and calls UpdatePath when it moves; UpdatePath destroys
 * the old picture and builds a new one. lastPoint carries the previous corner from one IsDistance
 * call to the next, so it has to be reset before each pass over the corners.
 */
#include "commander/CommanderDrawPath.hpp"
#include "foundation/ContentRanges.hpp"

#include <cmath>
#include <numbers>
#include <optional>

#include "commander/CommanderMovement.hpp"
#include "engine/Engine.hpp"
#include "engine/Prefab.hpp"

namespace game {

namespace {
// World up is the screen's y; forward is the depth axis z.
const engine::Vec3 kUp{0, 1, 0};
const engine::Vec3 kForward{0, 0, 1};

float SquaredDistance(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
}  // namespace

void CommanderDrawPath::Serialize(engine::Archive& a) {
    a("_commanderMovement", _commanderMovement);
    a("agent", agent);
    a.Template("point", point);
    a.Template("line", line);
    a("distance", distance, ranges::kDotSpacing);
    a("height", height);
    // Loading only checks that the named templates exist. The drawn objects and the remembered
    // points are not read back, since Awake clears the lists and draws again.
    if (a.Loading()) {
        if (!point.empty() && !engine().resources.Exists(point))
            a.Fail("point", "no template \"" + point + "\" in the content folder");
        if (!line.empty() && !engine().resources.Exists(line))
            a.Fail("line", "no template \"" + line + "\" in the content folder");
    } else {
        a("points", points);
        a("lines", lines);
        a("agentPoint", agentPoint);
        a("lastPoint", lastPoint);
    }
}

void CommanderDrawPath::Awake() {
    if (!_commanderMovement) _commanderMovement = GetComponent<CommanderMovement>();
    if (!agent) agent = GetComponent<engine::NavMeshAgent>();
    points.clear();
    lines.clear();
    UpdatePath();
}

engine::GameObject* CommanderDrawPath::Create(const std::string& templatePath, engine::Vec3 at) {
    // An empty template path means that this part of the route is not drawn, without an error; a
    // template that fails to load is logged, and the caller skips it.
    if (templatePath.empty()) return nullptr;
    try {
        return &engine::Prefab::Instantiate(engine(), templatePath, nullptr, at);
    } catch (const engine::ContentError& e) {
        engine::Debug::LogError(gameObject().name() + ": cannot draw the route: " + e.what());
        return nullptr;
    }
}

float CommanderDrawPath::DashAngle(engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = a - b;
    // Too short to have a direction: no turn at all rather than a NaN one.
    if (std::sqrt(SquaredDistance(a, b)) < 0.00001f) return 0;
    // For example a = (1, 1, 0) and b = (0, 0, 0) give atan2(1, 1), which is 45 degrees.
    return std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>;
}

bool CommanderDrawPath::IsDistance(engine::Vec3 distancePoint) {
    const engine::Vec3 previous = lastPoint;
    // Moves on even when the answer is false. With a spacing of 1, corners at x = 0, 0.6 and 1.2
    // yield a dot only at 0, because each later one is 0.6 from its neighbour.
    lastPoint = distancePoint;
    return std::sqrt(SquaredDistance(previous, distancePoint)) > distance;
}

void CommanderDrawPath::ClearArray() {
    for (auto& p : points)
        if (p) engine().Destroy(p.Get());
    for (auto& l : lines)
        if (l) engine().Destroy(l.Get());
    points.clear();
    lines.clear();
}

void CommanderDrawPath::UpdatePath() {
    const engine::Vec3 from = agent ? agent->transform().Position() : transform().Position();
    // A start 100 units away along the depth axis is far from the first corner, so with the
    // default spacing of 1 that corner gets its dot.
    lastPoint = from + kForward * 100;
    ClearArray();
    // Checked after the clearing, so a commander without an agent shows no route rather than an
    // old one.
    if (!agent) return;
    for (const engine::Vec3& c : agent->PathCorners())
        if (IsDistance(c))
            if (auto* dot = Create(point, c + kUp * height)) points.emplace_back(dot);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (!points[i] || !points[i + 1]) continue;
        const engine::Vec3 a = points[i]->transform.Position();
        const engine::Vec3 b = points[i + 1]->transform.Position();
        // The dots were raised by height, so their midpoint is lowered by it again: corners at y 2
        // and 4 with height 0.01 give a mean of 3.01 and a dash at 3.
        const engine::Vec3 mid = (a + b) * 0.5f - kUp * height;
        engine::GameObject* dash = Create(line, mid);
        if (!dash) continue;
        dash->transform.localRotationZ = DashAngle(a, b);
        // The length goes into the x scale: dots 3 apart give 3, so a template one unit long just
        // fills the gap.
        dash->transform.localScale = {std::sqrt(SquaredDistance(a, b)), 1, 1};
        lines.emplace_back(dash);
    }
}

void CommanderDrawPath::Update() {
    if (!_commanderMovement || !_commanderMovement->IsMove() || !agent) return;
    // The end alone, each frame: the corners between are only worked out to draw them.
    const std::optional<engine::Vec3> end = agent->PathEnd();
    // No path yet (it is still being planned): the picture stays.
    if (!end) return;
    const engine::Vec3 d = *end;
    // The distance is squared, so the limit stands for 0.00001 units; an end that has not moved
    // causes no redraw.
    if (SquaredDistance(d, agentPoint) >= 0.0000000001f) UpdatePath();
    agentPoint = d;
    // Catches a path that shrinks to one corner while its end stays put, which the check above
    // misses. The redraw leaves at most one dot, so this does not repeat every frame.
    if (points.size() > 1 && agent->PathIsOneCorner()) UpdatePath();
}

}  // namespace game
