#include "sdk/SdkEnvironment.hpp"

#include <algorithm>
#include <utility>

namespace sdk {

namespace {
constexpr std::string_view kMask = "***";
// Shorter secrets are masked only where a whole text equals them, or every "1" would go.
constexpr std::size_t kMinSubstringSecret = 6;
}  // namespace

SdkEnvironment::SdkEnvironment(Scheduler scheduler, TimeSource time, std::uint64_t seed)
    : scheduler_(std::move(scheduler)), time_(std::move(time)) {
    Seed(seed);
}

nlohmann::json SdkEnvironment::MakeLine(std::string_view sdk, std::string_view operation,
                                        const nlohmann::json& args) const {
    return {{"time", Now()}, {"sdk", sdk}, {"op", operation}, {"args", args}};
}

// A negative or NaN delay is passed on as 0, because std::max keeps its first argument when the
// comparison fails.
void SdkEnvironment::Schedule(double seconds, std::function<void()> callback) const {
    scheduler_(std::max(0.0, seconds), std::move(callback));
}

double SdkEnvironment::Now() const {
    return time_ ? time_() : 0.0;
}

void SdkEnvironment::Seed(std::uint64_t seed) {
    state_ = seed;
}

double SdkEnvironment::NextUniform() {
    // splitmix64: tiny, and no std distribution whose output differs between libraries.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The top 53 bits fill a double exactly, so the result runs from 0 up to but not including 1.
    return double(z >> 11) * 0x1.0p-53;
}

bool SdkEnvironment::Chance(double probability) {
    // The negated comparison makes NaN count as no chance. Probabilities at or beyond either end
    // return without a draw and leave later random numbers unmoved.
    if (!(probability > 0.0)) return false;
    if (probability >= 1.0) return true;
    return NextUniform() < probability;
}

void SdkEnvironment::AddSecret(std::string_view secret) {
    // An empty secret would equal every empty string and turn it into the mask.
    if (secret.empty()) return;
    if (std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end()) return;
    secrets_.emplace_back(secret);
    shortestSecret_ = std::min(shortestSecret_, secret.size());
    // Longest first, so a key that contains another is masked whole.
    std::sort(secrets_.begin(), secrets_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

bool SdkEnvironment::HasSecret(std::string_view text) const {
    if (text.size() < shortestSecret_) return false;
    for (const std::string& secret : secrets_) {
        if (secret.size() > text.size()) continue;
        if (secret.size() < kMinSubstringSecret ? text == secret
                                                : text.find(secret) != std::string_view::npos)
            return true;
    }
    return false;
}

bool SdkEnvironment::Mask(std::string& text) const {
    bool changed = false;
    for (const std::string& secret : secrets_) {
        if (secret.size() < kMinSubstringSecret) {
            if (text == secret) {
                text = kMask;
                changed = true;
            }
            continue;
        }
        // The search resumes after the inserted mask: with the secret "abcdef", "xabcdefy" becomes
        // "x***y" and goes on at "y".
        for (std::size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + kMask.size())) {
            text.replace(at, secret.size(), kMask);
            changed = true;
        }
    }
    return changed;
}

void SdkEnvironment::MaskAll(nlohmann::json& value) const {
    if (value.is_string()) {
        std::string& text = value.get_ref<std::string&>();
        if (HasSecret(text)) Mask(text);
    } else if (value.is_array()) {
        for (auto& item : value) MaskAll(item);
    } else if (value.is_object()) {
        // Values are masked in place on this walk, while keys are only checked, to learn whether a
        // rebuild is needed.
        bool keyHasSecret = false;
        for (auto it = value.begin(); it != value.end(); ++it) {
            MaskAll(it.value());
            keyHasSecret = keyHasSecret || HasSecret(it.key());
        }
        if (!keyHasSecret) return;
        // Keys cannot change in place: only an object with a secret in a key is rebuilt.
        nlohmann::json masked = nlohmann::json::object();
        for (auto& [key, item] : value.items()) {
            std::string name = key;
            Mask(name);
            masked[name] = std::move(item);
        }
        value = std::move(masked);
    }
}

void SdkEnvironment::Trace(std::string_view sdk, std::string_view operation, nlohmann::json args) {
    if (!Recording()) return;
    if (!secrets_.empty()) MaskAll(args);
    Record(sdk, operation, args);
}

}  // namespace sdk
