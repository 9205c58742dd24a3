/*
 * Connects agent components to the navigation world. The module collects areas and settings, marks
 * itself dirty when they change, and Rebuild makes a new mesh and world under a new generation
 * number. Each agent remembers the generation it joined, so its world id is used only with the
 * world that issued it, and Ensure joins the current one when needed. On each update the module
 * first passes outside transform changes to the world, then advances it, then writes the results
 * back. The agent's written_ position is what tells its own movement from someone else's.
 */
#include "engine/nav/NavMeshAgent.hpp"

#include <cmath>

namespace engine {

namespace {
// Squared distance, so a move of up to 0.0001 units counts as standing still.
constexpr float kMovedSq = 1e-8f;

Vec2 Plane(Vec3 v) {
    return {v.x, v.y};
}
}  // namespace

// ---- service -------------------------------------------------------------------------------

NavigationModule::~NavigationModule() {
    for (NavMeshAgent* a : agents_) {
        a->service_ = nullptr;
        a->index_ = SIZE_MAX;
    }
}

// Only marks the mesh as out of date, so a run of additions does not cause a build for each. The
// id is what RemoveArea takes.
uint64_t NavigationModule::AddArea(std::vector<Vec2> outline, bool obstacle) {
    const uint64_t id = nextArea_++;
    areas_.push_back({id, std::move(outline), obstacle});
    dirty_ = true;
    return id;
}

void NavigationModule::RemoveArea(uint64_t id) {
    const auto before = areas_.size();
    std::erase_if(areas_, [id](const Area& a) { return a.id == id; });
    // An unknown id changes nothing and so causes no rebuild.
    if (areas_.size() != before) dirty_ = true;
}

void NavigationModule::SetAgentRadius(float radius) {
    if (radius == agentRadius_) return;
    agentRadius_ = radius;
    dirty_ = true;
}

void NavigationModule::SetWorldSettings(const NavWorldSettings& settings) {
    settings_ = settings;
    dirty_ = true;
}

// Replaces the world from the stored areas and returns null on failure, with the reason in error_.
// The flag is cleared up front, so it stays clear after a failed build until an input changes.
NavWorld* NavigationModule::Rebuild() {
    dirty_ = false;
    world_.reset();
    // Raised even if the build then fails, since the old world is gone and ids from it must no
    // longer match.
    ++generation_;
    NavMeshInput input;
    input.agentRadius = agentRadius_;
    // Outlines are copied, not moved, because later rebuilds need them again.
    for (const Area& a : areas_)
        (a.obstacle ? input.obstacles : input.walkable).push_back(a.outline);
    // Recorded but not logged, unlike a failed build.
    if (input.walkable.empty()) {
        error_ = "no walkable area";
        return nullptr;
    }
    NavMeshBuildResult built = NavMesh::Build(input);
    if (!built) {
        error_ = built.error;
        Debug::LogError("Navigation mesh: " + error_);
        return nullptr;
    }
    error_.clear();
    world_ = std::make_unique<NavWorld>(built.mesh, settings_);
    return world_.get();
}

void NavigationModule::Add(NavMeshAgent& agent) {
    // SIZE_MAX marks an agent that is not registered, so a second Add has no effect.
    if (agent.index_ != SIZE_MAX) return;
    agent.index_ = agents_.size();
    agents_.push_back(&agent);
}

// Constant-time removal: the last agent takes the freed place, so the order of agents_ is not
// kept. The address check ignores an agent whose index does not lead back to itself.
void NavigationModule::Remove(NavMeshAgent& agent) {
    const std::size_t i = agent.index_;
    if (i >= agents_.size() || agents_[i] != &agent) return;
    agents_[i] = agents_.back();
    agents_[i]->index_ = i;
    agents_.pop_back();
    // Must come last: when the agent is itself the last entry, the swap above has just written i
    // into its index_.
    agent.index_ = SIZE_MAX;
}

void NavigationModule::OnUpdate() {
    // With no agents the world is not even asked for.
    if (agents_.empty()) return;
    NavWorld* world = World();
    if (!world) return;
    for (NavMeshAgent* a : agents_) {
        // An agent that cannot join, for example because no mesh point is found near it, is passed
        // over and tried again on the next update.
        if (!a->Ensure()) continue;
        a->SyncFromTransform();
    }
    world->Update(engine_.time.deltaTime);
    for (NavMeshAgent* a : agents_) a->SyncToTransform();
}

// ---- agent ---------------------------------------------------------------------------------

namespace {
// For the getters: gives null when the agent has not joined the current generation, so they return
// a default instead of making it join as Ensure does.
NavWorld* Live(NavigationModule* s, uint64_t generation) {
    return s && s->Generation() == generation ? s->World() : nullptr;
}
}  // namespace

void NavMeshAgent::Serialize(Archive& a) {
    a("speed", params_.speed);
    a("acceleration", params_.acceleration);
    a("radius", params_.radius);
    a("stoppingDistance", params_.stoppingDistance);
    a("avoidance", params_.avoidance);
    a("updateRotation", updateRotation);
    a("updateUpAxis", updateUpAxis);
    // Loading goes through SetIsStopped so that an agent already in the world is stopped or
    // resumed too. The path flags are written out only, as they follow from the world's state.
    if (a.Loading()) {
        bool stopped = stopped_;
        a("isStopped", stopped);
        if (stopped != stopped_) SetIsStopped(stopped);
    } else {
        a("isStopped", stopped_);
        bool pending = PathPending(), has = HasPath();
        a("pathPending", pending);
        a("hasPath", has);
    }
}

// Only registers the agent; it enters the world on the first Ensure that succeeds.
void NavMeshAgent::OnEnable() {
    service_ = &engine().Module<NavigationModule>();
    service_->Add(*this);
    writtenValid_ = false;
}

void NavMeshAgent::OnDisable() {
    Release();
    if (service_) service_->Remove(*this);
    // Forgotten so that enabling the agent again does not send it to the old destination. The
    // stopped state is kept.
    hasDestination_ = false;
}

// Returns the world with this agent in it, adding it if the world is new to it, or null if that is
// impossible. Callers may use id_ only after a non-null result.
NavWorld* NavMeshAgent::Ensure() {
    if (!service_ || index_ == SIZE_MAX) return nullptr;
    NavWorld* world = service_->World();
    if (!world) return nullptr;
    // Only Release takes an agent out of its world, and a new world has a new generation: a
    // matching generation needs no look at the world's agent table.
    if (generation_ == service_->Generation() && id_) return world;
    const Vec3 p = transform().Position();
    id_ = world->AddAgent(Plane(p), params_);
    generation_ = service_->Generation();
    if (!id_) return nullptr;
    // Taken from the world and not from the transform, since joining moves the agent to the
    // nearest mesh point.
    written_ = world->Position(id_);
    writtenValid_ = true;
    // A new world knows nothing of earlier orders, so they are repeated here. This is how a stop
    // or a destination outlasts a rebuild.
    if (stopped_) world->Stop(id_);
    if (hasDestination_) world->SetDestination(id_, destination_);
    return world;
}

// The generation check matters because an id from an earlier world could match another agent's
// slot in this one.
void NavMeshAgent::Release() {
    if (service_ && generation_ == service_->Generation())
        if (NavWorld* world = service_->world_.get()) world->RemoveAgent(id_);
    id_ = {};
    writtenValid_ = false;
}

void NavMeshAgent::SyncFromTransform() {
    const Vec2 p = Plane(transform().Position());
    const float dx = p.x - written_.x, dy = p.y - written_.y;
    if (writtenValid_ && dx * dx + dy * dy <= kMovedSq) return;
    // Moved by someone else (a spawn point, a pool): the agent follows.
    if (NavWorld* world = service_->world_.get()) {
        world->Warp(id_, p);
        written_ = world->Position(id_);
        writtenValid_ = true;
        // Warp drops the path in the world, so the destination has to be asked for again.
        if (hasDestination_) world->SetDestination(id_, destination_);
    }
}

void NavMeshAgent::SyncToTransform() {
    NavWorld* world = service_ ? service_->world_.get() : nullptr;
    if (!world || !world->IsValid(id_)) return;
    const Vec2 p = world->Position(id_);
    // An exact comparison: an agent that did not move leaves its transform untouched.
    if (writtenValid_ && p.x == written_.x && p.y == written_.y) return;
    const Vec3 cur = transform().Position();
    transform().SetPosition({p.x, p.y, cur.z});
    // Read back instead of using p, so that rounding inside the transform is not mistaken for an
    // outside move next time.
    written_ = Plane(transform().Position());
    writtenValid_ = true;
}

// The value is stored first, so it also holds when there is no world yet and is applied on
// joining. The other setters work the same way.
void NavMeshAgent::SetSpeed(float speed) {
    params_.speed = speed;
    if (NavWorld* w = Ensure()) w->SetSpeed(id_, speed);
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    params_.acceleration = acceleration;
    if (NavWorld* w = Ensure()) w->SetParams(id_, params_);
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    params_.stoppingDistance = distance;
    if (NavWorld* w = Ensure()) w->SetParams(id_, params_);
}

// True means the request was accepted, not that a path exists; a search may wait for a later
// update. With no world the point is not remembered, so the caller has to ask again.
bool NavMeshAgent::SetDestination(Vec3 point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    NavWorld* w = Ensure();
    if (!w) return false;
    destination_ = Plane(point);
    hasDestination_ = true;
    return w->SetDestination(id_, destination_);
}

// In a live world this is the goal after it was moved onto the mesh, or the nearest reachable
// point once planned, so it can differ from the point asked for. Otherwise it is the last accepted
// request.
Vec3 NavMeshAgent::Destination() const {
    const float z = transform().Position().z;
    if (service_ && service_->world_ && generation_ == service_->Generation()) {
        const Vec2 d = service_->world_->Destination(id_);
        return {d.x, d.y, z};
    }
    return {destination_.x, destination_.y, z};
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    // Fighters in a fight stop every frame: a live agent that already agrees is left alone
    // (the world's flag only changes through here, and a new agent takes stopped_ on joining).
    if (stopped == stopped_ && id_ && Live(service_, generation_)) return;
    stopped_ = stopped;
    if (NavWorld* w = Ensure()) {
        if (stopped)
            w->Stop(id_);
        else
            w->Resume(id_);
    }
}

void NavMeshAgent::ResetPath() {
    // Cleared before Ensure, which would otherwise hand the old destination to a world the agent
    // is just joining.
    hasDestination_ = false;
    if (NavWorld* w = Ensure()) w->ResetPath(id_);
}

// Without a world the transform is simply placed at the position, and the result is false.
bool NavMeshAgent::Warp(Vec3 position) {
    NavWorld* w = Ensure();
    if (!w) {
        transform().SetPosition(position);
        return false;
    }
    hasDestination_ = false;
    const bool ok = w->Warp(id_, Plane(position));
    // The world decides where the agent ends up: the nearest mesh point, or its former place if
    // the warp failed. Only z is taken from the caller as it is.
    const Vec2 p = w->Position(id_);
    transform().SetPosition({p.x, p.y, position.z});
    written_ = Plane(transform().Position());
    writtenValid_ = true;
    return ok;
}

Vec3 NavMeshAgent::Velocity() const {
    NavWorld* w = Live(service_, generation_);
    if (!w) return {};
    const Vec2 v = w->Velocity(id_);
    return {v.x, v.y, 0};
}

bool NavMeshAgent::PathPending() const {
    NavWorld* w = Live(service_, generation_);
    return w && w->PathPending(id_);
}

bool NavMeshAgent::HasPath() const {
    NavWorld* w = Live(service_, generation_);
    return w && w->HasPath(id_);
}

bool NavMeshAgent::HasArrived() const {
    NavWorld* w = Live(service_, generation_);
    if (!w || !w->IsValid(id_)) return false;
    if (w->HasArrived(id_)) return true;
    // Also true when the search has finished without any path, so a caller waiting for arrival is
    // not left waiting for a walk that will not begin.
    return hasDestination_ && !w->PathPending(id_) && !w->HasPath(id_);
}

// Infinite while a first path is still pending, and 0 when there is no live world or no path, so 0
// alone does not prove arrival.
float NavMeshAgent::RemainingDistance() const {
    NavWorld* w = Live(service_, generation_);
    return w ? w->RemainingDistance(id_) : 0.0f;
}

std::vector<Vec3> NavMeshAgent::PathCorners() const {
    std::vector<Vec3> out;
    NavWorld* w = Live(service_, generation_);
    if (!w) return out;
    // The mesh is flat, so the corners all take the agent's current z.
    const float z = transform().Position().z;
    for (Vec2 c : w->PathCorners(id_)) out.push_back({c.x, c.y, z});
    return out;
}

std::optional<Vec3> NavMeshAgent::PathEnd() const {
    NavWorld* w = Live(service_, generation_);
    if (!w) return std::nullopt;
    const std::optional<Vec2> end = w->PathEnd(id_);
    if (!end) return std::nullopt;
    return Vec3{end->x, end->y, transform().Position().z};
}

bool NavMeshAgent::PathIsOneCorner() const {
    NavWorld* w = Live(service_, generation_);
    return w && w->PathIsOneCorner(id_);
}

// Tells whether the agent is registered in the current world; the transform's position is not
// tested against the mesh.
bool NavMeshAgent::IsOnMesh() const {
    NavWorld* w = Live(service_, generation_);
    return w && w->IsValid(id_);
}

void RegisterNavigationComponents(ComponentRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
