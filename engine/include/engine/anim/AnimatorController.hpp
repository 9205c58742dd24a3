#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Archive.hpp"
#include "engine/anim/AnimationClip.hpp"

namespace engine {

enum class AnimatorParameterType { Trigger, Bool, Float, Int };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    bool defaultBool = false;
    float defaultFloat = 0;
    int defaultInt = 0;
};

enum class AnimatorConditionMode { TriggerSet, BoolEquals, Greater, Less, Equals, NotEquals };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::TriggerSet;
    float threshold = 0;  // the number for float and int conditions
    bool boolValue = false;
};

struct AnimatorTransition {
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    // Normalized time of the source state from which the transition may fire; none: any time.
    std::optional<float> exitTime;
    float duration = 0;  // seconds of blending; the destination is current from the start
    bool canTransitionToSelf = false;  // any-state transitions only
};

// A per-state behaviour as authored: its registered type and its fields. Every animator builds
// its own instances from it.
struct AnimatorBehaviourData {
    std::string type;
    Json fields;
};

struct AnimatorStateData {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // never null; an empty clip when none is named
    float speed = 1;
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorBehaviourData> behaviours;
};

// A state machine as data, shared by every animator that uses it; immutable once loaded.
//
// JSON:
//   {"parameters": [{"name": "Show", "type": "trigger"},
//                   {"name": "Speed", "type": "float", "default": 0}],   // also "bool", "int"
//    "defaultState": "Hidden",                                          // else the first state
//    "clips": {"Show": {<clip>}},                                       // optional, inline clips
//    "states": [{"name": "Show", "clip": "Show", "speed": 1, "loop": false,
//                "AnimationState": {"animationName": "walk", "speed": 1, "isLoop": true},
//                "behaviours": [{"type": "Registered", ...fields}],
//                "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0,
//                                 "conditions": [{"parameter": "Show"},
//                                                {"parameter": "IsFront", "equals": true},
//                                                {"parameter": "Speed", "greater": 0.01},
//                                                {"parameter": "Level", "notEquals": 2}]}]}],
//    "anyState": [{"to": "Death", "conditions": [...], "canTransitionToSelf": false}]}
// A state's "clip" names an inline clip, else a clip file by resource path. "AnimationState" is
// shorthand for a behaviour of that type.
class AnimatorController {
  public:
    // Resolves a clip file by resource path; throws ContentError.
    using ClipLoader = std::function<std::shared_ptr<const AnimationClip>(const std::string& path)>;
    // Checks one behaviour's type and fields; throws ContentError.
    using BehaviourCheck = std::function<void(const AnimatorBehaviourData&, const std::string& file,
                                              const std::string& state, const std::string& field)>;

    std::string name;
    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateData> states;
    std::vector<AnimatorTransition> anyState;
    int defaultState = 0;
    // Per parameter, every "greater" and "less" condition on it anywhere in the machine: a new
    // number that lands on the same side of all of them can make no transition ready.
    std::vector<std::vector<AnimatorCondition>> comparisons;

    int FindParameter(std::string_view parameter) const;
    int FindState(const std::string& state) const;

    // Throws ContentError naming the file, the controller, state or clip, and the field.
    static std::shared_ptr<const AnimatorController> FromJson(const Json& node,
                                                              const std::string& file,
                                                              const ClipLoader& clips,
                                                              const BehaviourCheck& behaviours);
};

}  // namespace engine
