/*
 * Plays a state machine of animation clips: a tick turns frame time into clip time, follows
 * transitions that are ready, fires clip events, and writes sampled tracks to the transform and
 * alpha targets. Evaluate first tries QuietStep, which just moves the clock; the full path splits
 * the frame at exit times and blend ends. recheck_ says that a search for a transition may now
 * find something, so code that changes a parameter or the state must set it. Handlers may destroy,
 * disable or reset the animator; the methods that call them return false then, and their callers
 * must stop at once.
 */
#include "engine/anim/Animator.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Debug.hpp"
#include "engine/Engine.hpp"
#include "engine/anim/AnimationModule.hpp"

namespace engine {

namespace {

// Zero-length states joined by exit-time transitions could otherwise cycle forever in one frame.
constexpr int kMaxTransitionsPerUpdate = 16;
// A hitch of many loops of a tiny clip must not stall the frame; older loops are skipped.
constexpr double kMaxLoopsPerSample = 1000;
// Tolerance for reaching an exit time, as steps added up in floating point may land just short of
// it. It grows with the time once that passes 1.
constexpr double kGateSlack = 1e-9;

// A "greater" or "less" condition on the number x.
bool Compares(const AnimatorCondition& c, float x) {
    // A value equal to the threshold satisfies neither mode.
    return c.mode == AnimatorConditionMode::Greater ? x > c.threshold : x < c.threshold;
}

const char* KindName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Trigger:
            return "trigger";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
    }
    return "?";
}

// At time 2.5 a clip of length 1 is sampled at 0.5 when looping and held at 1 otherwise.
double SampleTime(const AnimationClip& clip, bool loop, double time) {
    const double d = clip.duration;
    if (d <= 0) return 0;
    return loop ? std::fmod(time, d) : std::min(time, d);
}

// Events whose time falls in (t0, t1] ([t0, t1] for a state's first sample), in time order.
void CollectEvents(const AnimationClip& clip, bool loop, double t0, double t1, bool first,
                   std::vector<const AnimationClipEvent*>& out) {
    // Leaving out t0 makes an event on the border of two steps fire once. The first sample
    // includes it, or an event at the very start would be lost.
    auto inRange = [&](double t) { return (first ? t >= t0 : t > t0) && t <= t1; };
    const double d = clip.duration;
    if (loop && d > 0) {
        // Loop numbers of the two ends. With d 1, t0 0.9 and t1 2.1 they are 0 and 2, so an event
        // at time 0 is tried at 0, 1 and 2 and fires for 1 and 2.
        const double k1 = std::floor(t1 / d);
        const double k0 = std::max(std::floor(t0 / d), k1 - kMaxLoopsPerSample);
        // Counted, not stepped by k += 1, which stops moving for very large times.
        const auto loops = int64_t(k1 - k0);
        for (int64_t n = 0; n <= loops; ++n)
            for (const auto& e : clip.events)
                if (inRange((k0 + double(n)) * d + e.time)) out.push_back(&e);
        return;
    }
    // Without looping, an event fires as the clock passes it; the clock runs on beyond the end,
    // where nothing matches any more.
    for (const auto& e : clip.events)
        if (inRange(e.time)) out.push_back(&e);
}

}  // namespace

void Animator::Serialize(Archive& a) {
    std::string path = controllerPath_;
    a("controller", path);
    a("speed", speed);
    a("unscaledTime", unscaledTime);
    a("keepStateOnDisable", keepStateOnDisable);
    if (a.Loading()) {
        // An unchanged path returns early, so loading does not restart a controller that is
        // already running.
        if (path.empty() || path == controllerPath_) return;
        const bool hasExtension = std::filesystem::path(path).has_extension();
        // Looks for the same file name that AnimationModule::Load reports, so a missing controller
        // is blamed on this field before loading is tried.
        if (!engine().resources.Exists(path, hasExtension ? "" : ".json"))
            a.Fail("controller", "no controller \"" + path + "\" in the content folder");
        SetController(path);
    } else {
        // Written for saving only; the loading branch does not restore it.
        std::string state = CurrentState();
        a("state", state);
    }
}

