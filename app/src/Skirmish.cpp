/*
 * Plays a headless battle between two equal sides and times its frames. RunSkirmish places the
 * fighters from a fixed number sequence, enters them in an arena on its own stack and steps the
 * engine. In its update a fighter asks the arena for the nearest opponent and either walks towards
 * it or hits it. A move or a removal marks that side's grid stale, and the next grid search
 * against the side rebuilds it.
 */
#include "app/Skirmish.hpp"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <vector>

#include "battle/BattleManager.hpp"
#include "battle/NearestIndex.hpp"
#include "engine/Engine.hpp"

namespace app {

namespace {

class SkirmishArena;

// One fighter of the skirmish; its update is the whole rule.
class SkirmishFighter : public engine::Component {
  public:
    RR_COMPONENT(SkirmishFighter)
    bool IsTargetable() const { return health > 0; }

    SkirmishArena* arena = nullptr;
    // Indexes the arena's arrays and is flipped as 1 - side, so it must be 0 or 1.
    int side = 0;
    float health = 100;
    float cooldown = 0;

  protected:
    void Update() override;
    void OnDestroy() override;
};

// The two sides' registries in creation order, and the nearest rule over them.
class SkirmishArena {
  public:
    static constexpr float kDt = 1.0f / 60;

    std::vector<SkirmishFighter*> sides[2];

    // The battle manager's rule; big sides through the same kind of grid it keeps.
    SkirmishFighter* NearestOpponent(const SkirmishFighter& self) {
        const int other = 1 - self.side;
        const auto& registry = sides[other];
        const engine::Vec3 from = self.transform().Position();
        if (registry.size() < game::BattleManager::kIndexThreshold)
            return game::BattleManager::FindNearest(registry, from);
        Grid& g = grids[other];
        if (g.dirty) {
            g.index.Build(registry);
            g.dirty = false;
        }
        // The index answers with positions in the registry, which is why an erase must mark the
        // grid stale. Damage does not mark it, so the filter reads health at query time.
        const int i =
            g.index.Query(from, [&](int k) { return registry[size_t(k)]->IsTargetable(); });
        return i < 0 ? nullptr : registry[size_t(i)];
    }
    // A side moved or lost a fighter: its grid is out of date.
    void Changed(int side) { grids[side].dirty = true; }
    void Remove(SkirmishFighter* f) {
        auto& r = sides[f->side];
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] == f) {
                r.erase(r.begin() + std::ptrdiff_t(i));
                break;
            }
        Changed(f->side);
    }
    int Alive(int side) const {
        int n = 0;
        for (auto* f : sides[side]) n += f->IsTargetable();
        return n;
    }

  private:
    struct Grid {
        game::NearestIndex index;
        bool dirty = true;
    };
    Grid grids[2];
};

void SkirmishFighter::Update() {
    // The health test keeps a fighter at zero from striking if its update still comes.
    if (health <= 0 || !arena) return;
    SkirmishFighter* target = arena->NearestOpponent(*this);
    if (target) {
        const engine::Vec3 p = transform().Position(), q = target->transform().Position();
        const float d = engine::Mathf::PlanarDistance(p, q);
        // Beyond 0.5 it walks 2 units a second, about 0.033 a frame: from x = 0 towards a target
        // at x = 10 it lands on 0.033. The bound also keeps d away from zero in the division.
        if (d > 0.5f) {
            const float step = std::min(2.0f * SkirmishArena::kDt, d);
            transform().localPosition = {p.x + (q.x - p.x) / d * step, p.y + (q.y - p.y) / d * step,
                                         p.z};
            arena->Changed(side);
        } else if (cooldown <= 0) {
            target->health -= 10;
            if (target->health <= 0) engine().Destroy(&target->gameObject());
            cooldown = 1;
        }
    }
    // Runs down while walking too, so a fighter that has walked long enough hits on arrival; after
    // that about 60 updates pass between hits.
    cooldown -= SkirmishArena::kDt;
}

void SkirmishFighter::OnDestroy() {
    if (arena) arena->Remove(this);
}

// x' = (1103515245 x + 12345) mod 2^31, seed 1; each draw divided by 2^31.
struct Lcg {
    uint64_t x = 1;
    float Next() {
        // Both factors are below 2^31, so the product fits 64 bits. The first draw is 1103527590 /
        // 2^31, about 0.514, which puts the first fighter at x = 25.7.
        x = (1103515245ull * x + 12345ull) % (1ull << 31);
        return float(double(x) / double(1ull << 31));
    }
};

}  // namespace

SkirmishResult RunSkirmish(int n, int frames) {
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine e(config);
    engine::Engine::Scope scope(e);
    e.scenes.CreateScene("Skirmish");
    SkirmishArena arena;
    Lcg lcg;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < n; ++i) {
            const float x = (side == 0 ? 0.0f : 50.0f) + 50 * lcg.Next();
            const float y = 100 * lcg.Next();
            auto& g = e.CreateObject("Fighter");
            g.transform.localPosition = {x, y, 0};
            auto* f = g.AddComponent<SkirmishFighter>();
            f->arena = &arena;
            f->side = side;
            arena.sides[side].push_back(f);
        }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) e.Frame(SkirmishArena::kDt);
    const auto stop = std::chrono::steady_clock::now();
    SkirmishResult r;
    r.n = n;
    r.frames = frames;
    r.aliveA = arena.Alive(0);
    r.aliveB = arena.Alive(1);
    r.wallMs = std::chrono::duration<double, std::milli>(stop - start).count();
    // The arena is declared after the engine and so dies first; with the link cut, an OnDestroy
    // during the engine's teardown does not reach into it.
    for (auto& side : arena.sides)
        for (auto* f : side) f->arena = nullptr;
    return r;
}

int RunSkirmishBench(int n, std::ostream& out) {
    const SkirmishResult r = RunSkirmish(n);
    char line[160];
    std::snprintf(line, sizeof line, "rampart n=%d frames=%d alive_a=%d alive_b=%d wall_ms=%.1f",
                  r.n, r.frames, r.aliveA, r.aliveB, r.wallMs);
    out << line << std::endl;
    return 0;
}

}  // namespace app
