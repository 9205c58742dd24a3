/*
 * Drives a coroutine scheduler by hand, frame by frame, and checks the order in which waits and
 * delayed calls come due. Each simulated frame moves the clocks, writes an "@n" marker to a shared
 * log and runs the scheduler's passes, while routines and calls add their own names. The tests
 * then compare the log from a given marker on, so one list shows both the frame and the order
 * within it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scheduler.hpp"

using namespace engine;

namespace {

// Owners are plain addresses with their count of running routines.
struct Owner {
    int running = 0;
};

// `name` is a by-value parameter and lives in the coroutine frame across the wait, while `log` is
// a reference and has to outlive the routine.
Routine Sleep(std::vector<std::string>& log, std::string name, WaitKind kind, double seconds) {
    log.push_back(name + " starts");
    if (kind == WaitKind::Seconds)
        co_await WaitForSeconds(seconds);
    else
        co_await WaitForSecondsRealtime(seconds);
    log.push_back(name);
}

class SchedulerTest : public ::testing::Test {
  protected:
    // Frame `f` at 1/20 s a frame; scaled time stands still while `frozen`.
    void Frame(int64_t f, bool frozen = false) {
        // Frames add 0.05 s, so a 0.1 s wait begun before frame 1 is due at frame 2.
        if (!frozen) scaled += 0.05;
        real += 0.05;
        scheduler.SetNow({f, scaled, real});
        log.push_back("@" + std::to_string(f));
        // The order of the passes shows in the log: within a frame, scaled waits come before
        // real-time ones, and delayed calls come last.
        scheduler.Run(WaitKind::Seconds);
        scheduler.Run(WaitKind::SecondsRealtime);
        scheduler.RunInvokes();
    }
    RoutineHandle Start(Owner& o, const std::string& name, double seconds,
                        WaitKind kind = WaitKind::Seconds) {
        // The owner's address serves as its identity, and the scheduler keeps `running` up to
        // date, going up on a start and down on a finish or stop.
        return scheduler.Start(&o, o.running, Sleep(log, name, kind, seconds));
    }
    // The log from frame `from` on, without the starts.
    std::vector<std::string> WakesFrom(int64_t from) const {
        std::vector<std::string> out;
        // Switches on at the marker and stays on, so the result begins with the marker itself and
        // includes later frames.
        bool on = false;
        for (const auto& l : log) {
            if (l == "@" + std::to_string(from)) on = true;
            if (on && l.find(" starts") == std::string::npos) out.push_back(l);
        }
        return out;
    }

    Scheduler scheduler;
    std::vector<std::string> log;
    double scaled = 0, real = 0;
};

TEST_F(SchedulerTest, TimedWakesComeAtTheirTimeAndInStartOrderWithinAPass) {
    Owner a;
    Start(a, "late", 0.3);
    Start(a, "soon", 0.1);
    Start(a, "sooner-but-started-later", 0.08);
    Start(a, "now", 0.0);
    EXPECT_EQ(a.running, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"late starts", "soon starts",
                                             "sooner-but-started-later starts", "now starts"}))
        << "every first step runs inside Start";
    for (int64_t f = 1; f <= 7; ++f) Frame(f);
    // 0.1 s is due at frame 2 and 0.08 s too (at 0.1): one pass resumes them in start order.
    EXPECT_EQ(WakesFrom(1),
              (std::vector<std::string>{"@1", "now", "@2", "soon", "sooner-but-started-later", "@3",
                                        "@4", "@5", "@6", "late", "@7"}));
    EXPECT_EQ(a.running, 0) << "finished routines leave the owner's count";
}

// A wait of zero still yields until the next frame. It is due at once, but the extra pass in frame
// 1 must not resume it, or a routine looping on zero waits could keep a pass busy.
TEST_F(SchedulerTest, AZeroWaitStartedInAFrameWakesInTheNextOne) {
    Owner a;
    Frame(1);
    Start(a, "zero", 0.0);
    scheduler.Run(WaitKind::Seconds);  // a later pass of the same frame
    Frame(2);
    EXPECT_EQ(WakesFrom(1), (std::vector<std::string>{"@1", "@2", "zero"}));
}

// Stopping one routine takes a.running from 2 to 1, and a second stop with the same handle must
// not lower it again. StopAllOf then clears the rest of a, while b's two routines still wake at
// frame 2.
TEST_F(SchedulerTest, StoppedRoutinesNeverWakeAndStoppingAnOwnerSparesTheOthers) {
    Owner a, b;
    const RoutineHandle stopped = Start(a, "a-stopped", 0.1);
    Start(a, "a-other", 0.1);
    Start(b, "b", 0.1);
    Start(b, "b-real", 0.1, WaitKind::SecondsRealtime);
    scheduler.Stop(stopped);
    EXPECT_FALSE(scheduler.Running(stopped));
    EXPECT_EQ(a.running, 1);
    scheduler.Stop(stopped);  // a stale handle is harmless
    EXPECT_EQ(a.running, 1);
    scheduler.StopAllOf(&a, a.running);
    EXPECT_EQ(a.running, 0);
    EXPECT_EQ(b.running, 2);
    for (int64_t f = 1; f <= 3; ++f) Frame(f);
    EXPECT_EQ(WakesFrom(1), (std::vector<std::string>{"@1", "@2", "b", "b-real", "@3"}));
}

// Real time reaches 0.1 s at frame 2 despite the freeze. Scaled time starts moving at frame 5 and
// gets to 0.1 s at frame 6, where the routine wakes before the call.
TEST_F(SchedulerTest, FrozenScaledTimeHoldsScaledWaitsAndCallsButNotRealOnes) {
    Owner a;
    Start(a, "scaled", 0.1);
    Start(a, "real", 0.1, WaitKind::SecondsRealtime);
    scheduler.Invoke(&a, "call", 0.1f, [this] { log.push_back("call"); });
    for (int64_t f = 1; f <= 4; ++f) Frame(f, /*frozen=*/true);
    Frame(5);
    Frame(6);
    EXPECT_EQ(WakesFrom(1), (std::vector<std::string>{"@1", "@2", "real", "@3", "@4", "@5", "@6",
                                                      "scaled", "call"}));
}

