/*
 * Checks how a commander works through his orders, what he does without any, and what is shown
 * around him: emoji bubble, equipped skins and the dotted route. The tests place bare marker
 * objects as sites, hand them to him as orders and step the engine until a condition holds.
 * Callbacks of these orders write into one shared list, whose sequence, times and distances are
 * then compared. The route tests build on the same fixture, while the dash angle is a static
 * function tested without an engine.
 */
#include <cmath>

#include "BuildingsFixture.hpp"
#include "commander/CommanderAnimator.hpp"
#include "commander/CommanderDrawPath.hpp"
#include "commander/EmojiPanel.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/SkeletonAnimation.hpp"

using namespace game;
using engine::Vec3;

namespace {

// Lets a bare object with a position serve as a site, so that queue and walk are tested without a
// purchase.
class CommanderTest : public BuildingsFixture {
  protected:
    engine::GameObject& Marker(const std::string& name, Vec3 at) {
        auto& g = engine->CreateObject(name);
        g.transform.localPosition = at;
        return g;
    }
    float DistanceTo(const Commander* c, const engine::GameObject& g) const {
        return engine::Mathf::PlanarDistance(c->transform().Position(), g.transform.Position());
    }
    struct Visit {
        std::string site;
        double time;
        float distance;  // of the commander from the marker when the callback ran
    };
    // An order whose callback notes when and where it ran.
    void Order(Commander* c, engine::GameObject& marker, float time = Building::kBuildTime) {
        // The callback holds the commander and the marker without owning them, so both must
        // outlive the order. Clock and distance are read inside it, which makes a visit record the
        // arrival, not the ordering.
        c->SetTarget(&marker, time, [this, c, &marker] {
            visits.push_back({marker.name(), engine->time.time, DistanceTo(c, marker)});
        });
    }
    std::vector<Visit> visits;
};

TEST_F(CommanderTest, OrdersAreServedOneAfterTheOtherInPurchaseOrder) {
    Commander* c = MakeCommander({0, 0, 0});
    // All three sites are 4 units from the start, so nearness cannot decide the sequence. D is
    // ordered while he is still walking to A and must queue behind B.
    auto& a = Marker("A", {4, 0, 0});
    auto& b = Marker("B", {-4, 0, 0});
    auto& d = Marker("D", {0, 4, 0});
    Frames(1);
    Order(c, a);
    Order(c, b);
    Frames(3);
    Order(c, d);
    ASSERT_GT(RunUntil([&] { return visits.size() == 3; }, 60), 0);
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].site, "A");
    EXPECT_EQ(visits[1].site, "B");
    EXPECT_EQ(visits[2].site, "D");
    for (const Visit& v : visits) EXPECT_LE(v.distance, Commander::kArrival) << v.site;
    // Each stay lasts its 1.5 s, and the next walk only starts after it.
    EXPECT_GT(visits[1].time - visits[0].time, 1.5 + 7.0) << "8 units at speed 1 after the stay";
    // The callback runs on arrival, so the last order is still listed when its visit is noted and
    // leaves only after its stay.
    RunUntil([&] { return c->GetBuildTargets().empty(); }, 5);
    EXPECT_TRUE(c->GetBuildTargets().empty());
}

TEST_F(CommanderTest, AnOrderPlacedDuringAStayWaitsForItsEnd) {
    Commander* c = MakeCommander({0, 0, 0});
    // Both markers lie within 0.1 of the start, 0.05 and about 0.07 away. No walking time enters,
    // so the gap between the visits is the stay alone.
    auto& a = Marker("A", {0.05f, 0, 0});
    auto& b = Marker("B", {0.05f, 0.05f, 0});
    Frames(1);
    Order(c, a);
    Frames(2);
    ASSERT_EQ(visits.size(), 1u) << "a marker within 0.1 is reached without walking";
    EXPECT_NEAR(visits[0].time, engine->time.time - 1.0 / 60, 1e-4);
    Order(c, b);
    ASSERT_GT(RunUntil([&] { return visits.size() == 2; }, 5), 0);
    EXPECT_NEAR(visits[1].time - visits[0].time, 1.5, 2.5 / 60);
}

