/*
 * Drives the Firebase SDK on a simulated clock: a test queues a dependency check, moves time with
 * env.Advance or env.RunDue, then looks at the callback's status, at DefaultInstance and at the
 * recorded traffic lines. The check is the gate for the rest: there is no default app until a
 * check ends as Available, and events logged before that are recorded with a drop mark. Settings
 * are text pairs and have to be applied before the call they shape. The callback may run on a
 * worker thread, so the threaded tests that turn blocking off share state through atomics or a
 * mutex.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "FakeEnvironment.hpp"
#include "port/Threads.hpp"
#include "sdk/FirebaseSdk.hpp"

namespace {

using sdk::DependencyStatus;

class FirebaseSdkTest : public ::testing::Test {
  protected:
    // ASSERT_TRUE returns from this helper only, so a rejected setting marks the test as failed
    // while the test body carries on.
    void Set(std::string_view setting, std::string_view value) {
        std::string error;
        ASSERT_TRUE(firebase.Set(setting, value, error)) << error;
    }

    // Must stay ahead of firebase: members are built in declaration order and destroyed in
    // reverse, so env exists before and after the SDK built on it.
    sdk_test::FakeEnvironment env;
    sdk::FirebaseSdk firebase{env};
};

TEST_F(FirebaseSdkTest, DependencyCheckCompletesOnAnotherThreadAfterItsDelay) {
    Set("check_delay", "2");
    std::thread::id completedOn;
    std::optional<DependencyStatus> status;
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        completedOn = std::this_thread::get_id();
        status = s;
    });
    // 1.99 s is just short of the 2 s delay and the next 0.01 s reaches it, so the two steps pin
    // the delay from both sides.
    env.Advance(1.99);
    EXPECT_FALSE(status.has_value());
    EXPECT_EQ(firebase.DefaultInstance(), nullptr);
    env.Advance(0.01);  // blocking by default: the worker has finished when this returns
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, DependencyStatus::Available);
    // A build without threads runs this test too, so ids are compared only where a worker exists.
    // The second check rules out a default id, which would mean completedOn was never written.
    if (port::kHasThreads) {
        EXPECT_NE(completedOn, std::this_thread::get_id());
        EXPECT_NE(completedOn, std::thread::id());
    }
    ASSERT_NE(firebase.DefaultInstance(), nullptr);
    EXPECT_EQ(firebase.DefaultInstance()->name, "[DEFAULT]");
}

TEST_F(FirebaseSdkTest, WithoutBlockingTheWorkerRunsBesideTheMainThread) {
    if (!port::kHasThreads) GTEST_SKIP() << "this build has no threads";
    Set("check_blocking", "false");
    Set("check_delay", "0");
    // The completion waits for the main thread's signal, so it can only finish after the
    // scheduled step has returned; run on the caller's thread it would time out instead.
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m. The wait tests this flag under the lock, so the signal is not lost even if the
    // worker reaches wait_for after notify_all.
    bool released = false;
    // Atomic because the main thread polls it without the lock. Once it reads true, the worker's
    // earlier write to completedOn is visible as well.
    std::atomic<bool> finished{false};
    std::thread::id completedOn;
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus) {
        completedOn = std::this_thread::get_id();
        std::unique_lock lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(5), [&] { return released; })) finished = true;
    });
    env.RunDue();
    EXPECT_FALSE(finished.load());
    {
        std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    // Polls for at most 500 x 10 ms, about 5 seconds, and leaves as soon as the callback has
    // finished.
    for (int i = 0; i < 500 && !finished.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(finished.load());
    EXPECT_NE(completedOn, std::this_thread::get_id());
}

// Without threads a check that does not block completes through a step of its own on the
// scheduler, after the delay, and leaves nothing behind.
TEST_F(FirebaseSdkTest, WithoutThreadsANonBlockingCheckCompletesOnTheScheduler) {
    if (port::kHasThreads) GTEST_SKIP() << "this build has threads";
    Set("check_blocking", "false");
    Set("check_delay", "1");
    std::optional<DependencyStatus> status;
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    env.Advance(0.99);
    EXPECT_FALSE(status.has_value());
    env.Advance(0.01);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, DependencyStatus::Available);
    EXPECT_NE(firebase.DefaultInstance(), nullptr);
    EXPECT_EQ(env.Pending(), 0u);
}

TEST_F(FirebaseSdkTest, UnavailableStatusLeavesNoAppAndALaterCheckCanSucceed) {
    // The text "unavailable" gives UnavailableOther. The setting is changed between the two
    // checks, so one SDK object goes from a failed check to a good one.
    Set("check_status", "unavailable");
    std::vector<DependencyStatus> got;
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus s) { got.push_back(s); });
    env.Advance(1);
    EXPECT_EQ(firebase.DefaultInstance(), nullptr);
    Set("check_status", "available");
    firebase.CheckAndFixDependenciesAsync([&](DependencyStatus s) { got.push_back(s); });
    env.Advance(1);
    EXPECT_EQ(got, (std::vector{DependencyStatus::UnavailableOther, DependencyStatus::Available}));
    EXPECT_NE(firebase.DefaultInstance(), nullptr);
    EXPECT_EQ(env.Lines("firebase", "OnDependencyCheck")[0]["args"]["status"], "UnavailableOther");
}

TEST_F(FirebaseSdkTest, EventsBeforeTheCheckOrWithCollectionOffAreMarkedDropped) {
    // "early" precedes the check, "ready" follows a successful one and "muted" follows the
    // switch-off, so the three lines show both drop reasons and the unmarked case. A dropped event
    // still gets its line.
    firebase.LogEvent("early");
    firebase.CheckAndFixDependenciesAsync([](DependencyStatus) {});
    env.Advance(1);
    firebase.LogEvent("ready");
    firebase.SetAnalyticsCollectionEnabled(false);
    firebase.LogEvent("muted");
    const auto lines = env.Lines("firebase", "LogEvent");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["args"]["dropped"], "dependencies not resolved");
    EXPECT_FALSE(lines[1]["args"].contains("dropped"));
    EXPECT_EQ(lines[2]["args"]["dropped"], "collection disabled");
}

TEST_F(FirebaseSdkTest, ParametersKeepTheirOrderAndKinds) {
    firebase.CheckAndFixDependenciesAsync([](DependencyStatus) {});
    env.Advance(1);
    // Widening a float keeps its float rounding, so this is not the double 0.1234567. It shows
    // that the exact value survives into the JSON.
    const double value = double(0.1234567f);
    firebase.LogEvent("ad_revenue", {{"ad_platform", std::string("Applovin")},
                                     {"value", value},
                                     {"currency", std::string("USD")}});
    // This form logs a single parameter, and its empty value is recorded as a pair, not left out.
    firebase.LogEvent("shop", "gold_pack", "");
    const auto lines = env.Lines("firebase", "LogEvent");
    // Parameters are recorded as an array of pairs, which keeps the order of the call; a default
    // nlohmann object would sort them by name.
    EXPECT_EQ(lines[0]["args"]["params"],
              nlohmann::json::parse(R"([["ad_platform","Applovin"],["value",)" +
                                    nlohmann::json(value).dump() + R"(],["currency","USD"]])"));
    EXPECT_EQ(lines[0]["args"]["params"][1][1].get<double>(), value);
    EXPECT_EQ(lines[1]["args"]["params"], nlohmann::json::parse(R"([["gold_pack",""]])"));
}

TEST_F(FirebaseSdkTest, NamesTheServiceWouldRejectAreMarkedInvalid) {
    struct Case {
        std::string event;
        std::vector<sdk::FirebaseParameter> params;
        bool invalid;
    };
    // Each invalid row breaks one rule: empty name, leading digit, space, firebase_ prefix, 41
    // characters, dash in a parameter name, or a 101 character string value. Digits later in a
    // name are fine, as in show_ad_count_100.
    const std::vector<Case> cases = {
        {"stage_start", {}, false},
        {"show_ad_count_100", {{"level", 3.0}}, false},
        {"", {}, true},
        {"1st_event", {}, true},
        {"has space", {}, true},
        {"firebase_custom", {}, true},
        {std::string(41, 'a'), {}, true},
        {"ok", {{"bad-name", std::string("x")}}, true},
        {"ok", {{"long", std::string(101, 'x')}}, true},
    };
    for (const Case& c : cases) {
        firebase.LogEvent(c.event, c.params);
        // No check has run here, so only the presence of "invalid" is compared. Using back()
        // relies on LogEvent adding its line before it returns.
        EXPECT_EQ(env.lines.back()["args"].contains("invalid"), c.invalid) << c.event;
    }
}

TEST(FirebaseSdkLifetime, DestructionJoinsRunningWorkers) {
    sdk_test::FakeEnvironment env;
    std::atomic<bool> finished{false};
    {
        sdk::FirebaseSdk firebase{env};
        std::string error;
        ASSERT_TRUE(firebase.Set("check_blocking", "off", error)) << error;
        firebase.CheckAndFixDependenciesAsync([&](DependencyStatus) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
        // With blocking off, this can return while the callback is still asleep for 50 ms. Leaving
        // the block destroys firebase, which has to wait for the worker, or finished would still
        // be false below.
        env.Advance(1);
    }
    EXPECT_TRUE(finished.load());
}

}  // namespace
