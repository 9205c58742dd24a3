#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Archive.hpp"

namespace engine {

class Resources;

// Volumes in decibels. The floor is silence: a group at or below it has a gain of exactly 0.
inline constexpr float kMixerFloorDecibels = -80.0f;
inline constexpr float kMixerCeilingDecibels = 20.0f;

// 20·log10(linear). Zero, negative, NaN and anything at or below 1e-4 (which is where the curve
// meets the floor) give the floor instead of −∞, so the result is continuous and always finite for
// finite input. Values above 1 give positive decibels; the mixer clamps them at its ceiling.
float VolumeToDecibels(float linear);
// The inverse: 10^(dB/20), and 0 at or below the floor.
float DecibelsToGain(float decibels);

struct MixerGroup {
    std::string name;       // what a source names as its output
    std::string parameter;  // the exposed parameter that sets this group's volume
};

// The mixer as data: named groups, each attenuated by one exposed decibel parameter. Several
// groups may share a parameter.
class AudioMixer {
  public:
    // {"groups": [{"name": "Music", "parameter": "MusicParam", "default": 0}, ...]}; "default"
    // (dB) is optional. Throws ContentError naming `file`, the group and the field.
    static AudioMixer FromJson(const Json& doc, const std::string& file);
    // Reads `path` (".json" added) from the content folder.
    static AudioMixer Load(Resources& resources, const std::string& path);

    // Adds a group; its parameter is created at `defaultDecibels` when new. False when the group
    // name is taken.
    bool AddGroup(const std::string& name, const std::string& parameter,
                  float defaultDecibels = 0.0f);

    // False for an unknown name or a NaN value. The stored value is clamped to
    // [kMixerFloorDecibels, kMixerCeilingDecibels], so −∞ is stored as the floor.
    bool SetFloat(const std::string& name, float decibels);
    // False (and `out` untouched) for an unknown name.
    bool GetFloat(const std::string& name, float& out) const;

    // Linear gain of a group from its parameter; nothing for an unknown group.
    std::optional<float> GroupGain(const std::string& group) const;

    const std::vector<MixerGroup>& Groups() const { return groups_; }
    // Every exposed parameter with its value, in the order the groups name them.
    const std::vector<std::pair<std::string, float>>& Parameters() const { return parameters_; }

  private:
    std::pair<std::string, float>* FindParameter(const std::string& name);
    const std::pair<std::string, float>* FindParameter(const std::string& name) const;

    std::vector<MixerGroup> groups_;
    std::vector<std::pair<std::string, float>> parameters_;
};

}  // namespace engine
