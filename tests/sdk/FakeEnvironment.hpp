/*
 * Gives SDK code a virtual clock, a callback queue and a log kept in memory, so seconds of latency
 * pass at once and in a repeatable order. The base class gets two lambdas, one that queues work
 * and one that reads the time; queued work waits until Advance or RunDue is called.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/SdkEnvironment.hpp"

namespace sdk_test {

// A host whose clock moves only when a test says so, and which keeps every traffic line.
class FakeEnvironment : public sdk::SdkEnvironment {
  public:
    // The base is constructed before now_ and tasks_, so the lambdas may be called only after
    // construction.
    explicit FakeEnvironment(std::uint64_t seed = 1)
        : SdkEnvironment([this](double s, std::function<void()> f) { Push(s, std::move(f)); },
                         [this] { return now_; }, seed) {}

    void Record(std::string_view sdk, std::string_view operation,
                const nlohmann::json& args) override {
        lines.push_back(MakeLine(sdk, operation, args));
    }

    // Runs every callback due up to now + seconds, in due order, then FIFO; callbacks they
    // schedule run too when due in the window.
    void Advance(double seconds) {
        const double target = now_ + seconds;
        // Searches afresh each round because a callback may add tasks. From time 0, Advance(1)
        // runs a task due at 0.5 and also one it queues 0.3 later. A callback that keeps requeuing
        // itself with no delay would never let this end.
        for (;;) {
            auto next = std::min_element(tasks_.begin(), tasks_.end(), [](auto& a, auto& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (next == tasks_.end() || next->due > target) break;
            // Moved out and erased before the call, since fn may push to tasks_ and invalidate the
            // iterator.
            auto fn = std::move(next->fn);
            // An overdue task must not turn the clock back.
            now_ = std::max(now_, next->due);
            tasks_.erase(next);
            fn();
        }
        now_ = target;
    }
    void RunDue() { Advance(0); }
    std::size_t Pending() const { return tasks_.size(); }
    double now() const { return now_; }

    // Returns copies in recorded order; an empty op matches every operation.
    std::vector<nlohmann::json> Lines(std::string_view sdk, std::string_view op = {}) const {
        std::vector<nlohmann::json> out;
        for (const auto& l : lines) {
            if (l["sdk"] == sdk && (op.empty() || l["op"] == op)) out.push_back(l);
        }
        return out;
    }
    std::size_t Count(std::string_view sdk, std::string_view op) const {
        return Lines(sdk, op).size();
    }
    std::vector<std::string> Ops(std::string_view sdk) const {
        std::vector<std::string> out;
        for (const auto& l : Lines(sdk)) out.push_back(l["op"]);
        return out;
    }

    std::vector<nlohmann::json> lines;

  private:
    struct Task {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    void Push(double seconds, std::function<void()> fn) {
        // The rising seq_ keeps tasks with equal due times in queueing order.
        tasks_.push_back({now_ + seconds, seq_++, std::move(fn)});
    }

    double now_ = 0;
    std::uint64_t seq_ = 0;
    std::vector<Task> tasks_;
};

}  // namespace sdk_test
