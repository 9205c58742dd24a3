#pragma once

#include <thread>
#include <utility>

namespace port {

// False in a browser build without threads, where starting one fails.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// A thread joined when it goes (std::jthread without the stop token, which some libraries lack).
class JoiningThread {
  public:
    template <class F>
    explicit JoiningThread(F&& f) : thread_(std::forward<F>(f)) {}
    JoiningThread(JoiningThread&&) noexcept = default;
    JoiningThread& operator=(JoiningThread&& o) noexcept {
        if (thread_.joinable()) thread_.join();
        thread_ = std::move(o.thread_);
        return *this;
    }
    ~JoiningThread() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::thread thread_;
};

}  // namespace port
