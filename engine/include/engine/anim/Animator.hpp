#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/anim/AnimatorHooks.hpp"

namespace engine {

class AnimationModule;
class Time;

// Runs a state machine in the frame's animation phase, after Update, so a parameter set in an
// update acts in the same frame. Triggers stay set until a transition consumes them. Clip events
// fire when their time falls in (last sampled, now] (the first sample of a state includes its
// start), once per loop; they go to the IAnimationEventReceiver components of this object, then
// to `animationEvent`. A big frame is split at exit times, so it can cross several states.
// Disabling the component (or its object) returns it to the default state with default
// parameters unless `keepStateOnDisable` is set.
class Animator : public Component {
  public:
    RR_COMPONENT(Animator)

    float speed = 1;  // playback speed; multiplies every state's own speed; below 0 counts as 0
    bool unscaledTime = false;
    bool keepStateOnDisable = false;

  private:
    // What every frame's step reads, together at the front so it costs few cache lines.
    bool entered_ = false;  // the current state's enter hooks ran
    // Whether a transition may have become ready since the last search: a parameter changed, the
    // state changed, a blend ended or an exit time passed. Units set parameters every frame, so
    // only a real change counts.
    bool recheck_ = true;
    bool registered_ = false;
    struct Playing {
        int state = -1;
        double time = 0;  // clip seconds since the state was entered
        bool firstSample = true;
    };
    std::shared_ptr<const AnimatorController> controller_;
    Playing current_;
    std::optional<Playing> source_;  // the state blended from
    std::optional<std::pair<int, float>> pendingPlay_;
    // The current state's nearest exit time not yet reached, with what the quiet step reads of
    // the state. Gates only open as a state's time grows, so it holds until that gate opens, the
    // state changes or its time goes back.
    struct NextGate {
        const AnimatorController* controller = nullptr;
        int state = -1;
        double from = 0;     // the state time it was found at
        double gate = 0;     // clip seconds; infinite when none is left or the clock stands
        double opens = 0;    // the state time from which that gate counts as open
        double rate = 0;     // the state's own speed, never below 0
        bool quiet = false;  // its clip has neither events nor tracks
    };
    mutable NextGate nextGate_;
    const NextGate& Gate() const;
    double WaitFor(const NextGate& gate) const;  // seconds until its gate, at the state's speed

  public:
    // Fields: "controller" (resource path), "speed", "unscaledTime", "keepStateOnDisable";
    // saving also writes the current "state".
    void Serialize(Archive& a) override;

    // Throws ContentError on bad data. Starts over from the default state with default
    // parameters; the default state's enter hooks run at the next animation update.
    void SetController(const std::string& path);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::string& controllerPath() const { return controllerPath_; }
    const AnimatorController* controller() const { return controller_.get(); }

    // Unknown names and wrong kinds are reported as warnings and ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Switches at the next animation update, with no blend, starting at `normalizedTime`.
    void Play(const std::string& state, float normalizedTime = 0);

    // Empty without a controller.
    const std::string& CurrentState() const;
    bool IsInState(const std::string& state) const { return CurrentState() == state; }
    // Of the current state; counts whole loops (1.5 is halfway through the second loop).
    float NormalizedTime() const;
    bool IsInTransition() const { return source_.has_value(); }

    // After the state's behaviours ran their enter hooks.
    Event<const std::string&> stateEntered;
    // Every clip event, after the receivers on this object had it.
    Event<const std::string&, const AnimationEventArg&> animationEvent;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimationModule;
    struct Value {
        bool b = false;
        float f = 0;
        int i = 0;
    };

    void Tick(const Time& t);
    void Evaluate(double seconds);
    void ResetToDefault();
    Value* Param(std::string_view name, AnimatorParameterType type, const char* use);
    const Value* Param(std::string_view name, AnimatorParameterType type, const char* use) const;
    const AnimatorTransition* FindTransition() const;
    bool Ready(const AnimatorTransition& t) const;
    bool ExitGateOpen(const Playing& p, float exitTime) const;
    double TimeToNextExitGate() const;
    void Take(const AnimatorTransition& t);
    void SwitchTo(int state, double time, float blend);
    bool RunExit(int state);
    bool RunEnter(int state);
    bool Advance(double seconds);
    bool Dispatch(const AnimationClipEvent& e);
    void ApplyTracks();

    std::string controllerPath_;
    std::vector<Value> values_;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;
    double blendElapsed_ = 0, blendDuration_ = 0;
    template <class T>
    void Change(T& slot, T value);
    bool QuietStep(double seconds);
    uint64_t generation_ = 0;  // bumped by every reset, so hooks can tell the ground moved
    size_t serviceSlot_ = 0;   // place in the animation service's list while registered
    std::set<std::string> unheardEvents_;  // warned about once each
};

}  // namespace engine
