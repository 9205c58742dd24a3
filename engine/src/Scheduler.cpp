/*
 * Runs coroutines and delayed calls against the frame clock. Start runs a routine to its first
 * wait; Resume then files it by what it waits for, in a list per wait kind or in a heap for the
 * two timed kinds, and Run resumes the ready ones in start order. A stopped entry stays in its
 * list until a pass drops it, and only then may Collect free it. Invokes are a separate list of
 * one-shot calls with frame and time checks of their own.
 */
#include "Scheduler.hpp"

#include <algorithm>
#include <exception>

#include "engine/Debug.hpp"

namespace engine {

namespace {
// Slack for waits whose summed frame times fall a rounding error short of the wake time.
constexpr double kTimeEpsilon = 1e-6;

int TimedSlot(WaitKind kind) {
    return kind == WaitKind::Seconds ? 0 : kind == WaitKind::SecondsRealtime ? 1 : -1;
}
// Min-heap by wake time, then start order.
bool WakesLater(const auto& a, const auto& b) {
    return a.wakeAt != b.wakeAt ? a.wakeAt > b.wakeAt : a.id > b.id;
}
bool ById(const auto& a, const auto& b) {
    return a.id < b.id;
}
}  // namespace

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    // Lists and heaps hold plain pointers to the entries, so they are emptied before routines_
    // frees them.
    for (auto& list : waiting_) list.clear();
    for (auto& heap : timed_) heap.clear();
    routines_.clear();
}

// Takes over the coroutine's frame; an empty routine gives an empty handle. running is the owner's
// count of live routines and is kept by address, so it must stay in place while the entry uses it.
// It goes up before Resume because the routine may finish in its very first step.
RoutineHandle Scheduler::Start(const void* owner, int& running, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = owner;
    entry->running = &running;
    entry->handle = h;
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    running++;
    const RoutineHandle result{e.id};
    Resume(e);
    return result;
}

void Scheduler::Resume(RoutineEntry& e) {
    // `e` stays valid: entries are only freed by Collect, never while resuming.
    e.resuming = true;
    e.lastFrame = now_.frame;
    auto h = e.handle;
    // Reset so that an await that sets no wait can be told apart below, where it becomes a wait
    // for the next frame.
    h.promise().wait = WaitKind::None;
    h.resume();
    e.resuming = false;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            Debug::LogException(std::string("Exception in a routine: ") + ex.what());
        } catch (...) {
            Debug::LogException("Exception in a routine");
        }
        h.promise().error = nullptr;
        MarkStopped(e);
    }
    if (h.done()) e.finished = true;
    // The routine may have been stopped from within its own step. Drop leaves the frame alone in
    // that case, as destroying a running coroutine is undefined, so it is freed here.
    if (e.finished || e.stopped) {
        if (e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        // Stop and StopAllOf adjust the count themselves, so a routine they ended during its own
        // step must not count down twice.
        if (e.owner && !e.stopped) (*e.running)--;
        MarkStopped(e);
        e.owner = nullptr;
        e.running = nullptr;
        return;
    }
    e.kind = h.promise().wait;
    if (e.kind == WaitKind::None) e.kind = WaitKind::Frame;  // a bare co_await of something else
    if (e.kind == WaitKind::Seconds) e.wakeAt = now_.time + h.promise().seconds;
    if (e.kind == WaitKind::SecondsRealtime) e.wakeAt = now_.unscaledTime + h.promise().seconds;
    Enlist(e);
}

// List order is restored lazily: id 3 joining behind id 7 only sets a flag, and Run sorts before
// its next pass.
void Scheduler::Enlist(RoutineEntry& e) {
    e.listed = true;
    if (const int t = TimedSlot(e.kind); t >= 0) {
        timed_[t].push_back({e.wakeAt, e.id, &e});
        std::push_heap(timed_[t].begin(), timed_[t].end(), WakesLater<Timed, Timed>);
    } else {
        auto& list = waiting_[size_t(e.kind)];
        if (!list.empty() && list.back().id > e.id) waitingUnsorted_[size_t(e.kind)] = true;
        list.push_back({e.id, &e});
    }
}

// Returns early on a second call, so endedRoutines_ rises once per entry. Stopped sleepers still
// in a heap are also counted per heap, which tells RunTimed when a purge pays off.
void Scheduler::MarkStopped(RoutineEntry& e) {
    if (e.stopped) return;
    e.stopped = true;
    ++endedRoutines_;
    if (const int t = TimedSlot(e.kind); t >= 0 && e.listed) ++timedStopped_[t];
}

