#pragma once

#include <exception>
#include <string>

#include "engine/Debug.hpp"

namespace morvask {

// Runs `call`, a call into a provider that may throw. A throw is logged as one error line,
// `describe(reason)`, and the call answers `fallback`; `reason` is the exception's text, or null
// for a throw of something that is no std::exception.
template <class Result, class Call, class Describe>
Result Guarded(Result fallback, Call&& call, Describe&& describe) {
    try {
        return call();
    } catch (const std::exception& e) {
        engine::Debug::LogError(describe(e.what()));
    } catch (...) {
        engine::Debug::LogError(describe(nullptr));
    }
    return fallback;
}

// The same for a call that answers nothing: true when it threw.
template <class Call, class Describe>
bool GuardedThrew(Call&& call, Describe&& describe) {
    return Guarded(
        true,
        [&] {
            call();
            return false;
        },
        describe);
}

}  // namespace morvask