TEST_F(CommanderTest, AnOrderWithoutCallbackIsStillWalkedAndStayedFor) {
    Commander* c = MakeCommander({0, 0, 0});
    auto& a = Marker("A", {3, 0, 0});
    Frames(1);
    c->SetTarget(&a, 2.0f, nullptr);
    ASSERT_GT(RunUntil([&] { return c->IsWaitingAtTarget(); }, 10), 2.5);
    EXPECT_LE(DistanceTo(c, a), Commander::kArrival);
    // Counted from the arrival, the stay lasts the 2 s given to SetTarget, not the default of 1.5
    // s.
    EXPECT_NEAR(RunUntil([&] { return c->GetBuildTargets().empty(); }, 5), 2.0, 2.0 / 60);
}

TEST_F(CommanderTest, AMarkerOffTheMeshIsReachedAtItsNearestPoint) {
    Commander* c = MakeCommander({15, 0, 0});
    auto& outside = Marker("Outside", {25, 0, 0});  // the field ends at x = 20
    Frames(1);
    Order(c, outside);
    ASSERT_GT(RunUntil([&] { return visits.size() == 1; }, 20), 0);
    // The nearest point of the mesh is at x = 20, 5 units short of the marker. The order counts as
    // reached there, although the marker itself is far beyond kArrival.
    EXPECT_GT(visits[0].distance, 4.0f);
    EXPECT_GT(c->transform().Position().x, 19.0f);
    EXPECT_TRUE(RunUntil([&] { return c->GetBuildTargets().empty(); }, 3) >= 0);
}

TEST_F(CommanderTest, HurryingPlaysTheWalkFasterThanStrolling) {
    // The second argument lists resting spots. Spot and site lie 6 units to either side, so he is
    // still strolling after 10 frames and still hurrying 30 frames after the order.
    Commander* c = MakeCommander({0, 0, 0}, {{-6, 0, 0}});
    auto& a = Marker("A", {6, 0, 0});
    auto* animator = c->gameObject().FindChild("View")->GetComponent<engine::Animator>();
    auto* agent = c->GetComponent<engine::NavMeshAgent>();
    engine::GameObject* dust = c->gameObject().FindChild("RunEffect");
    Frames(10);
    EXPECT_FLOAT_EQ(agent->Speed(), 0.5f) << "strolling to the resting spot";
    EXPECT_FLOAT_EQ(animator->speed, 1.0f);
    EXPECT_FALSE(dust->activeSelf());
    EXPECT_FALSE(animator->GetBool("IsFront")) << "walking along the screen is not down it";
    Order(c, a);
    Frames(30);
    EXPECT_FLOAT_EQ(agent->Speed(), 1.0f);
    EXPECT_FLOAT_EQ(animator->speed, 1.5f);
    EXPECT_TRUE(dust->activeSelf());
    // Full speed gives 1 here and a stroll at 0.5 would give 0.25, so 0.8 tells the two apart.
    EXPECT_GT(animator->GetFloat("Speed"), 0.8f) << "the squared speed of the agent";
}

TEST_F(CommanderTest, WithOneRestingSpotHeRestsThereAgainAndAgain) {
    Commander* c = MakeCommander({2, 0, 0}, {{0, 0, 0}});
    engine::GameObject* spot = engine->Find("Rest_0");
    ASSERT_GT(RunUntil([&] { return c->IsResting(); }, 10), 0);
    int rests = 0;
    // He is resting already, so starting with true keeps the rest in progress out of the count.
    bool wasResting = true;
    float worst = 0;
    // Twelve seconds of frames: even if each rest takes the full 3 s, new ones begin at about 3, 6
    // and 9 s.
    for (int i = 0; i < 60 * 12; ++i) {
        engine->Frame(1.0f / 60);
        worst = std::max(worst, DistanceTo(c, *spot));
        if (c->IsResting() && !wasResting) ++rests;
        wasResting = c->IsResting();
    }
    EXPECT_GE(rests, 3) << "rests of 1 to 3 s, one after the other";
    EXPECT_LE(worst, Commander::kArrival);
}

TEST_F(CommanderTest, WithoutRestingSpotsHeStandsAndStillBuilds) {
    Commander* c = MakeCommander({0, 0, 0});
    Frames(30);
    EXPECT_LT(engine::Mathf::PlanarDistance(c->transform().Position(), {0, 0, 0}), 1e-3f);
    EXPECT_EQ(c->GetCurrentPoint(), nullptr);
    auto& a = Marker("A", {2, 0, 0});
    Order(c, a);
    EXPECT_GT(RunUntil([&] { return visits.size() == 1; }, 10), 0);
}

