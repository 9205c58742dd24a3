#pragma once

#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "foundation/DownUpFeedbakcs.hpp"

namespace game {

class Building;
class ClickPanel;

// One guided step: it locks the interface but for one control, points a hand at it, waits for
// the player to use it, then unlocks and hands over to the next step. Its key in the store
// says it is done, so a done step hands over at once.
class TutorStep : public engine::Component {
  public:
    engine::Event<> Completed;

    bool IsCompleted() const { return _isCompleted; }
    bool IsStart() const { return _isStart; }
    // Started and not finished: shown, or waiting for its control.
    bool IsActive() const { return _isStart && !_isFinished; }
    // Shown: the interface locked for it and the hand over its control.
    bool IsRunning() const { return IsActive() && _shown; }
    bool IsLocked() const { return _locked; }
    const std::string& KeyTutor() const { return _keyTutor; }
    // The control the hand points at, for a player who follows it (the autoplay among them).
    virtual engine::GameObject* Target() const = 0;
    // The running step of the level, if any.
    static TutorStep* Running(engine::Engine& engine);
    // Whether a tap on the control would reach it now: shown, on the screen and not covered by
    // a window (for a battlefield object: nothing of the interface over it).
    bool Reachable() const;
    static constexpr float kRecheck = 0.25f;

    // Locks (false) or unlocks (true) the interface.
    void ActivationButtons(bool value);
    // The awaited action happened: unlock, hide the hand, hand over.
    virtual void OnOpen();
    void Serialize(engine::Archive& a) override;

  protected:
    // Reads the step's key; the equipment steps do it at creation, the others on the first frame.
    void ReadCompleted();
    // The start every member reaches: a done step (its key may have been stored meanwhile)
    // raises Completed instead; a started one does nothing.
    void Begin();
    // Finishes a step whose control cannot be shown, with a log line, so nobody is trapped.
    void Skip(const std::string& why);
    // What a member's lock covers beyond the common lists: the camera, the tap catcher.
    virtual void LockExtra(bool /*value*/) {}
    // The one battlefield site that still takes taps while the step locks; null for none.
    virtual Building* AllowedSite() const { return nullptr; }
    // Whether the member's control is the one to show now (a panel open for the right site).
    virtual bool Ready() const { return true; }
    // Whether the awaited action happened in a way no event tells (a window the control opens).
    virtual bool Done() const { return false; }
    // Where the hand presses: read again each pass for a control that may still move.
    virtual bool TracksTarget() const { return false; }
    // The step's own keys, written when it counts as done.
    void Store(const std::vector<std::string>& keys) const;
    void StopCursor();
    void LockCamera(bool value);
    // The tap catcher the data names, or the level's.
    void LockClickPanel(bool value, ClickPanel* clickPanel = nullptr);
    void OnDestroy() override;
    // Another step of the level is running (a step waits for it rather than start over it).
    bool OtherRunning() const;

    std::vector<engine::Handle<engine::Selectable>> _buttons;
    std::vector<engine::Handle<DownUpFeedbakcs>> _downUpFeedbakcs;
    std::vector<engine::Handle<engine::GameObject>> _disableObjects;
    std::vector<engine::Handle<engine::Image>> _disableCell;
    engine::Handle<engine::GameObject> _cursor;
    engine::Handle<engine::GameObject> _shadow;
    engine::Handle<engine::GameObject> _tutorObject;
    std::string _keyTutor;
    bool _isCompleted = false;
    bool _isStart = false;
    bool _isFinished = false;
    bool _locked = false;
    bool _shown = false;

  private:
    // Shows the step while its control can be used and takes it down while it cannot, so a
    // window that opens over the control never leaves the player with nothing to tap.
    engine::Routine Watch();
    void Show();
    void Hide();
    engine::Routine ScaleCursor();
    engine::Vec3 TargetPoint() const;

    engine::RoutineHandle _scaleCursorRoutine, _watchRoutine;
};

// Hides its objects for the whole guided phase, until "tutor_completed" is stored, and shows
// them again when the phase ends in the scene.
class TutorManager : public engine::Component {
  public:
    RR_COMPONENT(TutorManager)
    void Serialize(engine::Archive& a) override {
        a("_disableObjects", _disableObjects);
        a("_lastStep", _lastStep);
    }

  protected:
    void Start() override;

  private:
    std::vector<engine::Handle<engine::GameObject>> _disableObjects;
    engine::Handle<TutorStep> _lastStep;
    engine::Subscription _ended;
};

}  // namespace game
