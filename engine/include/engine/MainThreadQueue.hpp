#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed back to the main thread from any thread; drained once a frame.
class MainThreadQueue {
  public:
    void Post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    void Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(pending_);
        }
        for (auto& w : batch) w();
    }
    size_t Pending() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