void Animator::SetController(const std::string& path) {
    auto c = engine().Module<AnimationModule>().LoadController(path);
    SetController(std::move(c));
    // Must come after the other overload, which clears the path.
    controllerPath_ = path;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Built in full before a member changes: CreateBehaviour may throw, and the animator then
    // keeps its old controller and state.
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> built;
    if (controller) {
        auto& service = engine().Module<AnimationModule>();
        for (const auto& s : controller->states) {
            // One list for each state, even an empty one, because RunEnter and RunExit index
            // behaviours_ by state.
            built.emplace_back();
            for (const auto& b : s.behaviours)
                built.back().push_back(
                    service.CreateBehaviour(b, controller->file, s.name, "behaviours"));
        }
    }
    controller_ = std::move(controller);
    // The cached gate is matched by the controller's address, which a new controller could reuse
    // after the old one is freed.
    nextGate_ = {};
    controllerPath_.clear();
    behaviours_ = std::move(built);
    ResetToDefault();
}

// Returns to the default state without calling exit handlers. entered_ is false, so the enter
// handlers run in the next Evaluate and not here.
void Animator::ResetToDefault() {
    values_.assign(controller_ ? controller_->parameters.size() : 0, Value{});
    if (controller_) {
        for (size_t i = 0; i < values_.size(); ++i) {
            const auto& p = controller_->parameters[i];
            // Values share their index with the controller's parameters; conditions and Param
            // depend on that.
            values_[i] = {p.defaultBool, p.defaultFloat, p.defaultInt};
        }
    }
    current_ = {controller_ ? controller_->defaultState : -1, 0, true};
    source_.reset();
    blendElapsed_ = blendDuration_ = 0;
    entered_ = false;
    pendingPlay_.reset();
    recheck_ = true;
    // Methods that run handlers compare this before and after a call, to notice that one of them
    // reset the animator.
    ++generation_;
}

// Gives null after a warning when there is no controller, no such name, or another type. Setters
// then do nothing, and getters return false or zero.
const Animator::Value* Animator::Param(std::string_view name, AnimatorParameterType type,
                                       const char* use) const {
    // Units set parameters every frame: build the text only when there is something to say.
    auto warn = [&](const std::string& problem) {
        Debug::LogWarning("Animator on \"" + gameObject().name() + "\": " + use + ": " + problem);
    };
    if (!controller_) {
        warn("\"" + std::string(name) + "\" without a controller");
        return nullptr;
    }
    const int i = controller_->FindParameter(name);
    if (i < 0) {
        warn("parameter \"" + std::string(name) + "\" does not exist");
        return nullptr;
    }
    if (controller_->parameters[size_t(i)].type != type) {
        warn("parameter \"" + std::string(name) + "\" is not a " + KindName(type));
        return nullptr;
    }
    return &values_[size_t(i)];
}

Animator::Value* Animator::Param(std::string_view name, AnimatorParameterType type,
                                 const char* use) {
    return const_cast<Value*>(std::as_const(*this).Param(name, type, use));
}

template <class T>
void Animator::Change(T& slot, T value) {
    // Setting the same value again each frame leaves recheck_ alone and so costs no transition
    // search.
    if (slot == value) return;
    slot = value;
    recheck_ = true;
}

void Animator::SetTrigger(std::string_view name) {
    // The trigger stays set until a transition that tests it is taken, ResetTrigger is called, or
    // the animator is reset.
    if (Value* v = Param(name, AnimatorParameterType::Trigger, "SetTrigger")) Change(v->b, true);
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Param(name, AnimatorParameterType::Trigger, "ResetTrigger")) Change(v->b, false);
}
bool Animator::GetTrigger(std::string_view name) const {
    const Value* v = Param(name, AnimatorParameterType::Trigger, "GetTrigger");
    return v && v->b;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Param(name, AnimatorParameterType::Bool, "SetBool")) Change(v->b, value);
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Param(name, AnimatorParameterType::Bool, "GetBool");
    return v && v->b;
}
void Animator::SetFloat(std::string_view name, float value) {
    Value* v = Param(name, AnimatorParameterType::Float, "SetFloat");
    if (!v || v->f == value) return;
    const float old = v->f;
    v->f = value;
    // A walker's speed changes every frame; only crossing a threshold can change a transition.
    const size_t i = size_t(v - values_.data());
    // Without a comparison list for each parameter there is nothing to judge the change by, so a
    // search is requested regardless.
    if (controller_->comparisons.size() != controller_->parameters.size()) {
        recheck_ = true;
        return;
    }
    // With a "greater than 0.1" condition, going from 0 to 0.05 changes no answer, while going
    // from 0.05 to 0.2 does and asks for a search.
    for (const auto& c : controller_->comparisons[i])
        if (Compares(c, old) != Compares(c, value)) {
            recheck_ = true;
            return;
        }
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = Param(name, AnimatorParameterType::Float, "GetFloat");
    return v ? v->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Param(name, AnimatorParameterType::Int, "SetInteger")) Change(v->i, value);
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = Param(name, AnimatorParameterType::Int, "GetInteger");
    return v ? v->i : 0;
}
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