TEST_F(CommanderTest, RestoredOrdersGoFirstInPurchaseOrder) {
    Commander* c = MakeCommander({0, 0, 0});
    auto& live = Marker("Live", {1, 0, 0});
    auto& third = Marker("Third", {2, 0, 0});
    auto& first = Marker("First", {3, 0, 0});
    // No frame runs in this test, so the list is read just as the calls left it. The live order is
    // first by call and by distance, yet the restored ones go ahead of it, number 2 before number
    // 7.
    c->SetTarget(&live, 1, nullptr);
    c->SetRestoredTarget(7, &third, 1, nullptr);
    c->SetRestoredTarget(2, &first, 1, nullptr);
    const auto& q = c->GetBuildTargets();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].transform, &first);
    EXPECT_EQ(q[1].transform, &third);
    EXPECT_EQ(q[2].transform, &live);
}

TEST_F(CommanderTest, EmojiBubbleNeverShowsTheLastPicture) {
    Commander* c = MakeCommander({0, 0, 0});
    auto* emoji = c->GetComponent<EmojiPanel>();
    SetFields(*emoji, {{"_emojis", {"smile", "frown"}}});
    engine::GameObject* bubble = c->gameObject().FindChild("Emoji");
    bool seenShown = false, seenHidden = false;
    for (int i = 0; i < 60 * 60; ++i) {
        engine->Frame(1.0f / 60);
        EXPECT_NE(emoji->GetShownIndex(), 1);
        (bubble->activeSelf() ? seenShown : seenHidden) = true;
    }
    // In 60 s, gaps of at most 5 s give 60 / 5 = 12 bubbles, and gaps of at least 3 s give 60 / 3
    // = 20.
    EXPECT_GE(emoji->GetShownCount(), 12) << "one every 3 to 5 s";
    EXPECT_LE(emoji->GetShownCount(), 20);
    EXPECT_TRUE(seenShown && seenHidden) << "shown for 1.5 s, then hidden";
    SetFields(*emoji, {{"_emojis", engine::Json::array()}});
    const int shown = emoji->GetShownCount();
    engine->RunFor(12);
    EXPECT_EQ(emoji->GetShownCount(), shown) << "no pictures, no bubble";
}

TEST_F(CommanderTest, SkinsCombineTheDefaultWithEquippedParts) {
    Commander* c = MakeCommander({0, 0, 0});
    auto* figure = c->gameObject().FindChild("View");
    auto* look = figure->GetComponent<CommanderAnimator>();
    auto& skeleton = figure->GetComponent<engine::SkeletonAnimation>()->skeleton;
    Frames(1);
    // The empty combined skin of the start takes parts; the rest falls back to the default.
    look->AddSkin("hat_helmet");
    EXPECT_EQ(skeleton.GetAttachment("hat"), "hat_helmet");
    EXPECT_EQ(skeleton.GetAttachment("body"), "commander_shirt");
    // Drops the parts added so far, so the hat slot falls back to the default hair.
    look->CreateNewSkin();
    EXPECT_EQ(skeleton.GetAttachment("hat"), "commander_hair");
    look->AddSkin("hat_helmet");
    look->AddSkin("arm_1_sword");
    look->AddSkin("no_such_skin");
    EXPECT_EQ(skeleton.GetAttachment("hat"), "hat_helmet");
    EXPECT_EQ(skeleton.GetAttachment("arm_1"), "arm_1_sword");
    EXPECT_EQ(skeleton.GetAttachment("body"), "commander_shirt");
    EXPECT_EQ(look->GetSkin()->name(), "combinedSkin");
    look->CreateNewSkin();
    EXPECT_EQ(skeleton.GetAttachment("hat"), "commander_hair") << "a new skin starts over";
}

// The commander starts at the origin without resting spots, so the routes drawn are those of the
// orders a test places.
class RouteTest : public CommanderTest {
  protected:
    CommanderDrawPath* route = nullptr;
    Commander* commander = nullptr;
    void SetUp() override {
        CommanderTest::SetUp();
        commander = MakeCommander({0, 0, 0});
        route = commander->GetComponent<CommanderDrawPath>();
    }
};

