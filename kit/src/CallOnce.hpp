#pragma once

#include <functional>
#include <memory>

namespace morvask {

// A completion that runs `call` the first time it is invoked and does nothing after, whichever
// path gets there first; copies share the one flag.
template <class... Args, class Call>
std::function<void(Args...)> CallOnce(Call call) {
    auto fired = std::make_shared<bool>(false);
    return [call = std::move(call), fired](Args... args) mutable {
        if (*fired) return;
        *fired = true;
        call(args...);
    };
}

}  // namespace morvask