Scheduler::RoutineEntry* Scheduler::Find(uint64_t id) const {
    // Entries stay in start order, and ids grow with every start.
    auto it = std::lower_bound(
        routines_.begin(), routines_.end(), id,
        [](const std::unique_ptr<RoutineEntry>& e, uint64_t v) { return e->id < v; });
    return it != routines_.end() && (*it)->id == id ? it->get() : nullptr;
}

// A routine being resumed keeps its frame until the resume returns; Resume frees it then.
void Scheduler::Drop(RoutineEntry& e) {
    e.owner = nullptr;
    e.running = nullptr;
    MarkStopped(e);
    if (!e.resuming && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

// An unknown or already ended handle does nothing.
void Scheduler::Stop(RoutineHandle handle) {
    RoutineEntry* e = Find(handle.id);
    if (!e || e->stopped) return;
    if (e->owner) (*e->running)--;
    Drop(*e);
}

bool Scheduler::Running(RoutineHandle handle) const {
    if (!handle) return false;
    const RoutineEntry* e = Find(handle.id);
    return e && !e->stopped;
}

void Scheduler::StopAllOf(const void* owner, int& running) {
    // From the back, and only until every live routine of the owner is found: a shot dying with
    // its one routine costs a few steps, not a walk over every routine of the battle.
    int left = running;
    for (auto it = routines_.rbegin(); left > 0 && it != routines_.rend(); ++it) {
        RoutineEntry* e = it->get();
        if (e->owner != owner || e->stopped) continue;
        --left;
        Drop(*e);
    }
    running = 0;
}

// Resumes the routines of one wait kind that are ready. Frame and Until waits also need an earlier
// lastFrame, so a routine that has already run this frame resumes in the next one at the earliest.
void Scheduler::Run(WaitKind kind) {
    if (TimedSlot(kind) >= 0) return RunTimed(kind);
    auto& list = waiting_[size_t(kind)];
    if (list.empty()) return;
    // Start order, the order every pass resumes in; others may have joined out of it.
    if (waitingUnsorted_[size_t(kind)]) {
        std::sort(list.begin(), list.end(), ById<Waiting, Waiting>);
        waitingUnsorted_[size_t(kind)] = false;
    }
    // Those that wait again, and those started meanwhile, gather in the emptied list and are
    // not looked at again in this pass.
    auto& batch = routineBatch_;
    batch.clear();
    batch.swap(list);
    size_t kept = 0;
    for (size_t i = 0; i < batch.size(); ++i) {
        const Waiting w = batch[i];
        RoutineEntry* e = w.entry;
        if (e->stopped) {
            e->listed = false;
            continue;
        }
        bool ready = !e->resuming;
        if (ready && kind == WaitKind::Frame) ready = e->lastFrame != now_.frame;
        if (ready && kind == WaitKind::Until)
            ready = e->lastFrame != now_.frame && e->handle.promise().until &&
                    e->handle.promise().until();
        if (!ready) {
            // Moves the entry down inside batch, keeping the order. kept never passes i, so no
            // unread entry is overwritten.
            batch[kept++] = w;
            continue;
        }
        e->listed = false;
        Resume(*e);
    }
    batch.resize(kept);
    // batch now holds those that stayed and list those that joined during the pass. Ids 4, 9
    // followed by a joined 6 would be out of order, so the list is flagged for sorting.
    if (!list.empty() && !batch.empty() && batch.back().id > list.front().id)
        waitingUnsorted_[size_t(kind)] = true;
    batch.insert(batch.end(), list.begin(), list.end());
    list.swap(batch);
    Collect();
}

void Scheduler::RunTimed(WaitKind kind) {
    const size_t t = kind == WaitKind::Seconds ? 0 : 1;
    auto& heap = timed_[t];
    if (heap.empty()) return;
    const double now = (kind == WaitKind::Seconds ? now_.time : now_.unscaledTime) + kTimeEpsilon;
    auto& due = timedBatch_;
    due.clear();
    // Due sleepers all come off before the first resumes, since a resumed routine may push itself
    // back with a wait of zero seconds and would otherwise be met again in this pass.
    while (!heap.empty() && heap.front().wakeAt <= now) {
        std::pop_heap(heap.begin(), heap.end(), WakesLater<Timed, Timed>);
        due.push_back(heap.back());
        heap.pop_back();
    }
    // The heap yields them by wake time; within one pass they resume in start order instead.
    std::sort(due.begin(), due.end(), ById<Timed, Timed>);
    auto& deferred = timedDeferred_;
    deferred.clear();
    for (const Timed& d : due) {
        RoutineEntry* e = d.entry;
        if (e->stopped) {
            e->listed = false;
            --timedStopped_[t];
            continue;
        }
        // Ran this frame already (started in it, say): it wakes from the next frame on.
        if (e->resuming || e->lastFrame == now_.frame) {
            deferred.push_back(d);
            continue;
        }
        e->listed = false;
        Resume(*e);
    }
    // These kept listed set while off the heap, so one that was stopped meanwhile has been counted
    // in timedStopped_ and is rightly put back.
    for (const Timed& d : deferred) {
        heap.push_back(d);
        std::push_heap(heap.begin(), heap.end(), WakesLater<Timed, Timed>);
    }
    // Stopped sleepers would otherwise stay until their wake time, however far off.
    if (heap.size() > 64 && timedStopped_[t] * 2 > heap.size()) {
        // A heap of 100 is purged once 51 are stopped, while one of 64 or fewer is left to run
        // out. Clearing listed lets Collect free the entry.
        std::erase_if(heap, [](const Timed& d) {
            if (!d.entry->stopped) return false;
            d.entry->listed = false;
            return true;
        });
        // Erasing from the middle breaks the heap order, so it is rebuilt.
        std::make_heap(heap.begin(), heap.end(), WakesLater<Timed, Timed>);
        timedStopped_[t] = 0;
    }
    Collect();
}

// With 40 entries the walk waits until 26 have ended (40 / 4 + 16).
void Scheduler::Collect() {
    // Amortised: a walk over every entry only once a good share of them has ended.
    if (endedRoutines_ < routines_.size() / 4 + 16) return;
    size_t left = 0;
    std::erase_if(routines_, [&left](const std::unique_ptr<RoutineEntry>& e) {
        if (!e->stopped) return false;
        // An entry in mid-step, with a live frame or still pointed to by a list or heap can't be
        // freed yet. It stays in the count, so it also brings the next walk closer.
        if (e->resuming || e->handle || e->listed) {
            ++left;
            return false;
        }
        return true;
    });
    endedRoutines_ = left;
}

// A negative delay counts as zero, and even then the call waits for a later frame, as RunInvokes
// skips entries made in the current one.
void Scheduler::Invoke(const void* owner, const std::string& name, float seconds,
                       std::function<void()> call) {
    auto entry = std::make_unique<InvokeEntry>();
    entry->owner = owner;
    entry->name = name;
    entry->wakeAt = now_.time + std::max(0.0f, seconds);
    entry->frame = now_.frame;
    entry->call = std::move(call);
    invokes_.push_back(std::move(entry));
}

// Only marks the entry, because this may be called from inside RunInvokes while it walks the list;
// that pass erases it at its end.
void Scheduler::CancelInvoke(const void* owner, const std::string& name) {
    for (auto& e : invokes_)
        if (e->owner == owner && e->name == name) e->cancelled = true;
}

void Scheduler::CancelInvokes(const void* owner) {
    for (auto& e : invokes_)
        if (e->owner == owner) e->cancelled = true;
}

bool Scheduler::IsInvoking(const void* owner, const std::string& name) const {
    for (auto& e : invokes_)
        if (e->owner == owner && e->name == name && !e->cancelled) return true;
    return false;
}

// The count is taken up front, so calls added during the pass wait for the next one. Growing the
// list moves only the pointers, so e stays valid.
void Scheduler::RunInvokes() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry* e = invokes_[i].get();
        if (e->cancelled || e->frame == now_.frame) continue;
        if (now_.time + kTimeEpsilon < e->wakeAt) continue;
        // Marked before the call runs, so IsInvoking doesn't report it from inside, and the call
        // can schedule the same name again as a new entry.
        e->cancelled = true;
        auto call = std::move(e->call);
        if (call) call();
    }
    std::erase_if(invokes_, [](const std::unique_ptr<InvokeEntry>& e) { return e->cancelled; });
}

}  // namespace engine