void Animator::Play(const std::string& state, float normalizedTime) {
    const int i = controller_ ? controller_->FindState(state) : -1;
    if (i < 0) {
        Debug::LogWarning("Animator on \"" + gameObject().name() + "\": Play: no state \"" + state +
                          "\"");
        return;
    }
    // Only noted here and carried out by the next Evaluate, so a later Play before then replaces
    // this one. The time is in clip lengths: 1.5 on a 2-second clip starts at 3 seconds.
    pendingPlay_ = {i, std::max(0.0f, normalizedTime)};
}

const std::string& Animator::CurrentState() const {
    // Static, so the returned reference stays valid when there is no state.
    static const std::string kNone;
    if (!controller_ || current_.state < 0) return kNone;
    return controller_->states[size_t(current_.state)].name;
}

float Animator::NormalizedTime() const {
    if (!controller_ || current_.state < 0) return 0;
    const double d = controller_->states[size_t(current_.state)].clip->duration;
    // Not wrapped for loops: 5 seconds into a 2-second clip gives 2.5. A zero-length clip counts
    // as finished.
    return d > 0 ? float(current_.time / d) : 1.0f;
}

void Animator::OnEnable() {
    // Add does not look for duplicates, so this flag keeps the animator from being listed twice.
    if (registered_) return;
    registered_ = true;
    engine().Module<AnimationModule>().Add(*this);
}

void Animator::OnDisable() {
    if (registered_) {
        registered_ = false;
        engine().Module<AnimationModule>().Remove(*this);
    }
    // When the state is kept the generation does not change, so running handlers' callers notice
    // the disabling through registered_.
    if (!keepStateOnDisable) ResetToDefault();
}

void Animator::Tick(const Time& t) {
    const float dt = unscaledTime ? t.unscaledDeltaTime : t.deltaTime;
    // A negative speed counts as 0, so the clock does not run backwards.
    Evaluate(double(dt) * std::max(0.0f, speed));
}

bool Animator::ExitGateOpen(const Playing& p, float exitTime) const {
    const double d = controller_->states[size_t(p.state)].clip->duration;
    if (d <= 0) return exitTime <= 1;  // a zero-length state is over as soon as it starts
    const double gate = double(exitTime) * d;
    return p.time >= gate - kGateSlack * std::max(1.0, gate);
}

