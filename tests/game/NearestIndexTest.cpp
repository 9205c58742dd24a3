#include "BattleFixture.hpp"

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

}  // namespace
