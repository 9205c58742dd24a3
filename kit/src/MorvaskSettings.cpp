/*
 * Turns the JSON settings asset into a MorvaskSettings, once per engine. Load reads and parses the
 * text; FromJson then walks the fields and hands each value present to a FieldReader, whose
 * overload for the field's type either stores it or returns the reason it cannot. Those reasons
 * become lines that Load logs while the field keeps its default, so one bad value does not cost
 * the others. An asset that is missing, unparsable or no JSON object gives null instead.
 */
#include "kit/MorvaskSettings.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"

namespace morvask {

namespace {

using engine::Json;

constexpr const char* kFile = "Morvask/MKSettings.json";

// Why `j` cannot be used for a field of this kind; empty when it can (the value is stored).
struct FieldReader {
    const char* name;
    // Refers into the parsed document, so a reader must not outlive it; FromJson uses each one as
    // a temporary.
    const Json& j;

    std::string Found() const { return std::string(", found ") + j.type_name(); }

    // The field's C++ type picks the overload, so a setting of a new type needs its own here to
    // compile. Each overload assigns v only after its checks pass, which is what keeps the default
    // on failure.
    std::string operator()(bool& v) const {
        if (!j.is_boolean()) return "expected true or false" + Found();
        v = j.get<bool>();
        return {};
    }
    // Every float field is a cooldown in seconds.
    std::string operator()(float& v) const {
        if (!j.is_number()) return "expected a number of seconds" + Found();
        const double d = j.get<double>();
        const int least = LeastSeconds();
        // Checked as a double, before narrowing: 1e39 is finite here but lies beyond the largest
        // float.
        if (!std::isfinite(d) || d < least || d > std::numeric_limits<float>::max())
            return "expected a number of seconds from " + std::to_string(least) + " up, found " +
                   j.dump();
        v = float(d);
        return {};
    }
    std::string operator()(int& v) const {
        std::int64_t whole = 0;
        if (std::string e = Whole(whole); !e.empty()) return e;
        // Limits depend on the field's name: a storeType of 4 is refused with "from 0 to 3", while
        // an unlisted field may take any int.
        auto [lo, hi] = Range();
        if (whole < lo || whole > hi)
            return "expected a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(hi) + ", found " + j.dump();
        v = int(whole);
        return {};
    }
    std::string operator()(unsigned& v) const {
        std::int64_t whole = 0;
        if (std::string e = Whole(whole); !e.empty()) return e;
        // Refuses -1 instead of letting the conversion wrap it to the largest unsigned value.
        if (whole < 0 || whole > std::int64_t(std::numeric_limits<unsigned>::max()))
            return "expected a whole number from 0 up, found " + j.dump();
        v = unsigned(whole);
        return {};
    }
    std::string operator()(std::string& v) const {
        if (!j.is_string()) return "expected text" + Found();
        v = j.get<std::string>();
        return {};
    }
    std::string operator()(std::vector<std::string>& v) const {
        if (!j.is_array()) return "expected a list of texts" + Found();
        // Gathered aside, so a bad third entry does not leave the field holding the first two. An
        // empty list is valid and replaces the default.
        std::vector<std::string> out;
        for (const Json& e : j) {
            if (!e.is_string()) return "expected a list of texts, found an entry " + e.dump();
            out.push_back(e.get<std::string>());
        }
        v = std::move(out);
        return {};
    }
    std::string operator()(engine::Color& v) const {
        std::vector<std::function<void(const engine::ReferenceResolver&)>> fixups;
        // The colour codec takes an archive, so one is made over an empty object; the value itself
        // comes from j.
        const Json holder = Json::object();
        engine::Archive archive = engine::Archive::ForLoad(holder, kFile, "MKSettings", &fixups);
        // Loaded into a copy, so a codec that throws midway leaves the field as it was.
        engine::Color c = v;
        try {
            engine::FieldCodec<engine::Color>::Load(j, c, archive, name);
        } catch (const engine::ContentError& e) {
            return e.problem;
        }
        v = c;
        return {};
    }
    std::string operator()(std::vector<AdTypeOrder>& v) const {
        if (!j.is_array()) return "expected a list of {isStartLoadImmediately, adType}" + Found();
        std::vector<AdTypeOrder> out;
        for (const Json& e : j) {
            if (!e.is_object()) return "expected entries {isStartLoadImmediately, adType}";
            // Starts fresh for each entry, so a member left out keeps AdTypeOrder's own default.
            AdTypeOrder order;
            for (auto it = e.begin(); it != e.end(); ++it) {
                if (it.key() == "isStartLoadImmediately") {
                    if (!it->is_boolean())
                        return "entry " + e.dump() +
                               ": isStartLoadImmediately expects true or false";
                    order.isStartLoadImmediately = it->get<bool>();
                } else if (it.key() == "adType") {
                    std::optional<AdType> type;
                    if (it->is_string()) type = ParseAdType(it->get<std::string>());
                    // Numbers take the same route as text: 2 becomes "2", and ParseAdType does the
                    // range check.
                    if (it->is_number_integer())
                        type = ParseAdType(std::to_string(it->get<int64_t>()));
                    if (!type)
                        return "entry " + e.dump() + ": adType expects an ad kind name or 0 to 5";
                    order.adType = *type;
                } else {
                    // Stricter than at the top level: an unknown member here rejects the whole
                    // list, while an unknown settings name is merely reported.
                    return "entry " + e.dump() + ": unknown member \"" + it.key() + "\"";
                }
            }
            out.push_back(order);
        }
        v = std::move(out);
        return {};
    }