// The exit time and every condition must hold together; a transition with neither is ready at
// once.
bool Animator::Ready(const AnimatorTransition& t) const {
    if (t.exitTime && !ExitGateOpen(current_, *t.exitTime)) return false;
    for (const auto& c : t.conditions) {
        const Value& v = values_[size_t(c.parameter)];
        const bool isInt =
            controller_->parameters[size_t(c.parameter)].type == AnimatorParameterType::Int;
        // Ordered comparisons work on floats, so an int is converted. Equals and NotEquals below
        // read the int itself and cut the threshold to a whole number.
        const float x = isInt ? float(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::TriggerSet:
                ok = v.b;
                break;
            case AnimatorConditionMode::BoolEquals:
                ok = v.b == c.boolValue;
                break;
            case AnimatorConditionMode::Greater:
            case AnimatorConditionMode::Less:
                ok = Compares(c, x);
                break;
            case AnimatorConditionMode::Equals:
                ok = v.i == int(c.threshold);
                break;
            case AnimatorConditionMode::NotEquals:
                ok = v.i != int(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// The first ready transition wins, in list order, and those from any state go before the current
// state's own.
const AnimatorTransition* Animator::FindTransition() const {
    for (const auto& t : controller_->anyState) {
        if (t.destination == current_.state && !t.canTransitionToSelf) continue;
        if (Ready(t)) return &t;
    }
    for (const auto& t : controller_->states[size_t(current_.state)].transitions)
        if (Ready(t)) return &t;
    return nullptr;
}

const Animator::NextGate& Animator::Gate() const {
    constexpr double kNone = std::numeric_limits<double>::infinity();
    NextGate& n = nextGate_;
    // The cached answer holds while the clock lies between the time it was worked out and the time
    // the gate opens. Entering the state again at an earlier time fails the first bound and works
    // it out anew.
    if (n.controller == controller_.get() && n.state == current_.state && current_.time >= n.from &&
        current_.time < n.opens)
        return n;
    const auto& state = controller_->states[size_t(current_.state)];
    const double d = state.clip->duration;
    n = {controller_.get(),
         current_.state,
         current_.time,
         kNone,
         kNone,
         std::max(0.0f, state.speed),
         state.clip->events.empty() && !state.clip->HasTracks()};
    // A clip without length or a state that stands still has no exit time ahead, so the wait stays
    // infinite.
    if (d <= 0 || n.rate <= 0) return n;
    // Gates already open are skipped, since only one still ahead can split a step. At 1.6 seconds
    // in a 2-second clip, exit time 0.75 opened at 1.5, so 0.9 gives the next gate at 1.8.
    auto consider = [&](const AnimatorTransition& t) {
        if (!t.exitTime || ExitGateOpen(current_, *t.exitTime)) return;
        const double gate = double(*t.exitTime) * d;
        if (gate < n.gate) {
            n.gate = gate;
            n.opens = gate - kGateSlack * std::max(1.0, gate);  // as ExitGateOpen tests it
        }
    };
    for (const auto& t : controller_->anyState) consider(t);
    for (const auto& t : state.transitions) consider(t);
    return n;
}

// Converts clip time into the animator's seconds: a gate at 1.8 with the clock at 1.6 and rate 2
// is 0.1 away.
double Animator::WaitFor(const NextGate& n) const {
    // The nearest gate gives the smallest wait: the subtraction and division keep the order.
    return n.gate == std::numeric_limits<double>::infinity() ? n.gate
                                                             : (n.gate - current_.time) / n.rate;
}

double Animator::TimeToNextExitGate() const {
    return WaitFor(Gate());
}

// False means that a handler destroyed, disabled or reset this animator.
bool Animator::RunExit(int state) {
    Handle<Animator> self(this);
    const uint64_t gen = generation_;
    // Copied, because a handler may replace the controller that owns the string.
    const std::string name = controller_->states[size_t(state)].name;
    for (size_t i = 0; i < behaviours_[size_t(state)].size(); ++i) {
        behaviours_[size_t(state)][i]->OnStateExit(*this, name);
        // The handle is tested first: after destruction the other members cannot be read.
        if (!self || !registered_ || generation_ != gen) return false;
    }
    return true;
}

// Stops under the same conditions as RunExit. Listeners of stateEntered hear the name after all
// the state's behaviours.
bool Animator::RunEnter(int state) {
    Handle<Animator> self(this);
    const uint64_t gen = generation_;
    const std::string name = controller_->states[size_t(state)].name;
    for (size_t i = 0; i < behaviours_[size_t(state)].size(); ++i) {
        behaviours_[size_t(state)][i]->OnStateEnter(*this, name);
        if (!self || !registered_ || generation_ != gen) return false;
    }
    stateEntered.Raise(name);
    return self && registered_ && generation_ == gen;
}

// With a blend the old state goes on playing as source_, with its own clock. Without one, a blend
// still running is dropped as well.
void Animator::SwitchTo(int state, double time, float blend) {
    if (blend > 0 && current_.state >= 0) {
        source_ = current_;
        blendElapsed_ = 0;
        blendDuration_ = blend;
    } else {
        source_.reset();
    }
    // The last value marks the first sample, so that an event exactly at the start time fires.
    current_ = {state, time, true};
    entered_ = true;
    recheck_ = true;
}

void Animator::Take(const AnimatorTransition& t) {
    // Clears only the triggers this transition tests. It happens before the exit and enter
    // handlers, so a trigger that they set again is kept.
    for (const auto& c : t.conditions)
        if (c.mode == AnimatorConditionMode::TriggerSet) values_[size_t(c.parameter)].b = false;
    SwitchTo(t.destination, 0, t.duration);
}

bool Animator::Dispatch(const AnimationClipEvent& e) {
    Handle<Animator> self(this);
    const uint64_t gen = generation_;
    // Handles and not pointers, because one receiver may destroy another before its turn.
    std::vector<Handle<Component>> targets;
    for (auto* r : gameObject().GetComponents<IAnimationEventReceiver>())
        targets.emplace_back(dynamic_cast<Component*>(r));
    bool handled = false;
    for (auto& h : targets) {
        // The call stands before ||, so later receivers still get the event after one has handled
        // it.
        if (auto* r = dynamic_cast<IAnimationEventReceiver*>(h.Get()))
            handled = r->OnAnimationEvent(e.function, e.arg) || handled;
        if (!self) return false;
    }
    // Counted before raising, as a listener may unsubscribe during the call.
    const bool listened = animationEvent.Count() > 0;
    animationEvent.Raise(e.function, e.arg);
    if (!self) return false;
    // insert reports true only for a new name, so an unheard event warns once for each function
    // name.
    if (!handled && !listened && unheardEvents_.insert(e.function).second)
        Debug::LogWarning("Animator on \"" + gameObject().name() + "\": animation event \"" +
                          e.function + "\" has no receiver");
    // A reset does not cut off the other receivers of this event; it stops the events after it.
    return registered_ && generation_ == gen;
}

// Moves both clocks and collects the events of both clips before it fires one, so handlers see the
// times at the end of the step. The source's events go before the current state's.
bool Animator::Advance(double seconds) {
    std::vector<const AnimationClipEvent*> fired;
    auto step = [&](Playing& p) {
        const auto& state = controller_->states[size_t(p.state)];
        const double t0 = p.time;
        // Each state applies its own speed, so during a blend the two clocks may move at different
        // rates.
        const double t1 = t0 + seconds * std::max(0.0f, state.speed);
        CollectEvents(*state.clip, state.loop, t0, t1, p.firstSample, fired);
        p.firstSample = false;
        p.time = t1;
    };
    if (source_) step(*source_);
    step(current_);
    // Handlers may reset this animator; the events were taken from clips the caller keeps alive.
    for (const AnimationClipEvent* e : fired)
        if (!Dispatch(*e)) return false;
    return true;
}

void Animator::ApplyTracks() {
    const auto& cur = controller_->states[size_t(current_.state)];
    const AnimationClip& c = *cur.clip;
    const AnimationClip* s =
        source_ ? controller_->states[size_t(source_->state)].clip.get() : nullptr;
    if (!c.HasTracks() && !(s && s->HasTracks())) return;
    const double tc = SampleTime(c, cur.loop, current_.time);
    const double ts =
        s ? SampleTime(*s, controller_->states[size_t(source_->state)].loop, source_->time) : 0;
    // The current state's share of the blend: 0.1 seconds into a blend of 0.4 gives 0.25, so three
    // quarters still come from the source.
    const float w = s && blendDuration_ > 0 ? float(blendElapsed_ / blendDuration_) : 1.0f;

    auto applyVec = [&](const Vec3Track& a, const Vec3Track* b, Vec3& target) {
        // A track found in only one of the two clips is applied at full strength and does not
        // fade.
        const bool hasA = !a.empty(), hasB = b && !b->empty();
        if (!hasA && !hasB) return;
        Vec3 v;
        bool hasZ;
        if (hasA && hasB) {
            const Vec3 from = b->Sample(float(ts));
            v = from + (a.Sample(float(tc)) - from) * w;
            // z is written only if both tracks give it; a filled-in z would otherwise pull the
            // target towards a value that no clip asked for.
            hasZ = a.hasZ && b->hasZ;
        } else if (hasA) {
            v = a.Sample(float(tc));
            hasZ = a.hasZ;
        } else {
            v = b->Sample(float(ts));
            hasZ = b->hasZ;
        }
        target.x = v.x;
        target.y = v.y;
        if (hasZ) target.z = v.z;
    };
    Transform& tr = transform();
    applyVec(c.scale, s ? &s->scale : nullptr, tr.localScale);
    applyVec(c.position, s ? &s->position : nullptr, tr.localPosition);

    // Alpha follows the same rule as the vectors: mixed if both clips have it, otherwise taken
    // from the one that does.
    const bool hasA = !c.alpha.empty(), hasB = s && !s->alpha.empty();
    if (!hasA && !hasB) return;
    float alpha;
    if (hasA && hasB)
        alpha = Mathf::LerpUnclamped(s->alpha.Sample(float(ts)), c.alpha.Sample(float(tc)), w);
    else
        alpha = hasA ? c.alpha.Sample(float(tc)) : s->alpha.Sample(float(ts));
    for (auto* target : gameObject().GetComponents<IAnimationAlphaTarget>())
        target->SetAnimationAlpha(alpha);
}

// A state that nothing can leave by time alone, with a clip that has neither events nor tracks,
// only moves its clock while no parameter changes and no blend runs: most idle and walk loops.
bool Animator::QuietStep(double seconds) {
    // The full step is needed to finish a blend, carry out Play or run the first enter handlers.
    // It also takes steps of no length.
    if (source_ || pendingPlay_ || !entered_ || seconds <= 0) return false;
    const NextGate& gate = Gate();
    // This step collects no events and samples no tracks, which is right only for a clip that has
    // neither.
    if (!gate.quiet) return false;
    // A parameter changed (a walker's speed does every frame): the search the full step starts
    // with, and the full step only when it finds something. It leaves the state as it is.
    if (recheck_) {
        if (FindTransition()) return false;
        recheck_ = false;
    }
    // An exit time reached within the step: the full step splits there.
    if (WaitFor(gate) <= seconds) return false;
    // The rate is the state's speed with negative values cut to 0, the same movement Advance would
    // make.
    current_.time += seconds * gate.rate;
    current_.firstSample = false;
    return true;
}

// Brings the animator forward by the given seconds: a pending Play or the first enter comes first,
// then transitions and steps in turn until the time is used up, and the tracks last.
void Animator::Evaluate(double seconds) {
    if (!controller_) return;
    if (QuietStep(seconds)) return;
    const auto keep = controller_;  // a handler may swap the controller
    if (pendingPlay_) {
        const auto [state, normalized] = *pendingPlay_;
        // Cleared before the handlers run, so a Play called from one survives until the next
        // Evaluate.
        pendingPlay_.reset();
        // A state whose enter handlers have not run gets no exit call either.
        const int from = entered_ ? current_.state : -1;
        // The switch comes before the exit handlers, so CurrentState already names the new state
        // while they run.
        SwitchTo(state, double(normalized) * keep->states[size_t(state)].clip->duration, 0);
        if (from >= 0 && !RunExit(from)) return;
        if (!RunEnter(state)) return;
    } else if (!entered_) {
        // Set before the call, so a handler that disables an animator keeping its state does not
        // cause a second enter later.
        entered_ = true;
        if (!RunEnter(current_.state)) return;
    }
    double remaining = std::max(0.0, seconds);
    int taken = 0;
    // With the clock at 1.9 in a 2-second clip, an exit time of 1 and 0.3 seconds to play, the
    // first step is 0.1. The transition is then taken, and the other 0.2 goes to the new state.
    while (true) {
        // No transition starts during a blend; recheck_ stays set, and the search follows when the
        // blend ends. Searching before the time check lets a trigger work even in a frame of zero
        // length.
        if (!source_ && taken < kMaxTransitionsPerUpdate && recheck_) {
            // Cleared before the search, because Take sets it again so that the new state's own
            // transitions are searched next.
            recheck_ = false;
            if (const AnimatorTransition* t = FindTransition()) {
                ++taken;
                const int from = current_.state;
                Take(*t);
                if (!RunExit(from) || !RunEnter(current_.state)) return;
                continue;
            }
        }
        if (remaining <= 0) break;
        double step = remaining;
        if (source_) {
            // Ends the step exactly where the blend does, so the search for the next transition
            // happens at that moment.
            step = std::min(step, std::max(0.0, blendDuration_ - blendElapsed_));
        } else if (taken < kMaxTransitionsPerUpdate) {
            // Past the transition limit the step is not split at gates, and the rest of the time
            // plays in the current state. The search is still due in the next Evaluate.
            const double gate = TimeToNextExitGate();
            if (gate <= step) {
                step = gate;
                recheck_ = true;  // the gate opens with this step
            }
        }
        // After a reset or disable the rest of the frame is dropped and no tracks are written.
        if (!Advance(step)) return;
        remaining -= step;
        if (source_) {
            blendElapsed_ += step;
            if (blendElapsed_ >= blendDuration_) {
                source_.reset();
                recheck_ = true;
            }
        }
    }
    // Once, from the final clocks: poses between the steps are not written.
    ApplyTracks();
}

}  // namespace engine