// A call due at once waits for the next frame, and a negative delay counts as zero: "a-tock" with
// -1 still runs third, in the order the calls were made.
TEST_F(SchedulerTest, DelayedCallsRunInOrderFromTheNextFrameAndCancelByOwnerAndName) {
    Owner a, b;
    Frame(1);
    // The lambda copies `what`, since the parameter is gone by the time the call runs.
    auto say = [this](std::string what) { return [this, what] { log.push_back(what); }; };
    scheduler.Invoke(&a, "tick", 0.0f, say("a-tick"));
    scheduler.Invoke(&b, "tick", 0.0f, say("b-tick"));
    scheduler.Invoke(&a, "tock", -1.0f, say("a-tock"));
    scheduler.Invoke(&a, "tick", 0.1f, say("a-tick-later"));
    scheduler.RunInvokes();  // the frame they were made in
    EXPECT_TRUE(scheduler.IsInvoking(&a, "tick"));
    Frame(2);
    EXPECT_EQ(WakesFrom(2), (std::vector<std::string>{"@2", "a-tick", "b-tick", "a-tock"}));
    EXPECT_TRUE(scheduler.IsInvoking(&a, "tick")) << "the later one is still pending";
    EXPECT_FALSE(scheduler.IsInvoking(&b, "tick"));
    scheduler.Invoke(&b, "tick", 0.05f, say("b-tick-later"));
    // Cancels by owner and name together, so b's call of the same name survives and runs at frame
    // 3.
    scheduler.CancelInvoke(&a, "tick");
    EXPECT_FALSE(scheduler.IsInvoking(&a, "tick"));
    for (int64_t f = 3; f <= 5; ++f) Frame(f);
    EXPECT_EQ(WakesFrom(3), (std::vector<std::string>{"@3", "b-tick-later", "@4", "@5"}));

    scheduler.Invoke(&a, "x", 0.0f, say("a-x"));
    scheduler.Invoke(&a, "y", 0.0f, say("a-y"));
    scheduler.Invoke(&b, "x", 0.0f, say("b-x"));
    // Without a name, every pending call of a is dropped, both "x" and "y", and b's "x" stays.
    scheduler.CancelInvokes(&a);
    Frame(6);
    EXPECT_EQ(WakesFrom(6), (std::vector<std::string>{"@6", "b-x"}));
}

}  // namespace