    // Accepts integers and floats without a fraction: 3.0 gives 3, 3.5 is refused. Returns an
    // empty text on success, like the overloads.
    std::string Whole(std::int64_t& out) const {
        if (j.is_number_integer()) {
            // Values above the int64 maximum are stored unsigned and would turn negative in the
            // conversion below.
            if (j.is_number_unsigned() &&
                j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                return "expected a whole number, found " + j.dump();
            out = j.get<std::int64_t>();
            return {};
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            // Below 9e15, just under 2^53, a double holds every whole number exactly, so the cast
            // loses nothing.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) {
                out = std::int64_t(d);
                return {};
            }
            return "expected a whole number, found " + j.dump();
        }
        return "expected a whole number" + Found();
    }
    int LeastSeconds() const {
        if (std::string_view(name) == "appOpenAdsCooldown")
            return AdsServiceOptions::kMinAppOpenAdsCooldown;
        return 0;
    }
    // Inclusive limits, matched by the name ForEachField passes; renaming a field without changing
    // it here silently widens its range to all of int.
    std::pair<std::int64_t, std::int64_t> Range() const {
        const std::string_view n = name;
        if (n == "storeType") return {0, 3};
        if (n == "applovinBannerPosition") return {0, 8};
        if (n == "bannerWidth") return {0, 100000};
        return {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    }
};

// Per engine: the asset is read once.
struct SettingsCache {
    // Kept apart from the pointer because null is also a valid outcome: the asset was tried and
    // could not be used.
    bool loaded = false;
    std::shared_ptr<const MorvaskSettings> settings;
};

}  // namespace

MorvaskSettings MorvaskSettings::FromJson(const engine::Json& json,
                                          std::vector<std::string>& problems) {
    MorvaskSettings settings;
    if (!json.is_object()) {
        problems.push_back(std::string("expected a JSON object, found ") + json.type_name());
        return settings;
    }
    std::set<std::string, std::less<>> known;
    settings.ForEachField([&](const char* name, auto& field) {
        // Recorded before the lookup, so the set holds every field name by the time the loop below
        // searches for strangers.
        known.insert(name);
        auto it = json.find(name);
        // An explicit null counts as absent: the default stays and no problem is reported.
        if (it == json.end() || it->is_null()) return;
        const std::string problem = FieldReader{name, *it}(field);
        if (!problem.empty())
            problems.push_back("field '" + std::string(name) + "' " + problem +
                               "; it keeps its default");
    });
    for (auto it = json.begin(); it != json.end(); ++it)
        if (!known.count(it.key()))
            problems.push_back("'" + it.key() + "' is no settings field; it is ignored");
    return settings;
}

std::shared_ptr<const MorvaskSettings> MorvaskSettings::Load(engine::Engine& engine) {
    SettingsCache& cache = engine.LazyInstance<SettingsCache>();
    if (cache.loaded) return cache.settings;
    // Set before reading, so a failure is remembered too: later calls return null without reading
    // or logging again.
    cache.loaded = true;
    const std::optional<std::string> text = engine.resources.LoadText(kFile);
    // No line is logged for a missing asset; AppMetricaActivator, for one, reports the null
    // itself.
    if (!text) return nullptr;
    Json json;
    try {
        json = Json::parse(*text);
    } catch (const Json::exception& e) {
        engine::Debug::LogError(std::string("Morvask settings ") + kFile +
                                " is not valid JSON: " + e.what());
        return nullptr;
    }
    if (!json.is_object()) {
        engine::Debug::LogError(std::string("Morvask settings ") + kFile +
                                " is not a JSON object but " + json.type_name());
        return nullptr;
    }
    std::vector<std::string> problems;
    auto settings = std::make_shared<MorvaskSettings>(FromJson(json, problems));
    for (const std::string& p : problems)
        engine::Debug::LogError(std::string("Morvask settings ") + kFile + ": " + p);
    cache.settings = std::move(settings);
    return cache.settings;
}

// Collects the keys that are set, skipping empty ones. The four fields are listed by hand, so a
// new key has to be added here as well.
std::vector<std::string> MorvaskSettings::Secrets() const {
    std::vector<std::string> out;
    for (const std::string* key :
         {&appMetricaApiKey, &tenjinApiKeyAndroid, &tenjinApiKeyIos, &applovinSdkKey})
        if (!key->empty()) out.push_back(*key);
    return out;
}

}  // namespace morvask
