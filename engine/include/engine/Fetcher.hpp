#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

struct FetchResponse {
    bool ok = false;
    int status = 0;  // the server's status; 0 when none answered
    std::string error;
    std::string body;  // bytes
};

// A web download. `done` runs at most once, on any thread and possibly inside Get itself; whoever
// touches game state from it must hand the work to the main thread first.
class Fetcher {
  public:
    virtual ~Fetcher() = default;
    virtual void Get(const std::string& url, std::function<void(FetchResponse)> done) = 0;
};

// Answers every request with a failure: the engine has no network of its own.
class OfflineFetcher : public Fetcher {
  public:
    void Get(const std::string& url, std::function<void(FetchResponse)> done) override {
        if (done) done({false, 0, "offline: no fetcher for " + url, {}});
    }
};

// Per engine, through engine.LazyInstance<Web>(): offline until a platform or a test sets a
// fetcher.
class Web {
  public:
    Fetcher& fetcher() { return *fetcher_; }
    void SetFetcher(std::shared_ptr<Fetcher> fetcher) {
        fetcher_ = fetcher ? std::move(fetcher) : std::make_shared<OfflineFetcher>();
    }

  private:
    std::shared_ptr<Fetcher> fetcher_ = std::make_shared<OfflineFetcher>();
};

}  // namespace engine
