#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Curve.hpp"
#include "engine/Engine.hpp"
#include "engine/Handle.hpp"
#include "engine/Math.hpp"

namespace engine {

class Sequence;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
};

enum class LoopType { Restart, Yoyo };

// Eased progress for progress x; exactly 0 at x <= 0 and exactly 1 at x >= 1.
float ApplyEase(Ease ease, float x);

// A value moving from its start (read when it first plays, after any delay) to its end:
// v = start + (end − start) · ease(t / d). Owned by the TweenModule; a finished or killed tween is
// dropped at the next tween phase, so keep a TweenHandle rather than a Tween& across frames.
// A tween bound to a target stops silently, never touching it, once the target is destroyed.
class Tween : public std::enable_shared_from_this<Tween> {
  public:
    explicit Tween(float duration, Object* target);
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Setup, meant before the tween first plays.
    Tween& SetEase(Ease ease);
    // The curve maps progress 0..1 to eased progress.
    Tween& SetEase(AnimationCurve curve);
    // loops -1: endless (never completes). Delay runs once, before the first loop.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // Unscaled time keeps running at time scale 0.
    Tween& SetUpdate(bool unscaled);
    // Runs once after the last loop, or on Complete / Kill(true). Replaces an earlier callback.
    Tween& OnComplete(std::function<void()> callback);
    // Binds the tween to this object's life as well (null: unbound).
    Tween& SetTarget(Object* target);

    // Without completing: freezes where it is, no callback. Completing: jumps to the end and runs
    // the callback; an endless tween is only stopped. Ignored on a tween inside a sequence.
    void Kill(bool complete = false);
    // Jumps to the end and runs the callback; no effect on an endless tween or a nested one.
    void Complete();
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }

    // False once finished, killed, or its target is gone.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsNested() const { return nested_; }

    double Duration() const { return duration_; }  // one loop
    float Delay() const { return delay_; }
    int Loops() const { return loops_; }
    Object* target() const { return target_.Get(); }
    // True when `object` is the target, or the target is one of its components.
    virtual bool Targets(const Object& object) const;

  protected:
    // Reads the start value; runs once, when the tween first plays.
    virtual void Startup() {}
    // `local` is the time within the current loop, already mirrored for backward yoyo loops.
    virtual void Render(double local, int64_t loop) = 0;
    virtual bool TargetsAlive() const;
    float Eased(float x) const;
    bool HasCurve() const { return curve_.has_value(); }

    double duration_ = 0;
    Ease ease_ = Ease::OutQuad;
    LoopType loopType_ = LoopType::Restart;
    int loops_ = 1;

  private:
    friend class TweenModule;
    friend class Sequence;
    enum class State { Active, Completed, Killed };

    void Advance(double dt);
    void MoveTo(double position, bool finish);
    void Goto(double position);
    void Finish();
    double FullDuration() const;

    std::optional<AnimationCurve> curve_;
    std::function<void()> onComplete_;
    Handle<Object> target_;
    Handle<Object> targetOwner_;  // the target's object when the target is a component
    bool hasTarget_ = false;
    float delay_ = 0;
    bool unscaled_ = false;
    State state_ = State::Active;
    bool paused_ = false;
    bool started_ = false;
    bool busy_ = false;
    bool completeRequested_ = false;
    bool nested_ = false;
    std::weak_ptr<Sequence> parent_;
    double delayElapsed_ = 0;
    double position_ = 0;
};

// The base of every kind: a float, Vec2, Vec3 or Color over a getter and a setter.
template <class T>
class ValueTween final : public Tween {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    ValueTween(Getter get, Setter set, T end, float duration, Object* target);

    const T& startValue() const { return start_; }
    const T& endValue() const { return end_; }

  protected:
    void Startup() override;
    void Render(double local, int64_t loop) override;

  private:
    Getter get_;
    Setter set_;
    T start_{};
    T end_;
};

extern template class ValueTween<float>;
extern template class ValueTween<Vec2>;
extern template class ValueTween<Vec3>;
extern template class ValueTween<Color>;

// Shakes a Vec3 about its start in growing segments of alternating sign and falling strength,
// ending exactly at the start. The ease applies inside each segment.
class PunchTween final : public Tween {
  public:
    struct Segment {
        float duration;
        Vec3 end;  // offset from the start reached at the segment's end
    };
    // Elasticity is clamped to 0..1; with 0 the value never swings past the start.
    static std::vector<Segment> Plan(Vec3 punch, float duration, int vibrato, float elasticity);

    PunchTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
               int vibrato, float elasticity, Object* target);

    const std::vector<Segment>& segments() const { return segments_; }
    const Vec3& startValue() const { return start_; }

  protected:
    void Startup() override;
    void Render(double local, int64_t loop) override;

  private:
    std::function<Vec3()> get_;
    std::function<void(Vec3)> set_;
    std::vector<Segment> segments_;
    std::vector<double> ends_;  // cumulative segment end times; the last is the duration
    Vec3 start_{};
};