TEST_F(RouteTest, AStraightWalkShowsTwoDotsAndOneDashBetweenThem) {
    auto& a = Marker("A", {5, 0, 0});
    Frames(1);
    Order(commander, a);
    Frames(3);
    ASSERT_EQ(route->GetPoints().size(), 2u);
    ASSERT_EQ(route->GetLines().size(), 1u);
    const Vec3 p0 = route->GetPoints()[0]->transform.Position();
    const Vec3 p1 = route->GetPoints()[1]->transform.Position();
    EXPECT_NEAR(p1.x - p0.x, 5.0f, 0.05f);
    EXPECT_NEAR(p0.y, 0.01f, 1e-4f) << "dots sit just above the corners";
    const engine::GameObject& dash = *route->GetLines()[0];
    // The x scale stretches the dash over the full 5 units, centred at 5 / 2 = 2.5. It lies at
    // height 0, without the 0.01 that lifts the dots.
    EXPECT_NEAR(dash.transform.localScale.x, 5.0f, 0.05f);
    EXPECT_NEAR(dash.transform.Position().x, 2.5f, 0.05f);
    EXPECT_NEAR(dash.transform.Position().y, 0.0f, 1e-4f);
    // Plus and minus 180 degrees are the same direction, along negative x, hence the absolute
    // value.
    EXPECT_NEAR(std::fabs(dash.transform.localRotationZ), 180.0f, 0.5f) << "pointing from b to a";
    // Walking on does not move the dots; standing still at the site keeps them.
    const engine::GameObject* first = route->GetPoints()[0].Get();
    engine->RunFor(2);
    EXPECT_EQ(route->GetPoints()[0].Get(), first);
    ASSERT_GT(RunUntil([&] { return commander->IsWaitingAtTarget(); }, 10), 0);
    const auto shown = route->GetPoints();
    engine->RunFor(1);
    ASSERT_EQ(route->GetPoints().size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(route->GetPoints()[i], shown[i]);
}

TEST_F(RouteTest, ANewDestinationRebuildsThePictureOnTheNextFrame) {
    auto& a = Marker("A", {5, 0, 0});
    auto& b = Marker("B", {0, 6, 0});
    Frames(1);
    commander->SetTarget(&a, 0.1f, nullptr);
    commander->SetTarget(&b, 0.1f, nullptr);
    Frames(3);
    ASSERT_FALSE(route->GetPoints().empty());
    EXPECT_NEAR(route->GetPoints().back()->transform.Position().x, 5.0f, 0.05f);
    // The last dot must come to B's y of 6 plus the lift of 0.01. The check for an empty list
    // comes first because back() needs an element.
    ASSERT_GT(RunUntil(
                  [&] {
                      return !route->GetPoints().empty() &&
                             std::fabs(route->GetPoints().back()->transform.Position().y - 6.01f) <
                                 0.05f;
                  },
                  15),
              0);
}

TEST_F(RouteTest, CornersAreSampledAgainstThePreviousCornerExamined) {
    Frames(1);
    // The first corner always passes: the sampling starts 100 units away in depth.
    route->UpdatePath();
    // IsDistance remembers each corner it is given, even when it answers false, so the order of
    // these calls matters. The steps are 0.5, 0.5, 1 and 1.5, and only the last exceeds 1.
    // Measured from the last accepted corner, x = 2 would have passed.
    EXPECT_TRUE(route->IsDistance({0, 0, 0}));
    EXPECT_FALSE(route->IsDistance({0.5f, 0, 0}));
    EXPECT_FALSE(route->IsDistance({1.0f, 0, 0})) << "compared with the skipped corner, 0.5 away";
    EXPECT_FALSE(route->IsDistance({2.0f, 0, 0})) << "exactly the distance is not beyond it";
    EXPECT_TRUE(route->IsDistance({3.5f, 0, 0}));
}

// The two ends of a dash and the expected direction from b to a, in degrees.
struct DashCase {
    Vec3 a, b;
    float angle;
};

class DashAngleTest : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashAngleTest, LaysTheDashFromBToA) {
    const DashCase c = GetParam();
    const float angle = CommanderDrawPath::DashAngle(c.a, c.b);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.angle, 1e-3f);
}

// With a = (0, 2) and b = (0, 0) the dash points straight up, 90. The last two rows have no usable
// direction: equal ends, and ends about 0.000001 apart, which would strictly give 180 but count as
// equal and give 0.
INSTANTIATE_TEST_SUITE_P(Segments, DashAngleTest,
                         ::testing::Values(DashCase{{5, 0, 0}, {0, 0, 0}, 0},
                                           DashCase{{0, 0, 0}, {5, 0, 0}, 180},
                                           DashCase{{0, 2, 0}, {0, 0, 0}, 90},
                                           DashCase{{1, 1, 0}, {1, 1, 0}, 0},
                                           DashCase{{1, 1, 0}, {1.000001f, 1, 0}, 0}));

}  // namespace
