#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.hpp"

namespace engine {

// Routines and delayed calls, by owner. An owner is any address that stays put while it has work
// here (a component); `running` is the owner's count of its routines still running, which the
// scheduler keeps up to date so stopping an owner's routines stops looking once all are found.
//
// Routines of one kind of wait resume in start order, timed ones at the first pass at or after
// their wake time; a routine resumes at most once a frame. Delayed calls run in the order they
// were made, from the frame after the one they were made in.
class Scheduler {
  public:
    // What waits are measured against; the frame sets it before its passes.
    struct Now {
        int64_t frame = 0;
        double time = 0;          // scaled seconds
        double unscaledTime = 0;  // real seconds
    };

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void SetNow(const Now& now) { now_ = now; }
    const Now& now() const { return now_; }

    // Runs the first step at once.
    RoutineHandle Start(const void* owner, int& running, Routine routine);
    void Stop(RoutineHandle handle);
    bool Running(RoutineHandle handle) const;
    void StopAllOf(const void* owner, int& running);
    // Resumes the routines waiting for `kind` that are due.
    void Run(WaitKind kind);
    // Destroys every routine without resuming it.
    void Clear();

    // `call` runs `seconds` of scaled time from now (<= 0: the next pass of a later frame).
    void Invoke(const void* owner, const std::string& name, float seconds,
                std::function<void()> call);
    void CancelInvoke(const void* owner, const std::string& name);
    void CancelInvokes(const void* owner);
    bool IsInvoking(const void* owner, const std::string& name) const;
    void RunInvokes();

  private:
    struct RoutineEntry {
        uint64_t id = 0;
        const void* owner = nullptr;
        int* running = nullptr;  // the owner's count; null with the owner once stopped
        Routine::HandleType handle;
        WaitKind kind = WaitKind::None;
        double wakeAt = 0;
        int64_t lastFrame = -1;
        bool stopped = false;
        bool resuming = false;
        bool finished = false;
        bool listed = false;  // in a wait list, which keeps a pointer to it
    };
    // A wait list's entry: the id beside the pointer, so ordering never touches the entry.
    struct Waiting {
        uint64_t id;
        RoutineEntry* entry;
    };
    struct Timed {
        double wakeAt;
        uint64_t id;
        RoutineEntry* entry;
    };
    struct InvokeEntry {
        const void* owner = nullptr;
        std::string name;
        double wakeAt = 0;
        int64_t frame = 0;
        std::function<void()> call;
        bool cancelled = false;
    };

    void RunTimed(WaitKind kind);
    void Resume(RoutineEntry& e);
    void Enlist(RoutineEntry& e);
    void MarkStopped(RoutineEntry& e);
    void Drop(RoutineEntry& e);  // stopped: no owner, its coroutine frame freed
    void Collect();
    RoutineEntry* Find(uint64_t id) const;

    Now now_;
    // Every routine in start order (ids grow), stopped ones until they are collected.
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    // Who waits for what, so a pass touches only its own routines: frames, fixed steps, the
    // end of the frame and conditions in start order; scaled and real seconds in heaps by wake
    // time, so routines still asleep are not visited at all.
    std::vector<Waiting> waiting_[7];
    bool waitingUnsorted_[7] = {};
    std::vector<Timed> timed_[2];
    size_t timedStopped_[2] = {0, 0};  // stopped entries still in each heap
    std::vector<Waiting> routineBatch_;
    std::vector<Timed> timedBatch_, timedDeferred_;
    size_t endedRoutines_ = 0;  // stopped entries not yet collected
    uint64_t nextRoutineId_ = 1;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
};

}  // namespace engine