// Tweens, intervals and callbacks on one timeline. Nested tweens read their start values when the
// timeline first reaches them. A sequence is bound to its own target and to every nested tween's:
// when any of them dies it stops silently, callbacks included. Build it before it first plays.
class Sequence final : public Tween {
  public:
    explicit Sequence(Object* target);

    // Adopts a tween that has not played yet; its delay becomes part of its place on the
    // timeline, and an endless one plays one loop. Refused with a warning otherwise.
    Sequence& Append(Tween& tween);
    // At the start of the item added last.
    Sequence& Join(Tween& tween);
    Sequence& Insert(float at, Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);

    Sequence& SetEase(Ease ease) { return Self(Tween::SetEase(ease)); }
    Sequence& SetEase(AnimationCurve c) { return Self(Tween::SetEase(std::move(c))); }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Self(Tween::SetLoops(loops, type));
    }
    Sequence& SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
    Sequence& SetUpdate(bool unscaled) { return Self(Tween::SetUpdate(unscaled)); }
    Sequence& OnComplete(std::function<void()> cb) {
        return Self(Tween::OnComplete(std::move(cb)));
    }
    Sequence& SetTarget(Object* target) { return Self(Tween::SetTarget(target)); }

    bool Targets(const Object& object) const override;

  protected:
    void Render(double local, int64_t loop) override;
    bool TargetsAlive() const override;

  private:
    struct Item {
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
        double start = 0;
        double length = 0;
    };
    Sequence& Self(Tween&) { return *this; }
    bool Adopt(Tween& tween, double at);
    void AddCallback(double at, std::function<void()> callback);
    void Sweep(double from, double to, bool fireCallbacks);

    std::vector<Item> items_;
    double lastStart_ = 0;
    double lastTime_ = -1;
    int64_t lastLoop_ = 0;
    bool rendered_ = false;
};

// Keeps a tween's status reachable without owning it; harmless once the tween has ended.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(Tween& tween) : tween_(tween.weak_from_this()) {}

    bool IsActive() const;
    bool IsPlaying() const;
    void Kill(bool complete = false);
    void Complete();
    // Null once the tween has ended.
    Tween* Get() const;
    explicit operator bool() const { return IsActive(); }
    void Reset() { tween_.reset(); }

  private:
    std::weak_ptr<Tween> tween_;
};

// Runs every tween in the frame's tween phase. Tweens on one property are not merged: all run, in
// creation order, so the newest writes last. A tween created before the phase advances in it; one
// created during it (say by a completion callback) first advances in the next frame's.
class TweenModule : public FrameModule {
  public:
    explicit TweenModule(Engine& engine) : engine_(engine) {}
    ~TweenModule() override;

    template <class T>
    ValueTween<T>& To(std::function<T()> get, std::function<void(T)> set, T end, float duration,
                      Object* target = nullptr) {
        return Adopt(
            std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, duration, target));
    }
    PunchTween& Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch,
                      float duration, int vibrato, float elasticity, Object* target = nullptr);
    Sequence& CreateSequence(Object* target = nullptr);

    // Kills every tween bound to `target` or to one of its components, and every sequence holding
    // one. Tweens created by completion callbacks during the call survive it. Returns the count.
    int KillTweensOf(const Object& target, bool complete = false);
    bool IsTweening(const Object& target) const;
    void KillAll(bool complete = false);
    // Running top-level tweens and sequences.
    size_t ActiveCount() const;

    void OnTweens() override;

  private:
    template <class T>
    T& Adopt(std::shared_ptr<T> tween) {
        T& ref = *tween;
        tweens_.push_back(std::move(tween));
        return ref;
    }

    Engine& engine_;
    std::vector<std::shared_ptr<Tween>> tweens_;
};

// Shorthands over the target's engine (the current engine when the target is null).
Tween& TweenScale(GameObject& object, Vec3 to, float duration);
Tween& TweenPunchScale(GameObject& object, Vec3 punch, float duration, int vibrato = 10,
                       float elasticity = 1);
Tween& TweenPosition(GameObject& object, Vec3 to, float duration);  // world position
Tween& TweenLocalPosition(GameObject& object, Vec3 to, float duration);
Tween& TweenRotationZ(GameObject& object, float degrees, float duration);  // world z rotation
Tween& TweenFloat(std::function<float()> get, std::function<void(float)> set, float to,
                  float duration, Object* target);
Tween& TweenColor(std::function<Color()> get, std::function<void(Color)> set, Color to,
                  float duration, Object* target);
// For interface elements: bind the element's anchored position getter and setter.
Tween& TweenAnchoredPosition(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                             float duration, Object* target);
Sequence& CreateSequence(Object* target = nullptr);

}  // namespace engine
