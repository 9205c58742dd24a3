#include <functional>
#include <limits>

#include "BattleFixture.hpp"
#include "battle/NearestIndex.hpp"

using namespace game;
using engine::Vec3;

namespace {

class NearestIndexTest : public BattleFixture {};

// The grid behind big registries must answer exactly as the linear rule: random fields on a
// coarse lattice (many exact ties), some fighters dead or off the field, queries on and off the
// lattice and outside the field.
TEST_F(NearestIndexTest, GridAgreesWithTheLinearScanIncludingTies) {
    engine::Random rng(7);
    std::vector<Enemie*> enemies;
    for (int i = 0; i < 300; ++i) {
        const Vec3 at{float(rng.Range(-15, 16)) * 0.5f, float(rng.Range(-15, 16)) * 0.5f, 0};
        enemies.push_back(Dummy(at));
    }
    for (int round = 0; round < 6; ++round) {
        for (auto* e : field.manager->Enemies()) {
            const Vec3 p{float(rng.Range(-15, 16)) * 0.5f, float(rng.Range(-15, 16)) * 0.5f, 0};
            e->transform().localPosition = p;
        }
        // A few leave the field; a few die (and leave the registry).
        for (int k = 0; k < 10; ++k) {
            auto& list = field.manager->Enemies();
            Enemie* e = list[size_t(rng.Range(0, int(list.size())))];
            if (k % 2)
                e->gameObject().SetActive(false);
            else
                e->TakeDamage(1e9);
        }
        field.manager->InvalidateNearestIndex();
        ASSERT_GE(field.manager->Enemies().size(), BattleManager::kIndexThreshold);
        int ties = 0;
        for (int q = 0; q < 400; ++q) {
            const bool lattice = q % 2 == 0;
            const Vec3 from = lattice ? Vec3{float(rng.Range(-20, 21)) * 0.5f,
                                             float(rng.Range(-20, 21)) * 0.5f, 3}
                                      : Vec3{rng.Range(-12.0f, 12.0f), rng.Range(-12.0f, 12.0f), 0};
            Enemie* linear = BattleManager::FindNearest(field.manager->Enemies(), from);
            Enemie* indexed = field.manager->NearestEnemy(from);
            ASSERT_EQ(indexed, linear) << "round " << round << " query " << q;
            // Count queries where another entry sits at the same distance.
            int same = 0;
            for (auto* e : field.manager->Enemies())
                if (e->IsTargetable() &&
                    engine::Mathf::PlanarDistance(e->transform().Position(), from) ==
                        engine::Mathf::PlanarDistance(linear->transform().Position(), from))
                    ++same;
            ties += same > 1;
        }
        EXPECT_GT(ties, 20) << "the field really has ties";
    }
    for (auto* e : enemies) e->gameObject().SetActive(false);
    field.manager->InvalidateNearestIndex();
    EXPECT_EQ(field.manager->NearestEnemy({0, 0, 0}), nullptr);
}

// Just what the grid reads of a registry entry.
struct Spot {
    struct Place {
        Vec3 at;
        Vec3 Position() const { return at; }
    } place;
    const Place& transform() const { return place; }
};

// The rule itself: smallest planar distance, the earlier entry on ties, rejected ones skipped.
int Linear(const std::vector<Spot*>& spots, Vec3 from, const std::vector<bool>& accepted) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < spots.size(); ++i) {
        if (!accepted[i]) continue;
        const float d = engine::Mathf::PlanarDistance(from, spots[i]->place.at);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// The grid rules cells and whole rings out by bounds: fields of every shape, far from the origin
// or not, with queries inside, on the entries, just past the edge and far away must all get the
// linear rule's answer, whichever entries the caller rejects.
TEST(NearestIndexGridTest, AgreesWithTheLinearRuleOnFieldsOfEveryShape) {
    struct Shape {
        const char* name;
        int count;
        std::function<Vec3(engine::Random&, int)> place;
    };
    const std::vector<Shape> shapes = {
        {"uniform", 500,
         [](engine::Random& r, int) {
             return Vec3{r.Range(0.f, 50.f), r.Range(0.f, 100.f), 0};
         }},
        {"lattice with ties", 400,
         [](engine::Random& r, int) {
             return Vec3{float(r.Range(0, 12)) * 0.75f, float(r.Range(0, 12)) * 0.75f, 0};
         }},
        {"two far clusters", 300,
         [](engine::Random& r, int i) {
             const float x = i % 2 ? 0.f : 400.f;
             return Vec3{x + r.Range(-2.f, 2.f), r.Range(-2.f, 2.f), 0};
         }},
        {"a thin line", 200,
         [](engine::Random& r, int) {
             return Vec3{r.Range(-30.f, 30.f), 5, 0};
         }},
        {"far from the origin", 400,
         [](engine::Random& r, int) {
             return Vec3{20000 + r.Range(0.f, 40.f), -15000 + r.Range(0.f, 40.f), 0};
         }},
        {"a lattice far out, where floats are coarse", 400,
         [](engine::Random& r, int) {
             return Vec3{1e6f + float(r.Range(0, 30)) * 0.5f, -1e6f + float(r.Range(0, 30)) * 0.5f,
                         0};
         }},
        {"all on one point", 100,
         [](engine::Random&, int) {
             return Vec3{3, -4, 0};
         }},
        {"one entry", 1,
         [](engine::Random&, int) {
             return Vec3{1, 1, 0};
         }},
    };
    engine::Random rng(11);
    for (const Shape& shape : shapes) {
        std::vector<Spot> storage(size_t(shape.count));
        std::vector<Spot*> spots;
        for (int i = 0; i < shape.count; ++i) {
            storage[size_t(i)].place.at = shape.place(rng, i);
            spots.push_back(&storage[size_t(i)]);
        }
        NearestIndex index;
        index.Build(spots);
        // Rejected: none, a random third, and all.
        for (int mode = 0; mode < 3; ++mode) {
            std::vector<bool> accepted(spots.size());
            for (size_t i = 0; i < spots.size(); ++i)
                accepted[i] = mode == 0 || (mode == 1 && rng.Range(0, 3) != 0);
            for (int q = 0; q < 600; ++q) {
                const Vec3 some = spots[size_t(rng.Range(0, shape.count))]->place.at;
                Vec3 from;
                switch (q % 4) {
                    case 0:  // on an entry, or next to one
                        from = some + Vec3{q % 8 ? 0.f : rng.Range(-1.f, 1.f), 0, 0};
                        break;
                    case 1:  // around the field
                        from = some + Vec3{rng.Range(-20.f, 20.f), rng.Range(-20.f, 20.f), 0};
                        break;
                    case 2:  // far away in any direction
                        from =
                            some + Vec3{rng.Range(-3000.f, 3000.f), rng.Range(-3000.f, 3000.f), 0};
                        break;
                    default:  // on the lattice of the tie-heavy field
                        from = {float(rng.Range(-4, 16)) * 0.375f,
                                float(rng.Range(-4, 16)) * 0.375f, 0};
                }
                const int want = Linear(spots, from, accepted);
                const int got = index.Query(from, [&](int k) { return bool(accepted[size_t(k)]); });
                ASSERT_EQ(got, want) << shape.name << ", rejection mode " << mode << ", query " << q
                                     << " at (" << from.x << ", " << from.y << ")";
            }
        }
    }
}

// Found by a random search: the query lies midway between two entries, far apart on a line.
// Without the allowance for rounding, the border of the earlier entry's column is computed on the
// wrong side of it, that column is ruled out, and the later entry wins the tie.
TEST(NearestIndexGridTest, ATieAcrossACellBorderIsNotLostToRounding) {
    std::vector<Spot> storage = {{{{1254.16528f, -108.592834f, 0}}},
                                 {{{2332.13696f, -108.592834f, 0}}},
                                 {{{329.229126f, -108.592834f, 0}}},
                                 {{{170.595581f, -108.592834f, 0}}},
                                 {{{1712.89575f, -108.592834f, 0}}}};
    std::vector<Spot*> spots;
    for (auto& s : storage) spots.push_back(&s);
    const std::vector<bool> all(spots.size(), true);
    const Vec3 from{2022.51636f, -108.592834f, 0};
    ASSERT_EQ(engine::Mathf::PlanarDistance(from, storage[1].place.at),
              engine::Mathf::PlanarDistance(from, storage[4].place.at));
    NearestIndex index;
    index.Build(spots);
    EXPECT_EQ(Linear(spots, from, all), 1);
    EXPECT_EQ(index.Query(from, [](int) { return true; }), 1);
}

}  // namespace
