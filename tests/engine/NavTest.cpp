/*
 * Exercises navigation end to end: polygons go into NavMesh::Build, the resulting mesh goes into a
 * NavWorld, and agents in that world are stepped at a fixed rate while their positions, velocities
 * and paths are checked. The fixture builds one walled field for each test, and a test that needs
 * other settings replaces that world before it adds agents. SetDestination queues a request and
 * Update serves it, so a test that wants to see a newly planned path must run an Update first.
 * Waits are bounded by simulated time, so an agent that gets stuck ends as a failed check and not
 * as a hang.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.hpp"
#include "engine/nav/NavWorld.hpp"

namespace engine {
namespace {

// Sixty updates make one simulated second, which is how the frame counts in the loops below turn
// into times.
constexpr float kDt = 1.0f / 60.0f;

// Corners run counter-clockwise with y pointing up, starting at the minimum corner.
std::vector<Vec2> Box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

float Dist(Vec2 a, Vec2 b) {
    return (a - b).Length();
}

// Distance from p to an axis-aligned box; negative inside.
float BoxDistance(Vec2 p, float x0, float y0, float x1, float y1) {
    // Each term is zero while the point lies within the box's span on that axis, so beside a face
    // only one term counts and past a corner both do.
    const float dx = std::max({x0 - p.x, p.x - x1, 0.0f});
    const float dy = std::max({y0 - p.y, p.y - y1, 0.0f});
    if (dx > 0 || dy > 0) return std::sqrt(dx * dx + dy * dy);
    // Inside, the depth is the gap to the nearest side. For (9.5, 3) in the box 9..11 by 0..7 the
    // gaps are 0.5, 1.5, 3 and 4, so the result is -0.5.
    return -std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
}

// A 20 x 10 field with a wall from the bottom edge up to y = 7; the only way past is above it.
// A separate island to the right cannot be reached from the field.
class NavTest : public ::testing::Test {
  protected:
    static constexpr float kWallX0 = 9, kWallX1 = 11, kWallTop = 7;

    void SetUp() override { Build({}); }

    // Replaces the whole world, agents included, so ids handed out by the earlier world must not
    // be used after this call.
    void Build(NavWorldSettings settings) {
        NavMeshInput input;
        input.walkable = {Box(0, 0, 20, 10), Box(30, 0, 35, 10)};
        // The wall starts below the field, at y = -1, so the cut crosses the bottom edge and
        // leaves no strip to slip through underneath.
        input.obstacles = {Box(kWallX0, -1, kWallX1, kWallTop)};
        NavMeshBuildResult built = NavMesh::Build(input);
        ASSERT_TRUE(built) << built.error;
        world = std::make_unique<NavWorld>(built.mesh, settings);
    }

    // Runs until the agent arrives or the time is up; returns the seconds taken.
    float WalkUntilArrived(NavAgentId id, float limit = 20.0f) {
        // Returns 0 without a single update if the agent has arrived already. Running out of time
        // is not reported as a failure here, so callers check HasArrived or the final position
        // themselves.
        float t = 0;
        for (; t < limit && !world->HasArrived(id); t += kDt) world->Update(kDt);
        return t;
    }

    std::unique_ptr<NavWorld> world;
};

// The default radius of 0.5 matters to the cases below: every outline loses that much on each side
// before anything counts as walkable.
NavMeshInput Input(std::vector<std::vector<Vec2>> walkable, std::vector<std::vector<Vec2>> cut = {},
                   float radius = 0.5f, float cellSize = 0) {
    return {std::move(walkable), std::move(cut), radius, cellSize};
}

TEST(NavMeshBuild, RejectsBadInputWithAReason) {
    // One bad coordinate is enough: x is not a number while y is an ordinary zero.
    const Vec2 nan{std::numeric_limits<float>::quiet_NaN(), 0};
    struct Case {
        const char* name;
        NavMeshInput input;
        const char* expected;
    };
    // Each row is meant to trip one particular check. The bow tie has lopsided lobes, so its
    // signed area is (-100 + 60) / 2 = -20 and it cannot pass for a flat outline. The flat outline
    // comes second to show that the message carries the right index. A strip 0.8 wide fails
    // because 0.5 of clearance per side needs more than 1.0, and the last row would take 100000
    // cells along each side.
    const std::vector<Case> cases = {
        {"no area", Input({}), "no walkable polygons"},
        {"two points", Input({{{0, 0}, {5, 0}}}), "walkable polygon 0: needs at least 3"},
        {"repeated points", Input({{{0, 0}, {0, 0}, {5, 5}, {5, 5}}}), "needs at least 3"},
        {"flat", Input({Box(0, 0, 10, 10), {{0, 0}, {5, 5}, {10, 10}}}),
         "walkable polygon 1: has no area"},
        {"not finite", Input({{{0, 0}, {5, 0}, nan}}), "point 2 is not finite"},
        {"bow tie", Input({{{0, 0}, {10, 10}, {10, 0}, {0, 6}}}), "cross"},
        {"bad obstacle", Input({Box(0, 0, 10, 10)}, {{{1, 1}, {2, 2}}}), "obstacle polygon 0"},
        {"negative radius", Input({Box(0, 0, 10, 10)}, {}, -1.0f), "agent radius"},
        {"too narrow", Input({Box(0, 0, 0.8f, 10)}), "nothing walkable is left"},
        {"all cut out", Input({Box(0, 0, 10, 10)}, {Box(-1, -1, 11, 11)}),
         "nothing walkable is left"},
        {"grid too fine", Input({Box(0, 0, 1000, 1000)}, {}, 0.5f, 0.01f), "use a larger one"},
    };
    // Non-fatal checks let the remaining rows run after one fails, and the trace names the row at
    // fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavMeshBuildResult r = NavMesh::Build(c.input);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    }
}

TEST(NavMeshBuild, JoinsOverlappingConcaveOutlines) {
    // An L from two overlapping boxes, given as one concave outline plus a copy of its corner,
    // wound clockwise: the union must be one connected walkable area.
    NavMeshInput input;
    // The first outline is clockwise and the box is counter-clockwise, so the union must not
    // depend on winding. If opposite windings cancelled out, the corner joining both arms would
    // become a hole.
    input.walkable = {{{0, 0}, {0, 10}, {3, 10}, {3, 3}, {10, 3}, {10, 0}}, Box(0, 0, 3, 3)};
    const NavMeshBuildResult built = NavMesh::Build(input);
    ASSERT_TRUE(built) << built.error;
    EXPECT_GT(built.mesh->PolygonCount(), 1);

    NavWorld world(built.mesh);
    const NavAgentId id = world.AddAgent({1.5f, 9});
    ASSERT_TRUE(world.SetDestination(id, {9, 1.5f}));
    // The path is planned during the update, so the corners can be read only after it.
    world.Update(kDt);
    const std::vector<Vec2> corners = world.PathCorners(id);
    ASSERT_GE(corners.size(), 3u);  // bends at the inner corner of the L
    EXPECT_LT(Dist(corners.back(), {9, 1.5f}), 0.01f);
    // Everything beyond (3, 3) on both axes is the notch outside the L. A corner there would mean
    // the path cuts across it; the extra 0.1 is slack.
    for (Vec2 c : corners) EXPECT_FALSE(c.x > 3.1f && c.y > 3.1f) << c.x << "," << c.y;
}

TEST_F(NavTest, WalksAroundTheObstacleWithoutEnteringIt) {
    const NavAgentId id = world->AddAgent({3, 2});
    const Vec2 goal{17, 2};
    ASSERT_TRUE(world->SetDestination(id, goal));
    world->Update(kDt);

    const std::vector<Vec2> corners = world->PathCorners(id);
    // At least the agent's own spot, a bend at each top corner of the wall, and the goal.
    ASSERT_GE(corners.size(), 4u);
    EXPECT_LT(Dist(corners.front(), world->Position(id)), 1e-3f);
    EXPECT_LT(Dist(corners.back(), goal), 1e-3f);
    // The bend goes over the top of the wall, keeping clear of it.
    bool overTheTop = false;
    for (Vec2 c : corners) {
        // The mesh is built with a clearance of 0.5; asking for 0.3 leaves room for the
        // approximate outline while still catching a path that hugs the wall.
        EXPECT_GT(BoxDistance(c, kWallX0, 0, kWallX1, kWallTop), 0.3f) << c.x << "," << c.y;
        overTheTop |= c.y > kWallTop && c.x > kWallX0 - 1 && c.x < kWallX1 + 1;
    }
    EXPECT_TRUE(overTheTop);
    // Up over the wall top and down again: about 2 x 7.8 + 3, where the straight line is 14.
    EXPECT_GT(world->RemainingDistance(id), 17.0f);
    EXPECT_LT(world->RemainingDistance(id), 19.5f);

    // The planned corners can be clear while the walked line is not, so the distance is sampled
    // after each update and the smallest one kept.
    float closest = std::numeric_limits<float>::max();
    for (float t = 0; t < 20 && !world->HasArrived(id); t += kDt) {
        world->Update(kDt);
        closest =
            std::min(closest, BoxDistance(world->Position(id), kWallX0, 0, kWallX1, kWallTop));
    }
    EXPECT_TRUE(world->HasArrived(id));
    EXPECT_GT(closest, 0.3f);
    EXPECT_LT(Dist(world->Position(id), goal), 0.01f);
    // Exact equality is intended: arriving sets the velocity to zero and does not let it fade.
    EXPECT_EQ(world->Velocity(id), (Vec2{0, 0}));
    EXPECT_EQ(world->PathCorners(id).size(), 1u);  // only the agent's own spot is left
    EXPECT_NEAR(world->RemainingDistance(id), 0.0f, 0.01f);
}

TEST_F(NavTest, OffMeshDestinationsGoToTheNearestReachablePoint) {
    struct Case {
        const char* name;
        Vec2 asked;
        Vec2 expected;  // with the 0.5 clearance
    };
    // The right edge moves in from 20 to 19.5 and the wall's left face out from 9 to 8.5. From
    // (9.5, 3) the left side is 1 away and the right side, at 11.5, is 2 away, so the left wins.
    // The island point is walkable in itself but has no route from the field, so the field's edge
    // facing it is expected.
    const Case cases[] = {
        {"beyond the right edge", {40, 5}, {19.5f, 5}},
        {"far below the field", {5, -300}, {5, 0.5f}},
        {"inside the wall", {9.5f, 3}, {8.5f, 3}},
        {"on the unreachable island", {32, 5}, {19.5f, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavAgentId id = world->AddAgent({3, 3});
        ASSERT_TRUE(world->SetDestination(id, c.asked));
        WalkUntilArrived(id);
        EXPECT_TRUE(world->HasArrived(id));
        // Mesh edges follow the build grid, so the error allowed is given in cells and scales with
        // the cell size.
        const float tolerance = 2.5f * world->Mesh().CellSize();
        EXPECT_LT(Dist(world->Position(id), c.expected), tolerance)
            << world->Position(id).x << "," << world->Position(id).y;
        EXPECT_LT(Dist(world->Destination(id), c.expected), tolerance);
        // Clears the field, so that agents left over from earlier cases cannot push the next one.
        world->RemoveAgent(id);
    }
    const NavAgentId id = world->AddAgent({3, 3});
    // A point that is not finite has no nearest spot. The request is refused outright and leaves
    // neither a path nor a queued search behind.
    EXPECT_FALSE(world->SetDestination(id, {std::nanf(""), 1}));
    EXPECT_FALSE(world->HasPath(id));
    EXPECT_FALSE(world->PathPending(id));
}

// The outward search ends however far off the point is, and finds the edge facing it, as it
// does for a point just beyond the field.
TEST_F(NavTest, NearestPointSearchEndsHoweverFarThePoint) {
    const float tolerance = 2.5f * world->Mesh().CellSize();
    // These lookups take no agent, so being reachable plays no part: the closest ground to (100,
    // 5) is the island's right side near x = 34.5, not the field. The results serve as references
    // for the farther points.
    const auto right = world->NearestPoint({100, 5}), bottom = world->NearestPoint({5, -100});
    ASSERT_TRUE(right && bottom);
    // From 1e30 on, the square of the distance exceeds the largest float, about 3.4e38, so a
    // search that compares squared distances in floats would see only infinities.
    for (float far : {1e4f, 1e7f, 1e30f, 3e38f}) {
        SCOPED_TRACE(far);
        const auto edge = world->NearestPoint({far, 5});
        ASSERT_TRUE(edge.has_value());
        EXPECT_LT(Dist(*edge, *right), tolerance);
        const auto below = world->NearestPoint({5, -far});
        ASSERT_TRUE(below.has_value());
        EXPECT_LT(Dist(*below, *bottom), tolerance);
    }
}

TEST_F(NavTest, StopKeepsThePathAndResumeWalksOn) {
    const NavAgentId id = world->AddAgent({3, 2});
    const Vec2 goal{17, 2};
    world->SetDestination(id, goal);
    // One second of walking, so that the agent is well under way and stopping has some speed to
    // remove.
    for (int i = 0; i < 60; ++i) world->Update(kDt);
    const float before = world->RemainingDistance(id);
    ASSERT_GT(world->Velocity(id).Length(), 1.0f);

    // The stop takes effect in the call itself: the velocity is checked before another update
    // runs.
    world->Stop(id);
    EXPECT_TRUE(world->IsStopped(id));
    EXPECT_EQ(world->Velocity(id), (Vec2{0, 0}));
    const Vec2 held = world->Position(id);
    for (int i = 0; i < 60; ++i) world->Update(kDt);
    EXPECT_LT(Dist(world->Position(id), held), 1e-4f);
    EXPECT_TRUE(world->HasPath(id));
    EXPECT_FALSE(world->HasArrived(id));
    // Stopping must not touch the route, so the length left matches the value taken before the
    // stop and the last corner is still the goal.
    EXPECT_NEAR(world->RemainingDistance(id), before, 1e-3f);
    ASSERT_FALSE(world->PathCorners(id).empty());
    EXPECT_LT(Dist(world->PathCorners(id).back(), goal), 1e-3f);

    world->Resume(id);
    EXPECT_FALSE(world->IsStopped(id));
    // One update is enough to move again because the kept path needs no new search.
    world->Update(kDt);
    EXPECT_GT(world->Velocity(id).Length(), 0.0f);
    WalkUntilArrived(id);
    EXPECT_TRUE(world->HasArrived(id));
    EXPECT_LT(Dist(world->Position(id), goal), 0.01f);
}

TEST_F(NavTest, ArrivesAtTheStoppingDistance) {
    // At y = 8.5 the line passes above 7.5, the wall top plus clearance, so the path length and
    // the straight distance to the goal must agree. Both are checked below.
    const Vec2 start{2, 8.5f}, goal{18, 8.5f};  // a straight run above the wall
    for (float stopping : {0.0f, 1.5f, 4.0f}) {
        SCOPED_TRACE(stopping);
        NavAgentParams params;
        params.stoppingDistance = stopping;
        const NavAgentId id = world->AddAgent(start, params);
        world->SetDestination(id, goal);
        WalkUntilArrived(id);
        ASSERT_TRUE(world->HasArrived(id));
        EXPECT_NEAR(world->RemainingDistance(id), stopping, 0.02f);
        EXPECT_NEAR(Dist(world->Position(id), goal), stopping, 0.02f);
        EXPECT_EQ(world->Velocity(id), (Vec2{0, 0}));
        EXPECT_TRUE(world->HasPath(id));
        const Vec2 rest = world->Position(id);
        // An agent at rest must stay put for another half second, although it still holds its path
        // and, in two of the cases, stands short of the goal.
        for (int i = 0; i < 30; ++i) world->Update(kDt);
        EXPECT_LT(Dist(world->Position(id), rest), 1e-4f);
        world->RemoveAgent(id);
    }
}

TEST_F(NavTest, ADestinationUnderfootIsReachedAtOnce) {
    const NavAgentId id = world->AddAgent({4, 4});
    world->SetDestination(id, {4, 4});
    // Planning and the arrival check both happen within this one update.
    world->Update(kDt);
    EXPECT_TRUE(world->HasArrived(id));
    EXPECT_EQ(world->Velocity(id), (Vec2{0, 0}));
}

TEST_F(NavTest, ANewDestinationClearsArrival) {
    const NavAgentId id = world->AddAgent({2, 8.5f});
    world->SetDestination(id, {6, 8.5f});
    WalkUntilArrived(id);
    ASSERT_TRUE(world->HasArrived(id));
    world->SetDestination(id, {2, 8.5f});
    // Checked before an update on purpose. If the old arrival lingered, WalkUntilArrived would
    // return at once and the agent would still be standing at x = 6.
    EXPECT_FALSE(world->HasArrived(id));
    WalkUntilArrived(id);
    EXPECT_LT(Dist(world->Position(id), {2, 8.5f}), 0.01f);
}

TEST_F(NavTest, SpeedAndAccelerationAreLimits) {
    NavAgentParams params;
    params.speed = 3;
    params.acceleration = 6;
    const NavAgentId id = world->AddAgent({1, 9}, params);
    world->SetDestination(id, {19, 9});
    world->Update(kDt);
    // From rest, one step adds 6 / 60 = 0.1 to the speed.
    EXPECT_NEAR(world->Velocity(id).Length(), 6 * kDt, 1e-4f);
    // Reaching 3 at an acceleration of 6 takes half a second, or 30 updates, so 60 leave a margin
    // while the goal is still too far off for braking.
    for (int i = 0; i < 60; ++i) world->Update(kDt);
    EXPECT_NEAR(world->Velocity(id).Length(), 3.0f, 1e-3f);

    world->SetSpeed(id, 1);
    EXPECT_FLOAT_EQ(world->Params(id).speed, 1);
    world->Update(kDt);
    EXPECT_NEAR(world->Velocity(id).Length(), 3.0f - 6 * kDt, 1e-3f);  // slows at the limit
    // The speed falls by 0.1 per update, so going from 2.9 to 1.0 takes 19 of these 30.
    for (int i = 0; i < 30; ++i) world->Update(kDt);
    EXPECT_NEAR(world->Velocity(id).Length(), 1.0f, 1e-3f);
    const Vec2 before = world->Position(id);
    world->Update(kDt);
    EXPECT_NEAR(Dist(world->Position(id), before), 1.0f * kDt, 1e-4f);
}

TEST_F(NavTest, RequestsAreServedWithinTheBudget) {
    constexpr int kBudget = 8;
    NavWorldSettings settings;
    settings.maxPathRequestsPerUpdate = kBudget;
    Build(settings);

    std::vector<NavAgentId> ids;
    for (int i = 0; i < 200; ++i) {
        NavAgentParams params;
        // The start spots repeat after 63 agents, so many of the 200 coincide. With avoidance off
        // they are not pushed apart, and the test measures nothing but the queue.
        params.avoidance = false;
        ids.push_back(world->AddAgent({1.0f + (i % 7), 1.0f + (i % 9)}, params));
        ASSERT_TRUE(world->SetDestination(ids.back(), {18, 1.0f + (i % 8)}));
    }
    // Counts by asking each agent. The world keeps its own total, and the two must agree after
    // every update.
    auto pending = [&] {
        return std::count_if(ids.begin(), ids.end(),
                             [&](NavAgentId id) { return world->PathPending(id); });
    };
    EXPECT_EQ(pending(), 200);
    EXPECT_EQ(world->PendingRequestCount(), 200u);
    // Until a path exists the remaining distance is infinite, so a waiting agent cannot be
    // mistaken for one that is close to its goal.
    EXPECT_TRUE(std::isinf(world->RemainingDistance(ids.back())));

    // 200 requests at 8 per update take exactly 25 updates. After the third, for example, agents 0
    // to 23 have paths and 176 still wait.
    for (int update = 1; update <= 200 / kBudget; ++update) {
        world->Update(kDt);
        ASSERT_EQ(pending(), 200 - update * kBudget);
        ASSERT_EQ(world->PendingRequestCount(), static_cast<std::size_t>(200 - update * kBudget));
        // Requests are served in the order they were made; waiting agents stand still.
        for (int i = 0; i < 200; ++i) {
            const bool served = i < update * kBudget;
            ASSERT_EQ(world->HasPath(ids[i]), served) << i;
            if (!served) {
                ASSERT_EQ(world->Velocity(ids[i]), (Vec2{0, 0}));
            }
        }
    }
    EXPECT_EQ(pending(), 0);
}

TEST_F(NavTest, AChasedTargetIsFollowedWithoutWaitingForSearches) {
    NavWorldSettings settings;
    settings.maxPathRequestsPerUpdate = 1;
    Build(settings);
    const NavAgentId id = world->AddAgent({2, 9});
    Vec2 target{6, 9};
    world->SetDestination(id, target);
    world->Update(kDt);
    for (int i = 0; i < 120; ++i) {
        // The target drifts 1.2 units per second and ends at x = 8.4, short of the wall's
        // clearance. Such small moves must be taken up by the existing path: a pending request
        // after any of them fails the test.
        target.x += 0.02f;  // slower than the agent
        world->SetDestination(id, target);
        ASSERT_FALSE(world->PathPending(id)) << i;
        world->Update(kDt);
    }
    WalkUntilArrived(id);
    EXPECT_LT(Dist(world->Position(id), target), 0.01f);

    // A jump is searched afresh; meanwhile the agent keeps walking its old path.
    world->SetDestination(id, {2, 9});
    world->Update(kDt);
    for (int i = 0; i < 30; ++i) world->Update(kDt);
    const NavAgentId other = world->AddAgent({1, 1});
    world->SetDestination(other, {15, 1});  // first in the queue: takes the next update's search
    // With a budget of one search per update, this request has to wait for the second update from
    // here.
    world->SetDestination(id, {19, 2});
    EXPECT_TRUE(world->PathPending(id));
    const Vec2 before = world->Position(id);
    world->Update(kDt);
    EXPECT_TRUE(world->PathPending(id));
    // More than 0.01 in one update means the agent is really walking on its old path while the new
    // request waits.
    EXPECT_GT(Dist(world->Position(id), before), 0.01f);
    world->Update(kDt);
    EXPECT_FALSE(world->PathPending(id));
    WalkUntilArrived(id);
    EXPECT_LT(Dist(world->Position(id), {19, 2}), 0.01f);
}

TEST_F(NavTest, ARouteLongerThanTheSearchAllowsIsWalkedInLegs) {
    NavWorldSettings settings;
    // Small enough that one search cannot cover the way over the wall.
    settings.maxPathPolygons = 4;
    Build(settings);
    const NavAgentId id = world->AddAgent({1, 1});
    const Vec2 goal{19, 1};
    world->SetDestination(id, goal);
    world->Update(kDt);
    ASSERT_TRUE(world->HasPath(id));
    EXPECT_GT(Dist(world->PathCorners(id).back(), goal), 1.0f);  // only the first leg so far
    // The reported destination is the full goal from the start, even while the corners end at the
    // first leg.
    EXPECT_LT(Dist(world->Destination(id), goal), 1e-3f);
    WalkUntilArrived(id, 30);
    EXPECT_TRUE(world->HasArrived(id));
    EXPECT_LT(Dist(world->Position(id), goal), 0.01f);
}

// The cheap end-of-path queries give what the full corner list gives, frame by frame: while
// planning, on a route walked in legs, and at the end, where one corner is left.
TEST_F(NavTest, ThePathsEndAndItsLastCornerAgreeWithTheCornerList) {
    // A limit of 4 forces legs, while 256 leaves room for the whole route in one search.
    for (const int maxPolygons : {4, 256}) {
        SCOPED_TRACE(maxPolygons);
        NavWorldSettings settings;
        settings.maxPathPolygons = maxPolygons;
        Build(settings);
        const NavAgentId id = world->AddAgent({1, 1});
        ASSERT_TRUE(world->SetDestination(id, {19, 1}));
        int several = 0;
        // The queries come before the update, so the first pass sees the state with no path yet,
        // where both the end and the list must be empty.
        for (float t = 0; t < 30 && !world->HasArrived(id); t += kDt) {
            const std::vector<Vec2> corners = world->PathCorners(id);
            const std::optional<Vec2> end = world->PathEnd(id);
            ASSERT_EQ(end.has_value(), !corners.empty()) << t;
            if (end) {
                EXPECT_LT(Dist(*end, corners.back()), 1e-4f) << t;
                EXPECT_EQ(world->PathIsOneCorner(id), corners.size() == 1) << t;
                if (corners.size() > 1) ++several;
            }
            world->Update(kDt);
        }
        ASSERT_TRUE(world->HasArrived(id));
        EXPECT_EQ(world->PathIsOneCorner(id), world->PathCorners(id).size() == 1);
        EXPECT_TRUE(world->PathIsOneCorner(id));
        // Guards against an empty success: the comparison must have run on paths of several
        // corners for more than 100 frames.
        EXPECT_GT(several, 100);
    }
}

TEST_F(NavTest, RemovalMidWalkLeavesTheOthersAlone) {
    NavWorldSettings settings;
    settings.maxPathRequestsPerUpdate = 1;
    Build(settings);
    const NavAgentId walker = world->AddAgent({2, 8.5f});
    const NavAgentId doomed = world->AddAgent({2, 2});
    world->SetDestination(walker, {18, 8.5f});
    world->SetDestination(doomed, {18, 2});
    // Two updates, because the budget of one search each has to serve both agents.
    world->Update(kDt);
    world->Update(kDt);
    for (int i = 0; i < 30; ++i) world->Update(kDt);

    EXPECT_TRUE(world->RemoveAgent(doomed));
    EXPECT_FALSE(world->IsValid(doomed));
    EXPECT_FALSE(world->RemoveAgent(doomed));
    EXPECT_FALSE(world->SetDestination(doomed, {5, 5}));
    EXPECT_TRUE(world->PathCorners(doomed).empty());
    EXPECT_EQ(world->AgentCount(), 1u);

    // The freed slot is reused, and the old id still refers to nothing.
    const NavAgentId reborn = world->AddAgent({2, 2});
    // The index alone does not identify an agent. Comparing whole ids tells the new occupant of
    // the slot from the removed one.
    EXPECT_EQ(reborn.index, doomed.index);
    EXPECT_NE(reborn, doomed);
    EXPECT_FALSE(world->IsValid(doomed));

    // A pending request of a removed agent uses no budget.
    const NavAgentId gone = world->AddAgent({3, 3});
    world->SetDestination(gone, {5, 5});
    // Queued behind the agent about to be removed. If the dead request used up the single search,
    // this agent would have no path after one update.
    world->SetDestination(reborn, {5, 2});
    world->RemoveAgent(gone);
    EXPECT_EQ(world->PendingRequestCount(), 1u);
    world->Update(kDt);
    EXPECT_TRUE(world->HasPath(reborn));

    WalkUntilArrived(walker);
    EXPECT_LT(Dist(world->Position(walker), {18, 8.5f}), 0.01f);
}

TEST_F(NavTest, AgentsKeepApartUnlessAvoidanceIsOff) {
    for (bool avoidance : {true, false}) {
        SCOPED_TRACE(avoidance);
        NavAgentParams params;
        params.avoidance = avoidance;
        const NavAgentId a = world->AddAgent({2, 8}, params);
        const NavAgentId b = world->AddAgent({2, 9}, params);
        world->SetDestination(a, {6, 8.5f});
        world->SetDestination(b, {6, 8.5f});
        // Four seconds give both agents time to reach the shared goal and settle around it.
        for (int i = 0; i < 240; ++i) world->Update(kDt);
        const float apart = Dist(world->Position(a), world->Position(b));
        if (avoidance) {
            // Both cannot stand on one point, so with avoidance they must stay apart yet each end
            // within 1.0 of it. Without it they come to rest on the same spot.
            EXPECT_GT(apart, 0.8f);
            EXPECT_LT(Dist(world->Position(a), {6, 8.5f}), 1.0f);
            EXPECT_LT(Dist(world->Position(b), {6, 8.5f}), 1.0f);
        } else {
            EXPECT_LT(apart, 0.02f);
        }
        world->RemoveAgent(a);
        world->RemoveAgent(b);
    }
}

// The grid meets each touching pair once; every agent must still get exactly the push of the
// plain all-pairs rule: half of each overlap per side, along the line between centres, scaled by
// the gain and capped at half the radius; coincident ones split along x by index.
TEST_F(NavTest, PushesThroughTheGridMatchTheAllPairsRule) {
    // The expected values are computed here independently, so a change of the push gain in the
    // world has to be repeated in this constant.
    constexpr float kGain = 0.5f;
    std::mt19937 rng(11);
    // No push exceeds half the largest radius, 0.3, so everyone stays within 1.2..7.8 by 1.2..8.8.
    // That is inside the walkable area left of the wall, and no result is altered by an edge.
    std::uniform_real_distribution<float> x(1.5f, 7.5f), y(1.5f, 8.5f), r(0.2f, 0.6f);
    struct Body {
        NavAgentId id;
        Vec2 p;
        float r;
    };
    std::vector<Body> bodies;
    for (int i = 0; i < 90; ++i) {
        NavAgentParams params;
        params.radius = r(rng);
        // A few share a spot with the one before.
        const Vec2 at = i % 15 == 14 ? bodies.back().p : Vec2{x(rng), y(rng)};
        const NavAgentId id = world->AddAgent(at, params);
        ASSERT_TRUE(id);
        // The start is read back from the world, so any adjustment made when placing the agent
        // does not count as a push.
        bodies.push_back({id, world->Position(id), params.radius});
    }
    // Nobody has a destination, so all movement in this update comes from the pushes.
    world->Update(kDt);
    int pushed = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Vec2 sum{0, 0};
        for (std::size_t j = 0; j < bodies.size(); ++j) {
            if (i == j) continue;
            const Vec2 d = bodies[i].p - bodies[j].p;
            const float reach = bodies[i].r + bodies[j].r;
            const float len = d.Length();
            if (len >= reach) continue;
            // Two radii of 0.5 at distance 0.6 overlap by 0.4, so each side gets 0.2 before the
            // gain. Below 1e-4 the direction is meaningless, so the lower index goes towards +x
            // and the other towards -x.
            if (len > 1e-4f)
                sum = sum + d * (0.5f * (reach - len) / len);
            else
                sum.x += (bodies[i].id.index < bodies[j].id.index ? 0.5f : -0.5f) * reach;
        }
        const float len = sum.Length();
        const float cap = 0.5f * bodies[i].r;
        // With a radius of 0.4 the cap is 0.2. A sum of length 0.6 becomes 0.3 after the gain, so
        // it is scaled down further to exactly 0.2.
        const Vec2 expected =
            len == 0 ? Vec2{0, 0} : sum * (kGain * (len * kGain > cap ? cap / (len * kGain) : 1));
        const Vec2 moved = world->Position(bodies[i].id) - bodies[i].p;
        EXPECT_NEAR(moved.x, expected.x, 1e-4f) << i;
        EXPECT_NEAR(moved.y, expected.y, 1e-4f) << i;
        pushed += len > 0;
    }
    EXPECT_GT(pushed, 30) << "a crowd this dense must overlap";
}

TEST_F(NavTest, ACrowdSqueezesThroughTheGapAndEveryoneArrives) {
    std::vector<NavAgentId> ids;
    std::vector<Vec2> goals;
    for (int i = 0; i < 24; ++i) {
        NavAgentParams params;
        params.radius = 0.4f;
        // Four columns and six rows, at least 1.0 apart. With a radius of 0.4 nobody overlaps at
        // the start, so the crowding comes from the gap above the wall.
        ids.push_back(world->AddAgent({1.0f + (i % 4), 1.0f + 1.1f * (i / 4)}, params));
        goals.push_back({14.0f + 1.2f * (i % 4), 1.0f + 1.4f * (i / 4)});
        world->SetDestination(ids.back(), goals.back());
    }
    float closest = std::numeric_limits<float>::max();
    int arrived = 0;
    for (float t = 0; t < 40 && arrived < 24; t += kDt) {
        world->Update(kDt);
        // Counted afresh after each update, so the loop ends early only when all 24 count as
        // arrived at the same moment.
        arrived = 0;
        for (NavAgentId id : ids) {
            closest =
                std::min(closest, BoxDistance(world->Position(id), kWallX0, 0, kWallX1, kWallTop));
            arrived += world->HasArrived(id);
        }
    }
    EXPECT_EQ(arrived, 24);
    // Pushes from neighbours must not press anyone into the wall's clearance either.
    EXPECT_GT(closest, 0.3f);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_LT(Dist(world->Position(ids[i]), goals[i]), 0.5f) << i;
}

TEST_F(NavTest, WarpMovesOntoTheMeshAndDropsThePath) {
    const NavAgentId id = world->AddAgent({-5, 5});  // placed on the nearest mesh point
    EXPECT_LT(Dist(world->Position(id), {0.5f, 5}), 2.5f * world->Mesh().CellSize());
    world->SetDestination(id, {18, 9});
    world->Update(kDt);
    ASSERT_TRUE(world->HasPath(id));
    ASSERT_TRUE(world->Warp(id, {10, 9}));
    EXPECT_LT(Dist(world->Position(id), {10, 9}), 1e-3f);
    EXPECT_FALSE(world->HasPath(id));
    // One more update shows that no leftover path or speed carries the agent away from where it
    // was put.
    world->Update(kDt);
    EXPECT_LT(Dist(world->Position(id), {10, 9}), 1e-3f);
    // A position that is not finite creates no agent, and the id returned tests as false.
    EXPECT_FALSE(world->AddAgent({std::nanf(""), 0}));
}

// A chaser asks for a standing target's spot every frame; asking again must neither re-plan nor
// be ignored once the goal was dropped.
TEST_F(NavTest, TheSamePointAskedAgainKeepsThePathUntilTheGoalIsDropped) {
    const Vec2 goal{18, 9};
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing; the world and the
        // agent are passed in.
        void (*drop)(NavWorld&, NavAgentId);
    };
    const Case cases[] = {
        {"kept", [](NavWorld&, NavAgentId) {}},
        {"reset", [](NavWorld& w, NavAgentId id) { w.ResetPath(id); }},
        {"warp",
         [](NavWorld& w, NavAgentId id) {
             ASSERT_TRUE(w.Warp(id, {4, 8}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavAgentId id = world->AddAgent({2, 2});
        ASSERT_TRUE(world->SetDestination(id, goal));
        for (int f = 0; f < 30; ++f) world->Update(kDt);
        ASSERT_TRUE(world->HasPath(id));
        c.drop(*world, id);
        // Read from the world and not from the case name: asking again must queue a search exactly
        // when the path is gone, and must leave a kept path alone.
        const bool dropped = !world->HasPath(id);
        ASSERT_TRUE(world->SetDestination(id, goal));
        EXPECT_EQ(world->PathPending(id), dropped);
        world->Update(kDt);
        EXPECT_LT(Dist(world->Destination(id), goal), 1e-3f);
        // Asked every frame from here on, as a chaser does.
        float t = 0;
        for (; t < 20 && !world->HasArrived(id); t += kDt) {
            // If each repeated request started over, the agent could be held up by planning and
            // miss the 20 second limit.
            ASSERT_TRUE(world->SetDestination(id, goal));
            world->Update(kDt);
        }
        EXPECT_TRUE(world->HasArrived(id));
        EXPECT_LT(Dist(world->Position(id), goal), 0.5f);
        world->RemoveAgent(id);
    }
}

}  // namespace
}  // namespace engine
