/*
 * Builds an immutable animator controller from a JSON description, checking each field as it goes.
 * Loading runs in dependency order: parameters, inline clips, state names, states, then
 * transitions, because conditions refer to parameters by index and transitions refer to states by
 * index. The helpers in the unnamed namespace turn one JSON object into one condition or
 * transition, and FromJson drives them. Any mistake in the data throws through DataReader, so a
 * caller gets either a complete controller or an exception. A last pass groups the greater and
 * less conditions by parameter.
 */
#include "engine/anim/AnimatorController.hpp"

#include <filesystem>
#include <map>

#include "anim/DataReader.hpp"

namespace engine {

namespace {

using anim_detail::DataReader;
using anim_detail::Indexed;

// No return follows the last line because Fail is declared noreturn. The match is exact and
// case-sensitive, so "Bool" is rejected.
AnimatorParameterType ParameterType(const DataReader& r) {
    const std::string t = r.String("type");
    if (t == "trigger") return AnimatorParameterType::Trigger;
    if (t == "bool") return AnimatorParameterType::Bool;
    if (t == "float") return AnimatorParameterType::Float;
    if (t == "int") return AnimatorParameterType::Int;
    r.Fail("type", "expected \"trigger\", \"bool\", \"float\" or \"int\", found \"" + t + "\"");
}

// Resolves the parameter name to an index first, since the parameter's type decides which
// comparison keys are legal. The controller's parameters must therefore be complete before any
// condition is read.
AnimatorCondition ReadCondition(const DataReader& r, const AnimatorController& c) {
    r.Only({"parameter", "equals", "notEquals", "greater", "less"});
    AnimatorCondition out;
    const std::string name = r.NonEmptyString("parameter");
    out.parameter = c.FindParameter(name);
    if (out.parameter < 0) r.Fail("parameter", "no parameter \"" + name + "\" in the controller");
    const AnimatorParameterType type = c.parameters[size_t(out.parameter)].type;
    const char* modes[] = {"equals", "notEquals", "greater", "less"};
    const char* mode = nullptr;
    // Finds the single comparison key present. With both "greater" and "less" given, mode is
    // already "greater" when the loop reaches "less", so the error names "less", following the
    // order of modes and not the order in the file.
    for (const char* m : modes) {
        if (!r.Has(m)) continue;
        if (mode) r.Fail(m, "a condition takes one comparison");
        mode = m;
    }
    // An empty string stands for no comparison, which lets the cases below compare text without
    // testing a null pointer.
    const std::string modeName = mode ? mode : "";
    switch (type) {
        case AnimatorParameterType::Trigger:
            if (mode) r.Fail(mode, "a trigger condition takes no comparison");
            out.mode = AnimatorConditionMode::TriggerSet;
            return out;
        case AnimatorParameterType::Bool:
            if (modeName != "equals")
                r.Fail(mode ? mode : "equals", "a bool condition needs \"equals\"");
            out.mode = AnimatorConditionMode::BoolEquals;
            out.boolValue = r.Bool("equals");
            return out;
        case AnimatorParameterType::Float:
            // Equality is refused for floats. Passing this check also guarantees that mode is not
            // null when Number(mode) runs.
            if (modeName != "greater" && modeName != "less")
                r.Fail(mode ? mode : "greater", "a float condition needs \"greater\" or \"less\"");
            out.mode = modeName == "greater" ? AnimatorConditionMode::Greater
                                             : AnimatorConditionMode::Less;
            out.threshold = r.Number(mode);
            return out;
        case AnimatorParameterType::Int:
            if (!mode)
                r.Fail("equals",
                       "an int condition needs \"equals\", \"notEquals\", \"greater\" or \"less\"");
            // The final branch can only mean "less", as mode is one of the four keys once the null
            // check has passed.
            out.mode = modeName == "equals"      ? AnimatorConditionMode::Equals
                       : modeName == "notEquals" ? AnimatorConditionMode::NotEquals
                       : modeName == "greater"   ? AnimatorConditionMode::Greater
                                                 : AnimatorConditionMode::Less;
            // Integer rejects fractions, so {"parameter": "ammo", "less": 2.5} fails on an int
            // parameter; the accepted value goes into the same threshold field that float
            // conditions use.
            out.threshold = float(r.Integer(mode));
            return out;
    }
    return out;
}

// Needs the names of all states in file order, because the position of a name in stateNames
// becomes the destination index into the controller's states.
AnimatorTransition ReadTransition(const DataReader& r, const AnimatorController& c, bool anyState,
                                  const std::vector<std::string>& stateNames) {
    // Only transitions from any state may carry canTransitionToSelf. For the others the key is
    // rejected here, so the read further down always yields false.
    if (anyState)
        r.Only({"to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
    else
        r.Only({"to", "conditions", "exitTime", "duration"});
    AnimatorTransition t;
    const std::string to = r.NonEmptyString("to");
    for (size_t i = 0; i < stateNames.size(); ++i)
        if (stateNames[i] == to) t.destination = int(i);
    if (t.destination < 0) r.Fail("to", "no state \"" + to + "\" in the controller");
    // An absent exit time stays unset, which differs from 0: zero is a legal exit time and is
    // enough to satisfy the check at the end.
    if (r.Has("exitTime")) {
        t.exitTime = r.Number("exitTime");
        if (*t.exitTime < 0) r.Fail("exitTime", "must not be negative");
    }
    t.duration = r.NonNegative("duration", 0);
    t.canTransitionToSelf = r.Bool("canTransitionToSelf", false);
    if (r.Has("conditions")) {
        const Json& list = r.Array("conditions");
        for (size_t i = 0; i < list.size(); ++i)
            t.conditions.push_back(ReadCondition(r.Child(list[i], Indexed("conditions", i)), c));
    }
    // It would fire on every evaluation.
    if (t.conditions.empty() && !t.exitTime)
        r.Fail("conditions", "a transition needs conditions or an exit time");
    return t;
}

}  // namespace

// Linear search returning the index or -1. Conditions store this index, so reordering the
// parameters after loading would redirect them.
int AnimatorController::FindParameter(std::string_view parameter) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter) return int(i);
    return -1;
}

int AnimatorController::FindState(const std::string& state) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return int(i);
    return -1;
}

