#pragma once

#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "foundation/DownUpFeedbakcs.hpp"

namespace game {

// One guided step: it locks the interface but for one control, points a hand at it, waits for
// the player to use it, then unlocks and hands over to the next step. Its key in the store
// says it is done, so a done step hands over at once.
class TutorStep : public engine::Component {
  public:
    engine::Event<> Completed;

    bool IsCompleted() const { return _isCompleted; }
    bool IsStart() const { return _isStart; }
    bool IsRunning() const { return _isStart && !_isFinished; }
    const std::string& KeyTutor() const { return _keyTutor; }
    // The control the hand points at, for a player who follows it (the autoplay among them).
    virtual engine::GameObject* Target() const = 0;

    // Locks (false) or unlocks (true) the interface.
    void ActivationButtons(bool value);
    // The awaited action happened: unlock, hide the hand, hand over.
    virtual void OnOpen();
    void Serialize(engine::Archive& a) override;

  protected:
    // Reads the step's key; the equipment steps do it at creation, the others on the first frame.
    void ReadCompleted();
    // The start every member reaches: a done step raises Completed instead; a started one
    // does nothing.
    void Begin();
    // What a member's lock covers beyond the common lists: the camera, the tap catcher.
    virtual void LockExtra(bool /*value*/) {}
    // Where the hand presses: read again each pass for a control that may still move.
    virtual bool TracksTarget() const { return false; }
    // The step's own keys, written when it counts as done.
    void Store(const std::vector<std::string>& keys) const;
    void StopCursor();
    void OnDestroy() override;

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

  private:
    engine::Routine ScaleCursor();
    engine::Vec3 TargetPoint() const;

    engine::RoutineHandle _scaleCursorRoutine;
};

// Hides its objects for the whole guided phase, until "tutor_completed" is stored.
class TutorManager : public engine::Component {
  public:
    RR_COMPONENT(TutorManager)
    void Serialize(engine::Archive& a) override { a("_disableObjects", _disableObjects); }

  protected:
    void Start() override;

  private:
    std::vector<engine::Handle<engine::GameObject>> _disableObjects;
};

}  // namespace game
