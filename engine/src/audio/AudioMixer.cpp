/*
 * Holds named mixer groups, each pointing to a named volume parameter in decibels, and turns them
 * into linear gains. FromJson checks a document strictly and builds the mixer through AddGroup,
 * which creates a parameter on first use. SetFloat and GetFloat work on parameters, while
 * GroupGain goes from group to parameter to gain, so a parameter change affects all groups that
 * share it.
 */
#include "engine/audio/AudioMixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Resources.hpp"

namespace engine {

namespace {
// 20·log10(1e-4) is exactly the floor.
constexpr float kSilentVolume = 1e-4f;

float ClampDecibels(float db) {
    return std::clamp(db, kMixerFloorDecibels, kMixerCeilingDecibels);
}
}  // namespace

// Full volume gives 0 dB and 0.5 about -6 dB. The max keeps rounding just above the silent limit
// from landing below the floor.
float VolumeToDecibels(float linear) {
    if (!(linear > kSilentVolume)) return kMixerFloorDecibels;  // also NaN
    return std::max(kMixerFloorDecibels, 20.0f * std::log10(linear));
}

// The floor means true silence, so -80 dB gives 0 and not 0.0001. Above it, -20 dB gives 0.1 and
// 20 dB gives 10. NaN gives 0 as well.
float DecibelsToGain(float decibels) {
    if (!(decibels > kMixerFloorDecibels)) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

AudioMixer AudioMixer::FromJson(const Json& doc, const std::string& file) {
    if (!doc.is_object()) throw ContentError(file, "", "", "a mixer must be a JSON object");
    for (auto& [key, value] : doc.items())
        if (key != "groups") throw ContentError(file, "", key, "unknown field");
    auto groups = doc.find("groups");
    if (groups == doc.end() || !groups->is_array())
        throw ContentError(file, "", "groups", "expected an array of groups");
    AudioMixer mixer;
    for (size_t i = 0; i < groups->size(); ++i) {
        const Json& g = (*groups)[i];
        // Errors name a group by its index until its name has been read, and by that name
        // afterwards.
        const std::string where = "groups[" + std::to_string(i) + "]";
        if (!g.is_object()) throw ContentError(file, where, "", "expected an object");
        for (auto& [key, value] : g.items())
            if (key != "name" && key != "parameter" && key != "default")
                throw ContentError(file, where, key, "unknown field");
        auto text = [&](const char* field) {
            auto it = g.find(field);
            if (it == g.end() || !it->is_string() || it->get<std::string>().empty())
                throw ContentError(file, where, field, "expected a non-empty name");
            return it->get<std::string>();
        };
        const std::string name = text("name");
        const std::string parameter = text("parameter");
        // A group without a default starts at 0 dB, a gain of 1.
        float def = 0.0f;
        if (auto it = g.find("default"); it != g.end()) {
            if (!it->is_number()) throw ContentError(file, name, "default", "expected decibels");
            const double d = it->get<double>();  // range first: no float holds 1e39
            if (!(d >= kMixerFloorDecibels && d <= kMixerCeilingDecibels))
                throw ContentError(file, name, "default", "must lie between -80 and 20 dB");
            def = float(d);
        }
        if (!mixer.AddGroup(name, parameter, def))
            throw ContentError(file, name, "name", "a group of this name already exists");
    }
    return mixer;
}

AudioMixer AudioMixer::Load(Resources& resources, const std::string& path) {
    return FromJson(resources.LoadJson(path), path + ".json");
}

// Group names are unique, and a repeated one changes nothing. Parameter names may repeat, which
// puts several groups under one control.
bool AudioMixer::AddGroup(const std::string& name, const std::string& parameter,
                          float defaultDecibels) {
    for (const auto& g : groups_)
        if (g.name == name) return false;
    groups_.push_back({name, parameter});
    // The first group to name a parameter sets its default: after one at 0 dB, a second group
    // asking for -10 leaves it at 0.
    if (!FindParameter(parameter))
        parameters_.emplace_back(parameter, ClampDecibels(defaultDecibels));
    return true;
}

// The pointer leads into a vector, so it must not be kept across AddGroup, which may move the
// entries.
std::pair<std::string, float>* AudioMixer::FindParameter(const std::string& name) {
    for (auto& p : parameters_)
        if (p.first == name) return &p;
    return nullptr;
}

const std::pair<std::string, float>* AudioMixer::FindParameter(const std::string& name) const {
    for (const auto& p : parameters_)
        if (p.first == name) return &p;
    return nullptr;
}

// Values out of range, infinities included, are clamped and still succeed; false means an unknown
// parameter or NaN.
bool AudioMixer::SetFloat(const std::string& name, float decibels) {
    auto* p = FindParameter(name);
    if (!p || std::isnan(decibels)) return false;
    p->second = ClampDecibels(decibels);
    return true;
}

// On false, out keeps the caller's value.
bool AudioMixer::GetFloat(const std::string& name, float& out) const {
    const auto* p = FindParameter(name);
    if (!p) return false;
    out = p->second;
    return true;
}

// An empty result means no such group, which differs from a silent group's 0. The parameter needs
// no null check because AddGroup ensures that one exists for each group.
std::optional<float> AudioMixer::GroupGain(const std::string& group) const {
    for (const auto& g : groups_)
        if (g.name == group) return DecibelsToGain(FindParameter(g.parameter)->second);
    return std::nullopt;
}

}  // namespace engine