// The result is shared and const, so its users can't alter it. The clips callback supplies clips
// not defined inline, and the behaviours callback is called once for every behaviour entry, with
// the file, state name and field path for its messages.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(
    const Json& node, const std::string& file, const ClipLoader& clips,
    const BehaviourCheck& behaviours) {
    auto c = std::make_shared<AnimatorController>();
    c->file = file;
    // Only the last extension is dropped: "anim/hero.controller.json" gives "hero.controller".
    // This name labels errors that belong to no particular state.
    c->name = std::filesystem::path(file).stem().string();
    const DataReader r(node, file, c->name);
    r.Only({"parameters", "defaultState", "clips", "states", "anyState"});

    if (r.Has("parameters")) {
        const Json& list = r.Array("parameters");
        for (size_t i = 0; i < list.size(); ++i) {
            const DataReader p = r.Child(list[i], Indexed("parameters", i));
            p.Only({"name", "type", "default"});
            AnimatorParameter param;
            param.name = p.NonEmptyString("name");
            // Runs before the push, so a hit can only be an earlier entry. Unique names keep the
            // name-to-index lookup unambiguous.
            if (c->FindParameter(param.name) >= 0)
                p.Fail("name", "parameter \"" + param.name + "\" is declared twice");
            param.type = ParameterType(p);
            // The default is read with the getter for the declared type, so "default": 1 on a bool
            // parameter is an error and is not converted.
            switch (param.type) {
                case AnimatorParameterType::Trigger:
                    if (p.Has("default")) p.Fail("default", "a trigger has no default");
                    break;
                case AnimatorParameterType::Bool:
                    param.defaultBool = p.Bool("default", false);
                    break;
                case AnimatorParameterType::Float:
                    param.defaultFloat = p.Number("default", 0);
                    break;
                case AnimatorParameterType::Int:
                    param.defaultInt = p.Integer("default", 0);
                    break;
            }
            c->parameters.push_back(std::move(param));
        }
    }

    // Clips defined inside the controller, by key. States look here before asking the loader, so
    // an inline clip hides an external one of the same name.
    std::map<std::string, std::shared_ptr<const AnimationClip>> inlineClips;
    if (r.Has("clips")) {
        const Json& list = r.Object("clips");
        for (auto it = list.begin(); it != list.end(); ++it)
            inlineClips[it.key()] = AnimationClip::FromJson(it.value(), file, it.key());
    }

    const Json& stateList = r.Array("states");
    if (stateList.empty()) r.Fail("states", "a controller needs at least one state");
    // Names first, so transitions may point at later states.
    std::vector<std::string> names;
    for (size_t i = 0; i < stateList.size(); ++i) {
        // The state's name isn't known yet, so errors in this pass are located by position, such
        // as "states[1].name" under the controller's name. Later passes use Named and report under
        // the state's own name.
        const DataReader s = r.Child(stateList[i], Indexed("states", i));
        const std::string n = s.NonEmptyString("name");
        for (const auto& other : names)
            if (other == n) s.Fail("name", "state \"" + n + "\" is declared twice");
        names.push_back(n);
    }
    // One empty clip shared by every state without a "clip" field, so that reading
    // state.clip->loop below works for them too.
    auto emptyClip = std::make_shared<AnimationClip>();
    for (size_t i = 0; i < stateList.size(); ++i) {
        const DataReader s = r.Named(stateList[i], Indexed("states", i), names[i]);
        s.Only({"name", "clip", "speed", "loop", "transitions", "AnimationState", "behaviours"});
        AnimatorStateData state;
        state.name = names[i];
        if (s.Has("clip")) {
            const std::string clipName = s.NonEmptyString("clip");
            if (auto it = inlineClips.find(clipName); it != inlineClips.end()) {
                state.clip = it->second;
            } else {
                try {
                    state.clip = clips(clipName);
                } catch (const ContentError& e) {
                    // Say which state wanted the clip when the clip file itself is absent.
                    if (e.object.empty() && e.field.empty())
                        s.Fail("clip", "no clip \"" + clipName + "\": " + e.what());
                    // The clip was found but its contents are wrong; the original error already
                    // says where, so it passes through unchanged.
                    throw;
                }
            }
        } else {
            state.clip = emptyClip;
        }
        state.speed = s.Number("speed", 1);
        // The state's own "loop" wins; otherwise the clip's setting is inherited, which is why the
        // clip must be resolved first.
        state.loop = s.Bool("loop", state.clip->loop);
        // Handled before the "behaviours" array, so this entry comes first in the state's list
        // wherever its key stands in the file.
        if (s.Has("AnimationState")) {
            const Json& bridge = s.Object("AnimationState");
            state.behaviours.push_back({"AnimationState", bridge});
            behaviours(state.behaviours.back(), file, state.name, "AnimationState");
        }
        if (s.Has("behaviours")) {
            const Json& list = s.Array("behaviours");
            for (size_t b = 0; b < list.size(); ++b) {
                const std::string field = Indexed("behaviours", b);
                const DataReader br = s.Child(list[b], field);
                AnimatorBehaviourData data{br.NonEmptyString("type"), list[b]};
                // The type already sits in its own member, so it is removed from the fields before
                // the check sees them. The erase touches a copy, and the source JSON stays as it
                // was.
                data.fields.erase("type");
                behaviours(data, file, state.name, field);
                state.behaviours.push_back(std::move(data));
            }
        }
        c->states.push_back(std::move(state));
    }
    // Transitions once every state exists.
    for (size_t i = 0; i < stateList.size(); ++i) {
        // Relies on names, stateList and c->states sharing the same indexes, which holds because
        // the earlier loops push exactly one entry per state in order.
        const DataReader s = r.Named(stateList[i], Indexed("states", i), names[i]);
        if (!s.Has("transitions")) continue;
        const Json& list = s.Array("transitions");
        for (size_t t = 0; t < list.size(); ++t)
            c->states[i].transitions.push_back(
                ReadTransition(s.Child(list[t], Indexed("transitions", t)), *c, false, names));
    }
    if (r.Has("anyState")) {
        const Json& list = r.Array("anyState");
        for (size_t t = 0; t < list.size(); ++t)
            c->anyState.push_back(
                ReadTransition(r.Child(list[t], Indexed("anyState", t)), *c, true, names));
    }
    if (r.Has("defaultState")) {
        const std::string d = r.NonEmptyString("defaultState");
        c->defaultState = c->FindState(d);
        if (c->defaultState < 0) r.Fail("defaultState", "no state \"" + d + "\" in the controller");
    }
    // One list per parameter, at the parameter's own index. With parameters speed (0) and grounded
    // (1), a condition speed greater 0.1 lands in comparisons[0], while comparisons[1] stays
    // empty. The resize must precede collect, which indexes without growing the vector.
    c->comparisons.resize(c->parameters.size());
    auto collect = [&](const AnimatorTransition& t) {
        for (const auto& k : t.conditions)
            if (k.mode == AnimatorConditionMode::Greater || k.mode == AnimatorConditionMode::Less)
                c->comparisons[size_t(k.parameter)].push_back(k);
    };
    // Any-state conditions go in first, then those of each state in order. Equal conditions from
    // different transitions are each kept.
    for (const auto& t : c->anyState) collect(t);
    for (const auto& st : c->states)
        for (const auto& t : st.transitions) collect(t);
    return c;
}

}  // namespace engine
